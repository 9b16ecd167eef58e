#pragma once
// The desktop program around a World: SDL's video, the window, drawing, sound and device
// services, and the frame loop that ties them together. An Android build replaces this folder.
//
//   auto desktop = Desktop::open(settings, error, program);   // null: no display (say so, exit 1)
//   auto device = desktop->makeDevice(assets, dataDir);  world.setDevice(device.get());
//   desktop->attach(world, *device, assets);          // screen size, sound, shake, fonts
//   int status = desktop->run(driver);
#include <functional>
#include <memory>
#include <string>

#include "engine/driver/back_end.h"
#include "engine/driver/command_line.h"
#include "engine/driver/frame_driver.h"
#include "engine/render/draw_list.h"
#include "engine/sdl/audio.h"
#include "engine/sdl/damage.h"
#include "engine/sdl/device.h"
#include "engine/sdl/frame_loop.h"
#include "engine/sdl/painter.h"
#include "engine/sdl/screen_warm_up.h"
#include "engine/sdl/screenshot.h"
#include "engine/sdl/window.h"

namespace engine {
class World;
}

namespace engine::sdl {

// The font the painter falls back on: DejaVu Sans from the assets' fonts folder.
std::string fallbackFontPath(const std::string& assetsDir);
// The window build's cache folder: $XDG_CACHE_HOME/NAME or ~/.cache/NAME, NAME the program's
// (the first screen's record; an old build's rasterised sprites under "sprites", removed).
std::string cacheFolder(const std::string& program);

// A short camera shake (the desktop's stand-in for vibration): a decaying wobble of the world, not
// of the UI, in screen pixels.
class CameraShake {
public:
    void start(double now, float pixels = 10.0f, double seconds = 0.3);
    glm::vec2 offset(double now) const;
    bool active(double now) const { return now < until_; }

private:
    double from_ = 0.0, until_ = 0.0;
    float pixels_ = 0.0f;
};

class Desktop : public BackEnd {
public:
    // The program's name names its data and cache folders (none without one).
    static std::unique_ptr<Desktop> open(const WindowSettings& settings, std::string& error,
                                         const ProgramInfo& program = {});
    ~Desktop() override;
    Desktop(const Desktop&) = delete;
    Desktop& operator=(const Desktop&) = delete;

    std::string dataFolder() const override;  // SDL's per-user folder
    std::unique_ptr<Device> makeDevice(const std::string& assetsDir, const std::string& dataDir) override;
    // Connects a world to the window: its screen size, the sound output (muted without a sound
    // device), vibration as a shake (with a DesktopDevice), the fallback font.
    void attach(World& world, Device& device, const std::string& assetsDir) override;
    // Runs the frame loop until the window closes, a limit is reached or the script ends.
    int run(FrameDriver& driver) override;
    // The same loop for a caller that owns it (a browser's animation frames): begin() once, then
    // pass() whenever a frame can be drawn (the events so far, then a frame unless paused); false
    // once the run is over. handle() takes an event from elsewhere.
    void begin(FrameDriver& driver);
    bool pass();
    void handle(const SDL_Event& e);

    Window& window() { return *window_; }
    Painter& painter() { return *painter_; }

private:
    Desktop() = default;
    void syncScreen(World& world, FrameLoop* loop);
    void openAudio(World& world);
    // Reads the window's corner pixel (0xRRGGBB) for `then`; one that cannot be read counts the
    // picture as not kept.
    void present();  // what was painted, onto the screen
    void readCorner(const std::function<void(uint32_t)>& then);
    // Lays out the texts of the screen after the preloader for a while; true when the frame is to
    // show nothing new (the texts go on in the next).
    bool layOutArrival();
    // The next kinds of the draw warm-up, at a pixel the frame paints over (see DrawWarmUp).
    void warmUp(SDL_Point spot);
    // The textures of the first frame with a mask (the run's opening wipe), made ahead one a frame
    // at the window's size.
    void makeMaskTargets(glm::ivec2 size);
    double now() const;

    std::unique_ptr<Window> window_;
    std::unique_ptr<Painter> painter_;
    ProgramInfo program_;
    DesktopDevice* device_ = nullptr;
    MixerAudio* audio_ = nullptr;  // owned by the world's AudioSystem; kept until it is opened
    CameraShake shake_;
    glm::vec2 shakeOffset_{0.0f};  // of the frame being drawn
    DrawList list_;
    std::vector<uint64_t> prints_;  // the fingerprints of list_'s items, for the frame and its damage
    Damage damage_;                 // what a frame changes, where the window keeps its picture
    bool wholePixels_ = false;      // prints of UI pictures by the pixels they land on
    Damage::Texels texels_;
    KeptPicture kept_;                    // whether it does
    std::vector<SDL_Rect> painted_;       // where the last frame was painted; empty: all of it
    std::unique_ptr<DrawWarmUp> warmUp_;  // until every kind was drawn once
    ScreenWarmUp screens_;                // the screen after the preloader, made ready under it
    uint64_t shownPrint_ = 0;             // the last frame's fingerprint
    int arrival_ = -1;                    // frames the screen after the preloader showed nothing new
    glm::ivec2 aheadSize_{0};             // the window's size the last frame
    bool keptTold_ = false;
    uint64_t start_ = 0;
    std::unique_ptr<FrameLoop> loop_;
    World* world_ = nullptr;  // the running one
    bool firstPresent_ = true;
};

// Screenshots of headless runs: the same draw list drawn by the software renderer into memory.
// Made when the first picture is asked for, so a run without pictures needs no SDL at all.
class OffscreenCapture {
public:
    explicit OffscreenCapture(std::string assetsDir) : assets_(std::move(assetsDir)) {}
    ~OffscreenCapture();
    OffscreenCapture(const OffscreenCapture&) = delete;
    OffscreenCapture& operator=(const OffscreenCapture&) = delete;

    // Draws the world's current frame at its screen size and writes it as a PNG.
    bool capture(World& world, const std::string& file);

private:
    std::string assets_;
    std::unique_ptr<OffscreenTarget> target_;
    std::unique_ptr<Painter> painter_;
    DrawList list_;
    bool failed_ = false;
    bool ttf_ = false;
};

// Pictures for headless runs of the desktop build (see HeadlessBackEnd::Pictures): drawn offscreen.
std::function<bool(World&, const std::string& file)> offscreenPictures(const std::string& assetsDir);

}  // namespace engine::sdl
