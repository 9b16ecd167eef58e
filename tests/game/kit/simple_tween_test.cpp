#include "game/kit/SimpleTween.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/world.h"

namespace {

using Zemko::EaseAnim;
using Zemko::SimpleTween;
using Zemko::Vector3;
using Tween = SimpleTween::SimpleTweenObject;
using CC = SimpleTween::CancelCondition;

// A fresh pool as at application start, a driver to step it, and a log of what the tweens report.
class SimpleTweenTest : public ::testing::Test {
protected:
    void SetUp() override {
        SimpleTween::tweenObjects.clear();
        Tween::lastID = 1;
    }
    void TearDown() override { SimpleTween::tweenObjects.clear(); }

    void frames(int n, float dt) {
        for (int i = 0; i < n; ++i) driver.UpdatePool(dt);
    }
    // Reports values as "v=<value>" and completions as "done".
    Tween& logged(Tween& t) {
        return t.SetOnUpdate([this](float v) { log.push_back("v=" + std::to_string(v)); }).AddCompleteCallBack([this] {
            log.push_back("done");
        });
    }

    SimpleTween driver;
    std::vector<std::string> log;
    int owner = 0, other = 0;  // any address owns tweens
};

std::string v(float x) { return "v=" + std::to_string(x); }

TEST_F(SimpleTweenTest, IdsStartAtTwoAndEveryBuildTakesTheNext) {
    Tween& a = SimpleTween::Value(&owner, 0.0f, 1.0f, 0.0f);
    Tween& b = SimpleTween::Value(&owner, Vector3(0.0f), Vector3(1.0f), 1.0f);
    EXPECT_EQ(a.ID(), 2);
    EXPECT_EQ(b.ID(), 3);
    frames(1, 0.1f);  // a ends and frees its slot
    Tween& c = SimpleTween::Value(&owner, 0.0f, 1.0f, 1.0f);
    EXPECT_EQ(&c, &a);  // the first free slot is rebuilt
    EXPECT_EQ(c.ID(), 4);
    EXPECT_EQ(SimpleTween::tweenObjects.size(), 2u);
}

TEST_F(SimpleTweenTest, ZeroSecondTweenReportsItsEndOnceAndCompletes) {
    Tween& t = logged(SimpleTween::Value(&owner, 1.0f, 5.0f, 0.0f).SetEase(EaseAnim::EaseOutBounce));
    frames(3, 0.016f);
    EXPECT_EQ(log, (std::vector<std::string>{v(5.0f), "done"}));
    EXPECT_TRUE(t.IsFree());
}

TEST_F(SimpleTweenTest, FrameInWhichTheDelayRunsOutDoesNotAdvance) {
    std::vector<float> seen;
    SimpleTween::Value(&owner, 0.0f, 1.0f, 1.0f).SetDelay(0.25f).SetOnUpdate([&](float x) { seen.push_back(x); });
    frames(3, 0.1f);
    EXPECT_TRUE(seen.empty());
    frames(1, 0.1f);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_FLOAT_EQ(seen[0], 0.1f);
}

TEST_F(SimpleTweenTest, CycledTweenReportsItsEndAndRestartsInOneUpdate) {
    Tween& t = logged(SimpleTween::Value(&owner, 0.0f, 10.0f, 0.5f).SetCycled());
    frames(2, 0.25f);
    EXPECT_EQ(log, (std::vector<std::string>{v(5.0f), v(10.0f), "done"}));
    EXPECT_FALSE(t.IsFree());
    frames(1, 0.25f);
    EXPECT_EQ(log.back(), v(5.0f));  // start + curve(frame time)
    frames(2, 0.25f);
    EXPECT_EQ(std::count(log.begin(), log.end(), "done"), 2);
}

TEST_F(SimpleTweenTest, CancelReportsOnceThenCompletesAndASecondCancelDoesNothing) {
    Tween& t = logged(SimpleTween::Value(&owner, 0.0f, 8.0f, 1.0f));
    frames(1, 0.25f);
    log.clear();
    SimpleTween::Cancel(&owner, true, CC::SetEndValue);
    EXPECT_EQ(log, (std::vector<std::string>{v(8.0f), "done"}));
    EXPECT_TRUE(t.IsFree());
    SimpleTween::Cancel(&owner, true, CC::SetEndValue);
    t.Cancel(true);
    frames(2, 0.25f);
    EXPECT_EQ(log.size(), 2u);
}

TEST_F(SimpleTweenTest, CancelFormsReportTheirValue) {
    struct Case {
        const char* name;
        void (*cancel)(Tween&, const int* owner);
        float reported;
        bool completed;
    };
    const Case cases[] = {
        {"start", [](Tween&, const int* o) { SimpleTween::Cancel(o, false, CC::SetStartValue); }, 2.0f, false},
        {"end", [](Tween&, const int* o) { SimpleTween::Cancel(o, true, CC::SetEndValue); }, 6.0f, true},
        {"as is", [](Tween&, const int* o) { SimpleTween::Cancel(o, true); }, 3.0f, true},
        {"value", [](Tween&, const int* o) { SimpleTween::Cancel(o, false, 7.5f); }, 7.5f, false},
        {"id", [](Tween& t, const int*) { SimpleTween::Cancel(t.ID(), true, CC::SetEndValue); }, 6.0f, true},
        {"force", [](Tween&, const int* o) { SimpleTween::ForceCancel(o); }, 3.0f, false},
    };
    for (const Case& c : cases) {
        log.clear();
        Tween& t = logged(SimpleTween::Value(&owner, 2.0f, 6.0f, 1.0f));
        Tween& untouched = logged(SimpleTween::Value(&other, 0.0f, 1.0f, 1.0f));
        frames(1, 0.25f);  // 2 + 4 * 0.25 = 3
        log.clear();
        c.cancel(t, &owner);
        std::vector<std::string> want{v(c.reported)};
        if (c.completed) want.push_back("done");
        EXPECT_EQ(log, want) << c.name;
        EXPECT_TRUE(t.IsFree()) << c.name;
        EXPECT_FALSE(untouched.IsFree()) << c.name;
        SimpleTween::ForceCancel(&other);
    }
}

TEST_F(SimpleTweenTest, CancelByMissingOwnerOrOfAFreeTweenDoesNothing) {
    Tween& t = logged(SimpleTween::Value(nullptr, 0.0f, 1.0f, 1.0f));
    SimpleTween::Cancel(nullptr, true);
    EXPECT_FALSE(t.IsFree());
    EXPECT_TRUE(log.empty());
    SimpleTween::Cancel(&owner, true);  // owns nothing
    EXPECT_TRUE(log.empty());
}

TEST_F(SimpleTweenTest, OwnerCancelSkipsTweensItsCallbacksStart) {
    int restarted = 0;
    SimpleTween::Value(&owner, 0.0f, 1.0f, 1.0f).AddCompleteCallBack([&] {
        SimpleTween::Value(&other, 0.0f, 1.0f, 1.0f);  // takes the slot just freed
        SimpleTween::Value(&owner, 0.0f, 1.0f, 1.0f).AddCompleteCallBack([&] { ++restarted; });  // appended
    });
    SimpleTween::Value(&owner, 0.0f, 1.0f, 1.0f);
    SimpleTween::Cancel(&owner, true);
    ASSERT_EQ(SimpleTween::tweenObjects.size(), 3u);
    EXPECT_TRUE(SimpleTween::tweenObjects[1]->IsFree());
    EXPECT_FALSE(SimpleTween::tweenObjects[2]->IsFree());  // started during the cancel: left running
    frames(1, 1.0f);
    EXPECT_EQ(restarted, 1);
}

TEST_F(SimpleTweenTest, OutOfRangeEaseRunsLinearAndARebuiltSlotStartsLinear) {
    std::vector<float> seen;
    Tween& t =
        SimpleTween::Value(&owner, 0.0f, 4.0f, 1.0f).SetEase(static_cast<EaseAnim>(31)).SetOnUpdate([&](float x) {
            seen.push_back(x);
        });
    EXPECT_EQ(static_cast<int>(t.easeAnim()), 31);  // recorded as given
    frames(1, 0.25f);
    EXPECT_FLOAT_EQ(seen.back(), 1.0f);

    t.SetEase(EaseAnim::EaseInQuad);
    SimpleTween::ForceCancel(&owner);
    Tween& again = SimpleTween::Value(&owner, 0.0f, 4.0f, 1.0f).SetOnUpdate([&](float x) { seen.push_back(x); });
    ASSERT_EQ(&again, &t);
    EXPECT_EQ(again.easeAnim(), EaseAnim::EaseInQuad);  // kept from the slot's last use ...
    frames(1, 0.5f);
    EXPECT_FLOAT_EQ(seen.back(), 2.0f);  // ... but the curve is linear until SetEase
}

TEST_F(SimpleTweenTest, VectorTweenEasesEveryAxisAndEndsExactly) {
    std::vector<Vector3> seen;
    SimpleTween::Value(&owner, Vector3(0.0f, 10.0f, -4.0f), Vector3(4.0f, 0.0f, 4.0f), 1.0f)
        .SetEase(EaseAnim::EaseInQuad)
        .SetOnUpdate([&](Vector3 p) { seen.push_back(p); });
    frames(1, 0.5f);
    frames(1, 0.6f);  // past the end
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_FLOAT_EQ(seen[0].x, 1.0f);
    EXPECT_FLOAT_EQ(seen[0].y, 7.5f);
    EXPECT_FLOAT_EQ(seen[0].z, -2.0f);
    EXPECT_EQ(seen[1], Vector3(4.0f, 0.0f, 4.0f));
}

// What a callback started during the loop sees: a free slot ahead of the current entry is
// updated in the same frame, an appended entry waits for the next one.
TEST_F(SimpleTweenTest, TweensStartedByCallbacksJoinAsThePoolWalkFindsThem) {
    std::vector<float> seen;
    auto start = [&] { SimpleTween::Value(&other, 0.0f, 1.0f, 1.0f).SetOnUpdate([&](float x) { seen.push_back(x); }); };

    SimpleTween::Value(&owner, 0.0f, 1.0f, 0.2f).AddCompleteCallBack(start);  // entry 0
    SimpleTween::Value(&owner, 0.0f, 1.0f, 0.0f);                             // entry 1, free after a frame
    frames(1, 0.1f);
    frames(1, 0.1f);  // entry 0 ends; its callback takes entry 1 ...
    ASSERT_EQ(SimpleTween::tweenObjects.size(), 2u);
    EXPECT_EQ(seen.size(), 1u);  // ... which is updated in the same frame

    SimpleTween::tweenObjects.clear();
    seen.clear();
    SimpleTween::Value(&owner, 0.0f, 1.0f, 0.1f).AddCompleteCallBack(start);
    frames(1, 0.1f);
    ASSERT_EQ(SimpleTween::tweenObjects.size(), 2u);  // appended ...
    EXPECT_TRUE(seen.empty());                        // ... waits for the next frame
    frames(1, 0.1f);
    EXPECT_EQ(seen.size(), 1u);
}

TEST_F(SimpleTweenTest, PoolAboveFiftyDropsOneFreeEntryPerFrame) {
    for (int i = 0; i < 60; ++i) SimpleTween::Value(&owner, 0.0f, 1.0f, i < 55 ? 0.1f : 10.0f);
    frames(1, 0.1f);  // 55 entries end, the last free one met (54) goes
    EXPECT_EQ(SimpleTween::tweenObjects.size(), 59u);
    EXPECT_EQ(SimpleTween::tweenObjects[54]->ID(), 57);  // the first running one moved up
    frames(8, 0.1f);
    EXPECT_EQ(SimpleTween::tweenObjects.size(), 51u);
    frames(5, 0.1f);
    EXPECT_EQ(SimpleTween::tweenObjects.size(), 50u);  // no trimming at 50
    int running = 0;
    for (const auto& t : SimpleTween::tweenObjects) running += t->IsFree() ? 0 : 1;
    EXPECT_EQ(running, 5);
}

TEST_F(SimpleTweenTest, TrimmingSparesAnEntryACallbackReusedAfterItWasSeenFree) {
    bool done = false;
    for (int i = 0; i < 52; ++i) SimpleTween::Value(&owner, 0.0f, 1.0f, i == 10 ? 0.0f : 10.0f);
    // Entry 10 ends first in the frame; entry 20's update then starts a tween, which takes slot 10.
    bool started = false;
    SimpleTween::tweenObjects[20]->SetOnUpdate([&](float) {
        if (started) return;
        started = true;
        SimpleTween::Value(&other, 0.0f, 1.0f, 0.5f).AddCompleteCallBack([&] { done = true; });
    });
    frames(1, 0.1f);
    ASSERT_EQ(SimpleTween::tweenObjects.size(), 52u);
    EXPECT_FALSE(SimpleTween::tweenObjects[10]->IsFree());
    frames(5, 0.1f);
    EXPECT_TRUE(done);
}

TEST_F(SimpleTweenTest, CallbackMayCancelAndReuseItsOwnSlot) {
    std::vector<std::string> seen;
    bool acted = false;
    const std::string tag = "first";  // a capture that lives with the callback
    SimpleTween::Value(&owner, 0.0f, 1.0f, 1.0f).SetOnUpdate([this, &seen, &acted, tag](float) {
        seen.push_back(tag);
        if (acted) return;
        acted = true;
        SimpleTween::ForceCancel(&owner);  // reports once more and frees this slot ...
        SimpleTween::Value(&other, 0.0f, 1.0f, 1.0f).SetOnUpdate([&seen](float) { seen.push_back("second"); });
        seen.push_back(tag);  // ... which is rebuilt under this callback: its captures stay whole
    });
    frames(1, 0.1f);
    ASSERT_EQ(SimpleTween::tweenObjects.size(), 1u);
    EXPECT_EQ(seen, (std::vector<std::string>{"first", "first", "first"}));
    frames(1, 0.1f);
    EXPECT_EQ(seen.back(), "second");
}

TEST_F(SimpleTweenTest, CompletionCallbacksMayChangeTheListBeingCalled) {
    // Added during a lap: called from the next lap on, like a delegate list taken at the call.
    bool added = false;
    const std::string a = "a";
    Tween& t = SimpleTween::Value(&owner, 0.0f, 1.0f, 0.1f).SetCycled();
    t.AddCompleteCallBack([&, a] {
        log.push_back(a);
        if (added) return;
        added = true;
        t.AddCompleteCallBack([&] { log.push_back("b"); });
        log.push_back(a);  // still whole
    });
    frames(2, 0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "a", "a", "b"}));

    // Cleared during the call: the slot is rebuilt for a new tween by its own completion, and the
    // ending tween leaves the new one running.
    log.clear();
    SimpleTween::ForceCancel(&owner);
    SimpleTween::Value(&owner, 0.0f, 1.0f, 0.1f)
        .AddCompleteCallBack([this, a] {
            SimpleTween::ForceCancel(&owner);
            SimpleTween::Value(&other, 0.0f, 1.0f, 0.1f).AddCompleteCallBack([this] { log.push_back("next"); });
            log.push_back(a);
        })
        .AddCompleteCallBack([this] { log.push_back("second of the old list"); });
    frames(1, 0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "second of the old list"}));
    ASSERT_EQ(SimpleTween::tweenObjects.size(), 1u);
    EXPECT_FALSE(SimpleTween::tweenObjects[0]->IsFree());
    frames(1, 0.1f);
    EXPECT_EQ(log.back(), "next");
}

