// libFuzzer target for the command-line flags: the input is the arguments, one a line. Accepted
// flags must hold values the program can run with (a frame time that moves the clock, limits the
// clock can reach); refused ones say why.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/driver/options.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> args(1);
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == '\n') {
            args.emplace_back();
        } else {
            args.back() += static_cast<char>(data[i]);
        }
    }
    if (size == 0) args.clear();
    const engine::OptionsResult r = engine::parseOptions(args);
    if (!r.ok()) return 0;
    const engine::RunOptions& o = r.options;
    if (!std::isfinite(o.fixedDt) || !(o.fixedDt >= static_cast<float>(engine::kMinFixedDt)) ||
        !(o.fixedDt <= static_cast<float>(engine::kMaxFixedDt)))
        __builtin_trap();
    // The frame time must still move the clock at the last moment a limit can name.
    if (engine::kMaxRunSeconds + o.fixedDt == engine::kMaxRunSeconds) __builtin_trap();
    if (o.seconds != -1.0 && !(o.seconds >= 0.0 && o.seconds <= engine::kMaxRunSeconds)) __builtin_trap();
    if (!(o.screenshotAt >= 0.0 && o.screenshotAt <= engine::kMaxRunSeconds)) __builtin_trap();
    if (o.frames < -1 || o.startScene < 0) __builtin_trap();
    const bool defaultScreen = o.screenWidth == 0 && o.screenHeight == 0;
    if (!defaultScreen &&
        !(o.screenWidth >= 16 && o.screenWidth <= 8192 && o.screenHeight >= 16 && o.screenHeight <= 8192))
        __builtin_trap();
    if (o.clock && !engine::DateTime::parseIso(o.clock->toIso())) __builtin_trap();
    return 0;
}
