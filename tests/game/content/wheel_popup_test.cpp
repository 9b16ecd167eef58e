// The spin-wheel popup as the home screen opens it: a sound prize table, the wheel and its buttons
// on screen and reachable on several screens, a free spin through the touch pad, the back key, and
// the menu's badge over a day.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/physics/collider.h"
#include "engine/physics/physics_system.h"
#include "engine/render/camera.h"
#include "engine/render/render_system.h"
#include "game/content/wheel_popup_template.h"
#include "game/frontend/ApplicationPopupManager.h"
#include "game/frontend/PopupClosing.h"
#include "game/progress/GameData.h"
#include "game/wheel/OwedPrizes.h"
#include "game/wheel/SpinTime.h"
#include "game/wheel/WheelController.h"
#include "tests/support/frontend_world.h"

using test_support::FrontendWorld;

namespace {

using content::WheelPrize;

// Puts each fault on its own line, so a table without faults gives an empty string and a failing
// test prints the whole list.
std::string joined(const std::vector<std::string>& faults) {
    std::string s;
    for (const std::string& f : faults) s += f + "\n";
    return s;
}

TEST(WheelPrizes, TheShippedTableIsSoundAndTheCheckFindsWhatIsNot) {
    // Comparing with the empty string, instead of testing for an empty list, makes a failure name
    // the faults.
    EXPECT_EQ(joined(content::wheelPrizeFaults(content::wheelPrizes())), "");
    const int n = int(content::wheelPrizes().size());
    EXPECT_GE(n, 8);
    EXPECT_LE(n, 12);

    // One broken table and the sentence that the check must give for it. A prize written with one
    // number is a plain sector; true as the second value marks a big win.
    struct Case {
        const char* name;
        std::vector<WheelPrize> prizes;
        const char* fault;
    };
    // Sectors count from 0 and lie in a ring, so the last one is a neighbour of the first. That is
    // why big wins in sectors 7 and 0 of eight count as side by side, and why nine sectors bring
    // the same colour together at 8 and 0.
    const std::vector<Case> cases{
        {"too few", {{10}, {20}, {30}, {40}, {50}, {60}, {500, true}}, "The wheel has 7 sectors; it takes 8 to 12."},
        {"no big win",
         {{10}, {20}, {30}, {40}, {50}, {60}, {70}, {80}},
         "The wheel has 0 big wins; it takes one or two."},
        {"three big wins",
         {{10}, {500, true}, {30}, {500, true}, {50}, {500, true}, {70}, {80}},
         "The wheel has 3 big wins; it takes one or two."},
        {"worth nothing", {{10}, {0}, {30}, {40}, {50}, {60}, {70}, {500, true}}, "Sector 1 is worth nothing."},
        {"big but small",
         {{10}, {20}, {30}, {400}, {50}, {60}, {70}, {300, true}},
         "A big win of 300 coins is worth no more than a plain sector (400)."},
        {"side by side",
         {{500, true}, {20}, {30}, {40}, {50}, {60}, {70}, {900, true}},
         "The big wins of sectors 7 and 0 sit side by side."},
        {"colours meet",
         {{10}, {20}, {30}, {40}, {50}, {60}, {70}, {80}, {900, true}},
         "Sectors 8 and 0 have the same colour."},
    };
    for (const Case& c : cases) {
        const std::string faults = joined(content::wheelPrizeFaults(c.prizes));
        // Looks for the sentence anywhere in the list, because a table made to break one rule may
        // break others too.
        EXPECT_NE(faults.find(c.fault), std::string::npos) << c.name << ":\n" << faults;
    }
}

struct ScreenCase {
    int width, height;
};

// Opens the wheel popup from the home screen's own button, with a clock that the tests move by
// hand. The constructor prepares the world but does not open the home screen, so a test can store
// preferences first; open() then goes home, taps the button and sets wheel. That pointer is valid
// only while the popup exists, so after closing, the tests search the world again.
class WheelPopupTest : public FrontendWorld {
protected:
    WheelPopupTest() : FrontendWorld("vr-wheel-popup-") {
        engine::PhysicsSystem::of(w);
        content::installWheelPopup(w);
        auto clock = std::make_unique<engine::ManualClock>(engine::DateTime{2026, 3, 1, 9, 0, 0});
        // The plain pointer is taken before the clock is moved into the world, since the local
        // unique_ptr is empty afterwards. The world owns the clock; the fixture only uses it to
        // advance the time.
        this->clock = clock.get();
        w.setClock(std::move(clock));
    }
    void open() {
        home();
        tap("SpinWheel");
        seconds(1.5f);  // the open animation is over
        wheel = w.findFirst<ZemkoFW::WheelController>();
        ASSERT_NE(wheel, nullptr);
    }
    void finishSpin() {
        // The frame limit keeps a wheel that does not stop from hanging the test, and the check
        // after it turns running out of frames into a failure.
        framesUntil([&] { return !wheel->Spinning(); }, 1200);
        ASSERT_FALSE(wheel->Spinning());
    }
    // A scene object's collider on the screen, y down.
    std::pair<glm::vec2, glm::vec2> onScreen(const std::string& name) {
        engine::Object* o = w.find(name);
        EXPECT_NE(o, nullptr) << name;
        if (!o) return {};
        const engine::Bounds b = o->get<engine::BoxCollider>()->bounds();
        engine::Camera* cam = engine::Camera::main(w);
        const glm::vec3 a = cam->worldToScreen({b.min, 0.0f}), c = cam->worldToScreen({b.max, 0.0f});
        // World y runs up and screen y runs down, so the projected corners swap top and bottom.
        // Taking the minimum and maximum restores a top left and a bottom right corner, which the
        // overlap and edge checks rely on.
        return {glm::min(glm::vec2(a), glm::vec2(c)), glm::max(glm::vec2(a), glm::vec2(c))};
    }
    // A missing badge and one that is hidden, itself or through a parent, both count as not shown.
    // If several objects carry the name, the last one visited decides.
    bool badgeShown() {
        engine::Object* b = nullptr;
        w.forEachObject([&](engine::Object& o) {
            if (o.name() == "FreeSpinBadge") b = &o;
        });
        return b && b->activeInHierarchy();
    }

