// The home screen's menu: the bottom-menu highlight and what each entry opens, the help chat link,
// the handlers across enabling, and the footer.
#include <array>
#include <vector>

#include "engine/tween/transform_tweens.h"
#include "game/frontend/FooterHandler.h"
#include "game/frontend/HomeUIAnimations.h"
#include "game/frontend/ManuContoller.h"
#include "game/frontend/links.h"
#include "tests/support/frontend_world.h"

using test_support::FrontendWorld;

namespace {

// Builds a home object carrying both the highlight component and the menu, with five entries
// shared between them. Each popup template is a bare object, so a popup is recognised by its name
// alone and does nothing of its own.
class MenuTest : public FrontendWorld {
protected:
    MenuTest() {
        addCamera("Main Camera");
        manager = &addPopupManager();
        registerPlainTemplate("Popups/Settings_Popup", "Settings_Popup");
        registerPlainTemplate("Popups/CharacterSelection_Popup", "CharacterSelection_Popup");
        registerPlainTemplate("Popups/SpinWheel_Popup", "SpinWheel_Popup");
        engine::BuildScope scope(w);
        engine::Object& home = w.createObject("Home");
        anim = &home.add<HomeUIAnimations>();
        menu = &home.add<ManuContoller>();
        menu->btnSetting = &w.createObject("Settings", &home).add<engine::Button>();
        // Both components must get the entries in the same order: the menu passes on an index and
        // the highlight uses it to find the entry in its own list.
        for (size_t i = 0; i < 5; ++i) {
            engine::Object& entry = w.createObject("Entry" + std::to_string(i), &home);
            images[i] = &entry.add<engine::Image>();
            menu->MenuOptions[i] = &entry.add<engine::Button>();
            anim->bottomMenu.push_back(&entry);
        }
    }
    engine::Button& entry(int i) { return *menu->MenuOptions[static_cast<size_t>(i)]; }
    engine::Transform& entryTransform(int i) { return images[static_cast<size_t>(i)]->transform(); }
    // The entry whose highlight shows, or -1 (several: -2).
    int highlighted() const {
        // The first enabled image stores its index. A second one turns it into -2, and it stays
        // there because only -1 accepts an index: entries 1 and 3 lit give -1, 1, -2.
        int found = -1;
        for (int i = 0; i < 5; ++i)
            if (images[static_cast<size_t>(i)]->enabled()) found = found == -1 ? i : -2;
        return found;
    }
    // Gives an empty string when the manager has no current popup, which is what the cases below
    // use for "none".
    std::string popupName() const {
        const engine::Object* p = manager->currentPopupPrefab.get();
        return p ? p->name() : "";
    }

