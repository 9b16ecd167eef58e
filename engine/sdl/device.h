#pragma once
// Device services on the desktop: links through SDL's URL opener, vibration as a short rumble on a
// connected game controller (or a short camera shake when there is none), the per-user data
// folder from SDL's preference path.
#include <SDL2/SDL.h>

#include <functional>
#include <string>

#include "engine/core/device.h"

namespace engine::sdl {

// SDL's per-user preference folder of the named program (created when missing), without the trailing
// slash; empty when SDL cannot tell one.
std::string prefPath(const std::string& program);

// Only web and mail addresses are handed to the system.
bool isOpenableUrl(const std::string& url);

class DesktopDevice : public Device {
public:
    using Opener = std::function<bool(const std::string& url)>;
    using Shaker = std::function<void()>;

    DesktopDevice(std::string dataPath, std::string persistentPath);
    ~DesktopDevice() override;
    DesktopDevice(const DesktopDevice&) = delete;
    DesktopDevice& operator=(const DesktopDevice&) = delete;

    void openUrl(const std::string& url) override;
    void vibrate() override;
    void hapticTick() override;  // a game controller's short, light rumble
    std::string version() const override { return version_; }
    void setVersion(std::string v) { version_ = std::move(v); }  // the program's
    std::string dataPath() const override { return data_; }
    std::string persistentDataPath() const override { return persistent_; }
    bool isHandheld() const override { return false; }

    // SDL_OpenURL unless replaced (tests).
    void setOpener(Opener o) { opener_ = std::move(o); }
    // What a vibration does when no controller can rumble: the back end shakes the camera.
    void setShaker(Shaker s) { shaker_ = std::move(s); }

    // Game controllers come and go; the window loop passes their events on.
    void handleEvent(const SDL_Event& e);
    // Opens the controllers that are already connected (needs SDL's game controller subsystem).
    void openControllers();
    bool hasRumble() const;

private:
    std::string data_, persistent_, version_;
    Opener opener_;
    Shaker shaker_;
    SDL_GameController* controller_ = nullptr;
};

}  // namespace engine::sdl
