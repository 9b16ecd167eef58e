// The home screen's how-to-play pieces as a player meets them: the intro over the home screen at
// the first start only (swiped through, finished, skipped or backed out of), and the tips of the
// instruction panel read from their file under the persistent data folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/core/input.h"
#include "engine/core/world.h"
#include "engine/prefs/pref_store.h"
#include "engine/ui/graphic.h"
#include "game/content/content.h"
#include "game/frontend/ApplicationPopupManager.h"
#include "game/frontend/FirstStartIntro.h"
#include "game/progress/XMLManager.h"
#include "game/progress/slider_data_xml.h"
#include "tests/support/frontend_world.h"

namespace {

class HomeIntroTest : public test_support::FrontendWorld {
protected:
    HomeIntroTest() : FrontendWorld("vr-intro") {}

    void firstStart() {
        prefs.setInt(FirstStartIntro::kSeenKey, 0);
        home();
    }
    // A finger dragged 200 pixels to the left across the middle of the screen.
    void swipeForward() {
        glm::vec2 p{800, 360};
        w.input().pointerMove(p);
        w.input().pointerPress(p);
        frames();
        for (int i = 0; i < 4; ++i) {
            p.x -= 50;
            w.input().pointerMove(p);
            frames();
        }
        w.input().pointerRelease(p);
        frames(10);
    }
    bool popupOpen() {
        const ApplicationPopupManager* m = ApplicationPopupManager::instance.get();
        return m && m->currentPopupPrefab;
    }
    std::string text(const std::string& path) {
        const engine::Object* o = w.find(path.substr(0, path.find('/')));
        o = o ? o->findChild(path.substr(path.find('/') + 1)) : nullptr;
        const engine::Text* t = o ? o->get<engine::Text>() : nullptr;
        return t ? t->text() : "<none>";
    }
};

TEST_F(HomeIntroTest, TheFirstStartShowsTheIntroUntilItIsFinishedAndNeverAgain) {
    firstStart();
    EXPECT_EQ(count("Intro shown."), 1u);
    // It covers the home screen: the play button behind it does nothing.
    ASSERT_TRUE(at("IntroSkip"));
    tap("HomeCanvas/Play");
    frames(5);
    EXPECT_EQ(w.activeScene().buildIndex, content::kHomeScene);
    EXPECT_EQ(count("Intro closed."), 0u);

    // The finish button comes with the last page, in place of the swipe hint.
    const engine::Object* hint = w.find("IntroHint");
    ASSERT_TRUE(hint);
    EXPECT_FALSE(at("IntroDone"));
    swipeForward();
    EXPECT_FALSE(at("IntroDone"));
    EXPECT_TRUE(hint->activeInHierarchy());
    swipeForward();
    EXPECT_FALSE(hint->activeInHierarchy());
    tap("IntroDone");
    EXPECT_EQ(count("Intro closed."), 1u);
    EXPECT_EQ(prefs.getInt(FirstStartIntro::kSeenKey), 1);
    EXPECT_FALSE(at("IntroSkip"));
    tap("HomeCanvas/Settings");
    frames(10);
    EXPECT_TRUE(popupOpen());

    // The home screen built again: no intro.
    w.loadScene(content::kHomeScene);
    frames(5);
    EXPECT_EQ(count("Intro shown."), 1u);
    EXPECT_FALSE(at("IntroSkip"));
    EXPECT_EQ(errors(), 0u);
}

TEST_F(HomeIntroTest, SkipOrTheBackKeyCloseItForGood) {
    firstStart();
    tap("IntroSkip");
    EXPECT_EQ(count("Intro closed."), 1u);
    EXPECT_EQ(prefs.getInt(FirstStartIntro::kSeenKey), 1);

    prefs.setInt(FirstStartIntro::kSeenKey, 0);
    w.loadScene(content::kHomeScene);
    frames(3);
    EXPECT_EQ(count("Intro shown."), 2u);
    w.input().keyPress(engine::Key::Escape);
    frames();
    w.input().keyRelease(engine::Key::Escape);
    frames();
    EXPECT_EQ(count("Intro closed."), 2u);
    EXPECT_FALSE(at("IntroSkip"));
    EXPECT_EQ(prefs.getInt(FirstStartIntro::kSeenKey), 1);
}

TEST_F(HomeIntroTest, TheInstructionPanelShowsTheTipsReadBackFromTheirFile) {
    home();
    EXPECT_FALSE(at("IntroSkip"));
    const XMLManager* data = XMLManager::instance.get();
    ASSERT_TRUE(data);
    const std::filesystem::path file = folder.path() / "StreamingAssets/Xml/SliderData.xml";
    std::ifstream in(file, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    EXPECT_EQ(bytes, progress::writeSliderXml(data->itemDB).bytes);

    tap("Instructions");
    frames(10);
    ASSERT_EQ(data->itemDB.items->size(), 3u);
    for (int i = 0; i < 3; ++i) {
        const ItemEntry& tip = (*data->itemDB.items)[std::size_t(i)];
        EXPECT_EQ(text("Panel/Tip" + std::to_string(i) + "/Heading"), *tip.itemName);
        EXPECT_EQ(text("Panel/Tip" + std::to_string(i) + "/Text"), *tip.iteDiscription);
        EXPECT_EQ(text("Panel/Tip" + std::to_string(i) + "/Number"), std::to_string(i + 1));
    }
    EXPECT_EQ(text("Panel/Tip0/Heading"), "Tap to flip");
    EXPECT_EQ(errors(), 0u);
}

}  // namespace
