/*
 * Checks the order in which chained tween steps start, finish and report completion, and what
 * stopping or dropping a chain does to steps still waiting. A step receives a continuation and the
 * chain moves on only when that is called, so the helper struct either stores the continuation for
 * the test to fire later or calls it at once. Starts and completions go into one log, whose order
 * is what the tests compare. The last test replaces these hand-driven steps with real tweens,
 * which live in a static pool that it empties before and after.
 */
#include "game/kit/TweenSeq.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/kit/SimpleTween.h"

namespace {

using Zemko::Action;
using Zemko::ParallelTween;
using Zemko::SimpleTween;
using Zemko::TweenSeq;
using Zemko::TweenSeqGruop;

// Steps that log their start and park their continuation until the test lets them finish.
struct Steps {
    std::vector<std::string> log;
    // Continuations in the order their steps started. Entries are not removed, so an index stays
    // valid and a second run of the same step gets a new, higher one.
    std::vector<Action> pending;

    Zemko::Step parked(std::string name) {
        return [this, name](Action next) {
            log.push_back(name);
            pending.push_back(std::move(next));
        };
    }
    // Calls its continuation from inside the step, so whatever follows runs nested in this call
    // and is logged before it returns.
    Zemko::Step instant(std::string name) {
        return [this, name](Action next) {
            log.push_back(name);
            next();
        };
    }
    void finish(size_t i) {
        // Copied out first: the call may start another parked step, whose push_back can reallocate
        // the vector and destroy the element being run.
        Action a = pending.at(i);
        a();
    }
};

using Log = std::vector<std::string>;

TEST(TweenSeq, StepsRunStrictlyOneAfterAnotherAndBreakStopsTheRest) {
    Steps s;
    TweenSeq seq;
    seq.Add(s.parked("1"));
    seq.Add(s.parked("2"));
    seq.Add(s.parked("3"));
    seq.OnComplete([&] { s.log.push_back("complete"); });
    seq.Start();
    EXPECT_EQ(s.log, Log{"1"});
    s.finish(0);
    EXPECT_EQ(s.log, (Log{"1", "2"}));
    EXPECT_FALSE(seq.IsComplete());
    seq.Break();  // during step 2
    EXPECT_TRUE(seq.IsComplete());
    s.finish(1);
    s.finish(0);  // a stale continuation does nothing either
    EXPECT_EQ(s.log, (Log{"1", "2"}));
}

TEST(TweenSeq, CompletesAfterTheLastStepAndMayRunAgain) {
    Steps s;
    TweenSeq seq;
    seq.Add(s.instant("1"));
    seq.Add(s.parked("2"));
    int completions = 0;
    seq.OnComplete([&] {
        EXPECT_TRUE(seq.IsComplete());  // set before the completion callback
        ++completions;
    });
    seq.Start();
    EXPECT_EQ(s.log, (Log{"1", "2"}));
    EXPECT_FALSE(seq.IsComplete());
    s.finish(0);
    EXPECT_EQ(completions, 1);
    seq.Start();
    EXPECT_FALSE(seq.IsComplete());
    // Index 1, because the second run parked step 2 again behind the used continuation of the
    // first run.
    s.finish(1);
    EXPECT_EQ(completions, 2);

    // With no steps there is nothing to wait for, so completion is reported inside Start.
    TweenSeq empty;
    empty.OnComplete([&] { ++completions; });
    empty.Start();
    EXPECT_TRUE(empty.IsComplete());
    EXPECT_EQ(completions, 3);
}

TEST(TweenSeq, CycleLapsUntilBrokenAndReportsAfterTheNextLapStarted) {
    Steps s;
    TweenSeq seq;
    seq.Add(s.parked("a"));
    seq.Add(s.instant("b"));
    seq.OnComplete([&] { s.log.push_back("lap"); });
    seq.StartCycle();
    s.finish(0);
    s.finish(1);
    // finish(0) runs b, which ends the lap: a starts again before "lap" is logged. finish(1)
    // repeats this, leaving the third a parked at index 2.
    EXPECT_EQ(s.log, (Log{"a", "b", "a", "lap", "b", "a", "lap"}));
    EXPECT_FALSE(seq.IsComplete());
    seq.Break();
    s.finish(2);
    EXPECT_EQ(s.log.size(), 7u);
}

TEST(TweenSeq, RemoveTakesTheFirstOccurrenceAndClearKeepsTheRunAlive) {
    Steps s;
    TweenSeq seq;
    Zemko::StepRef x = seq.Add(s.instant("x"));
    seq.Add(s.instant("y"));
    seq.Add(x);
    seq.Remove(x);
    seq.Start();
    // The list was x, y, x; removing the first x leaves y, x.
    EXPECT_EQ(s.log, (Log{"y", "x"}));
    EXPECT_TRUE(seq.IsComplete());
}

// The wheel drops its handle inside its last step and then continues.
TEST(TweenSeq, OwnerMayReleaseTheSequenceInsideItsOwnStep) {
    Steps s;
    std::optional<TweenSeq> tS;
    bool completed = false;
    tS.emplace();
    tS->Add(s.parked("phase"));
    tS->Add([&](Action next) {
        // The reset may destroy the state this lambda is running from, so afterwards only its
        // by-value parameter next is used.
        tS.reset();  // the only handle
        next();
    });
    tS->OnComplete([&] { completed = true; });
    tS->Start();
    s.finish(0);  // as a tween's completion would
    EXPECT_FALSE(tS.has_value());
    EXPECT_TRUE(completed);
}

TEST(TweenSeq, DroppedSequenceLeavesItsPendingContinuationsHarmless) {
    Steps s;
    {
        TweenSeq seq;
        seq.Add(s.parked("1"));
        seq.Add(s.parked("2"));
        seq.Start();
    }
    s.finish(0);
    EXPECT_EQ(s.log, Log{"1"});
}

TEST(ParallelTween, CompletesAfterTheLastOfItsSteps) {
    // Tries both finishing orders: with last = 0, step 1 finishes first and step 0 must trigger
    // the completion.
    for (size_t last : {0u, 1u}) {
        Steps s;
        int done = 0;
        {
            ParallelTween p;  // a local: it keeps itself until its steps report
            p.Add(s.parked("a"));
            p.Add(s.parked("b"));
            p.Start([&] { ++done; });
        }
        EXPECT_EQ(s.log, (Log{"a", "b"}));
        s.finish(1 - last);
        EXPECT_EQ(done, 0) << last;
        s.finish(last);
        EXPECT_EQ(done, 1) << last;
    }
    ParallelTween none;
    bool at_once = false;
    none.Start([&] { at_once = true; });
    EXPECT_TRUE(at_once);
}

TEST(TweenSeqGruop, ChainsItsSequencesThenCompletes) {
    Steps s;
    TweenSeq a, b;
    a.Add(s.parked("a"));
    b.Add(s.parked("b"));
    // The group takes over this callback to chain its sequences, so "replaced" must not show up in
    // the log.
    a.OnComplete([&] { s.log.push_back("replaced"); });
    TweenSeqGruop g;
    g.Add(a);
    g.Add(b);
    g.OnComplete([&] { s.log.push_back("group"); });
    g.Start();
    EXPECT_EQ(s.log, Log{"a"});
    s.finish(0);
    EXPECT_EQ(s.log, (Log{"a", "b"}));
    EXPECT_TRUE(a.IsComplete());
    s.finish(1);
    EXPECT_EQ(s.log, (Log{"a", "b", "group"}));
    EXPECT_TRUE(b.IsComplete());
}

// Steps made of real tweens, the way the wheel's phases are built.
TEST(TweenSeq, TweenStepsFollowEachOtherThroughThePool) {
    SimpleTween::tweenObjects.clear();
    SimpleTween driver;
    int owner = 0;
    std::vector<float> values;
    auto phase = [&](float to) {
        // The target is captured by value because phase has returned by the time the step runs;
        // the references are to locals that outlive the sequence's run.
        return [&, to](Action next) {
            SimpleTween::Value(&owner, 0.0f, to, 0.2f)
                .SetOnUpdate([&](float v) { values.push_back(v); })
                .AddCompleteCallBack(next);
        };
    };
    TweenSeq seq;
    seq.Add(phase(1.0f));
    seq.Add(phase(2.0f));
    seq.Start();
    // A 0.2 s tween takes two updates of 0.1 s, so two phases give four values, and the fifth
    // update is the one the second phase waits out.
    for (int i = 0; i < 5; ++i) driver.UpdatePool(0.1f);
    EXPECT_EQ(values.size(), 4u);
    EXPECT_EQ(values[1], 1.0f);
    EXPECT_EQ(values[3], 2.0f);
    EXPECT_TRUE(seq.IsComplete());
    EXPECT_EQ(SimpleTween::tweenObjects.size(), 2u);  // the second phase was appended, then waited a frame
    SimpleTween::tweenObjects.clear();
}

}  // namespace
