#pragma once
// What the game asks of the device and the operating system. The desktop back end and the tests
// provide their own; an Android port provides another.
#include <string>
#include <vector>

namespace engine {

class Device {
public:
    virtual ~Device() = default;
    virtual void openUrl(const std::string& url) = 0;    // in the system browser
    virtual void vibrate() = 0;                          // one short vibration
    virtual void hapticTick() {}                         // a light tick, where the device has one
    virtual std::string version() const = 0;             // the application's version string
    virtual std::string dataPath() const = 0;            // read-only game data (the assets)
    virtual std::string persistentDataPath() const = 0;  // per-user writable folder
    virtual bool isHandheld() const = 0;
};

// Records what was asked; used by tests and headless runs.
class RecordingDevice : public Device {
public:
    RecordingDevice(std::string dataPath, std::string persistentPath)
        : data_(std::move(dataPath)), persistent_(std::move(persistentPath)) {}
    void openUrl(const std::string& url) override;
    void vibrate() override;
    void hapticTick() override { ++ticks; }
    std::string version() const override { return version_; }
    std::string dataPath() const override { return data_; }
    std::string persistentDataPath() const override { return persistent_; }
    bool isHandheld() const override { return handheld_; }

    void setVersion(std::string v) { version_ = std::move(v); }
    void setHandheld(bool h) { handheld_ = h; }
    void setLogActions(bool on) { logActions_ = on; }  // headless runs write "Open URL: ..." lines

    std::vector<std::string> openedUrls;
    int vibrations = 0;
    int ticks = 0;

private:
    std::string data_, persistent_;
    std::string version_;  // given by the program
    bool handheld_ = false;
    bool logActions_ = false;
};

// Opens a URL with xdg-open as a child process, never through a shell. Only http(s) and mailto
// addresses are passed on.
bool openUrlWithSystemBrowser(const std::string& url);

// The per-user data folder of the named program on the desktop: $XDG_DATA_HOME/NAME or
// ~/.local/share/NAME.
std::string defaultPersistentDataPath(const std::string& program);

}  // namespace engine
