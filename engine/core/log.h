#pragma once
// The engine's log: plain sentences at info or error level, one line per message. The window
// build writes to standard error, headless runs to standard output; errors are marked "ERROR: ".
// Tests install a capture and read the lines back.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Error };

struct LogLine {
    LogLevel level;
    std::string text;
};

class Log {
public:
    enum class Sink { StdErr, StdOut, None };

    static void info(std::string_view text);
    static void error(std::string_view text);
    static void write(LogLevel level, std::string_view text);

    static void setSink(Sink sink);

    // Every line written from now on is also kept in memory until stopCapture().
    static void startCapture();
    static void stopCapture();
    static const std::vector<LogLine>& captured();
    static bool contains(std::string_view text, LogLevel level);  // a captured line equal to text
    static void clearCaptured();
};

// Starts a capture for one scope (tests).
class LogCapture {
public:
    LogCapture() { Log::startCapture(); }
    ~LogCapture() { Log::stopCapture(); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    const std::vector<LogLine>& lines() const { return Log::captured(); }
    bool has(std::string_view text, LogLevel level = LogLevel::Info) const { return Log::contains(text, level); }
    bool hasError(std::string_view text) const { return Log::contains(text, LogLevel::Error); }
    // Index of the first line equal to text, or -1.
    int indexOf(std::string_view text) const;
};

}  // namespace engine
