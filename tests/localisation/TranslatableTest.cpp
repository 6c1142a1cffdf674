/*
 * Checks the components that keep texts and pictures in the app's current language. Objects are
 * built first, then a frame is run so that the components start, find their element and subscribe
 * to ProjectManager's language event; after that a language change reaches them inside the setter.
 * The tests read the elements for the result, and the size of the event, measured against the
 * count taken in SetUp, for subscriptions gained or lost.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "localisation/TranslatableImage.h"
#include "localisation/TranslatableSprite.h"
#include "localisation/TranslatableText.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/Image.h"
#include "platform/ui/RichText.h"
#include "platform/ui/Text.h"
#include "shell/ProjectManager.h"
#include "support/Harness.h"

namespace pomtik {
namespace {

using StringEnum = Strings::StringEnum;

// A headless app in Portuguese, with the language state of a fresh process.
class TranslatableTest : public ::testing::Test {
  protected:
    // The handlers are counted once the harness is up, so any that come with it belong to the
    // baseline and a test counts just the elements it makes.
    void SetUp() override {
        test::Harness::Options device;
        device.systemLanguage = "pt_BR";
        harness = std::make_unique<test::Harness>(device);
        handlersBefore = ProjectManager::LanguageChangedEvent().size();
    }
    void TearDown() override { harness.reset(); }

    // Makes an object with a text element and its translator, and returns the element, since the
    // text is what tests read. Key and capitals are set after the component is added, which is
    // early enough: the text is filled at start, on the next frame.
    template <class TextElement>
    TextElement* textObject(const char* name, StringEnum key, bool allCaps = false) {
        platform::Object* o = platform::Object::create(name);
        auto* element = o->addComponent<TextElement>();
        auto* translatable = o->addComponent<TranslatableText>();
        translatable->translatableText = key;
        translatable->allCaps = allCaps;
        return element;
    }

    // Leaves out the picture element on purpose: the caller adds an Image or a SpriteRenderer
    // before the first frame, or none to test that case.
    template <class Component>
    Component* pictureObject(const char* name) {
        platform::Object* o = platform::Object::create(name);
        auto* c = o->addComponent<Component>();
        c->portugueseSprite = "flag_pt";
        c->spanishSprite = "flag_es";
        c->englishSprite = "flag_en";
        return c;
    }

    std::unique_ptr<test::Harness> harness;
    size_t handlersBefore = 0;
};

TEST_F(TranslatableTest, TextsAreFilledAtStartAndRefreshedInsideTheLanguageSetter) {
    auto* plain = textObject<platform::Text>("Plain", StringEnum::library);
    auto* rich = textObject<platform::RichText>("Rich", StringEnum::songs);
    auto* caps = textObject<platform::Text>("Caps", StringEnum::videos, true);
    // One translator must fill both kinds of text when its object carries both.
    platform::Object* both = platform::Object::create("Both");
    auto* bothPlain = both->addComponent<platform::Text>();
    auto* bothRich = both->addComponent<platform::RichText>();
    both->addComponent<TranslatableText>()->translatableText = StringEnum::well_done;
    harness->frames(1);

    EXPECT_EQ(plain->text, "Biblioteca");
    EXPECT_EQ(rich->text, "Músicas");
    // Capitals must cover accented letters too: the "í" of "Vídeos" becomes "Í", which
    // upper-casing plain ASCII letters would miss.
    EXPECT_EQ(caps->text, "VÍDEOS");
    EXPECT_EQ(bothPlain->text, "Muito Bem\nAmiguinho!");
    EXPECT_EQ(bothRich->text, "Muito Bem\nAmiguinho!");

    ProjectManager::setCurrentLanguage("es");  // no frame in between
    // The word is the same in Portuguese and Spanish, so this element shows a refresh only at the
    // next change, to "Library".
    EXPECT_EQ(plain->text, "Biblioteca");
    EXPECT_EQ(rich->text, "Canciones");
    EXPECT_EQ(caps->text, "VIDEOS");
    EXPECT_EQ(bothPlain->text, "¡Muy bien!");
    EXPECT_EQ(bothRich->text, "¡Muy bien!");

    // Texts fall back to English for an unknown code; pictures, tested further down, stay as they
    // are.
    ProjectManager::setCurrentLanguage("fr");
    EXPECT_EQ(plain->text, "Library");
    EXPECT_EQ(bothRich->text, "Well Done!");
}

TEST_F(TranslatableTest, DestroyedElementsLeaveTheLanguageEvent) {
    auto* kept = textObject<platform::Text>("Kept", StringEnum::cancel);
    auto* gone = textObject<platform::Text>("Gone", StringEnum::cancel);
    auto* picture = pictureObject<TranslatableImage>("Picture");
    picture->object().addComponent<platform::Image>();
    harness->frames(1);
    // Two texts and one picture, one subscription apiece.
    EXPECT_EQ(ProjectManager::LanguageChangedEvent().size(), handlersBefore + 3);

    // Taken before the destruction, so the test can ask whether the object is gone without
    // touching it.
    platform::Ref<platform::Object> goneObject = &gone->object();
    platform::Object::Destroy(&gone->object());
    platform::Object::Destroy(&picture->object());
    harness->frames(1);
    ASSERT_FALSE(goneObject);
    EXPECT_EQ(ProjectManager::LanguageChangedEvent().size(), handlersBefore + 1);
    // A handler left behind by a destroyed element would run here, on an object that no longer
    // exists.
    ProjectManager::setCurrentLanguage("en");
    EXPECT_EQ(kept->text, "Cancel");
}

// Copies an element that has already subscribed. The copy must subscribe for itself at its own
// start, and its end must not remove the original's handler.
TEST_F(TranslatableTest, ACopiedElementHasASubscriptionOfItsOwn) {
    auto* original = textObject<platform::Text>("Label", StringEnum::ok);
    harness->frames(1);
    platform::Object* copy = platform::Object::Instantiate(original->object());
    harness->frames(1);
    EXPECT_EQ(ProjectManager::LanguageChangedEvent().size(), handlersBefore + 2);

    platform::Object::Destroy(copy);
    harness->frames(1);
    EXPECT_EQ(ProjectManager::LanguageChangedEvent().size(), handlersBefore + 1);
    // "Ok" reads the same in all languages and could not show a refresh, so the key is changed to
    // one whose text differs.
    original->object().getComponent<TranslatableText>()->translatableText = StringEnum::share;
    ProjectManager::setCurrentLanguage("es");
    EXPECT_EQ(original->text, "Enviar a un amigo") << "the copy took the original's handler along";
}

// The scene holds a text and a sprite, hence two handlers more; loading an empty scene must bring
// the count back to the baseline.
TEST_F(TranslatableTest, SceneChangesUnsubscribeEveryElementOfTheOldScene) {
    auto& scenes = platform::SceneManager::instance();
    scenes.registerScene("First", [this](platform::Scene&) {
        textObject<platform::Text>("A", StringEnum::ok);
        pictureObject<TranslatableSprite>("B")->object().addComponent<platform::SpriteRenderer>();
    });
    scenes.registerScene("Second", [](platform::Scene&) {});
    scenes.LoadScene("First");
    harness->frames(2);
    EXPECT_EQ(ProjectManager::LanguageChangedEvent().size(), handlersBefore + 2);
    scenes.LoadScene("Second");
    harness->frames(2);
    EXPECT_EQ(ProjectManager::LanguageChangedEvent().size(), handlersBefore);
}

// Runs the same steps for interface pictures and world sprites. The element is added before the
// first frame because the component looks for it at start and keeps it in imageComponent.
template <class Component, class Element>
void expectPicturesFollowTheLanguage(test::Harness& harness, Component* translatable) {
    auto* element = translatable->object().template addComponent<Element>();
    harness.frames(1);
    EXPECT_EQ(translatable->imageComponent.get(), element);
    EXPECT_EQ(element->art(), "flag_pt");

    ProjectManager::setCurrentLanguage("es");
    EXPECT_EQ(element->art(), "flag_es");
    ProjectManager::setCurrentLanguage("en");
    EXPECT_EQ(element->art(), "flag_en");
    ProjectManager::setCurrentLanguage("fr");  // no picture of its own: unchanged
    EXPECT_EQ(element->art(), "flag_en");

    // Flags are applied by SwitchLanguage alone, never by a language change.
    translatable->hasEs = false;
    // The art changes although hasEs is false, and the object stays active; hiding it waits for
    // the call to SwitchLanguage.
    ProjectManager::setCurrentLanguage("es");
    EXPECT_EQ(element->art(), "flag_es");
    EXPECT_TRUE(translatable->object().activeSelf());
    translatable->SwitchLanguage();
    EXPECT_FALSE(translatable->object().activeSelf());
    // The object is inactive by now and still receives the language change, so being hidden does
    // not end the subscription. It stays hidden until SwitchLanguage applies hasPt, which is still
    // true.
    ProjectManager::setCurrentLanguage("pt");
    EXPECT_EQ(element->art(), "flag_pt");
    EXPECT_FALSE(translatable->object().activeSelf());
    translatable->SwitchLanguage();
    EXPECT_TRUE(translatable->object().activeSelf());

    // A code without pictures leaves SwitchLanguage without effect too.
    translatable->hasPt = false;
    // With hasPt false, treating "fr" as the language before it would hide the object here.
    ProjectManager::setCurrentLanguage("fr");
    translatable->SwitchLanguage();
    EXPECT_TRUE(translatable->object().activeSelf());
    EXPECT_EQ(element->art(), "flag_pt");
}

TEST_F(TranslatableTest, InterfacePicturesFollowTheLanguage) {
    // The element type has to be named, as no argument lets the compiler deduce it.
    expectPicturesFollowTheLanguage<TranslatableImage, platform::Image>(
        *harness, pictureObject<TranslatableImage>("Banner"));
}

TEST_F(TranslatableTest, WorldSpritesFollowTheLanguage) {
    expectPicturesFollowTheLanguage<TranslatableSprite, platform::SpriteRenderer>(
        *harness, pictureObject<TranslatableSprite>("Sign"));
}

// With hasEs false, SwitchLanguage in Spanish would hide these objects if they had a picture
// element. Without one it leaves them active, and the language change passes without effect.
TEST_F(TranslatableTest, APictureComponentWithoutAPictureElementDoesNothing) {
    auto* image = pictureObject<TranslatableImage>("NoImage");
    auto* sprite = pictureObject<TranslatableSprite>("NoSprite");
    image->hasEs = sprite->hasEs = false;
    harness->frames(1);
    EXPECT_FALSE(image->imageComponent);
    ProjectManager::setCurrentLanguage("es");
    image->SwitchLanguage();
    sprite->SwitchLanguage();
    EXPECT_TRUE(image->object().activeSelf());
    EXPECT_TRUE(sprite->object().activeSelf());
    EXPECT_FALSE(sprite->imageComponent);
}

// The Image is there, but no frame has run, so the component has not looked for it yet. hasPt is
// false in a Portuguese app, so an object that stays active and an empty art show that the call
// did nothing.
TEST_F(TranslatableTest, SwitchLanguageBeforeStartDoesNothing) {
    auto* image = pictureObject<TranslatableImage>("Early");
    auto* element = image->object().addComponent<platform::Image>();
    image->hasPt = false;
    image->SwitchLanguage();
    EXPECT_TRUE(image->object().activeSelf());
    EXPECT_EQ(element->art(), "");
}

}  // namespace
}  // namespace pomtik
