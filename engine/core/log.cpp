/*
 * Sends each message to the chosen standard stream and, while a capture runs, also keeps it in a
 * list. Sink, capture flag and list share one static state, built on first use, so logging works
 * even during static initialisation. The lookups read that list, which keeps its lines after a
 * capture stops, until it is cleared or a new capture starts.
 */
#include "engine/core/log.h"

#include <cstdio>
#include <mutex>

namespace engine {
namespace {
struct LogState {
    std::mutex mutex;  // workers (prefs writer, service stand-ins) may log too
    Log::Sink sink = Log::Sink::StdErr;
    bool capturing = false;
    std::vector<LogLine> lines;
};
LogState& state() {
    static LogState s;
    return s;
}
}  // namespace

void Log::info(std::string_view text) { write(LogLevel::Info, text); }
void Log::error(std::string_view text) { write(LogLevel::Error, text); }

void Log::write(LogLevel level, std::string_view text) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    if (s.sink != Sink::None) {
        std::FILE* out = s.sink == Sink::StdOut ? stdout : stderr;
        // The precision bounds the read, since a string_view need not end in a zero byte.
        std::fprintf(out, "%s%.*s\n", level == LogLevel::Error ? "ERROR: " : "", static_cast<int>(text.size()),
                     text.data());
        std::fflush(out);
    }
    // Independent of the sink: with Sink::None a line is still captured.
    if (s.capturing) s.lines.push_back({level, std::string(text)});
}

void Log::setSink(Sink sink) {
    std::lock_guard lock(state().mutex);
    state().sink = sink;
}

void Log::startCapture() {
    std::lock_guard lock(state().mutex);
    state().capturing = true;
    state().lines.clear();
}

void Log::stopCapture() {
    std::lock_guard lock(state().mutex);
    state().capturing = false;
}

const std::vector<LogLine>& Log::captured() { return state().lines; }

bool Log::contains(std::string_view text, LogLevel level) {
    for (const auto& l : state().lines)
        if (l.level == level && l.text == text) return true;
    return false;
}

void Log::clearCaptured() {
    std::lock_guard lock(state().mutex);
    state().lines.clear();
}

int LogCapture::indexOf(std::string_view text) const {
    const auto& ls = lines();
    // Compares text only, whatever the level.
    for (size_t i = 0; i < ls.size(); ++i)
        if (ls[i].text == text) return static_cast<int>(i);
    return -1;
}

}  // namespace engine
