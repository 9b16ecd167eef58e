/*
 * Parses settings text line by line and hands each value to the setter that the table lists under
 * "section.key". A bad line is logged with its source and number and parsing goes on, so one
 * mistake does not end the run. readSettingsFile() fetches such text from disk and returns nothing
 * after a failed read, which it has already logged.
 */
#include "engine/core/settings_file.h"

#include <set>

#include "engine/core/file_io.h"
#include "engine/core/log.h"

namespace engine {

// Returns a view into the same characters, so the result lives no longer than the caller's text.
std::string_view trimSpaces(std::string_view s) {
    const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
    return s;
}

void applySettings(std::string_view input, std::string_view source, const SettingTable& table) {
    std::set<std::string, std::less<>> seen;
    std::string section;
    bool skipping = false;  // inside a section whose line was broken
    int lineNo = 0;
    auto complain = [&](const std::string& what) {
        Log::error(std::string(source) + ":" + std::to_string(lineNo) + ": " + what);
    };
    while (!input.empty()) {
        ++lineNo;
        const size_t nl = input.find('\n');
        std::string_view line = trimSpaces(input.substr(0, nl));
        input = nl == std::string_view::npos ? std::string_view() : input.substr(nl + 1);
        // A UTF-8 byte order mark would otherwise hide a '[' or '#' at the start of the text.
        if (lineNo == 1 && line.starts_with("\xEF\xBB\xBF")) line = trimSpaces(line.substr(3));
        if (line.empty() || line.front() == '#' || line.front() == ';') continue;
        if (line.front() == '[') {
            if (line.back() != ']' || line.size() < 3) {
                complain("a section line must read [name]; the lines up to the next section are skipped.");
                skipping = true;
                continue;
            }
            skipping = false;
            section = std::string(trimSpaces(line.substr(1, line.size() - 2)));
            continue;
        }
        const size_t eq = line.find('=');
        // Tested before skipping, so a line without '=' is reported even inside a skipped section.
        if (eq == std::string_view::npos) {
            complain("a setting line must read key = value; it is skipped.");
            continue;
        }
        if (skipping) continue;
        // Only the first '=' splits, so a value may hold more of them. A key above the first
        // section line gets an empty section name, as in ".volume".
        const std::string key = section + "." + std::string(trimSpaces(line.substr(0, eq)));
        const std::string_view value = trimSpaces(line.substr(eq + 1));
        auto it = table.find(key);
        if (it == table.end()) {
            complain("unknown setting " + key + "; it is skipped.");
            continue;
        }
        // The set covers the whole text, so a key repeated under a second section line of the same
        // name counts too.
        if (!seen.insert(key).second) complain(key + " is set twice; the later value is used.");
        if (std::string why = it->second(value); !why.empty())
            complain(key + " must be " + why + "; the built-in value is kept.");
    }
}

std::optional<std::string> readSettingsFile(const std::string& path, std::string_view what, size_t maxBytes,
                                            std::string_view sizeText) {
    // A FIFO, a device or a folder in the file's place is refused without waiting on it.
    FileReadResult file = readRegularFile(path, maxBytes);
    if (file.failure == ReadFailure::TooLarge) {
        Log::error("The " + std::string(what) + " " + path + " are larger than " + std::string(sizeText) +
                   "; the built-in settings are used.");
        return std::nullopt;
    }
    if (!file) {
        Log::error("Cannot read the " + std::string(what) + " " + path + "; the built-in settings are used.");
        return std::nullopt;
    }
    // A member is not moved on return by itself; without std::move the text would be copied.
    return std::move(file.bytes);
}

}  // namespace engine
