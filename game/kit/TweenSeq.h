#pragma once
// Combining asynchronous steps. A step receives a continuation and calls it once when it is done
// (typically from a tween's completion callback):
//
//   TweenSeq seq;
//   seq.Add([this](Action next) { SimpleTween::Value(this, 0, 1, 0.3f).AddCompleteCallBack(next); });
//   seq.Add([this](Action next) { ...; next(); });
//   seq.Start();
//
// TweenSeq, ParallelTween and TweenSeqGruop are handles: copies refer to the same sequence. A
// sequence or chain runs while someone holds it (its owner keeps it in a field); a continuation of
// one that nobody holds any more does nothing. Releasing it from inside one of its own steps is
// fine. A parallel group keeps itself until its last step has reported, so it may be a local.
#include <functional>
#include <memory>
#include <vector>

namespace Zemko {

using Action = std::function<void()>;
using Step = std::function<void(Action next)>;
// A step as added, to remove it again.
using StepRef = std::shared_ptr<const Step>;

class TweenSeq {
public:
    TweenSeq();

    // Appends a step (an empty one is ignored) and returns it.
    StepRef Add(Step step);
    void Add(StepRef step);
    // Removes the first occurrence of that step.
    void Remove(const StepRef& step);
    // Empties the steps without breaking a run.
    void Clear();

    // Runs the steps one after another, each started from the previous one's continuation.
    void Start();
    // Laps until Break; the completion callback follows every lap, once the next has started.
    void StartCycle();
    // Stops the sequence: pending continuations do nothing. Tweens running inside a step are not
    // cancelled; their owner does that.
    void Break();
    // Replaces the completion callback.
    void OnComplete(Action callback);
    bool IsComplete() const;

private:
    friend class TweenSeqGruop;
    struct State;
    explicit TweenSeq(std::shared_ptr<State> s) : state_(std::move(s)) {}
    std::shared_ptr<State> state_;
};

class ParallelTween {
public:
    ParallelTween();
    void Add(Step step);
    // Starts every step in order of addition; completeAction follows the last one to finish.
    // A group runs once.
    void Start(Action completeAction);

private:
    struct State;
    std::shared_ptr<State> state_;
};

class TweenSeqGruop {
public:
    TweenSeqGruop();
    void Add(TweenSeq seq);
    // Chains the sequences: each one's completion starts the next (replacing completion callbacks
    // set before), the last one's calls the group's.
    void Start();
    void OnComplete(Action callback);

private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace Zemko
