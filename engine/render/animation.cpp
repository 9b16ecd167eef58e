/*
 * Plays keyframed clips on objects through a state machine. A controller is filled first and then
 * shared by animators, which keep pointers into its vectors, so it must not grow once one plays
 * it. Each frame the system's postUpdate() calls advance(), which picks the state, moves time_,
 * fires the events in between and ends in apply(), which writes the sampled tracks to the objects
 * found by bind(). Event callbacks may switch the state or destroy the animator midway, so
 * generation_ and alive() are checked after them.
 */
#include "engine/render/animation.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "engine/core/log.h"
#include "engine/render/animation_target.h"

namespace engine {

// An explicit length wins even over later keys; otherwise the latest key or event counts, and a
// clip with none lasts 0. The keys are walked again on each call.
float AnimationClip::duration() const {
    if (length > 0.0f) return length;
    float end = 0.0f;
    for (const auto& t : tracks) {
        for (const auto& k : t.sprites) end = std::max(end, k.time);
        for (const auto* v : {&t.positions, &t.rotations, &t.scales})
            for (const auto& k : *v) end = std::max(end, k.time);
        for (const auto& k : t.colors) end = std::max(end, k.time);
    }
    for (const auto& e : events) end = std::max(end, e.time);
    return end;
}

AnimationClip& AnimationClip::addEventAtFrame(int frame, std::string function) {
    // Frame 30 at 60 fps lands at 0.5 s. The rate is read now, so frameRate must be set before
    // events are added; a rate of 0 or less counts as 60.
    events.push_back({float(frame) / (frameRate > 0 ? frameRate : 60.0f), std::move(function)});
    return *this;
}

AnimationClip AnimationClip::spriteSequence(std::string name, const std::vector<std::string>& frames, float fps,
                                            bool loop) {
    AnimationClip c;
    c.name = std::move(name);
    c.loop = loop;
    if (fps <= 0) fps = 12.0f;
    c.frameRate = fps;
    AnimationTrack t;
    for (size_t i = 0; i < frames.size(); ++i) t.sprites.push_back({float(i) / fps, frames[i]});
    c.tracks.push_back(std::move(t));
    // Four frames at 8 fps have keys at 0, 0.125, 0.25 and 0.375 and a length of 0.5. Without the
    // length a loop would wrap at 0.375 and never show the last frame.
    c.length = float(frames.size()) / fps;
    return c;
}

AnimatorController& AnimatorController::addClip(AnimationClip clip) {
    auto it = std::find_if(clips_.begin(), clips_.end(), [&](const AnimationClip& c) { return c.name == clip.name; });
    if (it != clips_.end())
        *it = std::move(clip);
    else
        clips_.push_back(std::move(clip));
    return *this;
}

AnimatorController& AnimatorController::addState(std::string name, std::string clip, float speed) {
    if (default_.empty()) default_ = name;
    states_.push_back({std::move(name), std::move(clip), speed});
    return *this;
}

AnimatorController& AnimatorController::addBool(std::string name, bool initial) {
    bools_[std::move(name)] = initial;
    return *this;
}

AnimatorController& AnimatorController::addTransition(AnimatorTransition t) {
    transitions_.push_back(std::move(t));
    return *this;
}

AnimatorController& AnimatorController::setDefaultState(std::string name) {
    default_ = std::move(name);
    return *this;
}

const AnimationClip* AnimatorController::findClip(std::string_view name) const {
    for (const auto& c : clips_)
        if (c.name == name) return &c;
    return nullptr;
}

const AnimatorState* AnimatorController::findState(std::string_view name) const {
    for (const auto& s : states_)
        if (s.name == name) return &s;
    return nullptr;
}

// --- Animator ---

bool Animator::reportOnce(const std::string& key, const std::string& message) const {
    if (!reported_.insert(key).second) return false;
    Log::error(message);
    return true;
}

// Drops the playing state with its pointers, which lead into the old controller, and resets the
// bools to the new defaults. The default state is entered by the next advance(), so play() can
// still choose another first.
void Animator::setController(std::shared_ptr<const AnimatorController> c) {
    controller_ = std::move(c);
    bools_.clear();
    state_.clear();
    stateDef_ = nullptr;
    clip_ = nullptr;
    time_ = 0.0f;
    bound_.clear();
    ++generation_;
    if (!controller_) return;
    bools_ = controller_->bools();
    if (!controller_->defaultState().empty() && !controller_->findState(controller_->defaultState()))
        reportOnce("state:" + controller_->defaultState(), "Animator state \"" + controller_->defaultState() +
                                                               "\" does not exist in controller \"" +
                                                               controller_->name() + "\".");
}

void Animator::enter(const std::string& state, float time) {
    const AnimatorState* def = controller_ ? controller_->findState(state) : nullptr;
    if (!def) {
        reportOnce("state:" + state, "Animator state \"" + state + "\" does not exist" +
                                         (controller_ ? " in controller \"" + controller_->name() + "\""
                                                      : std::string(" (no controller)")) +
                                         " on \"" + object().name() + "\"; nothing plays.");
        return;
    }
    state_ = state;
    stateDef_ = def;
    // A state without a clip still plays: its time runs and transitions can leave it, but nothing
    // is written to the object.
    clip_ = def->clip.empty() ? nullptr : controller_->findClip(def->clip);
    if (!def->clip.empty() && !clip_)
        reportOnce("clip:" + def->clip, "Animation clip \"" + def->clip + "\" of state \"" + state +
                                            "\" does not exist in controller \"" + controller_->name() +
                                            "\"; the state plays nothing.");
    time_ = time;
    bound_.clear();
    ++generation_;
}

void Animator::play(std::string_view state) {
    // The stateDef_ test matters while nothing plays: state_ is then empty, and play("") must
    // reach enter() to be reported.
    if (state_ == state && stateDef_) return;
    enter(std::string(state), 0.0f);
}

// Restarts the state even when it already plays. In a clip of 2 s, 0.5 starts at 1 s, and events
// before that do not fire. Without a clip the start is 0.
void Animator::play(std::string_view state, float normalizedTime) {
    const AnimatorState* def = controller_ ? controller_->findState(state) : nullptr;
    const AnimationClip* c = def && controller_ ? controller_->findClip(def->clip) : nullptr;
    enter(std::string(state), c ? normalizedTime * c->duration() : 0.0f);
}

void Animator::setBool(std::string_view name, bool value) {
    auto it = bools_.find(name);
    if (it == bools_.end()) {
        reportOnce("param:" + std::string(name),
                   "Animator parameter \"" + std::string(name) + "\" does not exist on \"" + object().name() + "\".");
        return;
    }
    it->second = value;
}

bool Animator::getBool(std::string_view name) const {
    auto it = bools_.find(name);
    if (it == bools_.end()) {
        reportOnce("param:" + std::string(name),
                   "Animator parameter \"" + std::string(name) + "\" does not exist on \"" + object().name() + "\".");
        return false;
    }
    return it->second;
}

// After 3 s of a 2 s clip this is 1.5. Without a duration it stays 0, so a transition with an exit
// time above 0 cannot leave such a state.
float Animator::normalizedTime() const {
    const float d = clip_ ? clip_->duration() : 0.0f;
    return d > 0.0f ? time_ / d : 0.0f;
}

Animator::EventId Animator::onEvent(std::string function, std::function<void()> fn) {
    const EventId id = nextId_++;
    handlers_.push_back({id, std::move(function), std::move(fn)});
    return id;
}

void Animator::removeEvent(EventId id) {
    std::erase_if(handlers_, [&](const Handler& h) { return h.id == id; });
}

// Runs the callbacks of this name in the order they were registered. One removed by an earlier
// callback still runs for this event; one added waits for the next.
void Animator::fire(const AnimationClip& clip, const std::string& function) {
    bool any = false;
    // Copy: a callback may add or remove callbacks.
    const std::vector<Handler> hs = handlers_;
    for (const auto& h : hs) {
        if (h.function != function || !h.fn) continue;
        any = true;
        try {
            h.fn();
        } catch (const std::exception& e) {
            Log::error("Animation event \"" + function + "\" failed: " + e.what());
        }
        if (!alive()) return;
    }
    if (!any)
        reportOnce("event:" + function, "Animation event \"" + function + "\" of clip \"" + clip.name +
                                            "\" has no callback on \"" + object().name() + "\".");
}

// Fires the events with from <= time < to. Steps that include their start but not their end meet
// without overlap, so an event on the border fires once. A zero or backward step fires nothing.
void Animator::fireEvents(const AnimationClip& clip, float from, float to) {
    if (clip.events.empty() || !(to > from)) return;
    std::vector<const AnimationEvent*> evs;
    for (const auto& e : clip.events) evs.push_back(&e);
    std::stable_sort(evs.begin(), evs.end(), [](auto* a, auto* b) { return a->time < b->time; });
    const uint64_t gen = generation_;
    const float d = clip.duration();
    auto span = [&](float a, float b) {  // fires events with a <= time < b (clip time)
        for (const AnimationEvent* e : evs) {
            if (e->time < a || e->time >= b) continue;
            fire(clip, e->function);
            if (!alive() || generation_ != gen || !isActiveAndEnabled()) return false;
        }
        return true;
    };
    if (!clip.loop || d <= 0.0f) {
        // Past the end an event at the end fires once, when the time first passes it.
        const float hi = to;
        const float lo = from;
        if (lo > d) return;
        // The margin lets an event exactly at d pass the "time < b" test. With d = 1, a step from
        // 0.95 to 1.05 fires it; a step ending exactly at 1 leaves it to the next.
        span(lo, hi > d ? d + 1e-4f : hi);
        return;
    }
    // time_ is not wrapped, so the step is cut where the loop restarts. With d = 1, going from 2.9
    // to 3.2 gives cycle 2, a = 0.9 and rest = 0.3: first [0.9, 1), then [0, 0.2).
    float cycle = std::floor(from / d);
    float a = from - cycle * d;
    float rest = to - from;
    // At most 64 pieces per step bound the work for a huge dt or a tiny clip; events beyond them
    // are dropped.
    for (int guard = 0; rest > 0.0f && guard < 64; ++guard) {
        const float b = std::min(d, a + rest);
        if (!span(a, b)) return;
        rest -= b - a;
        a = 0.0f;
    }
}

namespace {
template <class K, class V>
V sampleLinear(const std::vector<K>& keys, float t) {
    // The keys must be sorted by time and not empty, which apply() checks. Beyond either end the
    // nearest value holds. With 10 at 0 s and 20 at 2 s, t = 0.5 gives u = 0.25 and 12.5.
    if (t <= keys.front().time) return keys.front().value;
    for (size_t i = 1; i < keys.size(); ++i) {
        if (t < keys[i].time) {
            const K& a = keys[i - 1];
            const K& b = keys[i];
            const float span = b.time - a.time;
            const float u = span > 0 ? (t - a.time) / span : 1.0f;
            if constexpr (std::is_same_v<V, Color>)
                return lerp(a.value, b.value, u);
            else
                return a.value + (b.value - a.value) * u;
        }
    }
    return keys.back().value;
}

// Writes the sprite name with the skin put in into out, reusing out's buffer.
void withSkin(const std::string& sprite, const std::string& skin, std::string& out) {
    out.assign(sprite);
    if (const size_t at = out.find("{skin}"); at != std::string::npos) out.replace(at, 6, skin);
}
}  // namespace

// Keeps the track's object and its first live AnimationTarget until the next state change. A track
// without an object is looked up again at every step, so a child that appears later is picked up.
// The reference holds only until the next bind(), as resize may move the entries.
Animator::Bound& Animator::bind(size_t i, const AnimationTrack& t) {
    if (bound_.size() <= i) bound_.resize(i + 1);
    Bound& b = bound_[i];
    if (b.resolved && b.object) return b;
    b.resolved = true;
    Object* o = t.path.empty() ? &object() : object().findChild(t.path);
    if (!o) {
        reportOnce("path:" + t.path, "Animation track \"" + t.path + "\" of clip \"" +
                                         (clip_ ? clip_->name : std::string()) + "\" finds no child of \"" +
                                         object().name() + "\".");
        b.object.reset();
        b.visual.reset();
        return b;
    }
    b.object = o;
    b.visual.reset();
    for (const auto& beh : o->behaviours())
        if (beh->alive() && dynamic_cast<AnimationTarget*>(beh.get())) {
            b.visual = beh.get();
            break;
        }
    return b;
}

void Animator::apply() {
    if (!clip_) return;
    const float d = clip_->duration();
    float t = time_;
    // A loop of 2 s at time 5 samples at 1. Negative times, which a negative speed can bring, are
    // held at 0, because fmod would return a negative result.
    if (d > 0.0f) t = clip_->loop ? std::fmod(std::max(t, 0.0f), d) : std::clamp(t, 0.0f, d);
    const bool atEnd = !clip_->loop && time_ >= d;
    for (size_t i = 0; i < clip_->tracks.size(); ++i) {
        const AnimationTrack& tr = clip_->tracks[i];
        Bound& b = bind(i, tr);
        Object* o = b.object.get();
        if (!o) continue;
        Transform& x = o->transform();
        if (!tr.positions.empty()) x.setLocalPosition(sampleLinear<VectorKey, glm::vec3>(tr.positions, atEnd ? d : t));
        // Each Euler angle is interpolated by itself: from 350 to 10 degrees it turns back through
        // 180, not on through 360.
        if (!tr.rotations.empty())
            x.setLocalEulerAngles(sampleLinear<VectorKey, glm::vec3>(tr.rotations, atEnd ? d : t));
        if (!tr.scales.empty()) x.setLocalScale(sampleLinear<VectorKey, glm::vec3>(tr.scales, atEnd ? d : t));
        auto* visual = b.visual ? dynamic_cast<AnimationTarget*>(b.visual.get()) : nullptr;
        if (!visual) continue;
        if (!tr.colors.empty()) visual->setAnimatedColor(sampleLinear<ColorKey, Color>(tr.colors, atEnd ? d : t));
        if (!tr.sprites.empty()) {
            // The last key in list order whose time has come is taken, so keys must be sorted.
            // Before the first key's time the first one shows; a finished non-loop clip shows the
            // last.
            const SpriteKey* k = &tr.sprites.front();
            for (const auto& s : tr.sprites)
                if (s.time <= t || atEnd) k = &s;
            // The name changes only with the key or the skin: setting it every frame would copy it.
            if (b.lastKey != k || b.lastSkin != skin_ || b.lastVisual != visual) {
                // Comparing lastVisual too gives a new target, found when bind() looked again, its
                // sprite even though key and skin are unchanged.
                withSkin(k->sprite, skin_, b.name);
                visual->setAnimatedSprite(b.name);
                b.lastKey = k;
                b.lastSkin = skin_;
                b.lastVisual = visual;
            }
        }
    }
}

void Animator::advance(float dt) {
    if (!controller_ || !isActiveAndEnabled()) return;
    if (!stateDef_) {
        if (controller_->defaultState().empty()) return;
        if (!controller_->findState(controller_->defaultState())) return;  // reported at setController
        enter(controller_->defaultState(), 0.0f);
        if (!stateDef_) return;
    }
    for (const auto& tr : controller_->transitions()) {
        if (!tr.from.empty() && tr.from != state_) continue;
        // Without this an any-state transition whose conditions stay true would restart its own
        // target at every step.
        if (tr.to == state_) continue;
        bool ok = true;
        for (const auto& c : tr.conditions) {
            auto it = bools_.find(c.parameter);
            if (it == bools_.end()) {
                reportOnce("param:" + c.parameter, "Animator parameter \"" + c.parameter +
                                                       "\" of a transition does not exist in controller \"" +
                                                       controller_->name() + "\".");
                ok = false;
                break;
            }
            if (it->second != c.value) {
                ok = false;
                break;
            }
        }
        if (ok && tr.hasExitTime && normalizedTime() < tr.exitTime) ok = false;
        if (!ok) continue;
        const std::string target = tr.to;
        enter(target, 0.0f);
        break;
    }
    // After a transition time_ is 0 here, so the new state gets the whole dt and its events at 0
    // fire in this same step.
    const float from = time_;
    // time_ keeps growing over the loops, and exit times above 1 rely on that: 2 waits for two
    // passes.
    time_ += dt * speed_ * stateDef_->speed;
    if (clip_) {
        const AnimationClip* clip = clip_;
        const uint64_t gen = generation_;
        fireEvents(*clip, from, time_);
        if (!alive() || !isActiveAndEnabled()) return;
        if (generation_ != gen) return;  // a callback switched states: the new one starts next step
    }
    apply();
}

void Animator::onEnable() { AnimatorSystem::of(world()).add(*this); }
void Animator::onDisable() { AnimatorSystem::of(world()).remove(*this); }

AnimatorSystem& AnimatorSystem::of(World& world) {
    if (auto* s = world.system<AnimatorSystem>()) return *s;
    return world.addSystem<AnimatorSystem>();
}

void AnimatorSystem::add(Animator& a) {
    // A second entry would advance the animator twice a frame.
    for (auto& r : animators_)
        if (r.get() == &a) return;
    animators_.push_back(&a);
}

void AnimatorSystem::remove(Animator& a) {
    std::erase_if(animators_, [&](const Ref<Animator>& r) { return !r || r.get() == &a; });
}

void AnimatorSystem::postUpdate(World& world) {
    const float dt = world.time().deltaTime;
    // Callbacks may enable, disable or destroy animators: walk a copy.
    walking_.assign(animators_.begin(), animators_.end());  // reused: no allocation when steady
    // An animator added by a callback waits for the next frame. One disabled meanwhile is still in
    // the copy, but its advance() returns at once, and a destroyed one reads as null.
    for (const auto& r : walking_)
        if (Animator* a = r.get()) a->advance(dt);
    std::erase_if(animators_, [](const Ref<Animator>& r) { return !r; });
}

}  // namespace engine
