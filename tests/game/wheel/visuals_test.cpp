// Sectors, rim lamps, the arrow and the layouts on circles.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "engine/core/world.h"
#include "engine/render/renderers.h"
#include "game/kit/SimpleTween.h"
#include "game/wheel/ArrowBeviour.h"
#include "game/wheel/LampsController.h"
#include "game/wheel/LampsPositions.h"
#include "game/wheel/Sector.h"
#include "game/wheel/SetTextPosition.h"

namespace vrtest {
namespace {

using ZemkoFW::LampsFlash;

struct Visuals : ::testing::Test {
    engine::World w;
    float dt = 0.01f;
    // A step is 0.01 s, so the frame counts in these tests read as hundredths of a second:
    // frames(30) is 0.3 s.
    void frames(int n) {
        for (int i = 0; i < n; ++i) w.step(dt);
    }
};

TEST_F(Visuals, ASectorShowsItsCoinsGroupedAndNeverBelowZero) {
    engine::Object& o = w.createObject("Sector");
    auto& text = o.add<engine::WorldText>();
    auto& s = o.add<ZemkoFW::Sector>();
    // The label is read without a step in between, so the setter itself has to write it.
    s.Coins(1234567);
    EXPECT_EQ(text.text(), "1,234,567");
    s.Coins(-5);
    EXPECT_EQ(s.Coins(), 0);
    EXPECT_EQ(text.text(), "0");

    engine::Object& fixed = w.createObject("Fixed");
    auto& label = fixed.add<engine::WorldText>();
    label.setText("JACKPOT");
    auto& f = fixed.add<ZemkoFW::Sector>();
    // With autoText off the amount is stored but the label keeps its own words. The frame that
    // follows also gives the sector's start a chance to overwrite them.
    f.autoText = false;
    f.Coins(500);
    frames(1);
    EXPECT_EQ(label.text(), "JACKPOT");
    EXPECT_EQ(f.Coins(), 500);
}

class Lamps : public Visuals {
protected:
    ZemkoFW::LampsController* lamps = nullptr;
    void SetUp() override {
        engine::BuildScope scope(w);
        engine::Object& rim = w.createObject("Lamps");
        lamps = &rim.add<ZemkoFW::LampsController>();
        lamps->lampOn = "lamp_on";
        for (int i = 0; i < 12; ++i) w.createObject("Lamp" + std::to_string(i), &rim).add<engine::SpriteRenderer>();
    }
    // One entry per slot of lampsOn, in its order. An empty slot counts as dark, and so does a
    // lamp whose parent is inactive.
    std::vector<bool> lit() const {
        std::vector<bool> out;
        for (const auto& r : lamps->lampsOn) out.push_back(r && r->object().activeInHierarchy());
        return out;
    }
    int litCount() const {
        int n = 0;
        for (bool b : lit()) n += b;
        return n;
    }
};

TEST_F(Lamps, RandomLightsAtMostFiveAndInTimeEveryLamp) {
    frames(1);
    ASSERT_EQ(lamps->lampsOn.size(), 12u);
    std::set<int> picked;
    int most = 0;
    // 3000 steps are 30 s of flashing. The set remembers each lamp seen lit at least once, while
    // most keeps the highest number lit in a single frame. Indexing up to 12 is in range because
    // the size was asserted above.
    for (int f = 0; f < 3000; ++f) {
        frames(1);
        most = std::max(most, litCount());
        const auto l = lit();
        for (int i = 0; i < 12; ++i)
            if (l[size_t(i)]) picked.insert(i);
    }
    EXPECT_LE(most, 5);
    EXPECT_GE(most, 3);
    EXPECT_EQ(picked.size(), 12u);
}

TEST_F(Lamps, ASwitchFromSequenceToAllWaitsForThePassToEnd) {
    lamps->lampFlash = LampsFlash::Sequence;
    frames(1);
    // Wait for the start of a pass: lamp 0 lights up.
    for (int i = 0; i < 200 && !lit()[0]; ++i) frames(1);
    ASSERT_TRUE(lit()[0]);
    frames(20);  // 0.2 s into the 0.65 s pass
    lamps->lampFlash = LampsFlash::All;
    // -1 means not seen yet, and both times keep the first frame that qualifies. If the lamps
    // never all go dark, darkAt stays at -1 and the comparison with switched fails.
    double allAt = -1, darkAt = -1;
    const double switched = w.time().time;
    for (int i = 0; i < 200 && allAt < 0; ++i) {
        frames(1);
        if (litCount() == 0 && darkAt < 0) darkAt = w.time().time;
        if (litCount() == 12) allAt = w.time().time;
    }
    ASSERT_GT(allAt, 0);
    // The switch comes about 0.2 s into the pass, which leaves 0.65 - 0.2 = 0.45 s, inside the
    // limits of 0.4 and 0.55.
    EXPECT_GT(allAt - switched, 0.4);  // the rest of the pass ran first
    EXPECT_LT(allAt - switched, 0.55);
    EXPECT_GT(darkAt, switched);  // all dark for a moment in between
    EXPECT_EQ(lamps->lampFlashOld, LampsFlash::All);
}

TEST_F(Visuals, ShowTwoBlinksInAboutTwoPointEightSeconds) {
    engine::Object& o = w.createObject("Arrow");
    auto& sprite = o.add<engine::SpriteRenderer>();
    auto& arrow = o.add<ZemkoFW::ArrowBeviour>();
    frames(1);
    arrow.Show(2, 0.1f);
    ASSERT_TRUE(arrow.Blinking());
    arrow.Show(5, 0.0f);  // ignored while it blinks
    const double from = w.time().time;
    float brightest = 0.0f;
    int rises = 0;
    float last = 0.0f;
    // The limit of ten seconds ends the loop if the blinking never stops.
    while (arrow.Blinking() && w.time().time - from < 10.0) {
        frames(1);
        const float a = sprite.color().a;
        // Only an upward crossing of one half counts, so a blink adds one however many frames it
        // takes: 0.48 then 0.52 counts, 0.52 then 0.60 does not. Two rises also show that the
        // second Show with its 5 was dropped.
        if (a > 0.5f && last <= 0.5f) ++rises;
        last = a;
        brightest = std::max(brightest, a);
    }
    EXPECT_NEAR(w.time().time - from, 2.8, 0.1);
    EXPECT_EQ(rises, 2);
    EXPECT_GT(brightest, 0.95f);
    EXPECT_EQ(sprite.color().a, 0.0f);
}

TEST_F(Visuals, CancelTweenStopsTheBlinkingTransparent) {
    engine::Object& o = w.createObject("Arrow");
    auto& sprite = o.add<engine::SpriteRenderer>();
    auto& arrow = o.add<ZemkoFW::ArrowBeviour>();
    frames(1);
    arrow.Show(2, 0.0f);
    frames(30);
    arrow.CancelTween();
    EXPECT_FALSE(arrow.Blinking());
    // Another second passes so that a tween left running after the cancel would show up in the
    // alpha.
    frames(100);
    EXPECT_EQ(sprite.color().a, 0.0f);
}

TEST_F(Visuals, EightSectorTextsStartAtTheTopAndGoClockwise) {
    engine::Object& wheel = w.createObject("Wheel");
    wheel.transform().setPosition({1.0f, 2.0f, 0.0f});
    engine::Object& reel = w.createObject("Reel", &wheel);
    reel.transform().setLocalPosition({0.3f, 0.4f, 0.0f});  // the layout centres it on its parent
    auto& layout = reel.add<ZemkoFW::SetTextPosition>();
    for (int i = 0; i < 8; ++i) w.createObject("S" + std::to_string(i), &reel).add<ZemkoFW::Sector>();
    layout.SetPostion();
    // Measured from the wheel at (1, 2), not from the reel, so the reel's offset of (0.3, 0.4)
    // would show if the layout left it in place.
    auto at = [&](int i) { return reel.transform().child(size_t(i))->position() - glm::vec3(1.0f, 2.0f, 0.0f); };
    EXPECT_NEAR(at(0).x, 0.0f, 1e-4f);
    // Eight sectors are 45 degrees apart. S0 sits at 90 degrees, which is (0, 2.5), and S2 at 90 -
    // 2 * 45 = 0 degrees, which is (2.5, 0).
    EXPECT_NEAR(at(0).y, 2.5f, 1e-4f);
    EXPECT_NEAR(at(2).x, 2.5f, 1e-4f);
    EXPECT_NEAR(at(2).y, 0.0f, 1e-4f);
    // Each text is turned by the angle it sits at: 0 degrees for S2 and 90 for S0.
    EXPECT_NEAR(reel.transform().child(2)->localEulerAngles().z, 0.0f, 1e-3f);
    EXPECT_NEAR(reel.transform().child(0)->localEulerAngles().z, 90.0f, 1e-3f);
}

TEST_F(Visuals, LampsSitHalfAStepFromTheTop) {
    engine::Object& rim = w.createObject("Rim");
    auto& layout = rim.add<ZemkoFW::LampsPositions>();
    layout.dist = 3.0f;
    for (int i = 0; i < 4; ++i) w.createObject("L" + std::to_string(i), &rim);
    layout.SetPostion();
    const glm::vec3 first = rim.transform().child(0)->position();
    // Four lamps are 90 degrees apart, so half a step from the top is 90 - 45 = 45 degrees, about
    // (2.12, 2.12). The next lamp sits at 45 - 90 = -45 degrees, the same height below the centre,
    // which also fixes the clockwise order.
    EXPECT_NEAR(first.x, 3.0f * std::cos(45.0f * 3.14159265f / 180.0f), 1e-4f);
    EXPECT_NEAR(first.y, 3.0f * std::sin(45.0f * 3.14159265f / 180.0f), 1e-4f);
    EXPECT_NEAR(rim.transform().child(1)->position().y, -first.y, 1e-4f);
}

}  // namespace
}  // namespace vrtest
