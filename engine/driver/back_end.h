#pragma once
// What a back end (a window, headless, a browser) gives the program: where it keeps the player's
// data, the device services, the screen and sound for a world, and the frames themselves.
#include <memory>
#include <string>

namespace engine {

class Device;
class FrameDriver;
class World;

class BackEnd {
public:
    virtual ~BackEnd() = default;
    // The platform's per-user data folder; empty for the engine's default.
    virtual std::string dataFolder() const { return {}; }
    virtual std::unique_ptr<Device> makeDevice(const std::string& assetsDir, const std::string& dataDir) = 0;
    // Connects the world (its device already set) to the screen and the sound.
    virtual void attach(World& world, Device& device, const std::string& assetsDir) = 0;
    // Runs the driver's frames until it says the run is over; the exit status.
    virtual int run(FrameDriver& driver) = 0;
};

}  // namespace engine
