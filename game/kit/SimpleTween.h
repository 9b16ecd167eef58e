#pragma once
// Pooled float and 3-vector value tweens, driven every frame by one hidden scene object.
//
//   SimpleTween::Value(owner, 0.0f, 1.0f, 0.3f)
//       .SetEase(EaseAnim::EaseOutBack)
//       .SetOnUpdate([this](float v) { ... })
//       .AddCompleteCallBack([this] { ... });
//
// A returned SimpleTweenObject is a pool slot: it is handed out for chaining the setters and stays
// valid while the tween runs. Once the tween is free the slot is reused for the next request (or
// trimmed away), so keep its ID, not the object, to cancel it later.
//
// Callbacks may start, cancel or re-target tweens, the calling one included: a callback replaced
// while it runs is kept until it has returned, and a tween whose slot a callback hands to a new
// tween leaves that tween alone.
#include <functional>
#include <memory>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "game/kit/EaseAnim.h"

namespace Zemko {

using Vector3 = glm::vec3;
using Action = std::function<void()>;

namespace detail {
// An update callback held in the tween itself. One set while callbacks run (it may replace the
// running one, when a callback re-targets its own tween) waits on the heap and moves in at the
// slot's next update.
template <class Arg>
class UpdateSlot {
public:
    void set(std::function<void(Arg)> f);
    void call(Arg a);
    void settleAndCall(Arg a);  // takes a waiting one in first; only between callbacks

private:
    std::function<void(Arg)> fn_;
    std::unique_ptr<std::function<void(Arg)>> next_;  // when set, the one in force
};
}  // namespace detail

// Who owns a tween: any address serves as the key (a controller, a plain object). A scene object
// or a behaviour (on an object) is also watched: once destroyed it counts as missing, its tweens no
// longer match it, and a moving tween stops placing it. Tweens are cancelled by owner.
class TweenOwner {
public:
    TweenOwner() = default;
    TweenOwner(std::nullptr_t) {}
    TweenOwner(const void* key) : key_(key) {}  // NOLINT: implicit, as any pointer may own tweens
    TweenOwner(const engine::Object* o);        // NOLINT
    TweenOwner(const engine::Behaviour* b);     // NOLINT: its transform is its object's

    const void* key() const { return key_; }
    bool exists() const { return kind_ == Kind::Key ? key_ != nullptr : entity_.get() != nullptr; }
    // The world of a live scene owner, or null.
    engine::World* world() const;
    // Sets a live scene owner's world position; other owners have none.
    void place(const Vector3& worldPosition) const;

    // The same owner, and still there.
    bool operator==(const TweenOwner& o) const { return key_ == o.key_ && exists() && o.exists(); }

private:
    enum class Kind : unsigned char { Key, Object, Behaviour };
    const void* key_ = nullptr;
    engine::Ref<const engine::Entity> entity_;
    Kind kind_ = Kind::Key;
};

// The driver: a behaviour on a hidden scene object "SimpleTween", made by the first tween whose owner
// lives in a world and kept alive across scene loads. Its per-frame update runs the pool.
class SimpleTween : public engine::Behaviour {
public:
    // Which value a cancelled tween reports.
    enum class CancelCondition { SetStartValue = 0, SetEndValue = 1, AsIs = 2 };

    class SimpleTweenObject;

    // Single-precision pi and pi / 2, used by the sine curves.
    static constexpr float PI = 3.1415927f;
    static constexpr float PId2 = 1.5707964f;

    // The pool shared by the whole application, and the instance that drives it.
    static std::vector<std::unique_ptr<SimpleTweenObject>> tweenObjects;
    static engine::Ref<SimpleTween> Instance;

    int length = 0;    // pool size at the start of the current frame's update
    int freeInd = -1;  // last free entry met in the current frame's update

    // A float tween owned by gO.
    static SimpleTweenObject& Value(TweenOwner gO, float start, float end, float time);
    // A 3-vector tween that only reports its values.
    static SimpleTweenObject& Value(TweenOwner gO, Vector3 startPosition, Vector3 endPosition, float time);
    // A 3-vector tween that also sets gO's world position on every update.
    static SimpleTweenObject& Move(TweenOwner gO, Vector3 startPosition, Vector3 endPosition, float time);

    // Cancels every tween of gO.
    static void Cancel(TweenOwner gO, bool OnComplete);
    static void Cancel(TweenOwner gO, bool OnComplete, CancelCondition cancelCondition);
    static void Cancel(TweenOwner gO, bool OnComplete, float val);
    static void Cancel(TweenOwner gO, bool OnComplete, Vector3 val);
    // Cancels the tween with that ID.
    static void Cancel(int id, bool OnComplete);
    static void Cancel(int id, bool OnComplete, CancelCondition cancelCondition);
    static void ForceCancel(TweenOwner gO) { Cancel(gO, false); }

