#pragma once
// The browser back end: the desktop's SDL window, drawing and sound, in the page's canvas, with
// what a page does differently:
// - The page's animation frames run the frames, one pass each. main has returned by then, so
//   everything the frames use lives on the heap (run() leaves main without unwinding it).
// - The player's data lives in an IndexedDB-backed folder that the page mounts and reads before
//   the program starts, and writes back after every durable save and when it is hidden.
// - Sound opens at the first touch, click or key (browsers allow no sound before).
// - The page's back button (the browser's, a phone's) reaches the game as the Back key.
#include <memory>
#include <string>

#include "engine/driver/back_end.h"
#include "engine/driver/command_line.h"

namespace engine::sdl {
class Desktop;
}

namespace engine::web {

// Where the page mounts the player's IndexedDB-backed folder.
inline constexpr const char* kDataFolder = "/data";

class Browser : public BackEnd {
public:
    static std::unique_ptr<Browser> open(const ProgramInfo& program, std::string& error);
    ~Browser() override;

    std::string dataFolder() const override { return kDataFolder; }
    std::unique_ptr<Device> makeDevice(const std::string& assetsDir, const std::string& dataDir) override;
    void attach(World& world, Device& device, const std::string& assetsDir) override;
    // Hands the frames to the page and leaves the program's start without returning.
    int run(FrameDriver& driver) override;

    // From the page (see the functions below).
    void back();
    void background(bool hidden);
    // For the page's tests: the screen-pixel centre of a shown object ("x y", empty when none is
    // shown), and the text of a shown label ("Coins/Count").
    std::string locate(const std::string& name);
    std::string text(const std::string& name);

private:
    Browser() = default;
    static void frame(void* self);

    std::unique_ptr<sdl::Desktop> desktop_;
    FrameDriver* driver_ = nullptr;
    bool started_ = false;
};

}  // namespace engine::web

// Called by the page: the back button, the page hidden and shown again; what its tests read.
extern "C" {
void vr_web_back();
void vr_web_background();
void vr_web_foreground();
const char* vr_web_locate(const char* name);
const char* vr_web_text(const char* name);
}
