#include "game/kit/SimpleTween.h"

#include <utility>

#include "engine/core/world.h"

namespace Zemko {
namespace {

// Callbacks may replace or clear callbacks, their own included. Callbacks run only inside a pool
// walk or a cancel (callDepth counts those spans). An update callback set meanwhile leaves the slot's
// inline storage alone (it may be the one running) and waits on the heap until the slot's next
// update, which starts between callbacks; a completion list counts its running calls and is copied
// when changed meanwhile. Whatever is replaced inside a span waits in this bin until the span ends.
int callDepth = 0;
constinit std::vector<std::shared_ptr<void>> retired;

void emptyBin() {
    // One at a time: a destructor may itself run tweens and park or empty callbacks.
    while (callDepth == 0 && !retired.empty()) {
        std::shared_ptr<void> old = std::move(retired.back());
        retired.pop_back();
        old.reset();
    }
}

// Around a pool walk or a cancel: the span in which tween callbacks run.
class CallbackSpan {
public:
    CallbackSpan() { ++callDepth; }
    ~CallbackSpan() {
        if (--callDepth == 0 && !retired.empty()) emptyBin();
    }
    CallbackSpan(const CallbackSpan&) = delete;
    CallbackSpan& operator=(const CallbackSpan&) = delete;
};

// Counts one running call of a completion list (kept right also when a callback throws).
class Running {
public:
    explicit Running(unsigned short& n) : n_(n) { ++n_; }
    ~Running() { --n_; }
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;

private:
    unsigned short& n_;
};

}  // namespace

template <class Arg>
void detail::UpdateSlot<Arg>::set(std::function<void(Arg)> f) {
    if (callDepth == 0) {
        next_.reset();
        fn_ = std::move(f);
        return;
    }
    if (next_ && !*next_) {  // an empty one cannot be running
        *next_ = std::move(f);
        return;
    }
    if (next_) retired.push_back(std::shared_ptr<void>(std::move(next_)));
    next_ = std::make_unique<std::function<void(Arg)>>(std::move(f));
}

template <class Arg>
[[gnu::always_inline]] inline void detail::UpdateSlot<Arg>::call(Arg a) {
    std::function<void(Arg)>& f = next_ ? *next_ : fn_;
    if (f) f(a);
}

template <class Arg>
[[gnu::always_inline]] inline void detail::UpdateSlot<Arg>::settleAndCall(Arg a) {
    if (next_) [[unlikely]] {
        fn_ = std::move(*next_);
        next_.reset();
    }
    if (fn_) fn_(a);
}

template class detail::UpdateSlot<float>;
template class detail::UpdateSlot<Vector3>;

std::vector<std::unique_ptr<SimpleTween::SimpleTweenObject>> SimpleTween::tweenObjects;
engine::Ref<SimpleTween> SimpleTween::Instance;
int SimpleTween::SimpleTweenObject::lastID = 1;

using SimpleTweenObject = SimpleTween::SimpleTweenObject;

// ---- owners ----------------------------------------------------------------------------------

TweenOwner::TweenOwner(const engine::Object* o) : key_(o), entity_(o), kind_(Kind::Object) {}

TweenOwner::TweenOwner(const engine::Behaviour* b) : key_(b), entity_(b), kind_(Kind::Behaviour) {}

engine::World* TweenOwner::world() const {
    const engine::Entity* e = kind_ == Kind::Key ? nullptr : entity_.get();
    if (!e) return nullptr;
    if (kind_ == Kind::Object) return &static_cast<const engine::Object*>(e)->world();
    return &static_cast<const engine::Behaviour*>(e)->world();
}

void TweenOwner::place(const Vector3& worldPosition) const {
    const engine::Entity* e = kind_ == Kind::Key ? nullptr : entity_.get();
    if (!e) return;
    // The key is const; moving the owner is what a moving tween is for.
    if (kind_ == Kind::Object)
        const_cast<engine::Object*>(static_cast<const engine::Object*>(e))->transform().setPosition(worldPosition);
    else
        static_cast<const engine::Behaviour*>(e)->transform().setPosition(worldPosition);
}

// ---- the pool --------------------------------------------------------------------------------

void SimpleTween::Create(const TweenOwner& gO) {
    if (Instance) return;
    engine::World* world = gO.world();
    if (!world) return;
    engine::Object& o = world->createObject("SimpleTween");
    Instance = &o.add<SimpleTween>();
    o.setKeepAlive();
    // A fresh pool: whatever is left belonged to a world that is gone. Not while callbacks run (the
    // pool may be walked right now), and set aside first, as old callbacks' destructors may start
    // tweens.
    if (callDepth == 0) {
        std::vector<std::unique_ptr<SimpleTweenObject>> old;
        old.swap(tweenObjects);
    }
}

void SimpleTween::update() { UpdatePool(time().deltaTime); }

SimpleTweenObject& SimpleTween::Value(TweenOwner gO, float start, float end, float time) {
    Create(gO);
    return CreateTweenObject(gO, start, end, time);
}

SimpleTweenObject& SimpleTween::Value(TweenOwner gO, Vector3 startPosition, Vector3 endPosition, float time) {
    Create(gO);
    return CreateTweenObject(gO, startPosition, endPosition, time, false);
}

SimpleTweenObject& SimpleTween::Move(TweenOwner gO, Vector3 startPosition, Vector3 endPosition, float time) {
    Create(gO);
    return CreateTweenObject(gO, startPosition, endPosition, time, true);
}

SimpleTweenObject& SimpleTween::CreateTweenObject(TweenOwner gO, float start, float end, float time) {
    for (size_t i = 0; i < tweenObjects.size(); ++i) {
        if (tweenObjects[i]->isFree_) {
            SimpleTweenObject* t = tweenObjects[i].get();  // rebuilding may run destructors that add tweens
            t->Rebuild(gO, start, end, time);
            return *t;
        }
    }
    tweenObjects.push_back(std::make_unique<SimpleTweenObject>(gO, start, end, time));
    return *tweenObjects.back();
}

SimpleTweenObject& SimpleTween::CreateTweenObject(TweenOwner gO, Vector3 startPosition, Vector3 endPosition, float time,
                                                  bool move) {
    for (size_t i = 0; i < tweenObjects.size(); ++i) {
        if (tweenObjects[i]->isFree_) {
            SimpleTweenObject* t = tweenObjects[i].get();
            t->Rebuild(gO, startPosition, endPosition, time, move);
            return *t;
        }
    }
    tweenObjects.push_back(std::make_unique<SimpleTweenObject>(gO, startPosition, endPosition, time, move));
    return *tweenObjects.back();
}

void SimpleTween::UpdatePool(float dt) {
    length = static_cast<int>(tweenObjects.size());
    if (length == 0) return;
    freeInd = -1;
    CallbackSpan span;
    // Entries appended by callbacks lie beyond `length` and wait for the next frame; a free entry
    // reused ahead of i is updated in this one.
    for (int i = 0; i < length; ++i) {
        SimpleTweenObject& t = *tweenObjects[i];
        t.Update(dt);
        if (t.isFree_) freeInd = i;
    }
    // A later callback may have reused the entry since it was seen free: only a free one goes.
    if (length > 50 && freeInd >= 0 && tweenObjects[freeInd]->isFree_)
        tweenObjects.erase(tweenObjects.begin() + freeInd);
}

void SimpleTween::Cancel(TweenOwner gO, bool OnComplete) { Cancel(gO, OnComplete, CancelCondition::AsIs); }

namespace {
// The owner's entries, free ones included, gathered before any is cancelled: completion callbacks
// may start new tweens while the cancels run.
std::vector<SimpleTweenObject*> ownedBy(const TweenOwner& gO,
                                        const std::vector<std::unique_ptr<SimpleTweenObject>>& pool) {
    std::vector<SimpleTweenObject*> found;
    for (const auto& t : pool)
        if (t->gameObject() == gO) found.push_back(t.get());
    return found;
}
}  // namespace

void SimpleTween::Cancel(TweenOwner gO, bool OnComplete, CancelCondition cancelCondition) {
    if (!gO.exists() || tweenObjects.empty()) return;
    for (SimpleTweenObject* t : ownedBy(gO, tweenObjects)) t->Cancel(OnComplete, cancelCondition);
}

void SimpleTween::Cancel(TweenOwner gO, bool OnComplete, float val) {
    if (!gO.exists() || tweenObjects.empty()) return;
    for (SimpleTweenObject* t : ownedBy(gO, tweenObjects)) t->Cancel(OnComplete, val);
}

void SimpleTween::Cancel(TweenOwner gO, bool OnComplete, Vector3 val) {
    if (!gO.exists() || tweenObjects.empty()) return;
    for (SimpleTweenObject* t : ownedBy(gO, tweenObjects)) t->Cancel(OnComplete, val);
}

void SimpleTween::Cancel(int id, bool OnComplete) { Cancel(id, OnComplete, CancelCondition::AsIs); }

void SimpleTween::Cancel(int id, bool OnComplete, CancelCondition cancelCondition) {
    const size_t n = tweenObjects.size();
    for (size_t i = 0; i < n; ++i)
        if (tweenObjects[i]->ID() == id) tweenObjects[i]->Cancel(OnComplete, cancelCondition);
}

// ---- one tween -------------------------------------------------------------------------------

SimpleTweenObject::SimpleTweenObject(TweenOwner gO, float start, float end, float time) {
    Rebuild(gO, start, end, time);
}

SimpleTweenObject::SimpleTweenObject(TweenOwner gO, Vector3 startPosition, Vector3 endPosition, float time, bool move) {
    Rebuild(gO, startPosition, endPosition, time, move);
}

void SimpleTweenObject::ResetCommon(TweenOwner gO, float time) {
    gameObject_ = gO;
    tweenTime = time;
    id_ = ++lastID;
    EaseFunc = Easing::EaseLinear;  // easeAnim_ keeps what the slot's last user set
    isFree_ = false;
    isCycled_ = false;
    currTime = 0.0f;
    delay = 0.0f;
    UpdateCallBack.set(nullptr);
    UpdateCallBackV3.set(nullptr);
    if (completeCallBack && !completeCallBack->empty()) {
        if (completing_ > 0) {
            retired.push_back(std::move(completeCallBack));
            completeCallBack.reset();
        } else {
            completeCallBack->clear();
        }
    }
}

void SimpleTweenObject::Rebuild(TweenOwner gO, float start, float end, float time) {
    startValue = start;
    endValue = end;
    dValue = end - start;
    currValue = start;
    stt_ = STT::FloatTween;
    ResetCommon(gO, time);
}

void SimpleTweenObject::Rebuild(TweenOwner gO, Vector3 startPos, Vector3 endPos, float time, bool move) {
    startPosition = startPos;
    endPosition = endPos;
    dPosition = endPos - startPos;
    currPosition = startPos;
    stt_ = move ? STT::Vector3TweenMove : STT::Vector3Tween;
    ResetCommon(gO, time);
}

SimpleTweenObject& SimpleTweenObject::SetEase(EaseAnim ease) {
    easeAnim_ = ease;
    EaseFunc = EaseFunction(ease);
    return *this;
}

SimpleTweenObject& SimpleTweenObject::SetDelay(float seconds) {
    delay = seconds;
    return *this;
}

SimpleTweenObject& SimpleTweenObject::SetOnUpdate(std::function<void(float)> callback) {
    UpdateCallBack.set(std::move(callback));
    return *this;
}

SimpleTweenObject& SimpleTweenObject::SetOnUpdate(std::function<void(Vector3)> callback) {
    UpdateCallBackV3.set(std::move(callback));
    return *this;
}

SimpleTweenObject& SimpleTweenObject::AddCompleteCallBack(Action callback) {
    if (!callback) return *this;
    if (completing_ > 0 && completeCallBack && !completeCallBack->empty()) {
        // The list may be the one being called right now: add to a copy.
        auto copy = std::make_shared<std::vector<Action>>(*completeCallBack);
        copy->push_back(std::move(callback));
        retired.push_back(std::move(completeCallBack));
        completeCallBack = std::move(copy);
        return *this;
    }
    if (!completeCallBack) completeCallBack = std::make_shared<std::vector<Action>>();
    completeCallBack->push_back(std::move(callback));
    return *this;
}

SimpleTweenObject& SimpleTweenObject::SetCycled() {
    isCycled_ = true;
    return *this;
}

[[gnu::always_inline]] inline void SimpleTweenObject::Update(float deltaTime) {
    if (isFree_) return;
    if (delay > 0.0f) [[unlikely]] {
        delay -= deltaTime;  // the frame in which the delay runs out does not advance
        return;
    }
    currTime += deltaTime;
    timeLeft = currTime >= tweenTime;
    const int id = id_;
    // Updates start between callbacks, so a callback set during the last frame moves in here.
    if (stt_ == STT::FloatTween) [[likely]] {
        currValue = timeLeft ? endValue : startValue + EaseFunc(currTime, dValue, tweenTime);
        UpdateCallBack.settleAndCall(currValue);
    } else {
        ComputePosition();
        if (stt_ == STT::Vector3TweenMove && gameObject_.exists()) gameObject_.place(currPosition);
        UpdateCallBackV3.settleAndCall(currPosition);
    }
    if (!timeLeft) [[likely]]
        return;
    // A callback may have cancelled this tween and started another in its slot: the slot is the
    // new tween's then, and neither its callbacks nor its state belong to this ending.
    if (id_ != id) return;
    CallComplete();
    if (id_ != id) return;
    if (isCycled_)
        Restart();
    else
        isFree_ = true;
}

void SimpleTweenObject::ComputePosition() {
    if (timeLeft) {
        currPosition = endPosition;
        return;
    }
    currPosition =
        startPosition + Vector3(EaseFunc(currTime, dPosition.x, tweenTime), EaseFunc(currTime, dPosition.y, tweenTime),
                                EaseFunc(currTime, dPosition.z, tweenTime));
}

void SimpleTweenObject::ReportFloat() { UpdateCallBack.call(currValue); }

void SimpleTweenObject::ReportVector() {
    if (stt_ == STT::Vector3TweenMove && gameObject_.exists()) gameObject_.place(currPosition);
    UpdateCallBackV3.call(currPosition);
}

void SimpleTweenObject::CallComplete() {
    if (!completeCallBack || completeCallBack->empty()) return;
    Running r(completing_);
    // Adding or clearing while these run makes a new list; this one stays whole until the end.
    const std::vector<Action>& list = *completeCallBack;
    for (const Action& a : list) a();
}

void SimpleTweenObject::Restart() {
    currTime = 0.0f;
    delay = 0.0f;
    isFree_ = false;
    currValue = startValue;
    dValue = endValue - startValue;
    currPosition = startPosition;
    dPosition = endPosition - startPosition;
}

void SimpleTweenObject::Cancel(bool OnComplete, float val) {
    startValue = val;
    endValue = val;
    currValue = val;
    Cancel(OnComplete, CancelCondition::AsIs);
}

void SimpleTweenObject::Cancel(bool OnComplete, Vector3 val) {
    currPosition = val;
    Cancel(OnComplete, CancelCondition::AsIs);
}

void SimpleTweenObject::Cancel(bool OnComplete, CancelCondition cancelCondition) {
    if (isFree_) return;
    CallbackSpan span;
    isFree_ = true;
    isCycled_ = false;
    if (cancelCondition == CancelCondition::SetEndValue) {
        currValue = endValue;
        currPosition = endPosition;
    } else if (cancelCondition == CancelCondition::SetStartValue) {
        currValue = startValue;
        currPosition = startPosition;
    }
    const int id = id_;
    if (stt_ == STT::FloatTween)
        ReportFloat();
    else
        ReportVector();
    if (OnComplete && id_ == id) CallComplete();  // unless a callback gave the slot to a new tween
}

}  // namespace Zemko
