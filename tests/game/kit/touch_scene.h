#pragma once
// A 1280 x 720 screen seen by a main camera at z = -10 with orthographic size 5 (72 pixels per
// world unit, world (0, 0) at the screen centre), a touch pad, and boxes with colliders.
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_system.h"
#include "engine/render/camera.h"
#include "engine/render/render_system.h"
#include "game/kit/TouchPadS.h"

namespace vrtest {

struct TouchScene {
    engine::World w;
    engine::Camera* cam = nullptr;
    Zemko::TouchPadS* pad = nullptr;

    TouchScene() {
        engine::RenderSystem::of(w).setScreenSize(1280, 720);
        engine::PhysicsSystem::of(w);
        engine::Object& c = w.createObject("Main Camera");
        c.transform().setPosition({0.0f, 0.0f, -10.0f});
        cam = &c.add<engine::Camera>();
        cam->setMain(true);
        pad = &w.createObject("TouchPad").add<Zemko::TouchPadS>();
    }

    static glm::vec2 screenOf(glm::vec2 world) { return {640.0f + world.x * 72.0f, 360.0f - world.y * 72.0f}; }

    // A unit box collider centred at `at`.
    engine::Object& box(const std::string& name, glm::vec3 at, glm::vec2 size = {1.0f, 1.0f}) {
        engine::Object& o = w.createObject(name);
        o.transform().setPosition(at);
        o.add<engine::BoxCollider>(size);
        return o;
    }

    void frame() { w.step(0.02f); }
    void press(glm::vec2 at) {
        w.input().pointerMove(screenOf(at));
        w.input().pointerPress(screenOf(at));
        frame();
    }
    void moveTo(glm::vec2 at) {
        w.input().pointerMove(screenOf(at));
        frame();
    }
    void release(glm::vec2 at) {
        w.input().pointerMove(screenOf(at));
        w.input().pointerRelease(screenOf(at));
        frame();
    }
    void tap(glm::vec2 at) {
        press(at);
        release(at);
    }
};

}  // namespace vrtest