TEST_F(SimpleTweenTest, CancelLeavesASlotItsReportGaveToANewTween) {
    Tween& t = SimpleTween::Value(&owner, 0.0f, 1.0f, 1.0f).AddCompleteCallBack([this] { log.push_back("old"); });
    t.SetOnUpdate([this](float) {
        SimpleTween::Value(&other, 0.0f, 1.0f, 1.0f).AddCompleteCallBack([this] { log.push_back("new"); });
    });
    SimpleTween::Cancel(&owner, true);  // frees the slot, reports, the report re-fills the slot
    EXPECT_EQ(log, std::vector<std::string>{});
    EXPECT_FALSE(t.IsFree());
    frames(1, 1.0f);
    EXPECT_EQ(log, std::vector<std::string>{"new"});
}

}  // namespace

namespace {

struct Holder : engine::Behaviour {};

TEST(SimpleTweenDriver, FirstTweenMakesOneKeptAliveDriverThatRunsThePool) {
    engine::World w;
    w.addScene(0, "A", [](engine::World& wl) { wl.createObject("mover").add<Holder>(); });
    w.addScene(1, "B", [](engine::World&) {});
    w.loadScene(0);
    w.step(0.1f);
    Holder* h = w.findFirst<Holder>();
    ASSERT_NE(h, nullptr);

    std::vector<float> seen;
    SimpleTween::Value(h, 0.0f, 1.0f, 1.0f).SetOnUpdate([&](float x) { seen.push_back(x); });
    SimpleTween::Value(&h->object(), 0.0f, 1.0f, 1.0f);
    engine::Object* driver = w.find("SimpleTween");
    ASSERT_NE(driver, nullptr);
    EXPECT_TRUE(driver->keepAlive());
    EXPECT_EQ(w.findAll<SimpleTween>().size(), 1u);
    EXPECT_EQ(SimpleTween::Instance.get(), driver->get<SimpleTween>());

    w.step(0.1f);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_FLOAT_EQ(seen[0], 0.1f);

    w.loadScene(1);  // the mover goes, the driver stays and keeps the tween running
    w.step(0.1f);
    w.step(0.1f);
    EXPECT_EQ(w.find("SimpleTween"), driver);
    EXPECT_EQ(w.findFirst<Holder>(), nullptr);
    EXPECT_EQ(seen.size(), 3u);
}

TEST(SimpleTweenDriver, MovePlacesItsOwnerWhileItExists) {
    engine::World w;
    engine::Object& o = w.createObject("mover");
    Tween& t = SimpleTween::Move(&o, Vector3(0.0f), Vector3(4.0f, 2.0f, 0.0f), 1.0f);
    for (int i = 0; i < 5; ++i) w.step(0.1f);
    EXPECT_FLOAT_EQ(o.transform().position().x, 2.0f);
    EXPECT_FLOAT_EQ(o.transform().position().y, 1.0f);

    SimpleTween::Cancel(&o, false, CC::SetEndValue);
    EXPECT_EQ(o.transform().position(), Vector3(4.0f, 2.0f, 0.0f));

    // A destroyed owner is missing: its tweens run on, cancellable by id only, and nothing is placed.
    engine::Object& gone = w.createObject("gone");
    Tween& u = SimpleTween::Move(&gone, Vector3(0.0f), Vector3(1.0f), 1.0f);
    ASSERT_EQ(&u, &t);
    gone.destroy();
    SimpleTween::Cancel(&gone, false);
    EXPECT_FALSE(u.IsFree());
    w.step(0.1f);  // frees the object; the tween must not touch it
    w.step(0.1f);
    SimpleTween::Cancel(u.ID(), false);
    EXPECT_TRUE(u.IsFree());
}

}  // namespace
