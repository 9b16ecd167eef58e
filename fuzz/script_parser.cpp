// libFuzzer target for the script reader and player: any text either parses into actions whose
// numbers are usable, or fails with "FILE:LINE: message"; a parsed script then plays for a few
// frames against an empty world without crashing.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/driver/script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (engine::Log::setSink(engine::Log::Sink::None), true);
    (void)quiet;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const engine::ScriptParseResult r = engine::parseScript(text, "f");
    if (!r.ok()) {
        if (r.error.rfind("f:", 0) != 0 || !r.actions.empty()) __builtin_trap();
        return 0;
    }
    for (const engine::ScriptAction& a : r.actions) {
        if (!std::isfinite(a.number) || !std::isfinite(a.point.x) || !std::isfinite(a.point.y)) __builtin_trap();
        if (a.line < 1) __builtin_trap();
    }
    engine::World world;
    engine::ScriptPlayer player(r.actions);
    player.setScreenshotHook([](const std::string&) { return true; });
    for (int frame = 0; frame < 64 && !player.quitRequested(); ++frame) {
        player.beforeFrame(world);
        world.step(1.0f / 60.0f);
    }
    return 0;
}
