/*
 * Runs the driver's frames back to back against a recording device until frame() reports the end.
 * attach() has to come before run(), which hands the driver the capture made there.
 */
#include "engine/headless/headless.h"

#include "engine/core/device.h"
#include "engine/driver/frame_driver.h"

namespace engine {

std::unique_ptr<Device> HeadlessBackEnd::makeDevice(const std::string& assetsDir, const std::string& dataDir) {
    auto d = std::make_unique<RecordingDevice>(assetsDir, dataDir);
    d->setLogActions(true);
    d->setVersion(program_.version);
    return d;
}

void HeadlessBackEnd::attach(World&, Device&, const std::string& assetsDir) {
    if (pictures_) capture_ = pictures_(assetsDir);
}

int HeadlessBackEnd::run(FrameDriver& driver) {
    const RunOptions& o = driver.options();
    driver.hooks().capture = capture_;
    // A limit of 0 still counts as a limit; only negative values mean none.
    driver.setEndAfterScreenshot(!o.screenshot.empty() && o.frames < 0 && o.seconds < 0.0 && !driver.script());
    while (driver.frame()) {}
    return driver.finish();
}

}  // namespace engine
