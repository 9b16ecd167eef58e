#pragma once
// Tweens that move a transform's scale or rotation to a target over a duration.
//
//   auto& tweens = engine::TransformTweens::of(world());
//   tweens.scaleTo(transform(), glm::vec3(1.1f), 0.2f, engine::Ease::InBounce);
//   tweens.rotateTo(transform(), {0, 360, 0}, 3.0f, engine::Ease::Linear, engine::RotateMode::FastBeyond360)
//       .setLoops(-1, engine::LoopType::Restart)
//       .onKill([] { engine::Log::info("done"); });
//
// A tween takes its start value at its first step, in the systems' postUpdate of the frame it was
// made in (the next frame's when a tween callback made it), and moves by that frame's time at once. Tweens
// on one transform run side by side in creation order, so the newest wins where they overlap.
//
// Ends: completing calls onComplete, then onKill; killing calls onKill alone (onComplete first when
// killed with complete = true, after the end value is set). A tween whose object was destroyed is
// dropped silently, without callbacks (they would reach behaviours that are gone). Callbacks may
// start and kill tweens freely; an exception leaving one is logged.
//
// Tweens live in a pool of slots reused in place: a running or looping tween does not allocate.
#include <cstdint>
#include <functional>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/handle.h"
#include "engine/core/world.h"
#include "engine/tween/ease.h"

namespace engine {

// Fast: each angle takes the shorter way round (at most 180 degrees). FastBeyond360: the angles
// move from where they are to the target as given, so (0, 0, 0) to (0, 360, 0) is one full turn.
enum class RotateMode { Fast, FastBeyond360 };
// Restart: each loop starts again from the start value. Yoyo: every other loop runs backwards.
enum class LoopType { Restart, Yoyo };

class TransformTweens;

// Refers to one tween; once it has ended the handle does nothing and reads as inactive. A handle
// must not outlive the world whose tweens it refers to.
class TweenHandle {
public:
    TweenHandle() = default;

    // How many times the tween runs: -1 (or any negative) without end; 0 counts as 1.
    TweenHandle& setLoops(int loops, LoopType type = LoopType::Restart);
    TweenHandle& setEase(Ease ease);
    TweenHandle& onComplete(std::function<void()> fn);
    TweenHandle& onKill(std::function<void()> fn);
    // Off the screen a tween keeps its time (its loops, its end) but leaves the transform alone;
    // back on, it sets the value its time has reached at its next step, as if it had run all along.
    TweenHandle& setOffScreen(bool offScreen);
    void kill(bool complete = false);
    bool isActive() const;
    explicit operator bool() const { return isActive(); }

private:
    friend class TransformTweens;
    TweenHandle(TransformTweens* owner, uint32_t index, uint32_t generation)
        : owner_(owner), index_(index), generation_(generation) {}
    TransformTweens* owner_ = nullptr;
    uint32_t index_ = 0;
    uint32_t generation_ = 0;
};

class TransformTweens : public System {
public:
    TransformTweens() = default;
    TransformTweens(const TransformTweens&) = delete;
    TransformTweens& operator=(const TransformTweens&) = delete;

    // The world's transform tweens, added when missing.
    static TransformTweens& of(World& world);

    // The local scale to `scale`. OutQuad is the facility's default ease, for every kind of tween.
    TweenHandle scaleTo(Transform& target, glm::vec3 scale, float duration, Ease ease = Ease::OutQuad);
    // The world rotation to Euler angles in degrees.
    TweenHandle rotateTo(Transform& target, glm::vec3 eulerDegrees, float duration, Ease ease = Ease::OutQuad,
                         RotateMode mode = RotateMode::Fast);

    // Kills every tween of the transform; returns how many.
    int kill(const Transform& target, bool complete = false);
    bool isTweening(const Transform& target) const;

    size_t activeCount() const { return slots_.size() - free_.size(); }
    size_t poolSize() const { return slots_.size(); }  // slots made so far, in use or free

    void postUpdate(World& world) override;

private:
    friend class TweenHandle;
    enum class Kind : unsigned char { Scale, Rotate };
    struct Tween {
        Ref<Object> target;
        Kind kind = Kind::Scale;
        RotateMode mode = RotateMode::Fast;
        LoopType loopType = LoopType::Restart;
        Ease ease = Ease::OutQuad;
        bool live = false;
        bool started = false;
        bool offScreen = false;
        uint32_t generation = 1;
        int loops = 1;  // negative: endless
        int64_t loopsDone = 0;
        float duration = 0.0f;
        float elapsed = 0.0f;  // within the current loop
        glm::vec3 from{0.0f}, to{0.0f}, change{0.0f};
        std::function<void()> onComplete, onKill;
    };
    struct Entry {
        uint32_t index, generation;
    };

    TweenHandle make(Kind kind, Transform& target, glm::vec3 to, float duration, Ease ease, RotateMode mode);
    Tween* slot(uint32_t index, uint32_t generation);
    void begin(Tween& t, Transform& tr);
    void apply(Tween& t, Transform& tr, float share);
    void step(uint32_t index, float dt);
    // Ends a live tween: sets its end value and calls onComplete when `complete`, then onKill.
    void end(uint32_t index, bool complete);
    void release(Tween& t, uint32_t index);
    static void call(std::function<void()>& fn);

    std::vector<Tween> slots_;
    std::vector<uint32_t> free_;
    std::vector<Entry> order_;  // live tweens in creation order; ended ones leave stale entries
};

}  // namespace engine
