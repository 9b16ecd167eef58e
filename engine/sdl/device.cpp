/*
 * Backs the engine's device calls with SDL and looks after a single game controller. The
 * controller slot is filled by openControllers or by an added event, and only while it is empty; a
 * removal or the destructor closes it. Both rumble calls ask hasRumble first, which also covers
 * the empty slot. Links pass isOpenableUrl before the replaceable opener sees them.
 */
#include "engine/sdl/device.h"

#include "engine/core/log.h"

namespace engine::sdl {

std::string prefPath(const std::string& program) {
    // SDL hands over a string that the caller must release with SDL_free, so it is copied first.
    char* p = SDL_GetPrefPath("", program.c_str());
    if (!p) return {};
    std::string s = p;
    SDL_free(p);
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return s;
}

bool isOpenableUrl(const std::string& url) {
    auto starts = [&](const char* prefix) { return url.rfind(prefix, 0) == 0; };
    if (!(starts("https://") || starts("http://") || starts("mailto:"))) return false;
    // Nothing that a shell or the opener could read as more than one address.
    for (unsigned char c : url)
        if (c < 0x20 || c == 0x7f || c == ' ') return false;
    return true;
}

DesktopDevice::DesktopDevice(std::string dataPath, std::string persistentPath)
    : data_(std::move(dataPath)), persistent_(std::move(persistentPath)) {
    opener_ = [](const std::string& url) {
        if (SDL_OpenURL(url.c_str()) == 0) return true;
        Log::error("Cannot open " + url + ": " + SDL_GetError());
        return false;
    };
}

DesktopDevice::~DesktopDevice() {
    if (controller_) SDL_GameControllerClose(controller_);
}

void DesktopDevice::openUrl(const std::string& url) {
    if (!isOpenableUrl(url)) {
        std::string shown;  // one log line, whatever the address holds
        for (unsigned char c : url.substr(0, 200)) shown += c < 0x20 || c == 0x7f ? '?' : char(c);
        Log::error("Refusing to open a link that is not a web address: " + shown);
        return;
    }
    opener_(url);
}

bool DesktopDevice::hasRumble() const { return controller_ && SDL_GameControllerHasRumble(controller_); }

void DesktopDevice::vibrate() {
    // A rumble call that fails falls through to the shaker, just like a missing controller.
    if (hasRumble() && SDL_GameControllerRumble(controller_, 0x9000, 0xC000, 200) == 0) return;
    if (shaker_) shaker_();
}

void DesktopDevice::hapticTick() {
    if (hasRumble()) SDL_GameControllerRumble(controller_, 0x2000, 0x3000, 25);
}

void DesktopDevice::openControllers() {
    for (int i = 0, n = SDL_NumJoysticks(); i < n && !controller_; ++i)
        if (SDL_IsGameController(i)) controller_ = SDL_GameControllerOpen(i);
}

void DesktopDevice::handleEvent(const SDL_Event& e) {
    if (e.type == SDL_CONTROLLERDEVICEADDED && !controller_) {
        // For an added event `which` is a device index, but for a removed one it is an instance
        // id, hence the different check below.
        controller_ = SDL_GameControllerOpen(e.cdevice.which);
    } else if (e.type == SDL_CONTROLLERDEVICEREMOVED && controller_ &&
               SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller_)) == e.cdevice.which) {
        SDL_GameControllerClose(controller_);
        controller_ = nullptr;
        // A second controller plugged in earlier was passed over while the slot was taken, so look
        // again.
        openControllers();
    }
}

}  // namespace engine::sdl
