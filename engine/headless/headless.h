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
    explicit HeadlessBackEnd(ProgramInfo program) : program_(std::move(program)) {}

    std::unique_ptr<Device> makeDevice(const std::string& assetsDir, const std::string& dataDir) override;
    void attach(World&, Device&, const std::string&) override {}
    int run(FrameDriver& driver) override;

protected:
    // How pictures are taken (none by default).
    void setCapture(Capture c) { capture_ = std::move(c); }

private:
    ProgramInfo program_;
    Capture capture_;
};

}  // namespace engine
