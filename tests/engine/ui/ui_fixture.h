#pragma once
// A 1280 x 720 screen with one overlay canvas at the reference resolution: one canvas unit is one
// pixel, canvas point (x, y) (origin at the centre, y up) is screen pixel (640 + x, 360 - y).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/render/draw_list.h"
#include "engine/render/render_system.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_system.h"

namespace vrtest {

// An image that draws only outside the mask it sits in, as the scene transitions' reveal does.
struct RevealImage : engine::Image {
    RevealImage() { setDrawsOutsideMask(true); }
};

struct UiFixture : ::testing::Test {
    engine::World w;
    engine::UISystem& ui = engine::UISystem::of(w);
    engine::Canvas* canvas = nullptr;

    UiFixture() {
        engine::RenderSystem::of(w).setScreenSize(1280, 720);
        engine::Object& c = w.createObject("Canvas");
        canvas = &c.add<engine::Canvas>();
        c.add<engine::UIRect>();
    }

    // An image of `size` centred at canvas point `at` under parent (the canvas when null).
    engine::Object& box(const std::string& name, engine::Object* parent, glm::vec2 at, glm::vec2 size) {
        engine::Object& o = w.createObject(name, parent ? parent : &canvas->object());
        auto& r = o.add<engine::UIRect>();
        r.setAnchoredPosition(at);
        r.setSizeDelta(size);
        o.add<engine::Image>();
        return o;
    }
    engine::Button& button(const std::string& name, glm::vec2 at, glm::vec2 size = {100, 60},
                           engine::Object* parent = nullptr) {
        return box(name, parent, at, size).add<engine::Button>();
    }

    static glm::vec2 screen(glm::vec2 canvasPoint) { return {640 + canvasPoint.x, 360 - canvasPoint.y}; }
    void press(glm::vec2 s) {
        w.input().pointerMove(s);
        w.input().pointerPress(s);
        w.step(0.02f);
    }
    void move(glm::vec2 s) {
        w.input().pointerMove(s);
        w.step(0.02f);
    }
    void release(glm::vec2 s) {
        w.input().pointerMove(s);
        w.input().pointerRelease(s);
        w.step(0.02f);
    }
    void tap(glm::vec2 s) {
        press(s);
        release(s);
    }
    std::vector<std::string> hitNames(glm::vec2 s) {
        std::vector<std::string> out;
        for (const auto& h : ui.raycast(s)) out.push_back(h.object->name());
        return out;
    }
    engine::DrawList draw() { return engine::buildDrawList(w); }
    const engine::DrawItem* itemOf(const engine::DrawList& dl, const std::string& name,
                                   engine::DrawKind kind = engine::DrawKind::Sprite) {
        for (const auto& it : dl.items)
            if (it.object && it.object->name() == name && it.kind == kind) return &it;
        return nullptr;
    }
};

}  // namespace vrtest
