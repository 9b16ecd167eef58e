/*
 * Runs scale and rotation tweens out of a pool of slots. make fills a slot and appends an entry to
 * order_; postUpdate steps those entries in order, and step passes a finished tween to end, which
 * frees the slot and then runs the callbacks. Handles and entries name a tween by index and
 * generation, and slot() turns away those whose tween has ended. A callback may make tweens and so
 * move the contents of slots_: no Tween pointer or reference may be used once a callback has run.
 */
#include "engine/tween/transform_tweens.h"

#include <cmath>
#include <exception>
#include <string>

#include "engine/core/log.h"
#include "engine/core/object.h"

namespace engine {

namespace {

// An angle difference brought into [-180, 180).
float shortWay(float degrees) {
    // fmod keeps the sign of its first argument, hence the correction below. 270 gives fmod(450) =
    // 90, so -90; -270 gives -90, raised to 270, so 90. Exactly 180 comes out as -180.
    float d = std::fmod(degrees + 180.0f, 360.0f);
    if (d < 0.0f) d += 360.0f;
    return d - 180.0f;
}

}  // namespace

// ---- handles ------------------------------------------------------------------------------------

TweenHandle& TweenHandle::setLoops(int loops, LoopType type) {
    // A default-made handle has no owner and a stale one finds no slot; either way nothing is set,
    // and the chain of calls goes on.
    if (auto* t = owner_ ? owner_->slot(index_, generation_) : nullptr) {
        // loopsDone is left as it is, so on a running tween the loops already run count towards
        // the new number.
        t->loops = loops < 0 ? -1 : std::max(loops, 1);
        t->loopType = type;
    }
    return *this;
}

// The ease is read afresh at each step, so changing it midway makes the value jump to the new
// curve.
TweenHandle& TweenHandle::setEase(Ease ease) {
    if (auto* t = owner_ ? owner_->slot(index_, generation_) : nullptr) t->ease = ease;
    return *this;
}

// Replaces a function set earlier; the two are not chained.
TweenHandle& TweenHandle::onComplete(std::function<void()> fn) {
    if (auto* t = owner_ ? owner_->slot(index_, generation_) : nullptr) t->onComplete = std::move(fn);
    return *this;
}

TweenHandle& TweenHandle::onKill(std::function<void()> fn) {
    if (auto* t = owner_ ? owner_->slot(index_, generation_) : nullptr) t->onKill = std::move(fn);
    return *this;
}

TweenHandle& TweenHandle::setOffScreen(bool offScreen) {
    if (auto* t = owner_ ? owner_->slot(index_, generation_) : nullptr) t->offScreen = offScreen;
    return *this;
}

void TweenHandle::kill(bool complete) {
    // end() takes a bare index and checks nothing, so without this lookup an old handle could end
    // a newer tween in the same slot.
    if (owner_ && owner_->slot(index_, generation_)) owner_->end(index_, complete);
}

bool TweenHandle::isActive() const { return owner_ && owner_->slot(index_, generation_); }

// ---- the system ---------------------------------------------------------------------------------

TransformTweens& TransformTweens::of(World& world) {
    if (auto* s = world.system<TransformTweens>()) return *s;
    return world.addSystem<TransformTweens>();
}

TweenHandle TransformTweens::scaleTo(Transform& target, glm::vec3 scale, float duration, Ease ease) {
    return make(Kind::Scale, target, scale, duration, ease, RotateMode::Fast);
}

TweenHandle TransformTweens::rotateTo(Transform& target, glm::vec3 eulerDegrees, float duration, Ease ease,
                                      RotateMode mode) {
    return make(Kind::Rotate, target, eulerDegrees, duration, ease, mode);
}

TweenHandle TransformTweens::make(Kind kind, Transform& target, glm::vec3 to, float duration, Ease ease,
                                  RotateMode mode) {
    uint32_t index;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        index = static_cast<uint32_t>(slots_.size());
        slots_.emplace_back();
    }
    // Taken only after emplace_back, which may move the slots. The fields not set below are
    // covered elsewhere: release cleared the callbacks, begin fills from and change, and
    // generation must carry on from the slot's last use.
    Tween& t = slots_[index];
    t.target = &target.object();
    t.kind = kind;
    t.mode = mode;
    t.loopType = LoopType::Restart;
    t.ease = ease;
    t.live = true;
    t.started = false;
    t.offScreen = false;
    t.loops = 1;
    t.loopsDone = 0;
    t.duration = duration > 0.0f ? duration : 0.0f;  // NaN and negative: at once
    t.elapsed = 0.0f;
    t.to = to;
    order_.push_back({index, t.generation});
    return TweenHandle(this, index, t.generation);
}

// The pointer holds only until slots_ next grows.
TransformTweens::Tween* TransformTweens::slot(uint32_t index, uint32_t generation) {
    if (index >= slots_.size()) return nullptr;
    Tween& t = slots_[index];
    return t.live && t.generation == generation ? &t : nullptr;
}

int TransformTweens::kill(const Transform& target, bool complete) {
    const Object* o = &target.object();
    int n = 0;
    // In creation order, so the callbacks come in the order the tweens were made. Tweens that
    // those callbacks start are left running.
    for (size_t i = 0, count = order_.size(); i < count; ++i) {
        // A copy, since a callback run by end may append to order_ and move its storage. The
        // lookup that follows skips tweens an earlier callback has already ended.
        const Entry e = order_[i];
        Tween* t = slot(e.index, e.generation);
        if (t && t->target.get() == o) {
            end(e.index, complete);
            ++n;
        }
    }
    return n;
}

// Tweens still waiting for their first step and those off screen count too.
bool TransformTweens::isTweening(const Transform& target) const {
    const Object* o = &target.object();
    for (const Tween& t : slots_)
        if (t.live && t.target.get() == o) return true;
    return false;
}

