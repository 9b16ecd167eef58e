/*
 * Reads the game settings from text and keeps one copy per world. Each key has a setter that
 * checks the value and writes it into a GameSettings that starts with the built-in values, so a
 * refused value changes nothing. GameSettingsHolder::of returns the installed settings, or loads
 * and installs them on first use.
 */
#include "game/frontend/GameSettings.h"

#include <exception>
#include <fstream>
#include <functional>
#include <map>
#include <set>

#include "engine/core/device.h"
#include "engine/core/log.h"
#include "engine/core/settings_file.h"

namespace frontend {
namespace {

constexpr size_t kMaxFileBytes = 64 * 1024;
constexpr size_t kMaxAddress = 512;

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// An http(s) address with a host and nothing that would need escaping to reach the browser whole.
bool isWebAddress(std::string_view v) {
    if (v.size() > kMaxAddress) return false;
    std::string_view rest;
    if (v.starts_with("https://"))
        rest = v.substr(8);
    else if (v.starts_with("http://"))
        rest = v.substr(7);
    else
        return false;
    if (rest.empty() || rest.front() == '/') return false;
    for (char c : v) {
        // The cast makes bytes above 0x7F compare as 128 to 255 whether or not char is signed; the
        // test below then refuses control characters, spaces and non-ASCII bytes.
        const auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u >= 0x7F || c == '"' || c == '<' || c == '>' || c == '\\' || c == '`' || c == '{' ||
            c == '}' || c == '|' || c == '^')
            return false;
    }
    return true;
}

// Checks the identifier part by part, each starting with a letter. "com.example.game" passes with
// 3 parts, "game" fails with 1, and "com." fails because the part after its dot is empty.
bool isPackageId(std::string_view v) {
    if (v.empty() || v.size() > 150) return false;
    int parts = 0;
    while (true) {
        const size_t dot = v.find('.');
        // Without a further dot, find gives npos and substr takes the whole remainder as the last
        // part.
        const std::string_view part = v.substr(0, dot);
        if (part.empty() || !isLetter(part.front())) return false;
        for (char c : part)
            if (!isLetter(c) && !isDigit(c) && c != '_') return false;
        ++parts;
        if (dot == std::string_view::npos) break;
        v.remove_prefix(dot + 1);
    }
    return parts >= 2;
}

// A setter returns an empty text when the value was taken, else what the value must be.
using Setter = engine::SettingSetter;

Setter address(std::string& field) {
    // The setter keeps a reference to the field, so it must not outlive the GameSettings it was
    // made for.
    return [&field](std::string_view v) -> std::string {
        if (!isWebAddress(v)) return "a web address starting with https:// or http://, without spaces";
        field = std::string(v);
        return {};
    };
}

std::map<std::string, Setter, std::less<>> setters(GameSettings& s) {
    return {
        {"links.publisher_address", address(s.publisherAddress)},
        {"links.facebook_address", address(s.facebookAddress)},
        {"links.youtube_address", address(s.youtubeAddress)},
        {"links.store_address", address(s.storeAddress)},
        {"help_chat.address",
         [&s](std::string_view v) -> std::string {
             // isWebAddress runs first and refuses empty text, so back() always has a character to
             // read.
             if (!isWebAddress(v) || v.back() != '/') return "a web address starting with https:// and ending in /";
             s.helpChatAddress = std::string(v);
             return {};
         }},
        {"help_chat.number",
         [&s](std::string_view v) -> std::string {
             // The length decides first, then one non-digit turns the result false for good:
             // "12345678" passes, "1234567" is too short and "+12345678" fails on its sign.
             bool digits = v.size() >= 8 && v.size() <= 15;
             for (char c : v) digits = digits && isDigit(c);
             if (!digits) return "8 to 15 digits, the international form without +";
             s.helpChatNumber = std::string(v);
             return {};
         }},
        {"app.package_id",
         [&s](std::string_view v) -> std::string {
             if (!isPackageId(v)) return "a package identifier such as com.example.game";
             s.packageId = std::string(v);
             return {};
         }},
    };
}

}  // namespace

GameSettings parseGameSettings(std::string_view input, std::string_view source) {
    GameSettings s;
    // The setters point into the local s and are used up within this call, before s is returned.
    engine::applySettings(input, source, setters(s));
    return s;
}

GameSettings loadGameSettings(const std::string& path) {
    auto text = engine::readSettingsFile(path, "game settings", kMaxFileBytes, "64 KiB");
    if (!text) return {};
    return parseGameSettings(*text, path);
}

const GameSettings& GameSettingsHolder::install(engine::World& world, GameSettings settings) {
    if (auto* h = world.system<GameSettingsHolder>()) {
        // Assigned in place, so references handed out earlier by install or of stay valid and see
        // the new values.
        h->settings_ = std::move(settings);
        return h->settings_;
    }
    return world.addSystem<GameSettingsHolder>(std::move(settings)).settings_;
}

const GameSettings& GameSettingsHolder::of(engine::World& world) {
    if (auto* h = world.system<GameSettingsHolder>()) return h->settings_;
    std::string folder;
    try {
        folder = world.device().dataPath();
    } catch (const std::exception&) {
        engine::Log::error("No device is set to find the game settings; the built-in settings are used.");
        // Installing the built-in values also ends the search: later calls find the holder, so the
        // error is not logged on every use.
        return install(world, {});
    }
    return install(world, loadGameSettings(folder + "/settings/game.ini"));
}

}  // namespace frontend
