#pragma once
// The game's settings files: "[section]" lines, then "key = value" lines; '#' or ';' starts a
// comment line. Each known key ("section.key") has a setter that checks and stores its value and
// answers "" or, when the value is refused, what it must be. Every bad line, unknown key or refused
// value gets one error line "SOURCE:LINE: ..." and the setting keeps its built-in value.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

using SettingSetter = std::function<std::string(std::string_view value)>;
using SettingTable = std::map<std::string, SettingSetter, std::less<>>;

void applySettings(std::string_view text, std::string_view source, const SettingTable& table);

std::string_view trimSpaces(std::string_view s);

// Reads a settings file of at most maxBytes. On failure logs "Cannot read the WHAT PATH; ..." or
// "The WHAT PATH are larger than SIZE; ..." and returns nothing: the caller keeps its built-in values.
std::optional<std::string> readSettingsFile(const std::string& path, std::string_view what, size_t maxBytes,
                                            std::string_view sizeText);

}  // namespace engine
