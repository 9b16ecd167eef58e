#pragma once
// The game's own settings: the web addresses the front end opens, the help chat's address and
// number, and the package identifier of the store listing. They are read from one INI-style text
// file (the game ships assets/settings/game.ini), in the same form as the services' settings:
//
//   # comment            ; comment
//   [section]
//   key = value
//
// A line that does not parse, an unknown key or a value of the wrong form is written to the error
// log with its file and line and skipped: that setting keeps its built-in value, which is the one
// the shipped file holds. A missing or unreadable file gives all built-in values.
#include <string>
#include <string_view>

#include "engine/core/world.h"

namespace frontend {

struct GameSettings {
    std::string publisherAddress = "https://www.brellix.com/";              // [links] publisher_address
    std::string facebookAddress = "https://www.facebook.com/brellixgames";  // [links] facebook_address
    std::string youtubeAddress = "https://www.youtube.com/@brellixgames";   // [links] youtube_address
    std::string storeAddress = "https://play.google.com";                   // [links] store_address
    std::string helpChatAddress = "https://wa.me/";                         // [help_chat] address
    std::string helpChatNumber = "441632960961";                            // [help_chat] number
    std::string packageId = "com.brellix.vantorrun";                        // [app] package_id

    bool operator==(const GameSettings&) const = default;
};

// source names the text in the error lines (usually its path).
GameSettings parseGameSettings(std::string_view text, std::string_view source);
GameSettings loadGameSettings(const std::string& path);

// The world's settings. The program installs them at start; when it has not, the first use reads
// "settings/game.ini" under the device's data folder (built-in values when there is no device).
class GameSettingsHolder : public engine::System {
public:
    explicit GameSettingsHolder(GameSettings s) : settings_(std::move(s)) {}
    static const GameSettings& install(engine::World& world, GameSettings settings);
    static const GameSettings& of(engine::World& world);

    const GameSettings& settings() const { return settings_; }

private:
    GameSettings settings_;
};

}  // namespace frontend