    // One frame of the pool: every entry advances by dt, and above 50 entries one free one is
    // dropped. The driver calls it with the frame time; it needs no world, but must not be called
    // from inside a tween callback.
    void UpdatePool(float dt);

protected:
    void update() override;

private:
    // Makes the driver in the owner's world unless one exists. Owners outside any world get
    // no driver: whoever runs their frames steps the pool.
    static void Create(const TweenOwner& gO);
    static SimpleTweenObject& CreateTweenObject(TweenOwner gO, float start, float end, float time);
    static SimpleTweenObject& CreateTweenObject(TweenOwner gO, Vector3 startPosition, Vector3 endPosition, float time,
                                                bool move);
};

class alignas(64) SimpleTween::SimpleTweenObject {
public:
    enum class STT : unsigned char { FloatTween = 0, Vector3Tween = 1, Vector3TweenMove = 2 };

    // Every build takes ++lastID, so the first tween of the application gets 2.
    static int lastID;

    SimpleTweenObject(TweenOwner gO, float start, float end, float time);
    SimpleTweenObject(TweenOwner gO, Vector3 startPosition, Vector3 endPosition, float time, bool move);
    SimpleTweenObject(const SimpleTweenObject&) = delete;
    SimpleTweenObject& operator=(const SimpleTweenObject&) = delete;

    int ID() const { return id_; }
    bool IsFree() const { return isFree_; }
    bool IsCycled() const { return isCycled_; }
    EaseAnim easeAnim() const { return easeAnim_; }
    TweenOwner gameObject() const { return gameObject_; }
    STT stt() const { return stt_; }

    // Records the curve; a value outside 1..30 runs the linear one.
    SimpleTweenObject& SetEase(EaseAnim ease);
    SimpleTweenObject& SetDelay(float seconds);
    // Replaces the update callback of that kind.
    SimpleTweenObject& SetOnUpdate(std::function<void(float)> callback);
    SimpleTweenObject& SetOnUpdate(std::function<void(Vector3)> callback);
    // Adds a completion callback; an empty one is ignored.
    SimpleTweenObject& AddCompleteCallBack(Action callback);
    // Restart after every completion, until cancelled.
    SimpleTweenObject& SetCycled();

    // Marks the tween free and reports its value once; OnComplete also calls the completion
    // callbacks. A free tween is left alone.
    void Cancel(bool OnComplete) { Cancel(OnComplete, CancelCondition::AsIs); }
    void Cancel(bool OnComplete, float val);
    void Cancel(bool OnComplete, Vector3 val);
    void Cancel(bool OnComplete, CancelCondition cancelCondition);

private:
    friend class SimpleTween;
    using FloatCallBack = std::function<void(float)>;
    using Vector3CallBack = std::function<void(Vector3)>;

    void Update(float deltaTime);
    void Restart();
    void Rebuild(TweenOwner gO, float start, float end, float time);
    void Rebuild(TweenOwner gO, Vector3 startPosition, Vector3 endPosition, float time, bool move);
    void ResetCommon(TweenOwner gO, float time);
    void ComputePosition();
    void ReportFloat();
    void ReportVector();
    void CallComplete();

    // What the per-frame update reads comes first, so one tween's hot state shares a cache line.
    bool isFree_ = false;
    bool isCycled_ = false;
    bool timeLeft = false;  // the end was reached by the current update
    STT stt_ = STT::FloatTween;
    float delay = 0.0f;      // seconds still to wait
    float currTime = 0.0f;   // elapsed seconds
    float tweenTime = 0.0f;  // duration, seconds
    float startValue = 0.0f;
    float dValue = 0.0f;
    float currValue = 0.0f;
    Zemko::EaseFunc EaseFunc = Easing::EaseLinear;  // the curve in use
    detail::UpdateSlot<float> UpdateCallBack;
    TweenOwner gameObject_;  // read by the owner cancels' scan

    float endValue = 0.0f;
    int id_ = 0;
    EaseAnim easeAnim_ = EaseAnim::EaseLinear;
    Vector3 startPosition{0.0f};
    Vector3 endPosition{0.0f};
    Vector3 dPosition{0.0f};
    Vector3 currPosition{0.0f};
    detail::UpdateSlot<Vector3> UpdateCallBackV3;
    std::shared_ptr<std::vector<Action>> completeCallBack;
    unsigned short completing_ = 0;  // calls of completeCallBack under way
};

}  // namespace Zemko
