/*
 * Runs callback-style steps in series, in laps, in parallel or as chained sequences by handing
 * each step a continuation that moves the run on. A sequence's continuations reach its shared
 * state through weak pointers, while a parallel group's hold it strongly. Starting a sequence
 * builds one continuation per step; the last one runs fullComplete, then the owner's callback.
 * Steps must therefore be added before the start that is to run them.
 */
#include "game/kit/TweenSeq.h"

#include <algorithm>
#include <utility>

namespace Zemko {

// Stored callbacks are copied before they are called, so a callback may replace or clear them.

// ---- sequence --------------------------------------------------------------------------------

struct TweenSeq::State : std::enable_shared_from_this<TweenSeq::State> {
    std::vector<StepRef> seqL;
    std::vector<Action> callBackL;  // callBackL[k] follows step k
    // Runs before complCallBack: Start makes it set IsComplete, StartCycle makes it run step 0
    // again.
    Action fullComplete;
    Action complCallBack;
    bool breakSeq = false;
    bool IsComplete = false;

    void RunStep(size_t k) {
        if (k >= seqL.size() || k >= callBackL.size()) return;  // emptied or shortened meanwhile
        // This reference keeps the step alive if it removes itself or breaks the sequence while
        // running.
        StepRef step = seqL[k];
        (*step)(callBackL[k]);
    }

    void BuildContinuations() {
        callBackL.clear();
        const size_t n = seqL.size();
        // A strong pointer would make the state own itself through callBackL and never be freed.
        std::weak_ptr<State> self = weak_from_this();
        for (size_t k = 0; k < n; ++k) {
            const bool last = k + 1 == n;
            // With three steps, k = 0 and 1 lead on to RunStep(1) and RunStep(2), and k = 2
            // finishes the run.
            callBackL.push_back([self, k, last] {
                std::shared_ptr<State> s = self.lock();  // held while the rest of the run goes on
                if (!s || s->breakSeq) return;
                if (!last) {
                    s->RunStep(k + 1);
                    return;
                }
                if (Action full = s->fullComplete) full();
                // fullComplete may start a new lap, whose first step may call Break.
                if (s->breakSeq) return;
                if (Action done = s->complCallBack) done();
            });
        }
    }
};

TweenSeq::TweenSeq() : state_(std::make_shared<State>()) {}

StepRef TweenSeq::Add(Step step) {
    if (!step) return nullptr;
    auto ref = std::make_shared<const Step>(std::move(step));
    state_->seqL.push_back(ref);
    return ref;
}

void TweenSeq::Add(StepRef step) {
    if (step && *step) state_->seqL.push_back(std::move(step));
}

void TweenSeq::Remove(const StepRef& step) {
    auto& l = state_->seqL;
    if (auto it = std::find(l.begin(), l.end(), step); it != l.end()) l.erase(it);
}

// A run under way stops silently at its next RunStep, but a last step already started still
// completes through the continuation it was given.
void TweenSeq::Clear() {
    state_->seqL.clear();
    state_->callBackL.clear();
}

void TweenSeq::Start() {
    std::shared_ptr<State> s = state_;
    s->breakSeq = false;
    s->IsComplete = false;
    std::weak_ptr<State> self = s;
    s->fullComplete = [self] {
        if (auto st = self.lock()) st->IsComplete = true;
    };
    // Without steps no continuation would ever fire, so completion is reported before Start
    // returns.
    if (s->seqL.empty()) {
        if (Action full = s->fullComplete) full();
        if (Action done = s->complCallBack) done();
        return;
    }
    s->BuildContinuations();
    if (!s->breakSeq) s->RunStep(0);
}

void TweenSeq::StartCycle() {
    std::shared_ptr<State> s = state_;
    s->BuildContinuations();
    std::weak_ptr<State> self = s;
    s->fullComplete = [self] {
        auto st = self.lock();
        if (st && !st->breakSeq) st->RunStep(0);
    };
    s->RunStep(0);  // nothing to lap without steps
}

void TweenSeq::Break() {
    state_->breakSeq = true;
    state_->seqL.clear();
    state_->callBackL.clear();
    // Reads as complete although complCallBack is not called.
    state_->IsComplete = true;
}

void TweenSeq::OnComplete(Action callback) { state_->complCallBack = std::move(callback); }

bool TweenSeq::IsComplete() const { return state_->IsComplete; }

// ---- parallel group --------------------------------------------------------------------------

struct ParallelTween::State {
    std::vector<StepRef> seqL;
    int count = 0;  // steps added
    int ended = 0;  // steps finished, never reset
};

ParallelTween::ParallelTween() : state_(std::make_shared<State>()) {}

void ParallelTween::Add(Step step) {
    if (!step) return;
    state_->seqL.push_back(std::make_shared<const Step>(std::move(step)));
    ++state_->count;
}

void ParallelTween::Start(Action completeAction) {
    std::shared_ptr<State> s = state_;
    if (s->seqL.empty()) {
        if (completeAction) completeAction();
        return;
    }
    auto done = std::make_shared<const Action>(std::move(completeAction));
    // Holding s keeps the group alive. Add has counted every step beforehand, so the first of
    // three finishing at once makes ended 1 against 3 and cannot complete the group early.
    const Action shared = [s, done] {
        if (++s->ended == s->count && *done) (*done)();
    };
    const std::vector<StepRef> steps = s->seqL;  // a step may add to the group
    for (const StepRef& step : steps) (*step)(shared);
}

// ---- chain of sequences ----------------------------------------------------------------------

struct TweenSeqGruop::State {
    std::vector<TweenSeq> tSqL;
    Action complCallBack;
};

TweenSeqGruop::TweenSeqGruop() : state_(std::make_shared<State>()) {}

void TweenSeqGruop::Add(TweenSeq seq) { state_->tSqL.push_back(std::move(seq)); }

void TweenSeqGruop::Start() {
    std::shared_ptr<State> s = state_;
    const size_t n = s->tSqL.size();
    if (n == 0) return;
    std::weak_ptr<State> self = s;
    for (size_t i = 0; i < n; ++i) {
        if (i + 1 < n) {
            // Weak, since tSqL already keeps the next sequence alive while the group is held. A
            // sequence that is broken never gets to this callback, so the chain stops there.
            std::weak_ptr<TweenSeq::State> next = s->tSqL[i + 1].state_;
            s->tSqL[i].OnComplete([next] {
                if (auto ns = next.lock()) TweenSeq(ns).Start();
            });
        } else {
            s->tSqL[i].OnComplete([self] {
                auto g = self.lock();
                if (!g) return;
                if (Action done = g->complCallBack) done();
            });
        }
    }
    TweenSeq first = s->tSqL[0];
    first.Start();
}

void TweenSeqGruop::OnComplete(Action callback) { state_->complCallBack = std::move(callback); }

}  // namespace Zemko
