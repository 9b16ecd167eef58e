/*
 * Turns the primary pointer or the first touch into messages for scene objects, at most one step a
 * frame. update() picks Begin, Move, End or Idle from isTouched_ and the input, and the first
 * three refresh the shared tpea_ through SetTouch, which finds the colliders under the point.
 * hitList carries one step's colliders into the next, so a move can tell what was entered, left or
 * stayed under the pointer. Deliver runs the handlers, which all receive that same tpea_.
 */
#include "game/kit/TouchPadS.h"

#include <cmath>

#include "engine/core/world.h"
#include "engine/physics/physics_system.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_system.h"

namespace Zemko {
namespace {

constexpr float kFar = 3.4028235e38f;  // float max: "no limit" for the depth filter

}  // namespace

// ---- event args ------------------------------------------------------------------------------

void TouchPadEventArgs::setPoint(engine::World& world, glm::vec2 position) {
    touchPos = position;
    // Without a main camera wPos keeps its former value.
    if (engine::Camera* cam = engine::Camera::main(world)) wPos = cam->screenToWorld(glm::vec3(position, 0.0f));
}

// Phases other than Moved leave lastDragDir and priorityAxe alone, so a release still shows the
// latest move. A delta of (3, -5) gives axis (0, 1), and so does a tie such as (4, 4).
void TouchPadEventArgs::setDelta(glm::vec2 deltaPosition, engine::TouchPhase phase) {
    touchDeltaPosRaw = deltaPosition;
    if (phase != engine::TouchPhase::Moved) return;
    lastDragDir = deltaPosition;
    priorityAxe =
        std::fabs(deltaPosition.x) > std::fabs(deltaPosition.y) ? glm::vec2(1.0f, 0.0f) : glm::vec2(0.0f, 1.0f);
}

// Searches at wPos, so setPoint() has to run first.
void TouchPadEventArgs::queryColliders(engine::World& world, std::vector<engine::Collider*>& out) const {
    out.clear();
    engine::PhysicsSystem* physics = world.system<engine::PhysicsSystem>();
    if (!physics) return;  // no physics, no colliders
    // Colliders moved by code earlier in this frame are hit where they are now.
    physics->syncTransforms();
    physics->overlapPointAll({wPos.x, wPos.y}, out);
}

void TouchPadEventArgs::SetTouch(engine::World& world, glm::vec2 position, glm::vec2 deltaPosition,
                                 engine::TouchPhase phase, bool onlyTopCollider) {
    engine::Camera* cam = engine::Camera::main(world);
    const float camZ = cam ? cam->transform().position().z : -kFar;
    // Starts at no limit, so with no UI under the point depth rules nothing out.
    float limit = kFar;
    if (engine::UISystem* ui = world.system<engine::UISystem>()) {
        const std::vector<engine::UIHit> front = ui->raycast(position);
        if (!front.empty() && cam) {
            // An overlay canvas is drawn over every world object, so it blocks every collider; a
            // camera canvas blocks what lies farther from the camera than the element hit.
            const engine::Canvas* canvas = front.front().canvas;
            const bool overlay = !canvas || !canvas->renderingCamera();
            // Distances are measured along z from the camera. With the camera at z -10 and the
            // element at z 0 the limit is 10: a collider at z 5 (distance 15) is skipped, one at z
            // -2 (distance 8) is kept. An overlay's -kFar is below any real distance, so every
            // collider is skipped.
            limit = overlay ? -kFar : front.front().worldPosition.z - camZ;
        }
    }
    setPoint(world, position);

    std::vector<engine::Collider*> found;
    queryColliders(world, found);
    hits.clear();
    if (onlyTopCollider) {
        for (engine::Collider* c : found) {
            // A blocked collider doesn't end the search; the first one within the limit is taken,
            // and one at exactly the limit counts as within.
            if (cam && c->object().transform().position().z - camZ > limit) continue;  // behind the UI
            hits.emplace_back(c);
            break;
        }
    } else {
        for (engine::Collider* c : found) hits.emplace_back(c);
    }
    setDelta(deltaPosition, phase);
}

void TouchPadEventArgs::SetTouch(engine::World& world, const engine::Touch& touch, bool onlyTopCollider) {
    bool overUI = false;
    if (engine::UISystem* ui = world.system<engine::UISystem>()) overUI = !ui->raycast(touch.position).empty();
    setPoint(world, touch.position);
    // Cleared before the UI test, so a blocked touch doesn't keep the previous step's hits.
    hits.clear();
    if (!overUI) {
        std::vector<engine::Collider*> found;
        queryColliders(world, found);
        if (onlyTopCollider) {
            if (!found.empty()) hits.emplace_back(found.front());
        } else {
            for (engine::Collider* c : found) hits.emplace_back(c);
        }
    }
    setDelta(touch.deltaPosition, touch.phase);
}

engine::Object* TouchPadEventArgs::GetIconDrag() const {
    TouchPadMessageTarget* first = firstSelected.get();
    return first ? first->GetDataIcon() : nullptr;
}

// ---- dispatcher ------------------------------------------------------------------------------

engine::Ref<TouchPadS> TouchPadS::Instance;

void TouchPadS::awake() {
    // The return keeps Instance on the live pad; once that one is destroyed, the next to awake
    // takes its place.
    if (TouchPadS* live = Instance.get(); live && live != this) {
        object().destroy();
        return;
    }
    Instance = this;
}

glm::vec3 TouchPadS::GetWorldTouchPos() const {
    if (engine::Camera* cam = engine::Camera::main(world()))
        return cam->screenToWorld(glm::vec3(screenTouchPos_, 0.0f));
    return tpea_.wPos;
}

void TouchPadS::update() {
    const engine::Input& in = input();
    // A key that stands for a tap drives the run; it never presses what the mouse is over.
    const bool real = !in.pointerVirtual();
    const bool down = real && in.pointerDown();
    const bool held = real && in.pointerHeld();
    const bool up = real && in.pointerUp();
    const engine::Touch* touch = in.touchCount() > 0 ? &in.touch(0) : nullptr;

    if (!isTouched_ && (down || touch)) {
        Begin(in, down);
        return;
    }
    // A held pointer runs a step every frame, even when still, while a touch does so on its Moved
    // frames.
    if (isActive_ && isTouched_ &&
        (held || (touch && touch->phase == engine::TouchPhase::Moved && touch->fingerId == pointerID))) {
        Move(held ? in.pointerPosition() : touch->position);
        return;
    }
    if (isTouched_ && (up || (touch && (touch->phase == engine::TouchPhase::Ended ||
                                        touch->phase == engine::TouchPhase::Canceled)))) {
        // Cleared before the checks below, so a press that was ignored or switched off also ends
        // here and the next one can begin.
        isTouched_ = false;
        if (!isActive_) return;
        // When up is false the branch was entered through touch, so touch is not null here.
        if (!up && touch->fingerId != pointerID) return;
        End(up ? in.pointerPosition() : touch->position);
        return;
    }
    if (!isTouched_) Idle();
}

void TouchPadS::Begin(const engine::Input& in, bool pointerDown) {
    // Set before the early returns, so a press that isn't dispatched is not taken for a new one on
    // the following frames.
    isTouched_ = true;
    if (!isActive_) return;  // ignored until it ends
    glm::vec2 position;
    if (pointerDown) {
        pointerID = 10;
        position = in.pointerPosition();
    } else {
        const engine::Touch& touch = in.touch(0);
        if (touch.phase != engine::TouchPhase::Began) return;
        pointerID = touch.fingerId;
        position = touch.position;
    }
    // Fresh arguments keep the last touch's firstSelected and drag direction out of this one.
    tpea_ = TouchPadEventArgs{};
    screenTouchPos_ = oldPosition = position;
    tpea_.SetTouch(world(), position, glm::vec2(0.0f), engine::TouchPhase::Began, onlyTopCollider);

    // The loop runs over a copy, since handlers get tpea_ by mutable reference and could change
    // its hits.
    hitList = tpea_.hits;
    for (const auto& hit : hitList) {
        Deliver(hit, &TouchPadMessageTarget::PointerDown);
        // Filled after the hit's own PointerDown, so the first target's handlers still see it
        // empty. A hit without a target leaves the search to the next one.
        if (!tpea_.firstSelected)
            if (engine::Collider* c = hit.get()) tpea_.firstSelected = c->object().get<TouchPadMessageTarget>();
    }
    ScreenPointerDownEvent.invoke(tpea_);
    dragBeginSended = false;
}

void TouchPadS::Move(glm::vec2 position) {
    screenTouchPos_ = position;
    // The delta needs the previous position, so oldPosition is updated afterwards: from (100, 200)
    // to (104, 197) it is (4, -3).
    tpea_.SetTouch(world(), position, position - oldPosition, engine::TouchPhase::Moved, onlyTopCollider);
    oldPosition = position;
    newHitList = tpea_.hits;

    if (!dragBeginSended) {
        // On the first move hitList still holds what the press found.
        for (const auto& hit : hitList) Deliver(hit, &TouchPadMessageTarget::DragBegin);
        dragBeginSended = true;
    }
    // With A and B in hitList and B and C in newHitList, A gets DragExit, B gets Drag and C gets
    // DragEnter.
    for (const auto& hit : hitList)
        Deliver(hit, Contains(newHitList, hit) ? &TouchPadMessageTarget::Drag : &TouchPadMessageTarget::DragExit);
    for (const auto& hit : newHitList)
        if (!Contains(hitList, hit)) Deliver(hit, &TouchPadMessageTarget::DragEnter);

    // Replaced after both loops, which compare against the old list; C from the example then gets
    // Drag on the next move if still under the pointer.
    hitList = newHitList;
    ScreenDragEvent.invoke(tpea_);
}

void TouchPadS::End(glm::vec2 position) {
    screenTouchPos_ = position;
    tpea_.SetTouch(world(), position, position - oldPosition, engine::TouchPhase::Ended, onlyTopCollider);
    oldPosition = position;

    for (const auto& hit : hitList) Deliver(hit, &TouchPadMessageTarget::PointerUp);
    newHitList = tpea_.hits;
    for (const auto& hit : newHitList) {
        Deliver(hit, &TouchPadMessageTarget::PointerUp);
        Deliver(hit, &TouchPadMessageTarget::DragDrop);
    }
    ScreenPointerUpEvent.invoke(tpea_);
    // Emptied so that Idle, which still runs once to reset pointerID, has nothing left to release.
    hitList.clear();
    newHitList.clear();
}

void TouchPadS::Idle() {
    // The -1 set below makes the release happen once rather than on every idle frame.
    if (pointerID == -1) return;
    // A press that ended while the pad was off still releases what it pressed.
    for (const auto& hit : hitList) Deliver(hit, &TouchPadMessageTarget::PointerUp);
    for (const auto& hit : newHitList) Deliver(hit, &TouchPadMessageTarget::PointerUp);
    hitList.clear();
    newHitList.clear();
    pointerID = -1;
}

void TouchPadS::Deliver(const engine::Ref<engine::Collider>& collider, Message message) {
    engine::Collider* c = collider.get();
    if (!c) return;  // destroyed meanwhile
    // Gathered first: a handler may add behaviours to the object.
    std::vector<engine::Ref<TouchPadMessageTarget>> targets;
    for (const auto& b : c->object().behaviours())
        if (auto* t = dynamic_cast<TouchPadMessageTarget*>(b.get()); t && t->isActiveAndEnabled())
            targets.emplace_back(t);
    // Checked again because an earlier handler may have destroyed or disabled this target. The
    // messages are virtual, so the call through the member pointer reaches a subclass's override.
    for (const auto& ref : targets)
        if (TouchPadMessageTarget* t = ref.get(); t && t->isActiveAndEnabled()) (t->*message)(tpea_);
}

bool TouchPadS::Contains(const HitList& list, const engine::Ref<engine::Collider>& c) {
    for (const auto& x : list)
        if (x == c) return true;
    return false;
}

}  // namespace Zemko
