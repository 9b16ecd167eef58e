#pragma once
// The headless back end: no window, a fixed frame time, a device that logs what the game asks
// of it. Frames run as fast as they can until a limit, the script's end or its quit; a run with
// a picture asked for and nothing else to stop it ends once the picture is taken.
#include <functional>
#include <memory>
#include <string>

#include "engine/driver/back_end.h"
#include "engine/driver/command_line.h"

namespace engine {

class HeadlessBackEnd : public BackEnd {
public:
    using Capture = std::function<bool(World&, const std::string& file)>;
    // Makes what takes the pictures once the assets are known; empty: no pictures.
    using Pictures = std::function<Capture(const std::string& assetsDir)>;
    explicit HeadlessBackEnd(ProgramInfo program, Pictures pictures = {})
        : program_(std::move(program)), pictures_(std::move(pictures)) {}

    std::unique_ptr<Device> makeDevice(const std::string& assetsDir, const std::string& dataDir) override;
    void attach(World& world, Device& device, const std::string& assetsDir) override;
    int run(FrameDriver& driver) override;

private:
    ProgramInfo program_;
    Pictures pictures_;
    Capture capture_;
};

}  // namespace engine
