// libFuzzer target for the settings files' reader: the input is a settings file, read as the game's
// settings and as the services' settings. Every error line must name a line of the input (or the
// whole file), and the game's settings it accepts must read back the same from the file they make.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/log.h"
#include "game/frontend/GameSettings.h"
#include "game/services/settings.h"

namespace {

void checkLines(std::string_view input, std::string_view source) {
    std::size_t lines = 1;
    for (char c : input) lines += c == '\n';
    for (const auto& l : engine::Log::captured()) {
        if (l.level != engine::LogLevel::Error || !std::string_view(l.text).starts_with(source)) continue;
        const std::string_view rest = std::string_view(l.text).substr(source.size());
        if (rest.starts_with(": ")) continue;  // about the whole file
        if (rest.empty() || rest[0] != ':') __builtin_trap();
        std::size_t n = 0, i = 1;
        for (; i < rest.size() && rest[i] >= '0' && rest[i] <= '9'; ++i)
            n = n * 10 + static_cast<std::size_t>(rest[i] - '0');
        if (i == 1 || i >= rest.size() || rest[i] != ':' || n < 1 || n > lines) __builtin_trap();
    }
}

std::string fileOf(const frontend::GameSettings& s) {
    return "[links]\npublisher_address = " + s.publisherAddress + "\nfacebook_address = " + s.facebookAddress +
           "\nyoutube_address = " + s.youtubeAddress + "\nstore_address = " + s.storeAddress +
           "\n[help_chat]\naddress = " + s.helpChatAddress + "\nnumber = " + s.helpChatNumber +
           "\n[app]\npackage_id = " + s.packageId + "\n";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (engine::Log::setSink(engine::Log::Sink::None), true);
    (void)quiet;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    engine::LogCapture cap;
    engine::Log::clearCaptured();
    const frontend::GameSettings game = frontend::parseGameSettings(input, "game.ini");
    services::parseServiceSettings(input, "services.ini");
    checkLines(input, "game.ini");
    checkLines(input, "services.ini");

    engine::Log::clearCaptured();
    const std::string again = fileOf(game);
    if (frontend::parseGameSettings(again, "again") != game) __builtin_trap();
    for (const auto& l : engine::Log::captured())
        if (l.level == engine::LogLevel::Error) __builtin_trap();
    return 0;
}
