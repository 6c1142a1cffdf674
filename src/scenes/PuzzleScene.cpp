// The puzzle board: a framed board with six slots in the middle, the six
// pieces of the chosen picture lying about it as bodies on a table without
// gravity, walls at the edges of the view that keep pushed pieces in sight,
// the stars of a finished picture, the tap that goes on from it, and the
// victory panel. The board is built first, so it has started when the pieces
// register with it.
#include <iterator>
#include <string>

#include "games/BoardManager.h"
#include "games/BoardPicture.h"
#include "games/PuzzlePiece.h"
#include "games/VictoryBackground.h"
#include "platform/anim/Animator.h"
#include "platform/core/Bind.h"
#include "platform/core/Object.h"
#include "platform/media/AudioClip.h"
#include "platform/media/AudioSource.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/Physics2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "scenes/SceneBuilders.h"
#include "scenes/prefabs/Controls.h"
#include "scenes/prefabs/Elements.h"
#include "scenes/prefabs/Panel.h"
#include "shell/Navigator.h"
#include "shell/SoundManager.h"

namespace pomtik::scenes {

using platform::Object;
using platform::Vec2;

namespace {

constexpr int kPictures = 9;
constexpr int kColumns = 3, kRows = 2;
// A piece is a third of the picture's width and half its height; at
// 80 pixels a unit (1280x800) that is 144 x 216 pixels.
constexpr Vec2 kPieceSize{1.8f, 2.7f};
constexpr Vec2 kBoardCentre{0, -0.85f};
// The play area inside the walls: below the buttons along the top.
constexpr float kLeft = -7.9f, kRight = 7.9f, kTop = 3.05f, kBottom = -4.9f;
// Where each piece starts, left and right of the board, away from its slot.
constexpr Vec2 kStarts[kColumns * kRows] = {{4.0f, -0.5f}, {-6.6f, -2.6f}, {-6.6f, 1.4f},
                                            {6.6f, 1.4f},  {6.6f, -2.6f},  {-4.0f, -0.5f}};

std::string pictureArt(int picture) {
    return "puzzle_" + std::to_string(picture + 1);
}

std::string pieceArt(int picture, int piece) {
    return pictureArt(picture) + "_piece_" + std::to_string(piece + 1);
}

// The picture the board opens on, so the art made while the scene loads is
// the art it shows.
int shownPicture() {
    const int index = BoardManager::puzzleIndex;
    return index >= 0 && index < kPictures ? index : 0;
}

Vec2 slotPosition(int piece) {
    const int column = piece % kColumns, row = piece / kColumns;
    return {kBoardCentre.x + (column - 1) * kPieceSize.x,
            kBoardCentre.y + (0.5f - row) * kPieceSize.y};
}

platform::AudioSource* addSource(Object* host, const char* clip, bool loop, float volume) {
    auto* source = host->addComponent<platform::AudioSource>();
    source->clip = platform::AudioClip::load(clip);
    source->loop = loop;
    source->setVolume(volume);
    return source;
}

void makeWalls() {
    Object* walls = Object::create("Walls");
    constexpr float thick = 2;
    struct Wall {
        const char* name;
        Vec2 centre, size;
    };
    const Wall all[] = {
        {"Left", {kLeft - thick / 2, 0}, {thick, 20}},
        {"Right", {kRight + thick / 2, 0}, {thick, 20}},
        {"Top", {0, kTop + thick / 2}, {20, thick}},
        {"Bottom", {0, kBottom - thick / 2}, {20, thick}},
    };
    for (const Wall& wall : all) {
        Object* o = Object::create(wall.name, walls);
        o->localPosition = wall.centre;
        o->addComponent<platform::BoxCollider2D>()->size = wall.size;
    }
}

void makeBoard() {
    prefabs::sprite(nullptr, "Board",
                    {.art = "puzzle_board",
                     // The art's cream picture area is 592 of its 640 units.
                     .size = kPieceSize * Vec2{kColumns, kRows} * (640.0f / 592.0f),
                     .position = kBoardCentre,
                     .order = -60});
    platform::SpriteRenderer* ghost =
        prefabs::sprite(nullptr, "BoardPicture",
                        {.art = pictureArt(shownPicture()),
                         .size = {kPieceSize.x * kColumns, kPieceSize.y * kRows},
                         .position = kBoardCentre,
                         .order = -50});
    ghost->color.a = 0.3f;
    auto* follow = ghost->object().addComponent<BoardPicture>();
    follow->picture = ghost;
    for (int i = 0; i < kPictures; ++i)
        follow->puzzles.push_back(pictureArt(i));
}

platform::BoxCollider2D* makeSlot(int piece) {
    const std::string tag = "Piece" + std::to_string(piece + 1);
    platform::SpriteRenderer* look = prefabs::sprite(
        nullptr, "Slot" + std::to_string(piece + 1),
        {.art = "puzzle_slot", .size = kPieceSize, .position = slotPosition(piece), .order = -40});
    Object* slot = &look->object();
    slot->tag = tag;
    auto* collider = slot->addComponent<platform::BoxCollider2D>();
    collider->size = kPieceSize;
    collider->isTrigger = true;
    return collider;
}

struct PieceSounds {
    platform::AudioClipPtr pick, failure, success;
};

void makePiece(int piece, platform::BoxCollider2D* slot, const PieceSounds& sounds) {
    const std::string tag = "Piece" + std::to_string(piece + 1);
    Object* o = Object::create(tag);
    o->tag = tag;
    o->localPosition = kStarts[piece];
    auto* body = o->addComponent<platform::Rigidbody2D>();
    body->setGravityScale(0);
    body->setFreezeRotation(true);
    // Heavy enough that the scattering push slides a piece a couple of
    // units, and the drag stops it soon after.
    body->setMass(7);
    body->setDrag(3);
    o->addComponent<platform::BoxCollider2D>()->size = kPieceSize;
    o->addComponent<platform::AudioSource>()->setVolume(0.8f);

    const int order = 10 + 3 * piece;
    platform::SpriteRenderer* shadow = prefabs::sprite(
        o, "Shadow",
        {.art = "blank", .size = kPieceSize, .position = {0.1f, -0.14f}, .order = order - 1});
    shadow->color = platform::Color::hex(0x2B2D42, 0.3f);
    Object* moving = Object::create("Moving", o);
    platform::SpriteRenderer* picture = prefabs::sprite(
        moving, "Picture",
        {.art = pieceArt(shownPicture(), piece), .size = kPieceSize, .order = order});
    platform::SpriteRenderer* edge = prefabs::sprite(
        moving, "Edge", {.art = "puzzle_piece_edge", .size = kPieceSize, .order = order});
    // Fitted pieces lie under the loose ones.
    Object* fitted = Object::create("Fitted", o);
    platform::SpriteRenderer* fittedPicture =
        prefabs::sprite(fitted, "Picture",
                        {.art = pieceArt(shownPicture(), piece), .size = kPieceSize, .order = 0});
    fitted->setActive(false);

    auto* p = o->addComponent<PuzzlePiece>();
    p->pickSound = sounds.pick;
    p->failureSound = sounds.failure;
    p->successSound = sounds.success;
    p->shadowSprite = &shadow->object();
    p->mask = edge;
    p->graphic = picture;
    p->movingGraphic = moving;
    p->slotGraphic = fitted;
    p->movingSpriteRenderer = picture;
    p->slotSpriteRenderer = fittedPicture;
    p->slotCollider = slot;
    for (int i = 0; i < kPictures; ++i)
        p->puzzles.push_back(pieceArt(i, piece));
}

// Stars that pop and twinkle at the corners and edges of the finished
// picture, over the fitted pieces, while it is in view.
void makeCelebration(BoardManager* board) {
    Object* root = Object::create("FinishedPictureStars");
    root->localPosition = kBoardCentre;
    const Vec2 half = kPieceSize * Vec2{kColumns, kRows} * 0.5f;
    const Vec2 spots[] = {{-half.x, half.y},  {half.x, half.y},   {-half.x, -half.y},
                          {half.x, -half.y},  {0, half.y + 0.1f}, {-half.x - 0.2f, 0},
                          {half.x + 0.2f, 0}, {0, -half.y - 0.1f}};
    platform::AnimationClip twinkle("Twinkle", true);
    for (size_t i = 0; i < std::size(spots); ++i) {
        const std::string name = "Star" + std::to_string(i + 1);
        const bool star = i < 4;
        prefabs::sprite(root, name,
                        {.art = star ? "button_star" : "sparkle",
                         .size = star ? Vec2{1.1f, 1.1f} : Vec2{0.8f, 0.8f},
                         .position = spots[i],
                         .order = 40});
        const float shift = 0.15f * static_cast<float>(i % 4);
        twinkle
            .scale(name, {{0, {0, 0}},
                          {0.25f + shift, {1.2f, 1.2f}},
                          {0.7f + shift, {0.85f, 0.85f}},
                          {1.2f + shift, {1.2f, 1.2f}}})
            .rotation(name, {{0, 0}, {1.8f, star ? 30.0f : 120.0f}});
    }
    twinkle.setLength(1.8f);
    root->addComponent<platform::Animator>()->addState("Twinkle", twinkle);
    root->setActive(false);
    board->celebration = root;
}

// Once the panel has gone, a tap anywhere but on the buttons goes on to the
// next picture. It lies under the buttons, which are made after it.
void makeGoOnTap(Object* canvas, BoardManager* board) {
    platform::Image* catcher = prefabs::backdrop(
        canvas, "GoOnTap", {.art = "blank", .color = platform::Color::hex(0xFFFFFF, 0)});
    auto* button = catcher->object().addComponent<platform::Button>();
    button->onClick.add([] { SoundManager::instance().PlayClickSound(); });
    button->onClick.add(platform::bindWeak(board, &BoardManager::StartNewGameAction));
    catcher->object().setActive(false);
    board->goOnTap = &catcher->object();
}

void makeVictoryPanel(Object* canvas, BoardManager* board) {
    prefabs::PanelView panel = prefabs::panel(
        canvas, "VictoryPanel", {.title = Strings::StringEnum::well_done, .size = {760, 500}});
    Object* body = &*panel.body;
    platform::LayoutGroup* row =
        prefabs::line(body, "Celebration", {.place = {.size = {600, 300}}});
    prefabs::image(&row->object(), "StarLeft",
                   {.art = "button_star", .place = {.size = {120, 120}}, .catchesPointer = false});
    prefabs::image(
        &row->object(), "Pomtik",
        {.art = "pomtik_dance_1", .place = {.size = {280, 280}}, .catchesPointer = false});
    prefabs::image(&row->object(), "StarRight",
                   {.art = "button_star", .place = {.size = {120, 120}}, .catchesPointer = false});

    auto* victory = panel.root->addComponent<VictoryBackground>();
    victory->backgorundColorImage = panel.card->getComponent<platform::Image>();
    for (unsigned rgb : {0xFFD23Fu, 0xFF6B9Au, 0x4CC9F0u, 0x7BC950u, 0xFFA94Du, 0xB5A1F5u})
        victory->backgroundColors.push_back(platform::Color::hex(rgb));
    addSource(&*panel.root, "Audio/victory", false, 0.9f);
    // Closing the panel shows the finished picture again, until a tap goes on.
    panel.close.button->onClick.add([] { SoundManager::instance().PlayClickSound(); });
    panel.close.button->onClick.add(platform::bindWeak(board, &BoardManager::ShowFinishedPicture));
    board->winPanel = victory;
}

void makeControls(Object* canvas, BoardManager* board) {
    prefabs::backControl(canvas, platform::bindWeak(board, &BoardManager::GoToSelection));
    prefabs::roundButton(
        canvas, "HomeButton",
        {.art = "button_home",
         .place = {.anchor = prefabs::kTopLeft, .offset = {226, -86}, .size = {112, 112}},
         .onClick = [] {
             SoundManager::instance().PlayClickSound();
             Navigator::NavigateWithTransition(Navigator::Scenes::HOME_SCENE);
         }});
    prefabs::roundButton(
        canvas, "PauseButton",
        {.art = "button_pause",
         .place = {.anchor = prefabs::kTopRight, .offset = {-226, -86}, .size = {112, 112}},
         .onClick = platform::bindWeak(board, &BoardManager::PauseClicked)});
    prefabs::roundButton(
        canvas, "RestartButton",
        {.art = "button_restart",
         .place = {.anchor = prefabs::kTopRight, .offset = {-86, -86}, .size = {112, 112}},
         .onClick = platform::bindWeak(board, &BoardManager::RestartGame)});
}

}  // namespace

void buildPuzzleScene(platform::Scene&) {
    prefabs::camera("Main Camera");
    prefabs::background("garden_background");
    platform::Physics2D::setGravity({0, 0});
    // Loose pieces slide over fitted ones instead of knocking against them.
    platform::Physics2D::IgnoreLayerCollision(0, PuzzlePiece::FITTED_LAYER);

    Object* boardObject = Object::create("BoardManager");
    auto* board = boardObject->addComponent<BoardManager>();
    addSource(boardObject, "Audio/puzzle_music", true, 0.45f);

    makeWalls();
    makeBoard();
    const PieceSounds sounds{platform::AudioClip::load("Audio/puzzle_pick"),
                             platform::AudioClip::load("Audio/puzzle_fail"),
                             platform::AudioClip::load("Audio/puzzle_snap")};
    platform::BoxCollider2D* slots[kColumns * kRows];
    for (int i = 0; i < kColumns * kRows; ++i)
        slots[i] = makeSlot(i);
    for (int i = 0; i < kColumns * kRows; ++i)
        makePiece(i, slots[i], sounds);

    makeCelebration(board);

    Object* canvas = &prefabs::canvas("Canvas")->object();
    makeGoOnTap(canvas, board);
    makeControls(canvas, board);
    makeVictoryPanel(canvas, board);
}

}  // namespace pomtik::scenes
