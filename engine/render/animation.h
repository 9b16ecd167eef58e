#pragma once
// Sprite and transform animation: clips are plain data, a controller is a shared state machine, an
// Animator plays a controller on one object.
//
// A clip has tracks, each for the animator's object or a child of it by path ("Body/Eyes"), with
// keyframes of sprite (stepped), local position, local rotation (Euler degrees), local scale and
// colour (linear). A sprite key may name "{skin}": the animator's skin replaces it, so the ten
// runners share one controller ("run/runner_{skin}_walk_0" with skin "3" shows
// "run/runner_3_walk_0"). Events call a callback registered on the animator under the event's
// function name when the clip's time passes the event (an event at time 0 fires on the state's
// first step).
//
// A controller has states (a name, a clip, a speed), bool parameters with defaults, a default
// state and transitions: from a state (or from any state, from == "") to another when all their
// bool conditions hold and, with an exit time, once the state's normalized time has reached it.
//
// Each frame (AnimatorSystem, postUpdate) an enabled animator on a shown object: enters the default
// state if none plays, takes the first transition that holds, advances the time by
// deltaTime * speed * state speed, fires the events passed and writes the clip's values at the
// new time. A loop clip wraps, a non-loop clip holds its last keys.
//
// Bad input: an unknown state, clip or parameter, a track path that finds nothing, or an event with
// no callback writes one error line (per animator and name) and is otherwise ignored; play() with
// an unknown state leaves the current state playing.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/world.h"
#include "engine/render/color.h"

namespace engine {

struct SpriteKey {
    float time;
    std::string sprite;
};
struct VectorKey {
    float time;
    glm::vec3 value;
};
struct ColorKey {
    float time;
    Color value;
};

struct AnimationTrack {
    std::string path;  // child path from the animator's object; "" is the object itself
    std::vector<SpriteKey> sprites;
    std::vector<VectorKey> positions;
    std::vector<VectorKey> rotations;
    std::vector<VectorKey> scales;
    std::vector<ColorKey> colors;
};

struct AnimationEvent {
    float time;
    std::string function;
};

struct AnimationClip {
    std::string name;
    float length = 0.0f;  // 0: the time of the last key or event
    bool loop = true;
    float frameRate = 60.0f;
    std::vector<AnimationTrack> tracks;
    std::vector<AnimationEvent> events;  // any order

    float duration() const;
    // An event on a frame of the clip (frame / frameRate seconds).
    AnimationClip& addEventAtFrame(int frame, std::string function);
    // A stepped sprite track on the object itself, one frame every 1 / fps seconds; sets length to
    // frames / fps.
    static AnimationClip spriteSequence(std::string name, const std::vector<std::string>& frames, float fps, bool loop);
};

struct AnimatorCondition {
    std::string parameter;
    bool value = true;
};

struct AnimatorTransition {
    std::string from;  // "" : any state
    std::string to;
    std::vector<AnimatorCondition> conditions;
    bool hasExitTime = false;
    float exitTime = 1.0f;  // normalized time of the source state
};

struct AnimatorState {
    std::string name;
    std::string clip;  // name of one of the controller's clips; "" plays no clip
    float speed = 1.0f;
};

class AnimatorController {
public:
    explicit AnimatorController(std::string name = "Controller") : name_(std::move(name)) {}
    const std::string& name() const { return name_; }

    AnimatorController& addClip(AnimationClip clip);
    AnimatorController& addState(std::string name, std::string clip, float speed = 1.0f);
    AnimatorController& addBool(std::string name, bool initial = false);
    AnimatorController& addTransition(AnimatorTransition t);
    // The first state added is the default unless this names another.
    AnimatorController& setDefaultState(std::string name);

    const AnimationClip* findClip(std::string_view name) const;
    const AnimatorState* findState(std::string_view name) const;
    const std::string& defaultState() const { return default_; }
    const std::map<std::string, bool, std::less<>>& bools() const { return bools_; }
    const std::vector<AnimatorTransition>& transitions() const { return transitions_; }

private:
    std::string name_;
    std::vector<AnimationClip> clips_;
    std::vector<AnimatorState> states_;
    std::map<std::string, bool, std::less<>> bools_;
    std::vector<AnimatorTransition> transitions_;
    std::string default_;
};

class Animator : public Behaviour {
public:
    using EventId = uint64_t;

    void setController(std::shared_ptr<const AnimatorController> c);
    const std::shared_ptr<const AnimatorController>& controller() const { return controller_; }

    // Switches to a state. Without a time: a state that plays already goes on where it is, another
    // starts from 0. With a normalized time (0..1 of the clip) it starts there.
    void play(std::string_view state);
    void play(std::string_view state, float normalizedTime);
    void setBool(std::string_view name, bool value);
    bool getBool(std::string_view name) const;
    float speed() const { return speed_; }
    void setSpeed(float s) { speed_ = s; }
    const std::string& skin() const { return skin_; }
    void setSkin(std::string s) { skin_ = std::move(s); }

    const std::string& currentState() const { return state_; }  // "" before the first step
    bool isPlaying(std::string_view state) const { return state_ == state; }
    float time() const { return time_; }  // seconds into the current state
    float normalizedTime() const;         // may pass 1: counts the loops

    // Callbacks for animation events, by function name.
    EventId onEvent(std::string function, std::function<void()> fn);
    void removeEvent(EventId id);  // unknown ids are ignored

    // One step (the AnimatorSystem calls it every frame).
    void advance(float dt);

protected:
    void onEnable() override;
    void onDisable() override;

private:
    struct Bound {
        Ref<Object> object;
        Ref<Behaviour> visual;  // the first AnimationTarget on it
        bool resolved = false;
        const void* lastKey = nullptr;  // the sprite key last applied, with its skin and target
        std::string lastSkin;
        std::string name;  // buffer of the skinned sprite name
        const void* lastVisual = nullptr;
    };
    void enter(const std::string& state, float time);
    void apply();
    void fireEvents(const AnimationClip& clip, float from, float to);
    void fire(const AnimationClip& clip, const std::string& function);
    bool reportOnce(const std::string& key, const std::string& message) const;
    Bound& bind(size_t track, const AnimationTrack& t);

    std::shared_ptr<const AnimatorController> controller_;
    std::map<std::string, bool, std::less<>> bools_;
    std::string state_;
    const AnimatorState* stateDef_ = nullptr;
    const AnimationClip* clip_ = nullptr;
    float time_ = 0.0f;
    float speed_ = 1.0f;
    std::string skin_;
    std::vector<Bound> bound_;
    struct Handler {
        EventId id;
        std::string function;
        std::function<void()> fn;
    };
    std::vector<Handler> handlers_;
    EventId nextId_ = 1;
    uint64_t generation_ = 0;  // bumped by every state change, so events stop after one
    mutable std::set<std::string, std::less<>> reported_;
};

// Advances every live animator after the frame's updates.
class AnimatorSystem : public System {
public:
    static AnimatorSystem& of(World& world);
    void postUpdate(World& world) override;
    void add(Animator& a);
    void remove(Animator& a);
    size_t count() const { return animators_.size(); }

private:
    std::vector<Ref<Animator>> animators_;
    std::vector<Ref<Animator>> walking_;  // the copy postUpdate walks
};

}  // namespace engine
