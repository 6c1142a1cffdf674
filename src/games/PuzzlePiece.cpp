/*
 * Takes a piece from scattered to dragged to fitted. FixedUpdate follows the first touch: a touch
 * that begins on this piece sets isTouched, movement drags the body, and release makes CheckSlot
 * look for a matching slot. Snap fixes the piece and reports it to BoardManager, whose reset later
 * calls ResetGame to scatter it again. isTouched and isFixed decide which of these steps may run.
 */
#include "games/PuzzlePiece.h"

#include "games/BoardManager.h"
#include "platform/core/Input.h"
#include "platform/core/Object.h"
#include "platform/core/Random.h"
#include "platform/media/AudioSource.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/Physics2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/render/Camera.h"
#include "platform/render/SpriteRenderer.h"
#include "shell/LocalStorageManager.h"

namespace pomtik {

using platform::Object;
using platform::TouchPhase;
using platform::Vec2;

void PuzzlePiece::Start() {
    // Read once here, as are the layer and components, so that InitPiece can put the starting
    // values back after a round.
    if (graphic)
        orderInLayer = graphic->sortingOrder;
    rigidbody = object().getComponent<platform::Rigidbody2D>();
    audioSource = object().getComponent<platform::AudioSource>();
    initialLayer = object().layer;
    InitPiece();
    BoardManager::instance().RegisterPiece(this);
}

void PuzzlePiece::InitPiece() {
    initialPosition = object().worldPosition();
    if (graphic)
        graphic->sortingOrder = orderInLayer;
    if (mask)
        mask->sortingOrder = orderInLayer;
    isFixed = false;
    if (movingGraphic)
        movingGraphic->setActive(true);
    if (slotGraphic)
        slotGraphic->setActive(false);
    if (shadowSprite)
        shadowSprite->setActive(true);
    if (rigidbody) {
        rigidbody->WakeUp();
        // Snap left the body kinematic, so it becomes dynamic again before the random push below.
        rigidbody->setBodyType(platform::RigidbodyType2D::Dynamic);
    }
    if (slotCollider)
        slotCollider->enabled = true;
    object().layer = initialLayer;
    const int index = BoardManager::puzzleIndex;
    // An index without art keeps the sprites as they are; the rest of the reset still happens.
    if (index >= 0 && index < static_cast<int>(puzzles.size())) {
        if (movingSpriteRenderer)
            movingSpriteRenderer->setArt(puzzles[index]);
        if (slotSpriteRenderer)
            slotSpriteRenderer->setArt(puzzles[index]);
    }
    const int x = platform::Random::Range(-2000, 2000);
    const int y = platform::Random::Range(-2000, 2000);
    if (rigidbody)
        rigidbody->AddForce({static_cast<float>(x), static_cast<float>(y)},
                            platform::ForceMode2D::Force);
}

void PuzzlePiece::ResetGame() {
    // The move home must come first, because InitPiece records the current position as
    // initialPosition; the other way round, the slot would become the new home.
    object().setWorldPosition(initialPosition);
    InitPiece();
}

void PuzzlePiece::FixedUpdate() {
    MoveWithTouch();
}

void PuzzlePiece::MoveWithTouch() {
    if (platform::Input::touchCount() == 0) {
        isTouched = false;
        return;
    }
    const platform::Touch touch = platform::Input::GetTouch(0);
    platform::Camera* camera = platform::Camera::main();
    if (!camera)
        return;
    const Vec2 w = camera->ScreenToWorldPoint(touch.position);
    platform::Collider2D* hit = platform::Physics2D::OverlapPoint(w);
    const bool began = touch.phase == TouchPhase::Began;
    // Every piece sees the same touch, and this lets just the one under the finger take it. Later
    // phases skip the test, so a fast finger may leave the piece without dropping it.
    if (began && (!hit || hit->objectPtr() != &object()))
        return;
    if (began) {
        PlaySound(pickSound);
        isTouched = true;
        // Keeps the grabbed point under the finger. A piece at (2, 1) touched at (2.5, 1.5) gets
        // offset (-0.5, -0.5), so a finger at (4, 3) puts it at (3.5, 2.5).
        offset = object().worldPosition() - w;
    } else if (touch.phase == TouchPhase::Ended || touch.phase == TouchPhase::Canceled) {
        // CheckSlot returns at once when isTouched is false, so the flag is cleared after it.
        CheckSlot();
        isTouched = false;
    }
    if (isFixed || !isTouched)
        return;
    if (rigidbody)
        rigidbody->MovePosition(w + offset);
}

void PuzzlePiece::CheckSlot() {
    if (isFixed || !isTouched)
        return;
    const Vec2 p = object().worldPosition();
    std::vector<platform::Collider2D*> hits = platform::Physics2D::OverlapPointAll(p);
    // One hit is usually the piece's own collider, so a slot needs a second; the tag then tells
    // the right slot from other pieces and slots.
    if (hits.size() >= 2) {
        for (platform::Collider2D* hit : hits) {
            const Object& other = hit->object();
            if (&other != &object() && other.tag == object().tag) {
                Snap(other);
                return;
            }
        }
    }
    PlaySound(failureSound);
}

void PuzzlePiece::Snap(const Object& slot) {
    if (movingGraphic)
        movingGraphic->setActive(false);
    if (slotGraphic)
        slotGraphic->setActive(true);
    object().layer = FITTED_LAYER;
    if (rigidbody)
        rigidbody->Sleep();
    object().setWorldPosition(slot.worldPosition());
    if (rigidbody)
        rigidbody->setBodyType(platform::RigidbodyType2D::Kinematic);
    PlaySound(successSound);
    // Set before the board is told, so a fitted piece is neither dragged nor checked again and
    // counts once in a round.
    isFixed = true;
    if (slotCollider)
        slotCollider->enabled = false;
    if (shadowSprite)
        shadowSprite->setActive(false);
    BoardManager::instance().PieceFitted();
}

void PuzzlePiece::PlaySound(const platform::AudioClipPtr& clip) {
    if (!audioSource || !clip || !LocalStorageManager::soundEffectsEnabled())
        return;
    audioSource->clip = clip;
    audioSource->Play();
}

}  // namespace pomtik
