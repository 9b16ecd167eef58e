#pragma once
// The kit's pointer dispatcher for scene objects with 2D colliders (not UI widgets).
//
// Every frame TouchPadS reads the primary pointer (or the first touch), finds the colliders under
// it and sends pointer-down, drag-begin, drag, drag-enter, drag-exit, pointer-up and drop messages to
// the TouchPadMessageTarget components on those colliders' own objects. A UI element in front of a
// collider blocks it when only the top collider is kept. One TouchPadS per scene; a second one
// destroys its own object.
//
// Order of one touch: PointerDown at the press; on the first moving frame DragBegin to what was
// under the press, then Drag to what is still under it (DragExit to what is not, DragEnter to what
// came under it); at the release PointerUp to what was under the last move, then PointerUp and
// DragDrop to what is under the release point, so a collider in both hears PointerUp twice.
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/core/behaviour.h"
#include "engine/core/event.h"
#include "engine/core/handle.h"
#include "engine/core/input.h"
#include "engine/physics/collider.h"

namespace engine {
class World;
}  // namespace engine

namespace Zemko {

class TouchPadMessageTarget;

// What one touch looks like at its latest step; one per touch, made when it begins.
class TouchPadEventArgs {
public:
    engine::Ref<TouchPadMessageTarget> firstSelected;  // first target met when the touch began
    std::vector<engine::Ref<engine::Collider>> hits;   // colliders under the point at the latest step
    glm::vec2 touchDeltaPosRaw{0.0f};                  // screen movement since the previous step
    glm::vec2 priorityAxe{0.0f};                       // (1, 0) or (0, 1): dominant axis of the latest move
    glm::vec2 lastDragDir{0.0f};                       // movement of the latest moving step
    glm::vec3 wPos{0.0f};                              // world point under the pointer
    glm::vec2 touchPos{0.0f};                          // screen position of the latest step

    glm::vec2 DragDirection() const { return touchDeltaPosRaw; }
    glm::vec2 PriorAxe() const { return priorityAxe; }
    glm::vec2 LastDragDirection() const { return lastDragDir; }
    glm::vec3 WorldPos() const { return wPos; }

    // Finds the hits for a screen point of the world (the dispatcher's form): colliders behind the
    // front-most UI element under the point are left out, then only the first is kept when
    // onlyTopCollider; otherwise every collider under the point.
    void SetTouch(engine::World& world, glm::vec2 position, glm::vec2 deltaPosition, engine::TouchPhase phase,
                  bool onlyTopCollider);
    // The same from a touch record, except that any UI element under the point means no hits.
    void SetTouch(engine::World& world, const engine::Touch& touch, bool onlyTopCollider);

    // The icon of the item the touch began on, or null.
    engine::Object* GetIconDrag() const;

private:
    void setPoint(engine::World& world, glm::vec2 position);
    void setDelta(glm::vec2 deltaPosition, engine::TouchPhase phase);
    void queryColliders(engine::World& world, std::vector<engine::Collider*>& out) const;
};

// Base of the behaviours that hear the touch pad. Each message calls its callback; subclasses may
// add handlers (SceneButton does) or override the message.
class TouchPadMessageTarget : public engine::Behaviour {
public:
    using TouchEvent = engine::Event<TouchPadEventArgs&>;

    TouchEvent PointerDownEvent;
    TouchEvent DragBeginEvent;
    TouchEvent DragEnterEvent;
    TouchEvent DragExitEvent;
    TouchEvent DragDropEvent;
    TouchEvent PointerUpEvent;
    TouchEvent DragEvent;
    engine::Ref<engine::Object> dataIcon;  // template setting: the icon of a dragged item

    virtual void PointerDown(TouchPadEventArgs& tpea) { PointerDownEvent.invoke(tpea); }
    virtual void DragBegin(TouchPadEventArgs& tpea) { DragBeginEvent.invoke(tpea); }
    virtual void DragEnter(TouchPadEventArgs& tpea) { DragEnterEvent.invoke(tpea); }
    virtual void DragExit(TouchPadEventArgs& tpea) { DragExitEvent.invoke(tpea); }
    virtual void DragDrop(TouchPadEventArgs& tpea) { DragDropEvent.invoke(tpea); }
    virtual void PointerUp(TouchPadEventArgs& tpea) { PointerUpEvent.invoke(tpea); }
    virtual void Drag(TouchPadEventArgs& tpea) { DragEvent.invoke(tpea); }

    engine::Object* GetDataIcon() const { return dataIcon.get(); }
    engine::Object* GetGameObject() const { return &object(); }
};

class TouchPadS : public engine::Behaviour {
public:
    using TouchEvent = engine::Event<TouchPadEventArgs&>;

    // Screen-wide: every move of a dispatched touch, its press, its release.
    TouchEvent ScreenDragEvent;
    TouchEvent ScreenPointerDownEvent;
    TouchEvent ScreenPointerUpEvent;

    // Keep only the first (front-most) collider under the point.
    bool onlyTopCollider = true;

    // The one live dispatcher.
    static engine::Ref<TouchPadS> Instance;

    glm::vec2 ScreenTouchPos() const { return screenTouchPos_; }
    glm::vec2 ScreenDragDirection() const { return screenTouchPos_ - oldPosition; }
    // The main camera's world point for ScreenTouchPos at depth 0 (the last known one without a
    // main camera).
    glm::vec3 WorldTouchPos() const { return GetWorldTouchPos(); }
    glm::vec3 GetWorldTouchPos() const;
    bool IsTouched() const { return isTouched_; }
    bool IsActive() const { return isActive_; }
    // Off: presses are not dispatched (one under way still ends, and what it pressed hears
    // PointerUp on the next idle frame).
    void SetTouchActivity(bool activity) { isActive_ = activity; }

    const TouchPadEventArgs& tpea() const { return tpea_; }
    int PointerID() const { return pointerID; }

protected:
    void awake() override;
    void update() override;

private:
    using Message = void (TouchPadMessageTarget::*)(TouchPadEventArgs&);
    using HitList = std::vector<engine::Ref<engine::Collider>>;

    void Begin(const engine::Input& in, bool pointerDown);
    void Move(glm::vec2 position);
    void End(glm::vec2 position);
    void Idle();
    // Calls the message on every active and enabled target of the collider's own object.
    void Deliver(const engine::Ref<engine::Collider>& collider, Message message);
    static bool Contains(const HitList& list, const engine::Ref<engine::Collider>& c);

    HitList hitList;     // hits of the previous step
    HitList newHitList;  // hits of the current step
    TouchPadEventArgs tpea_;
    int pointerID = -1;  // 10 for the primary pointer, the finger id for a touch, -1 when idle
    glm::vec2 oldPosition{0.0f};
    glm::vec2 screenTouchPos_{0.0f};
    bool dragBeginSended = false;
    bool isTouched_ = false;
    bool isActive_ = true;
};

}  // namespace Zemko
