/*
 * Carries the slider list between itemDB and its XML file. Saving and loading have the same shape:
 * success returns from inside the try, while a failure or a standard exception sets a reason and
 * falls through to one log line and false. The path is declared outside the try so that this line
 * can name it.
 */
#include "game/progress/XMLManager.h"

#include <exception>

#include "engine/core/device.h"
#include "engine/core/file_io.h"
#include "engine/core/log.h"
#include "game/progress/slider_data_xml.h"

engine::Ref<XMLManager> XMLManager::instance;

namespace {
constexpr const char* kFile = "/StreamingAssets/Xml/SliderData.xml";
}

std::string XMLManager::XmlFilePath() const {
    const std::string folder = device().persistentDataPath();
    return folder.empty() ? std::string() : folder + kFile;
}

void XMLManager::awake() {
    // Only an empty slot is filled, so a second manager does not displace the first, though its
    // own start() still writes and reads the same file.
    if (!instance) instance = this;
}

void XMLManager::start() {
    // Loading only after a successful save keeps an older file from replacing the scene's list
    // when the write fails.
    if (SaveDataToXmlFile()) LoadDataFromXmlFile();
}

bool XMLManager::SaveDataToXmlFile() {
    std::string path, reason;
    try {
        path = XmlFilePath();
        // The document is built whole in memory first, so a list that cannot be turned into XML
        // leaves the existing file untouched.
        const progress::SliderXmlWrite document = progress::writeSliderXml(itemDB);
        if (path.empty()) {
            reason = "there is no persistent data folder";
        } else if (!document.ok()) {
            reason = document.error;
        } else {
            engine::WriteOptions options;
            options.createFolders = true;
            const engine::WriteResult written = engine::replaceFileDurably(path, document.bytes, options);
            if (!written.movedAside.empty())
                engine::Log::error("Something in the way of the slider data file was moved to " + written.movedAside);
            if (written) return true;
            reason = written.reason();
        }
    } catch (const std::exception& e) {
        reason = e.what();
    }
    // With no folder there is no path to name, so the log shows the fixed part; the + 1 skips its
    // leading slash.
    engine::Log::error("Slider data not written to " + (path.empty() ? std::string(kFile + 1) : path) + ": " + reason);
    return false;
}

bool XMLManager::LoadDataFromXmlFile() {
    std::string path, reason;
    try {
        path = XmlFilePath();
        if (path.empty()) {
            reason = "there is no persistent data folder";
        } else {
            engine::ReadOptions options;
            options.followLinks = false;
            const engine::FileReadResult file = engine::readRegularFile(path, progress::kMaxSliderXmlBytes, options);
            if (!file) {
                reason = file.reason(progress::kMaxSliderXmlBytes);
            } else {
                progress::SliderXmlRead document = progress::readSliderXml(file.bytes);
                if (document.ok()) {
                    // The one place loading changes itemDB, reached only once the whole document
                    // has been read without error.
                    itemDB = std::move(*document.data);
                    return true;
                }
                reason = document.error;
            }
        }
    } catch (const std::exception& e) {
        reason = e.what();
    }
    engine::Log::error("Slider data not read from " + (path.empty() ? std::string(kFile + 1) : path) + ": " + reason);
    return false;
}