    ApplicationPopupManager* manager = nullptr;
    HomeUIAnimations* anim = nullptr;
    ManuContoller* menu = nullptr;
    std::array<engine::Image*, 5> images{};
};

TEST_F(MenuTest, HomeStartsHighlightedAndEachEntryMovesTheHighlightButSettingsDoesNot) {
    // The first frame runs the menu's start, which chooses entry 2.
    frames();
    EXPECT_EQ(highlighted(), 2);
    EXPECT_TRUE(log.has("Index Inside 2"));

    menu->btnSetting->click();
    EXPECT_EQ(highlighted(), 2);
    EXPECT_EQ(popupName(), "Settings_Popup");

    struct Case {
        int entry;
        const char* popup;  // "" for none
    };
    // The order begins away from entry 2 and never repeats an entry, so each click has to move the
    // highlight.
    for (const Case c :
         {Case{0, "SpinWheel_Popup"}, Case{1, "CharacterSelection_Popup"}, Case{3, ""}, Case{4, ""}, Case{2, ""}}) {
        SCOPED_TRACE(c.entry);
        // Forgets the last popup, so that the name read below can only come from this click.
        // Otherwise entry 3 would still show the popup opened by entry 1.
        manager->currentPopupPrefab.reset();
        entry(c.entry).click();
        EXPECT_EQ(highlighted(), c.entry);
        EXPECT_TRUE(log.has("Index Inside " + std::to_string(c.entry)));
        EXPECT_EQ(popupName(), c.popup);
        frames(6);  // 0.3 s: every tween is over
        for (int i = 0; i < 5; ++i) EXPECT_FLOAT_EQ(entryTransform(i).localScale().x, i == c.entry ? 1.1f : 1.0f) << i;
    }
    // Only entry 3 opens a link and only entry 4 turns to the games client, so each count is one
    // after the whole round.
    EXPECT_EQ(device.openedUrls.size(), 1u);  // help, once
    EXPECT_EQ(games->signInRequests, 1);      // the leaderboard asks to sign in first
}

TEST_F(MenuTest, ThePopupOpensInTheSameFrameWhileTheHighlightIsStillGrowing) {
    frames(6);
    entry(0).click();
    EXPECT_EQ(popupName(), "SpinWheel_Popup");
    // No frame has passed since the click, so the tween is registered but has not changed the
    // scale yet.
    EXPECT_FLOAT_EQ(entryTransform(0).localScale().x, 1.0f);
    EXPECT_TRUE(engine::TransformTweens::of(w).isTweening(entryTransform(0)));

    // Two flags are needed to tell a callback that never came from one that came with false.
    bool called = false, value = false;
    anim->OnClickBottomMenuOptions(1, [&](bool done) { called = true, value = done; });
    EXPECT_TRUE(called);
    EXPECT_TRUE(value);
    anim->OnClickBottomMenuOptions(3, nullptr);  // an absent callback is not called
    EXPECT_EQ(highlighted(), 3);
}

TEST_F(MenuTest, AnIndexOutsideTheMenuHighlightsNothingAndStillReportsDone) {
    frames();
    // An entry is highlighted and enlarged first, so that the bad index has something to clear.
    entry(4).click();
    frames(6);
    // The nearest values outside the valid range 0 to 4, one on each side.
    for (int index : {5, -1}) {
        SCOPED_TRACE(index);
        int calls = 0;
        // A true report adds 1 and a false one adds 100, so a sum of 1 means exactly one call,
        // with true.
        anim->OnClickBottomMenuOptions(index, [&](bool done) { calls += done ? 1 : 100; });
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(highlighted(), -1);
        EXPECT_FALSE(log.has("Index Inside " + std::to_string(index)));
        frames(6);
        for (int i = 0; i < 5; ++i) EXPECT_FLOAT_EQ(entryTransform(i).localScale().x, 1.0f) << i;
    }
}

TEST_F(MenuTest, AQuickSecondChoiceLeavesTheFirstEntryAtFullSizeNotEnlarged) {
    frames(6);
    entry(0).click();
    // The second click must therefore deal with a tween still running on entry 0. If that growth
    // went on to its end, the entry could be left at 1.1 although it is no longer chosen.
    frames(1);  // entry 0 is still growing towards 1.1 (0.2 s)
    entry(1).click();
    frames(8);
    EXPECT_FLOAT_EQ(entryTransform(0).localScale().x, 1.0f);
    EXPECT_FLOAT_EQ(entryTransform(1).localScale().x, 1.1f);
}

TEST_F(MenuTest, TheHelpLinkCarriesTheEscapedMessageToTheContact) {
    frames();
    entry(3).click();
    ASSERT_EQ(device.openedUrls.size(), 1u);
    // The comma becomes %2C and each space %20, while the closing full stop is kept as it is.
    EXPECT_EQ(device.openedUrls[0],
              "https://chat.test/491701234567?text="
              "Hello%2C%20I%20would%20like%20more%20information%20about%20your%20services.");

    // The fields are read at the click, so changing them after the start takes effect.
    menu->phoneNumber = "15550001111";
    menu->message = "Ça va? 100% ~ok_-";
    entry(3).click();
    // Escaping works on UTF-8 bytes, so the one letter Ç gives two escapes, %C3%87. The percent
    // sign itself becomes %25.
    EXPECT_EQ(device.openedUrls[1], "https://chat.test/15550001111?text=%C3%87a%20va%3F%20100%25%20~ok_-");
}

TEST_F(MenuTest, EscapingKeepsOnlyLettersDigitsAndTheFourMarks) {
    EXPECT_EQ(frontend::escapeDataString("AZaz09-._~"), "AZaz09-._~");
    EXPECT_EQ(frontend::escapeDataString(" !\"#$&'()*+,/:;=?@[]\n"),
              "%20%21%22%23%24%26%27%28%29%2A%2B%2C%2F%3A%3B%3D%3F%40%5B%5D%0A");
    EXPECT_EQ(frontend::escapeDataString("\xE2\x82\xAC"), "%E2%82%AC");  // one character, three bytes
}

TEST_F(MenuTest, EnablingAgainNeverDoublesAHandler) {
    frames();
    // Each round goes through both ways of disabling, the component alone and then its whole
    // object, since either could add handlers again.
    for (int i = 0; i < 3; ++i) {
        menu->setEnabled(false);
        menu->setEnabled(true);
        menu->object().setActive(false);
        menu->object().setActive(true);
    }
    EXPECT_EQ(menu->btnSetting->onClick().listenerCount(), 1u);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(entry(i).onClick().listenerCount(), 1u) << i;

    entry(3).click();
    EXPECT_EQ(device.openedUrls.size(), 1u);
    // Disabling takes the handlers off, so the next click must not open a second link.
    menu->setEnabled(false);
    entry(3).click();
    EXPECT_EQ(device.openedUrls.size(), 1u);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(entry(i).onClick().listenerCount(), 0u) << i;
}

TEST_F(MenuTest, WithoutAHighlightTheMenuStillOpensWhatWasChosen) {
    // Destroyed before the first frame, so the menu's start already finds no highlight and reports
    // its choice of entry 2.
    anim->destroy();
    frames();
    EXPECT_TRUE(log.hasError("No bottom-menu highlight is live; entry 2 is not highlighted."));
    menu->OnClickPlayerSelection();
    EXPECT_EQ(popupName(), "CharacterSelection_Popup");
}

TEST_F(MenuTest, TheFirstHighlightComponentKeepsTheInstanceUntilItsObjectGoes) {
    frames();
    engine::Object& other = w.createObject("OtherHome");
    // Added while the first component is live, so it does not take the instance. It does not
    // inherit it later either: once the first has gone, the next component added gets it.
    HomeUIAnimations& second = other.add<HomeUIAnimations>();
    EXPECT_EQ(HomeUIAnimations::instance.get(), anim);
    anim->destroy();
    frames();
    engine::Object& third = w.createObject("ThirdHome");
    HomeUIAnimations& next = third.add<HomeUIAnimations>();
    EXPECT_EQ(HomeUIAnimations::instance.get(), &next);
    EXPECT_NE(&second, &next);
}

TEST_F(MenuTest, TheFooterOpensAndClosesTheInstructionsAndLoadsItsScenes) {
    std::vector<int> loaded;
    // The index is copied because the loop variable ends with each turn. The list is held by
    // reference, which works as scenes are loaded only within this test.
    for (int index : {0, 1}) w.addScene(index, "Scene", [&loaded, index](engine::World&) { loaded.push_back(index); });
    engine::Object& footerObject = w.createObject("Footer");
    // Without this the footer would go with the first scene load, and the second button would be
    // pressed on a destroyed object.
    footerObject.setKeepAlive();
    FooterHandler& footer = footerObject.add<FooterHandler>();
    engine::Object& panel = w.createObject("Instructions", &footerObject);
    panel.setActive(false);
    footer.gameInstructionPanel = &panel;

    footer.OnClickHelpBtn();
    EXPECT_TRUE(panel.activeSelf());
    footer.OnClickBackButton();
    EXPECT_FALSE(panel.activeSelf());
    footer.OnClickBrellixLogoBtn();
    EXPECT_EQ(device.openedUrls, std::vector<std::string>{"https://publisher.test/"});
    footer.OnClickToSwithch();
    // A frame after each click lets that load run before the next is asked for, so the list shows
    // which button loads which scene.
    frames();
    footer.OnClickStreeingBtn();
    frames();
    EXPECT_EQ(loaded, (std::vector<int>{0, 1}));
}

}  // namespace
