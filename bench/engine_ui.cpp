// UI costs: a raycast over 200 elements (target: under 5 us), and a draw list of the same screen.
#include <benchmark/benchmark.h>

#include "engine/core/world.h"
#include "engine/render/draw_list.h"
#include "engine/render/render_system.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_system.h"

namespace {

// 20 panels of 9 buttons with a label each way down: 200 graphics in 3 levels; panels overlap the
// centre so a raycast there passes through many of them.
struct Screen200 {
    engine::World w;
    engine::UISystem* ui = nullptr;
    // nested picks the parent of the buttons: their own panel, or the canvas beside the panels.
    // The number of graphics is the same either way.
    explicit Screen200(bool nested) {
        engine::RenderSystem::of(w).setScreenSize(1280, 720);
        ui = &engine::UISystem::of(w);
        engine::BuildScope scope(w);
        engine::Object& c = w.createObject("Canvas");
        c.add<engine::Canvas>();
        c.add<engine::UIRect>();
        // Counts panels and buttons together. 20 panels with 9 buttons each come to exactly 200,
        // so the limit in the inner loop is met only as the last panel fills.
        int made = 0;
        for (int p = 0; p < 20; ++p) {
            engine::Object& panel = w.createObject("Panel", &c);
            auto& pr = panel.add<engine::UIRect>();
            // Five columns and four rows by integer division: p = 7 is column 2, row 1, so (0,
            // -20). Offsets differ by at most 240 by 120, less than a panel's size, so all the
            // panels overlap.
            pr.setAnchoredPosition({float(p % 5) * 60 - 120, float(p / 5) * 40 - 60});
            pr.setSizeDelta({600, 400});
            panel.add<engine::Image>();
            ++made;
            for (int k = 0; k < 9 && made < 200; ++k, ++made) {
                engine::Object& b = w.createObject("Button", nested ? &panel : &c);
                auto& br = b.add<engine::UIRect>();
                // A 3 by 3 grid: k = 5 gives (120, 0). Steps of 120 by 80 leave gaps of 10 between
                // buttons of 110 by 70. Without nesting, buttons of equal k from different panels
                // share one position.
                br.setAnchoredPosition({float(k % 3) * 120 - 120, float(k / 3) * 80 - 80});
                br.setSizeDelta({110, 70});
                b.add<engine::Image>();
                b.add<engine::Button>();
            }
        }
    }
};

void BM_UIRaycast200(benchmark::State& state) {
    Screen200 s(state.range(0) != 0);
    std::vector<engine::UIHit> hits;
    // One frame runs before the timing, so the loop measures raycasts and not the screen's first
    // frame.
    s.w.step(1.0f / 60);
    // The middle of the 1280 by 720 screen.
    const glm::vec2 p(640, 360);
    for (auto _ : state) {
        s.ui->raycast(p, hits);
        benchmark::DoNotOptimize(hits.data());
    }
    state.counters["hits"] = double(hits.size());
}
BENCHMARK(BM_UIRaycast200)->Arg(0)->Arg(1)->ArgName("nested");

void BM_UIDrawList200(benchmark::State& state) {
    Screen200 s(true);
    s.w.step(1.0f / 60);
    // Kept outside the loop, so one list is reused by every build.
    engine::DrawList dl;
    for (auto _ : state) {
        engine::buildDrawList(s.w, dl);
        benchmark::DoNotOptimize(dl.items.data());
    }
    state.counters["items"] = double(dl.items.size());
}
BENCHMARK(BM_UIDrawList200);

// Times the whole world step on a screen nothing here changes. No frame runs beforehand, so the
// first one is timed too.
void BM_UIFrame200(benchmark::State& state) {
    Screen200 s(true);
    for (auto _ : state) s.w.step(1.0f / 60);
}
BENCHMARK(BM_UIFrame200);

}  // namespace

BENCHMARK_MAIN();
