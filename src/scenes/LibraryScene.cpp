/*
 * Builds the library scene: a camera and bookcase background, then one canvas holding the title, a
 * shelf of book tiles, a home button, three error panels and a curtain. The scene manager is
 * created before the controls, because the home button binds to it, and it receives its panels and
 * curtain animator at the end. Each tile carries a BookElement for its story, and a VoiceChoice on
 * the same tile points back to that element. Book, voice and home clicks go through weak bindings
 * to these components, while an error panel's close button is handled by a lambda here.
 */
#include <string>

#include "books/BookElement.h"
#include "books/LibrarySceneManager.h"
#include "books/VoiceChoice.h"
#include "localisation/Strings.h"
#include "localisation/TranslatableText.h"
#include "platform/core/Bind.h"
#include "platform/core/Object.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "scenes/SceneBuilders.h"
#include "scenes/prefabs/Controls.h"
#include "scenes/prefabs/Curtain.h"
#include "scenes/prefabs/Elements.h"
#include "scenes/prefabs/Panel.h"
#include "scenes/prefabs/Shelf.h"
#include "scenes/prefabs/Tile.h"
#include "shell/SoundManager.h"

namespace pomtik::scenes {

using platform::Object;
using Key = Strings::StringEnum;

namespace {

// Sizes the title table and drives the tile loop. Raising it without adding a key still compiles,
// and the extra titles become the enum's zero value; each story also needs its own "book_cover_"
// art, numbered from 1.
constexpr int kStories = 5;
const Key kTitles[kStories] = {Key::book1, Key::book2, Key::book3, Key::book4, Key::book5};

// The label is a child of the band and so moves with it; at 500 by 88 it stays inside the band's
// 560 by 104.
void titleBand(Object* canvas) {
    platform::Image* band =
        prefabs::image(canvas, "TitleBand",
                       {.art = "panel",
                        .place = {.anchor = prefabs::kTop, .offset = {0, -78}, .size = {560, 104}},
                        .preserveAspect = false});
    prefabs::label(&band->object(), "Title",
                   {.key = Key::library,
                    .place = {.offset = {0, 2}, .size = {500, 88}},
                    .fontSize = 50,
                    .minSize = 28});
}

// One error panel with its message; its close control hides it again.
platform::Ref<Object> errorPanel(Object* canvas, const std::string& name, Key text) {
    prefabs::PanelView view =
        prefabs::panel(canvas, name, {.text = text, .size = {720, 420}, .textSize = 38});
    prefabs::image(&*view.body, "Pomtik",
                   {.art = "pomtik_face", .place = {.size = {130, 130}}, .catchesPointer = false});
    platform::Ref<Object> root = view.root;
    // The lambda captures its own copy of the reference, since the view is a local that is gone by
    // the time of a click. An empty reference skips the hiding, but the click still sounds.
    view.close.button->onClick.add([root] {
        SoundManager::instance().PlayClickSound();
        if (root)
            root->setActive(false);
    });
    return root;
}

// Over the cover's top: Pomtik's face and the family's, once the book is recorded.
void voiceChoice(Object* tile, BookElement* element, int index) {
    // The index counts from 0 and the names from 1, so index 0 gives "Book1Voice",
    // "Book1PomtikVoice" and so on.
    const std::string book = "Book" + std::to_string(index + 1);
    Object* holder = prefabs::element(
        tile, book + "Voice", {.anchor = prefabs::kTop, .offset = {0, -44}, .size = {168, 76}});
    // The component sits on the holder rather than on the "Choices" child, so switching that child
    // off leaves the component's own object active.
    auto* choice = holder->addComponent<VoiceChoice>();
    choice->tile = element;
    Object* choices = prefabs::element(holder, "Choices", {.size = {168, 76}});
    choice->choices = choices;
    // With offsets of -42 and 42 and a width of 76, the two buttons span -80 to -4 and 4 to 80: a
    // gap of 8 between them, within the 168 of their parent.
    prefabs::RoundButtonView pomtik = prefabs::roundButton(
        choices, book + "PomtikVoice",
        {.art = "button_face",
         .icon = "pomtik_face",
         .place = {.offset = {-42, 0}, .size = {76, 76}},
         .onClick = platform::bindWeak(choice, &VoiceChoice::OnPomtikClicked)});
    prefabs::RoundButtonView family = prefabs::roundButton(
        choices, book + "FamilyVoice",
        {.art = "button_face",
         .icon = "icon_family_voice",
         .place = {.offset = {42, 0}, .size = {76, 76}},
         .onClick = platform::bindWeak(choice, &VoiceChoice::OnFamilyClicked)});
    choice->pomtikFace = pomtik.face;
    choice->familyFace = family.face;
    choice->familyIcon = family.icon;
    // Under the faces, the name typed for who reads, if any.
    platform::Image* band = prefabs::image(choices, book + "FamilyNameBand",
                                           {.art = "panel",
                                            .place = {.offset = {0, -62}, .size = {212, 40}},
                                            .preserveAspect = false,
                                            .catchesPointer = false});
    // The band is the label's parent, so hiding the band hides the name with it.
    choice->familyNameBand = &band->object();
    choice->familyName = prefabs::label(&band->object(), book + "FamilyName",
                                        {.place = {.size = {200, 36}}, .fontSize = 22});
}

// The index must lie within 0 to kStories - 1, as it reads the title table unchecked.
void bookTile(Object* row, int index) {
    prefabs::TileView view = prefabs::tile(row, "Book" + std::to_string(index + 1),
                                           {.size = {228, 344},
                                            .picture = "book_cover_" + std::to_string(index + 1),
                                            .heart = false,
                                            .titleSize = 24,
                                            .pictureShare = 0.62f});
    // The text is set at once and the same key is given to TranslatableText; keep the two in step,
    // or the tile could show another book's title.
    view.title->text = Strings::GetTranslation(kTitles[index]);
    view.title->object().addComponent<TranslatableText>()->translatableText = kTitles[index];
    auto* element = view.root->addComponent<BookElement>();
    element->bookIndex = index;
    element->download = &view.downloadIcon->object();
    element->downloadProgress = view.progress.slider;
    view.button->onClick.add(platform::bindWeak(element, &BookElement::OnBookClicked));
    // Comes after the BookElement is added, because the voice choice stores a pointer to it.
    voiceChoice(view.root.get(), element, index);
}

}  // namespace

void buildLibraryScene(platform::Scene&) {
    prefabs::camera("Main Camera");
    prefabs::background("bookshelf_background");
    auto* manager = Object::create("LibrarySceneManager")->addComponent<LibrarySceneManager>();

    Object* canvas = &prefabs::canvas("Canvas")->object();
    titleBand(canvas);
    // Five tiles of 228 with four gaps of 20 take 1220 of the 1260 width; a wider tile or a sixth
    // book needs these sizes worked out again.
    prefabs::ShelfView shelf =
        prefabs::shelf(canvas, "Shelf", {.size = {1260, 410}, .spacing = 20});
    shelf.root->localPosition = {0, -78};
    // On a 4:3 tablet the five books are wider than the screen: the shelf
    // shrinks to stay whole on the bookcase.
    platform::RectTransform::of(*shelf.root)->fitMargin = 8;
    for (int i = 0; i < kStories; ++i)
        bookTile(shelf.row->objectPtr(), i);

    prefabs::roundButton(
        canvas, "HomeButton",
        {.art = "button_home",
         .place = {.anchor = prefabs::kTopLeft, .offset = {86, -86}},
         .onClick = platform::bindWeak(manager, &LibrarySceneManager::NavigateHome)});

    // Made after the shelf and home button so that the panels lie over them; the curtain comes
    // last, to cover the panels too.
    manager->connectionError = errorPanel(canvas, "ConnectionErrorPanel", Key::no_connection_text);
    manager->serverError = errorPanel(canvas, "ServerErrorPanel", Key::server_error);
    manager->storageError = errorPanel(canvas, "StorageErrorPanel", Key::insufficient_storage_text);
    manager->barrierAnimator = prefabs::curtain(canvas, "Curtain").animator;
}

}  // namespace pomtik::scenes
