// vantor-run: the game's program. Parses the flags, sets up the engine's services, installs the
// game's scenes and runs the frame loop in a window or headless.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/device.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/headless/options.h"
#include "engine/headless/runner.h"
#include "engine/headless/script.h"
#include "engine/prefs/pref_store.h"
#include "game/content/content.h"
#include "game/progress/data_encription_decription.h"

namespace {

std::string assetsFolder(const char* argv0) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // Beside the program (build tree and installs), else the working folder.
    fs::path exe = fs::canonical(fs::path("/proc/self/exe"), ec);
    if (ec) exe = fs::absolute(argv0, ec);
    for (fs::path p = exe.parent_path(); !p.empty() && p != p.root_path(); p = p.parent_path())
        if (fs::is_directory(p / "assets" / "sprites", ec)) return (p / "assets").string();
    return (fs::current_path(ec) / "assets").string();
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    const std::string prog = "vantor-run";
    engine::OptionsResult parsed = engine::parseOptions(args);
    if (!parsed.ok()) {
        std::fprintf(stderr, "%s: %s\n%s", prog.c_str(), parsed.error.c_str(), engine::usageText(prog).c_str());
        return 2;
    }
    const engine::RunOptions& opt = parsed.options;
    if (opt.help) {
        std::fputs(engine::usageText(prog).c_str(), stdout);
        return 0;
    }
    if (opt.version) {
        std::printf("Vantor Run %s\n", VR_VERSION);
        return 0;
    }
    engine::Log::setSink(opt.headless || opt.printPrefs ? engine::Log::Sink::StdOut : engine::Log::Sink::StdErr);

    // The script is read before anything starts: a bad one ends the program with status 2.
    engine::ScriptParseResult script;
    if (!opt.script.empty()) {
        script = engine::loadScript(opt.script);
        if (!script.ok()) {
            std::fprintf(stderr, "%s: %s\n", prog.c_str(), script.error.c_str());
            return 2;
        }
    }

    std::string dataDir = opt.dataDir.empty() ? engine::defaultPersistentDataPath() : opt.dataDir;
    std::error_code ec;
    std::filesystem::create_directories(dataDir, ec);
    if (ec) engine::Log::error("Cannot create the data folder " + dataDir + ": " + ec.message());

    engine::PrefStore prefs;
    prefs.open(dataDir + "/prefs.sqlite3");
    if (opt.printPrefs) {
        for (const auto& [k, v] : prefs.entries()) std::printf("%s = %s\n", k.c_str(), v.c_str());
        return 0;
    }

    engine::RecordingDevice device(assetsFolder(argv[0]), dataDir);
    device.setLogActions(true);

    engine::World world;
    world.random().setSeed(opt.seed);
    world.time().maxDeltaTime = std::max(world.time().maxDeltaTime, opt.fixedDt);
    world.setPrefs(&prefs);
    world.setDevice(&device);
    if (opt.clock) {
        world.setClock(std::make_unique<engine::ManualClock>(*opt.clock));
    } else if (opt.headless) {
        world.setClock(std::make_unique<engine::ManualClock>(*engine::DateTime::parseIso("2026-01-01T12:00:00")));
    }

    DataEncriptionDecription::SetPersistentDataPath(device.persistentDataPath());
    content::install(world);
    if (!world.loadScene(opt.startScene)) return 2;

    if (!opt.headless) {
        std::fprintf(stderr,
                     "%s: this build has no window back end yet; run it with --headless (see --help).\n",
                     prog.c_str());
        return 1;
    }
    engine::ScriptPlayer player(script.actions);
    int status = engine::runHeadless(world, opt, opt.script.empty() ? nullptr : &player);
    prefs.save();
    return status;
}
