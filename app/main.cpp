// vantor-run: the game's program. Parses the flags, sets up the engine's services, installs the
// game's scenes and runs the frames in a window, in a browser's page or headless.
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
#include "engine/driver/back_end.h"
#include "engine/driver/command_line.h"
#include "engine/driver/frame_driver.h"
#include "engine/headless/headless.h"
#include "engine/prefs/pref_store.h"
#include "engine/render/render_system.h"
#include "engine/ui/locate.h"
#include "game/autoplay/Bot.h"
#include "game/content/content.h"
#include "game/progress/DataEncriptionDecription.h"
#if VR_HAVE_WEB
#include "engine/web/browser.h"
#elif VR_HAVE_SDL
#include "engine/sdl/desktop.h"
#endif

namespace {

// The assets beside the program (build tree and installs): its folder or one above it. Never the
// working folder's, which anyone could have put there. Empty, with where it looked, when none is.
std::string assetsFolder(const char* argv0, std::string& lookedIn) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path exe = fs::canonical(fs::path("/proc/self/exe"), ec);
    if (ec) exe = fs::absolute(argv0, ec);
    for (fs::path p = exe.parent_path(); !p.empty() && p != p.root_path(); p = p.parent_path()) {
        if (fs::is_directory(p / "assets" / "sprites", ec)) return (p / "assets").string();
        lookedIn += (lookedIn.empty() ? "" : ", ") + (p / "assets").string();
    }
    return {};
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

// The window (when asked for and there is one) or a headless back end.
std::unique_ptr<engine::BackEnd> openBackEnd(const engine::ProgramInfo& program, bool window, std::string& error) {
#if VR_HAVE_WEB
    (void)window;
    return engine::web::Browser::open(program, error);
#elif VR_HAVE_SDL
    if (!window) return std::make_unique<engine::HeadlessBackEnd>(program, engine::sdl::offscreenPictures);
    engine::sdl::WindowSettings settings;
    settings.title = program.title;
    return engine::sdl::Desktop::open(settings, error, program);
#else
    if (!window) return std::make_unique<engine::HeadlessBackEnd>(program);
    error = "this build has no window back end";
    return nullptr;
#endif
}

// What the frames use. On the heap: a browser runs them after main has returned.
struct Session {
    engine::PrefStore prefs;
    std::unique_ptr<engine::Device> device;
    std::unique_ptr<engine::World> world;
    std::unique_ptr<engine::FrameDriver> driver;
    autoplay::Bot bot;
};

}  // namespace

int main(int argc, char** argv) {
    const engine::ProgramInfo program{"vantor-run", "Vantor Run", VR_VERSION};
    engine::CommandLine command = engine::readCommandLine(program, {argv + 1, argv + argc});
    if (command.exitStatus) return *command.exitStatus;
    const engine::RunOptions& opt = command.options;

    // The window comes first: without a display there is nothing else to set up.
    std::string error;
    std::unique_ptr<engine::BackEnd> backEnd = openBackEnd(program, !opt.headless && !opt.printPrefs, error);
    if (!backEnd) {
        std::fprintf(stderr, "%s: %s. Run it with --headless to play without a window (see --help).\n",
                     program.name.c_str(), error.c_str());
        return 1;
    }
    std::string dataDir = opt.dataDir;
    if (dataDir.empty()) dataDir = backEnd->dataFolder();
    if (dataDir.empty()) dataDir = engine::defaultPersistentDataPath(program.name);
    std::error_code ec;
    std::filesystem::create_directories(dataDir, ec);
    if (ec) engine::Log::error("Cannot create the data folder " + dataDir + ": " + ec.message());

    auto session = std::make_unique<Session>();
    engine::PrefStore& prefs = session->prefs;
    prefs.open(dataDir + "/prefs.sqlite3");
    if (opt.printPrefs) {
        for (const auto& [k, v] : prefs.entries()) std::printf("%s = %s\n", k.c_str(), v.c_str());
        return 0;
    }

    std::string lookedIn;
    const std::string assets = assetsFolder(argv[0], lookedIn);
    if (assets.empty()) {
        engine::Log::error("No assets beside the program (looked in " + lookedIn + "); cannot start.");
        return 1;
    }
    std::unique_ptr<engine::Device>& device = session->device = backEnd->makeDevice(assets, dataDir);
    engine::World& world = *(session->world = std::make_unique<engine::World>());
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
    if (opt.headless && opt.screenWidth > 0)
        engine::RenderSystem::of(world).setScreenSize(opt.screenWidth, opt.screenHeight);
    if (!world.loadScene(opt.startScene)) return 2;
    backEnd->attach(world, *device, assets);

    engine::FrameDriver& driver =
        *(session->driver = std::make_unique<engine::FrameDriver>(world, opt, std::move(command.script)));
    if (engine::ScriptPlayer* script = driver.script())
        script->setLocator([](engine::World& w, const std::string& name) { return engine::locateOnScreen(w, name); });
    autoplay::Bot& bot = session->bot;
    if (opt.autoplay) driver.hooks().beforeFrame = [&bot](engine::World& w) { bot.beforeFrame(w); };
    const int status = backEnd->run(driver);
    world.applicationQuitting();
    prefs.save();
    DataEncriptionDecription::Flush();  // a save handed to the writer thread is on disk before the end
    return status;
}
