// vantor-run: the game's program. Parses the flags, sets up the engine's services, installs the
// game's scenes and runs the frame loop in a window or headless.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_system.h"
#include "engine/core/device.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/headless/options.h"
#include "engine/headless/runner.h"
#include "engine/headless/script.h"
#include "engine/prefs/pref_store.h"
#include "engine/render/render_system.h"
#include "engine/ui/locate.h"
#include "game/autoplay/Bot.h"
#include "game/content/content.h"
#include "game/progress/data_encription_decription.h"
#if VR_HAVE_SDL
#include "engine/sdl/desktop.h"
#endif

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

// The engine's libraries of sprites, fonts and sounds, from the assets folder. No file is opened
// beyond the headers: the back end loads what is drawn or played.
void installAssets(engine::World& world, const std::string& assets) {
    namespace fs = std::filesystem;
    engine::RenderSystem& render = engine::RenderSystem::of(world);
    render.sprites().scanFolder(assets + "/sprites");
    std::error_code ec;
    std::vector<fs::path> fonts;
    for (const auto& e : fs::directory_iterator(assets + "/fonts", ec))
        if (e.path().extension() == ".ttf") fonts.push_back(e.path());
    std::sort(fonts.begin(), fonts.end());
    for (const auto& f : fonts) render.fonts().add(f.stem().string(), f.string());
    if (fonts.empty()) engine::Log::error("No fonts in " + assets + "/fonts; texts will not be drawn.");
    render.fonts().setDefault(render.fonts().contains("Quicksand-Regular") ? "Quicksand-Regular" : "DejaVuSans");
    engine::AudioSystem::of(world).library().addFolder(assets + "/sounds");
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

#if VR_HAVE_SDL
    // The window comes first: without a display there is nothing else to set up.
    std::unique_ptr<engine::sdl::Desktop> desktop;
    if (!opt.headless && !opt.printPrefs) {
        std::string error;
        desktop = engine::sdl::Desktop::open(engine::sdl::WindowSettings{}, error);
        if (!desktop) {
            std::fprintf(stderr, "%s: %s. Run it with --headless to play without a window (see --help).\n",
                         prog.c_str(), error.c_str());
            return 1;
        }
    }
    std::string dataDir = opt.dataDir;
    if (dataDir.empty() && desktop) dataDir = engine::sdl::prefPath();  // SDL's per-user folder
#else
    std::string dataDir = opt.dataDir;
#endif
    if (dataDir.empty()) dataDir = engine::defaultPersistentDataPath();
    std::error_code ec;
    std::filesystem::create_directories(dataDir, ec);
    if (ec) engine::Log::error("Cannot create the data folder " + dataDir + ": " + ec.message());

    engine::PrefStore prefs;
    prefs.open(dataDir + "/prefs.sqlite3");
    if (opt.printPrefs) {
        for (const auto& [k, v] : prefs.entries()) std::printf("%s = %s\n", k.c_str(), v.c_str());
        return 0;
    }

    const std::string assets = assetsFolder(argv[0]);
    std::unique_ptr<engine::Device> device;
#if VR_HAVE_SDL
    engine::sdl::DesktopDevice* desktopDevice = nullptr;
    if (desktop) {
        auto d = std::make_unique<engine::sdl::DesktopDevice>(assets, dataDir);
        desktopDevice = d.get();
        device = std::move(d);
    }
#endif
    if (!device) {
        auto d = std::make_unique<engine::RecordingDevice>(assets, dataDir);
        d->setLogActions(true);
        device = std::move(d);
    }

    engine::World world;
    world.random().setSeed(opt.seed);
    world.time().maxDeltaTime = std::max(world.time().maxDeltaTime, opt.fixedDt);
    world.setPrefs(&prefs);
    world.setDevice(device.get());
    if (opt.clock) {
        world.setClock(std::make_unique<engine::ManualClock>(*opt.clock));
    } else if (opt.headless) {
        world.setClock(std::make_unique<engine::ManualClock>(*engine::DateTime::parseIso("2026-01-01T12:00:00")));
    }

    DataEncriptionDecription::SetPersistentDataPath(device->persistentDataPath());
    installAssets(world, assets);
    content::install(world, content::InstallOptions{opt.headless});
    if (!world.loadScene(opt.startScene)) return 2;

    engine::ScriptPlayer player(script.actions);
    player.setLocator([](engine::World& w, const std::string& name) { return engine::locateOnScreen(w, name); });
    engine::ScriptPlayer* scriptPlayer = opt.script.empty() ? nullptr : &player;
    int status = 0;
    autoplay::Bot bot;
    std::function<void(engine::World&)> botHook;
    if (opt.autoplay) botHook = [&bot](engine::World& w) { bot.beforeFrame(w); };
#if VR_HAVE_SDL
    if (desktop) {
        desktop->attach(world, *desktopDevice, assets);
        status = desktop->run(world, opt, scriptPlayer, botHook);
        prefs.save();
        return status;
    }
    // Headless pictures: drawn offscreen on the same draw list, with SDL only once one is asked for.
    engine::sdl::OffscreenCapture capture(assets);
    std::vector<std::string> shots;  // the script's, for the next frame
    bool shotTaken = false;
    if (scriptPlayer) player.setScreenshotHook([&shots](const std::string& file) { shots.push_back(file); });
    engine::HeadlessHooks hooks;
    hooks.beforeFrame = botHook;
    hooks.afterFrame = [&](engine::World& w) {
        if (!opt.screenshot.empty() && !shotTaken && w.time().time + 1e-9 >= opt.screenshotAt) {
            shotTaken = true;
            capture.capture(w, opt.screenshot);
        }
        for (const std::string& f : shots) capture.capture(w, f);
        shots.clear();
    };
    // With a picture asked for and nothing else to stop the run, it ends once the picture is taken.
    if (!opt.screenshot.empty() && opt.frames < 0 && opt.seconds < 0.0 && !scriptPlayer)
        hooks.quitRequested = [&shotTaken] { return shotTaken; };
    status = engine::runHeadless(world, opt, scriptPlayer, hooks);
    if (!opt.screenshot.empty() && !shotTaken)
        engine::Log::error("The run ended before the time of the screenshot; " + opt.screenshot + " was not written.");
#else
    if (!opt.headless) {
        std::fprintf(stderr, "%s: this build has no window back end; run it with --headless (see --help).\n",
                     prog.c_str());
        return 1;
    }
    engine::HeadlessHooks hooks;
    hooks.beforeFrame = botHook;
    status = engine::runHeadless(world, opt, scriptPlayer, hooks);
#endif
    prefs.save();
    return status;
}
