#include "engine/headless/runner.h"

#include "engine/core/world.h"

namespace engine {

int runHeadless(World& world, const RunOptions& o, ScriptPlayer* script, const HeadlessHooks& hooks) {
    const float dt = o.fixedDt;
    // A long run without a limit or a script goes on until something asks to quit.
    for (long long frame = 0;; ++frame) {
        if (o.frames >= 0 && frame >= o.frames) break;
        if (o.seconds >= 0.0 && world.time().time + 1e-9 >= o.seconds) break;
        if (script) {
            script->beforeFrame(world);
            if (script->quitRequested()) break;
        }
        if (hooks.beforeFrame) hooks.beforeFrame(world);
        world.frame(dt);
        if (hooks.afterFrame) hooks.afterFrame(world);
        world.endFrame();
        if (hooks.quitRequested && hooks.quitRequested()) break;
        if (script && script->finished() && o.frames < 0 && o.seconds < 0.0) break;
    }
    return 0;
}

}  // namespace engine