    engine::ManualClock* clock = nullptr;
    ZemkoFW::WheelController* wheel = nullptr;
};

class WheelPopupLayout : public WheelPopupTest, public ::testing::WithParamInterface<ScreenCase> {};

TEST_P(WheelPopupLayout, TheWheelAndItsButtonsAreOnScreenApartAndWork) {
    // The size is set before the popup opens, so both the home screen and the popup are laid out
    // for this screen.
    engine::RenderSystem::of(w).setScreenSize(GetParam().width, GetParam().height);
    open();
    const glm::vec2 screen(GetParam().width, GetParam().height);
    std::vector<std::pair<glm::vec2, glm::vec2>> seen;
    // FreeSpin must stay first, because seen[0] is used below as the edge that the wheel has to
    // keep clear of.
    for (const char* name : {"FreeSpin", "AdSpin", "Close"}) {
        const auto [lo, hi] = onScreen(name);
        EXPECT_GT(hi.x - lo.x, 20.0f) << name;
        EXPECT_GE(lo.x, 0.0f) << name;
        EXPECT_GE(lo.y, 0.0f) << name;
        EXPECT_LE(hi.x, screen.x) << name;
        EXPECT_LE(hi.y, screen.y) << name;
        // Two boxes overlap only if they do so in both directions. The comparisons are strict, so
        // boxes that merely share an edge, such as 0 to 10 and 10 to 20, pass.
        for (const auto& [a, b] : seen) EXPECT_FALSE(lo.x < b.x && a.x < hi.x && lo.y < b.y && a.y < hi.y) << name;
        seen.push_back({lo, hi});
    }
    // The rim lies on the screen, beside the buttons or, upright, above them.
    engine::Camera* cam = engine::Camera::main(w);
    engine::Object* rim = w.find("Rim");
    ASSERT_NE(rim, nullptr);
    const glm::vec3 centre = cam->worldToScreen(rim->transform().position());
    // Works out the rim's radius in world units: at a scale of 1 it is 350 / 100 = 3.5, and a
    // smaller wheel shrinks with its scale.
    const float radius = 350.0f * rim->transform().lossyScale().x / 100.0f;
    // The radius in pixels comes from projecting a point on the rim and measuring its distance
    // from the centre. It is measured sideways and used for top and bottom too.
    const glm::vec3 edge = cam->worldToScreen(rim->transform().position() + glm::vec3(radius, 0, 0));
    const float r = edge.x - centre.x;
    EXPECT_GE(centre.x - r, 0.0f);
    EXPECT_GE(centre.y - r, 0.0f);
    EXPECT_LE(centre.y + r, screen.y);
    EXPECT_LE(centre.x + r, screen.x);
    // On a wide screen such as 1280 by 720 the rim must end left of the free spin button; on 1080
    // by 1920 it must end above it.
    if (screen.x >= screen.y)
        EXPECT_LT(centre.x + r, seen[0].first.x);  // beside the buttons
    else
        EXPECT_LT(centre.y + r, seen[0].first.y);  // above the buttons

    // Being visible is not enough: the tap has to reach the button at this size and start the
    // wheel.
    tap("FreeSpin");
    EXPECT_TRUE(wheel->Spinning());
}

INSTANTIATE_TEST_SUITE_P(Screens, WheelPopupLayout,
                         ::testing::Values(ScreenCase{1280, 720}, ScreenCase{2400, 1080}, ScreenCase{1024, 768},
                                           ScreenCase{800, 480}, ScreenCase{2732, 2048}, ScreenCase{1080, 1920}),
                         [](const auto& info) {
                             // Names each case after its size, such as 1280x720. GoogleTest
                             // accepts only letters, digits and underscores here, so the sizes are
                             // joined by an x.
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

TEST_F(WheelPopupTest, AFreeSpinPaysTheCountdownShowsAndTheBadgeComesBackADayLater) {
    open();
    EXPECT_TRUE(badgeShown());
    const int before = GameData::gameInfo->Coins();
    tap("FreeSpin");
    finishSpin();
    bool big = false;
    // The coins gained must match what the wheel itself reports as its win. The flag is passed
    // because GetWin takes it, and its value is not checked.
    EXPECT_EQ(GameData::gameInfo->Coins(), before + wheel->GetWin(big));
    EXPECT_TRUE(w.find("Countdown") != nullptr);
    // The badge is given 0.7 s to follow a change, here the free spin being used up.
    seconds(0.7f);
    EXPECT_FALSE(badgeShown());
    tap("Close");
    frames();
    // One frame after the tap the popup must still be there, so that its closing can be seen; just
    // past the shrinking time it must be gone.
    EXPECT_NE(w.findFirst<ZemkoFW::WheelController>(), nullptr) << "it shrinks away first";
    seconds(PopupClosing::kShrink + 0.05f);
    EXPECT_EQ(w.findFirst<ZemkoFW::WheelController>(), nullptr);
    EXPECT_FALSE(ApplicationPopupManager::instance->img_Overlay->activeSelf());
    // Moves the game's clock by 86,400 seconds, a full day, without running the frames for it. The
    // short wait after it lets the badge notice.
    clock->advance(24 * 3600);
    seconds(0.7f);
    EXPECT_TRUE(badgeShown());
}

TEST_F(WheelPopupTest, AnAdvertSpinStillOwedShowsTheBadgeAndSpinsOnOpening) {
    // These entries are stored before home() so that the home screen finds them when it opens.
    // They mark a spin as taken just now: the badge goes once the owed spin is paid, so it is the
    // owed entry that brings it up at first.
    prefs.setInt("IsSpined", 1);
    prefs.setString("LastAdTime", ZemkoFW::SpinTime::Now(w.clock()));
    prefs.setString(ZemkoFW::OwedPrizes::kKey, "?");
    home();
    seconds(0.7f);
    EXPECT_TRUE(badgeShown());
    // Read before open(), since the owed spin starts by itself during the wait in there.
    const int before = GameData::gameInfo->Coins();
    open();
    ASSERT_TRUE(wheel->Spinning()) << "the owed spin turns by itself once the popup is open";
    // The sector is already settled while the wheel turns, so the prize can be looked up now and
    // compared with the coins paid at the end.
    const int target = wheel->NextSector();
    finishSpin();
    EXPECT_EQ(GameData::gameInfo->Coins(), before + content::wheelPrizes()[size_t(target)].coins);
    seconds(0.7f);
    EXPECT_FALSE(badgeShown());
    DataEncriptionDecription::Flush();  // the entry goes on the frame after the file holds the prize
    seconds(0.05f);
    EXPECT_FALSE(prefs.hasKey(ZemkoFW::OwedPrizes::kKey));
}

TEST_F(WheelPopupTest, TheBackKeyClosesItAndAPrizeUnderWayIsPaid) {
    open();
    const int before = GameData::gameInfo->Coins();
    tap("FreeSpin");
    seconds(0.5f);
    ASSERT_TRUE(wheel->Spinning());
    // The sector has to be read before the key is pressed, as closing ends the spin. A negative
    // value would turn into a huge index in the lookup below, so it stops the test here.
    const int target = wheel->NextSector();
    ASSERT_GE(target, 0);
    w.input().keyPress(engine::Key::Escape);
    frames(2);
    // The prize is paid within two frames of the key, without waiting for the wheel to stop or the
    // popup to shrink.
    EXPECT_EQ(GameData::gameInfo->Coins(), before + content::wheelPrizes()[size_t(target)].coins);
    EXPECT_FALSE(ApplicationPopupManager::instance->img_Overlay->activeSelf());
    seconds(PopupClosing::kShrink + 0.05f);
    EXPECT_EQ(w.findFirst<ZemkoFW::WheelController>(), nullptr);
    // The same sum is checked again once the popup is gone, because its removal must not pay the
    // prize a second time.
    EXPECT_EQ(GameData::gameInfo->Coins(), before + content::wheelPrizes()[size_t(target)].coins);
}

}  // namespace
