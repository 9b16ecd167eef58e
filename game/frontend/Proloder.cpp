#include "game/frontend/Proloder.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/render/render_system.h"

namespace {
constexpr int kHomeScene = 1;
}

void Proloder::start() {
    fadeGroup = world().findFirst<engine::CanvasGroup>();
    if (engine::CanvasGroup* g = fadeGroup.get())
        g->setAlpha(1.0f);
    else
        engine::Log::error("The preloader found no fade group in the scene; it loads the home screen without a fade.");
    loadTime = std::max(static_cast<float>(time().time), minimumLoadTime);
    // Every sprite the game draws is made while this screen shows, at the size the screen's
    // canvas draws its art.
    engine::RenderSystem& render = engine::RenderSystem::of(world());
    const engine::Canvas* canvas = world().findFirst<engine::Canvas>();
    render.sprites().requestWarmUp(canvas ? canvas->scaleFactor(render.screen()) : 1.0f);
}

void Proloder::update() {
    const double t = time().time;
    engine::CanvasGroup* g = fadeGroup.get();
    if (t < minimumLoadTime && g) g->setAlpha(static_cast<float>(1.0 - t));
    if (t > minimumLoadTime && loadTime != 0.0f) {
        float alpha = static_cast<float>(t - minimumLoadTime);
        if (g) {
            g->setAlpha(alpha);
            alpha = g->alpha();
        }
        // One request is enough: the load happens at the end of this frame.
        if (alpha >= 1.0f && !loading_) {
            loading_ = true;
            world().loadScene(kHomeScene);
        }
    }
}
