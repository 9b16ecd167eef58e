#pragma once
// The headless frame loop: fixed frame time, no window, stops at a frame or time limit, at the
// script's quit or when the script has run out.
#include <functional>

#include "engine/headless/options.h"
#include "engine/headless/script.h"

namespace engine {

class World;

struct HeadlessHooks {
    std::function<void(World&)> beforeFrame;  // e.g. the autoplay bot
    std::function<void(World&)> afterFrame;   // e.g. a renderer for screenshots
    std::function<bool()> quitRequested;      // e.g. the bot gave up
};

// Returns the process exit status.
int runHeadless(World& world, const RunOptions& options, ScriptPlayer* script, const HeadlessHooks& hooks = {});

}  // namespace engine
