#pragma once
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/media/AudioClip.h"

namespace platform {
class AudioSource;
class Collider2D;
class Object;
class Rigidbody2D;
class SpriteRenderer;
}  // namespace platform

namespace pomtik {

// One piece of the jigsaw: a physical body a finger drags about the board,
// which snaps into the slot that carries its tag when it is let go with its
// centre over that slot. The scene gives it its looks, sounds and slot.
class PuzzlePiece : public platform::ComponentOf<PuzzlePiece> {
  public:
    // Fitted pieces move to this layer, so loose ones slide over them.
    static constexpr int FITTED_LAYER = 8;

    platform::AudioClipPtr pickSound;
    platform::AudioClipPtr failureSound;
    platform::AudioClipPtr successSound;
    platform::Ref<platform::Object> shadowSprite;
    // The piece's outline, drawn in front of its picture at the same order.
    platform::Ref<platform::SpriteRenderer> mask;
    platform::Ref<platform::SpriteRenderer> graphic;
    platform::Ref<platform::Object> movingGraphic;
    platform::Ref<platform::Object> slotGraphic;
    platform::Ref<platform::SpriteRenderer> movingSpriteRenderer;
    platform::Ref<platform::SpriteRenderer> slotSpriteRenderer;
    platform::Ref<platform::Collider2D> slotCollider;
    // Art of this piece's part of each picture, by puzzle index.
    std::vector<std::string> puzzles;

    platform::Ref<platform::Rigidbody2D> rigidbody;
    platform::Ref<platform::AudioSource> audioSource;
    bool isFixed = false;
    bool isTouched = false;
    int orderInLayer = 0;
    int initialLayer = 0;
    platform::Vec2 initialPosition;
    platform::Vec2 offset;

    void Start() override;
    void FixedUpdate() override;

    void InitPiece();
    void ResetGame();

  private:
    void MoveWithTouch();
    void CheckSlot();
    void Snap(const platform::Object& slot);
    void PlaySound(const platform::AudioClipPtr& clip);
};

}  // namespace pomtik
