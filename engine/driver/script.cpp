/*
 * Turns the text of a script into a list of timed actions and plays them into the world's input,
 * clock and scenes. parseScript() checks the form of each line, so the player uses the values
 * without testing them again. beforeFrame() is to be called once ahead of each frame: it sends the
 * releases owed from the frame before, then honours a running wait, then plays actions until one
 * of them needs a frame to pass. next_ marks the place in the list between calls.
 */
#include "engine/driver/script.h"

#include <charconv>
#include <cmath>
#include <sstream>

#include "engine/core/file_io.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"

namespace engine {
namespace {

// Splits at white space, which includes the carriage return of a Windows line ending, and so never
// gives an empty word.
std::vector<std::string> words(const std::string& line) {
    std::vector<std::string> out;
    std::istringstream in(line);
    std::string w;
    while (in >> w) out.push_back(w);
    return out;
}

// from_chars takes no plus sign, so one is skipped: "+5" reads as 5. Infinity and NaN are refused
// here, which lets callers test only the range.
bool toDouble(const std::string& s, double& v) {
    const char* b = s.data();
    const char* e = b + s.size();
    if (b != e && *b == '+') ++b;
    auto r = std::from_chars(b, e, v);
    return r.ec == std::errc() && r.ptr == e && std::isfinite(v);
}

constexpr double kMaxPixel = 1e6;                          // far beyond any screen
// The product is 3162240000, more than a 32-bit int holds; starting with 100.0 makes every
// multiplication a double one. The limit holds for one step, not for the sum of several.
constexpr double kMaxClockStep = 100.0 * 366 * 24 * 3600;  // the wall clock's dates stay dates

bool toInt(const std::string& s, int& v) {
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

}  // namespace

std::optional<Key> keyFromName(const std::string& n) {
    static const std::pair<const char*, Key> names[] = {
        {"space", Key::Space}, {"up", Key::Up},         {"down", Key::Down},   {"left", Key::Left},
        {"right", Key::Right}, {"escape", Key::Escape}, {"enter", Key::Enter}, {"f11", Key::F11}};
    for (auto& [s, k] : names)
        if (n == s) return k;
    return std::nullopt;
}

ScriptParseResult parseScript(const std::string& text, const std::string& file) {
    ScriptParseResult res;
    // A byte-order mark some editors write is not part of the first line.
    const std::string_view bom = "\xEF\xBB\xBF";
    std::istringstream in(text.starts_with(bom) ? text.substr(bom.size()) : text);
    std::string raw;
    int lineNo = 0;
    // Drops the actions read so far, so a script with one bad line plays nothing at all. The
    // message starts with the file and the line, counted from 1.
    auto fail = [&](const std::string& msg) {
        res.error = file + ":" + std::to_string(lineNo) + ": " + msg;
        res.actions.clear();
        return res;
    };
    while (std::getline(in, raw)) {
        ++lineNo;
        // A # cuts the line wherever it stands, also inside a log text or a name. Without one,
        // find gives npos and substr keeps the whole line.
        std::string line = raw.substr(0, raw.find('#'));
        auto w = words(line);
        if (w.empty()) continue;
        ScriptAction a{};
        a.line = lineNo;
        const std::string& cmd = w[0];
        // The line after the action's name, spaces around it trimmed (names and log text).
        auto rest = [&] {
            // cmd is the line's first word, so the first match is the command itself. Spaces
            // inside the text are kept: "tap  Play  now " gives "Play  now".
            std::string t = line.substr(line.find(cmd) + cmd.size());
            t.erase(0, t.find_first_not_of(" \t"));
            // For an empty text npos + 1 wraps to 0, and the erase does nothing.
            t.erase(t.find_last_not_of(" \t\r") + 1);
            return t;
        };
        // Reads X and Y from the words at and at + 1, which must be the last on the line. a.point
        // is written only when both are good, so a failed try leaves the action as it was.
        auto point = [&](size_t at) {
            double x, y;
            if (w.size() != at + 2 || !toDouble(w[at], x) || !toDouble(w[at + 1], y)) return false;
            if (std::abs(x) > kMaxPixel || std::abs(y) > kMaxPixel) return false;  // kept as floats
            a.point = {static_cast<float>(x), static_cast<float>(y)};
            return true;
        };
        if (cmd == "wait") {
            if (w.size() != 2) return fail("wait takes one value, seconds or frames (10f)");
            std::string v = w[1];
            // A final f means frames: "10f" waits ten frames, "10" ten seconds.
            if (!v.empty() && v.back() == 'f') {
                int frames;
                if (!toInt(v.substr(0, v.size() - 1), frames) || frames < 0) return fail("bad frame count: " + v);
                a.kind = ScriptAction::Kind::WaitFrames;
                a.number = frames;
            } else {
                if (!toDouble(v, a.number) || a.number < 0) return fail("bad number of seconds: " + v);
                a.kind = ScriptAction::Kind::WaitSeconds;
            }
        } else if (cmd == "press" || cmd == "release" || cmd == "move") {
            if (!point(1)) return fail(cmd + " takes X Y");
            a.kind = cmd == "press"     ? ScriptAction::Kind::Press
                     : cmd == "release" ? ScriptAction::Kind::Release
                                        : ScriptAction::Kind::Move;
        } else if (cmd == "tap" || cmd == "click") {
            // Anything that is not exactly two good coordinates counts as a name: "tap 10 20" is a
            // point, while "tap Level 3" looks for "Level 3".
            if (w.size() == 3 && point(1)) {
                a.kind = ScriptAction::Kind::Tap;
            } else if (w.size() >= 2) {
                a.kind = ScriptAction::Kind::TapNamed;
                a.text = rest();
            } else {
                return fail(cmd + " takes X Y or a name");
            }
        } else if (cmd == "touch-begin" || cmd == "touch-move" || cmd == "touch-end") {
            int id;
            if (w.size() != 4 || !toInt(w[1], id) || !point(2)) return fail(cmd + " takes ID X Y");
            // The finger's id travels in the same double as the other numbers, which holds every
            // int exactly.
            a.number = id;
            a.kind = cmd == "touch-begin"  ? ScriptAction::Kind::TouchBegin
                     : cmd == "touch-move" ? ScriptAction::Kind::TouchMove
                                           : ScriptAction::Kind::TouchEnd;
        } else if (cmd == "key") {
            if (w.size() != 2) return fail("key takes a key name");
            auto k = keyFromName(w[1]);
            if (!k) return fail("unknown key: " + w[1]);
            a.kind = ScriptAction::Kind::KeyTap;
            a.key = *k;
        } else if (cmd == "clock") {
            if (w.size() != 2) return fail("clock takes +SECONDS or YYYY-MM-DDTHH:MM:SS");
            // The word is never empty, so its first character can be read. The test for a negative
            // number below still matters, as "+-5" reads as -5.
            if (w[1][0] == '+') {
                if (!toDouble(w[1], a.number) || a.number < 0 || a.number > kMaxClockStep)
                    return fail("bad clock step (at most a hundred years): " + w[1]);
                a.kind = ScriptAction::Kind::ClockAdvance;
            } else {
                // Only checked here; the text is kept and parsed again when played, where the
                // result is used without a test.
                if (!DateTime::parseIso(w[1])) return fail("bad time: " + w[1]);
                a.kind = ScriptAction::Kind::ClockSet;
                a.text = w[1];
            }
        } else if (cmd == "load") {
            int n;
            if (w.size() != 2 || !toInt(w[1], n) || n < 0) return fail("load takes a scene index");
            a.kind = ScriptAction::Kind::Load;
            a.number = n;
        } else if (cmd == "screenshot") {
            if (w.size() != 2) return fail("screenshot takes a file name");
            a.kind = ScriptAction::Kind::Screenshot;
            a.text = w[1];
        } else if (cmd == "log") {
            a.kind = ScriptAction::Kind::Log;
            a.text = rest();
        } else if (cmd == "background" || cmd == "foreground") {
            if (w.size() != 1) return fail(cmd + " takes nothing");
            a.kind = ScriptAction::Kind::AppPause;
            // Both commands share one kind of action, with 1 for pause and 0 for resume.
            a.number = cmd == "background" ? 1 : 0;
        } else if (cmd == "quit") {
            if (w.size() != 1) return fail("quit takes nothing");
            a.kind = ScriptAction::Kind::Quit;
        } else {
            return fail("unknown action: " + cmd);
        }
        res.actions.push_back(std::move(a));
    }
    return res;
}

ScriptParseResult loadScript(const std::string& path) {
    // Only a regular file, read whole up to the limit: a FIFO, a folder or /dev/zero are refused.
    const FileReadResult file = readRegularFile(path, kMaxScriptBytes);
    if (!file) return {{}, path + ": cannot read the script (" + file.reason(kMaxScriptBytes) + ")"};
    return parseScript(file.bytes, path);
}

void ScriptPlayer::beforeFrame(World& world) {
    Input& in = world.input();
    // Releases go out before the waits are looked at, so a tap or key followed by a wait is held
    // for one frame and not for the whole wait.
    if (releasePending_) {
        in.pointerRelease(releaseAt_);
        releasePending_ = false;
    }
    for (auto& [id, p] : touchEnds_) in.touchEnd(id, p);
    touchEnds_.clear();
    for (Key k : keyReleases_) in.keyRelease(k);
    if (virtualReleasePending_) {
        in.virtualRelease();
        virtualReleasePending_ = false;
    }
    keyReleases_.clear();

    // The call that met the wait has already used one frame, so "wait 3f" stores 2: that call and
    // the next two return, and the fourth goes on.
    if (waitFrames_ > 0) {
        --waitFrames_;
        return;
    }
    // Game time of the frame about to run (the clock a time scale does not hold).
    const double now = world.time().time + world.time().unscaledDeltaTime;
    // A negative value means no wait is set. With a wait until 3, a time of 2.5 and a step of 0.5,
    // now is 3 and the script goes on in the frame that reaches 3. The margin absorbs rounding.
    if (waitUntil_ >= 0.0) {
        if (now + 1e-6 < waitUntil_) return;
        waitUntil_ = -1.0;
    }
    // next_ moves on before the action is played, so an action that returns is not played again on
    // the next call.
    while (next_ < actions_.size() && !quit_) {
        const ScriptAction& a = actions_[next_++];
        using K = ScriptAction::Kind;
        switch (a.kind) {
            case K::WaitSeconds:
                // The return makes even a wait of 0 seconds end this frame's actions, whereas
                // "wait 0f" goes straight on to the next one.
                waitUntil_ = world.time().time + a.number;
                return;
            case K::WaitFrames:
                if (a.number >= 1) {
                    waitFrames_ = static_cast<long long>(a.number) - 1;
                    return;
                }
                break;
            case K::Press:
                in.pointerPress(a.point);
                break;
            case K::Release:
                in.pointerRelease(a.point);
                break;
            case K::Move:
                in.pointerMove(a.point);
                break;
            case K::Tap:
                in.pointerPress(a.point);
                releasePending_ = true;
                releaseAt_ = a.point;
                return;  // the release needs the next frame
            case K::TapNamed: {
                // Without a locator, or when it finds nothing, the tap is logged and skipped, and
                // the script carries on in the same frame.
                std::optional<glm::vec2> p = locator_ ? locator_(world, a.text) : std::nullopt;
                if (!p) {
                    Log::error("Script line " + std::to_string(a.line) + ": nothing named \"" + a.text +
                               "\" is on the screen.");
                    break;
                }
                in.pointerMove(*p);
                in.pointerPress(*p);
                releasePending_ = true;
                releaseAt_ = *p;
                return;
            }
            case K::TouchBegin:
                in.touchBegin(static_cast<int>(a.number), a.point);
                break;
            case K::TouchMove:
                in.touchMove(static_cast<int>(a.number), a.point);
                break;
            case K::TouchEnd:
                in.touchEnd(static_cast<int>(a.number), a.point);
                break;
            case K::KeyTap:
                // The press and its release must fall in different frames, so the release is
                // queued and the return leaves the following actions to a later call.
                in.keyPress(a.key);
                keyReleases_.push_back(a.key);
                // As in the window build, these keys are also a tap that clicks nothing.
                if (isTapKey(a.key)) {
                    in.virtualPress();
                    virtualReleasePending_ = true;
                }
                return;
            case K::ClockAdvance:
                world.clock().advance(a.number);
                break;
            case K::ClockSet:
                // Setting a time needs a ManualClock; with another kind the cast gives null and
                // the action does nothing.
                if (auto* m = dynamic_cast<ManualClock*>(&world.clock())) m->set(*DateTime::parseIso(a.text));
                break;
            case K::Load:
                world.loadScene(static_cast<int>(a.number));
                break;
            case K::Screenshot:
                // The hook may also answer false, as the driver's does when the back end has no
                // capture, and that logs the same error.
                if (!screenshot_ || !screenshot_(a.text))
                    Log::error("Script line " + std::to_string(a.line) + ": no renderer to take a screenshot.");
                break;
            case K::Log:
                Log::info(a.text);
                break;
            case K::AppPause:
                world.applicationPaused(a.number != 0);
                break;
            case K::Quit:
                // The loop tests quit_ too, so later calls play no further actions.
                quit_ = true;
                return;
        }
    }
}

}  // namespace engine