void TransformTweens::postUpdate(World& world) {
    const float dt = world.time().deltaTime;
    // Tweens made by callbacks during this pass are appended beyond n and wait for the next frame.
    const size_t n = order_.size();
    for (size_t i = 0; i < n; ++i) {
        const Entry e = order_[i];
        // A callback earlier in this pass may have ended this tween and even reused its slot; the
        // generation then differs and the new tween is not stepped through the old entry.
        if (slot(e.index, e.generation)) step(e.index, dt);
    }
    // Entries are removed only here, after the pass, so positions stay put while postUpdate or a
    // kill called from a callback walks the list.
    std::erase_if(order_, [this](const Entry& e) { return !slot(e.index, e.generation); });
}

void TransformTweens::begin(Tween& t, Transform& tr) {
    t.started = true;
    if (t.kind == Kind::Scale) {
        t.from = tr.localScale();
        t.change = t.to - t.from;
        return;
    }
    t.from = tr.eulerAngles();
    t.change = t.to - t.from;
    // From 350 to 10 the plain change is -340, which shortWay makes +20; FastBeyond360 keeps the
    // -340.
    if (t.mode == RotateMode::Fast)
        for (int a = 0; a < 3; ++a) t.change[a] = shortWay(t.change[a]);
}

void TransformTweens::apply(Tween& t, Transform& tr, float share) {
    // share may leave 0..1 with Back and Elastic. At 1 a scale is set to `to` itself, as from +
    // change can be off by rounding; a rotation keeps the sum, which in Fast mode may differ from
    // `to` by full turns (370 for 10).
    const glm::vec3 v = t.from + t.change * share;
    if (t.kind == Kind::Scale)
        tr.setLocalScale(share == 1.0f ? t.to : v);
    else
        tr.setEulerAngles(v);
}

void TransformTweens::step(uint32_t index, float dt) {
    Tween& t = slots_[index];
    Object* o = t.target.get();
    if (!o) {  // its object is gone
        release(t, index);
        return;
    }
    Transform& tr = o->transform();
    // Comes before the off-screen return, so the start value is read at the first step even when
    // nothing is drawn.
    if (!t.started) begin(t, tr);

    t.elapsed += dt;
    if (t.elapsed < t.duration) {
        if (t.offScreen) return;
        // Odd loops of a Yoyo go back along the same curve: with OutQuad, a share of 0.25 is
        // evaluated at 0.75 and gives 0.9375.
        const bool backwards = t.loopType == LoopType::Yoyo && t.loopsDone % 2 == 1;
        const float share = t.elapsed / t.duration;
        apply(t, tr, backwards ? evaluate(t.ease, 1.0f - share) : evaluate(t.ease, share));
        return;
    }

    // One or more loops are over (a zero duration ends one per frame).
    const int64_t passed = t.duration > 0.0f ? static_cast<int64_t>(t.elapsed / t.duration) : 1;
    // A long frame can pass several loops: with a duration of 0.2 and 0.5 elapsed, two are counted
    // and 0.1 is carried into the next.
    t.loopsDone += passed;
    if (t.loops >= 0 && t.loopsDone >= t.loops) {
        // Sets the end value even off screen. The callbacks have run by the time this returns, so
        // t must not be touched afterwards.
        end(index, true);
        return;
    }
    t.elapsed = t.duration > 0.0f ? std::fmod(t.elapsed, t.duration) : 0.0f;
    if (t.offScreen) return;
    const bool backwards = t.loopType == LoopType::Yoyo && t.loopsDone % 2 == 1;
    // With no duration the share is 1: an endless Restart stays at its target, while a Yoyo
    // switches between its two ends from frame to frame.
    const float share = t.duration > 0.0f ? t.elapsed / t.duration : 1.0f;
    apply(t, tr, backwards ? evaluate(t.ease, 1.0f - share) : evaluate(t.ease, share));
}

// The caller must have checked that the slot is live. The callbacks are moved into locals because
// release clears the slot's own.
void TransformTweens::end(uint32_t index, bool complete) {
    Tween& t = slots_[index];
    std::function<void()> onComplete = std::move(t.onComplete);
    std::function<void()> onKill = std::move(t.onKill);
    if (complete) {
        if (Object* o = t.target.get()) {
            Transform& tr = o->transform();
            // A tween completed before its first step has no from or change yet, and apply needs
            // both.
            if (!t.started) begin(t, tr);
            // A Yoyo that ran an even number of loops ends where it began.
            const bool atStart = t.loopType == LoopType::Yoyo && t.loops >= 0 && t.loops % 2 == 0;
            // The share is given directly, without the ease. A Yoyo of two loops gets 0 and
            // returns to from; one of three, or an endless one, gets 1.
            apply(t, tr, atStart ? 0.0f : 1.0f);
        }
    }
    release(t, index);  // before the callbacks, which may reuse the slot
    if (complete) call(onComplete);
    call(onKill);
}

void TransformTweens::release(Tween& t, uint32_t index) {
    t.live = false;
    t.target.reset();
    t.onComplete = nullptr;
    t.onKill = nullptr;
    // Makes existing handles and entries stale. 0 is skipped on wrap-around because default-made
    // handles carry it.
    if (++t.generation == 0) t.generation = 1;
    free_.push_back(index);
}

void TransformTweens::call(std::function<void()>& fn) {
    if (!fn) return;
    // Catching here lets onKill run after a failed onComplete, and lets postUpdate go on to the
    // remaining tweens.
    try {
        fn();
    } catch (const std::exception& e) {
        Log::error(std::string("A tween callback failed: ") + e.what());
    } catch (...) {
        Log::error("A tween callback failed");
    }
}

}  // namespace engine
