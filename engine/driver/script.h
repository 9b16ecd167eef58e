#pragma once
// Scripted play for headless runs: a text file of timed actions, one per line.
//
//   # comment                     blank lines and text after '#' are ignored
//   wait 1.5                      wait seconds of game time
//   wait 10f                      wait frames
//   press X Y / release X Y       primary pointer at screen pixel (X, Y)
//   move X Y                      pointer moves (held or not)
//   tap X Y                       press, and release one frame later
//   tap NAME / click NAME         tap the centre of the named UI object or scene object
//   touch-begin ID X Y, touch-move ID X Y, touch-end ID X Y    a finger
//   key NAME                      press and release a key (space up down left right escape enter f11);
//                                 space, up and down are also a tap that clicks nothing, as on the desktop
//   clock +SECONDS                advance the wall clock
//   clock YYYY-MM-DDTHH:MM:SS     set the wall clock
//   load N                        load the scene with build index N
//   screenshot FILE               write a PNG of the next drawn frame (where a renderer is present)
//   log TEXT                      write TEXT to the log
//   background / foreground       the application loses the focus (goes to the background) / gets it back
//   quit                          stop the program
// Actions run at the start of a frame, before the engine reads input; a wait holds the script, and
// a wait at its end holds the program. A UTF-8 byte-order mark at the start is skipped.
#include <functional>
#include <glm/glm.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/input.h"

namespace engine {

class World;
class Object;

struct ScriptAction {
    enum class Kind {
        WaitSeconds,
        WaitFrames,
        Press,
        Release,
        Move,
        Tap,
        TapNamed,
        TouchBegin,
        TouchMove,
        TouchEnd,
        KeyTap,
        ClockAdvance,
        ClockSet,
        Load,
        Screenshot,
        Log,
        AppPause,  // the application losing the focus (true) or getting it back (false)
        Quit
    };
    Kind kind;
    double number = 0.0;  // seconds, frames, scene index, clock seconds, finger id
    glm::vec2 point{0.0f};
    std::string text;  // name, file, ISO time, log text
    Key key = Key::Space;
    int line = 0;
};

struct ScriptParseResult {
    std::vector<ScriptAction> actions;
    std::string error;  // "FILE:LINE: message" when it failed
    bool ok() const { return error.empty(); }
};

// Longer scripts are refused (a script is typed by hand; /dev/zero is not one).
inline constexpr size_t kMaxScriptBytes = 1u << 20;

ScriptParseResult parseScript(const std::string& text, const std::string& fileName);
// Reads a regular file of at most kMaxScriptBytes; anything else is an error.
ScriptParseResult loadScript(const std::string& path);

// Runs a parsed script against a world, one call per frame.
class ScriptPlayer {
public:
    // Where a named object sits on the screen; provided by the UI and drawing layer.
    using Locator = std::function<std::optional<glm::vec2>(World&, const std::string& name)>;
    // False when there is nothing to take a picture with.
    using ScreenshotHook = std::function<bool(const std::string& file)>;

    explicit ScriptPlayer(std::vector<ScriptAction> actions) : actions_(std::move(actions)) {}
    void setLocator(Locator l) { locator_ = std::move(l); }
    void setScreenshotHook(ScreenshotHook h) { screenshot_ = std::move(h); }

    // Call before each frame.
    void beforeFrame(World& world);
    bool quitRequested() const { return quit_; }
    // Every action done, the last wait over and the last tap or key let go.
    bool finished() const {
        return next_ >= actions_.size() && !releasePending_ && !virtualReleasePending_ && keyReleases_.empty() &&
               touchEnds_.empty() && waitUntil_ < 0.0 && waitFrames_ == 0;
    }

private:
    std::vector<ScriptAction> actions_;
    size_t next_ = 0;
    double waitUntil_ = -1.0;
    long long waitFrames_ = 0;
    bool quit_ = false;
    bool releasePending_ = false;
    bool virtualReleasePending_ = false;
    glm::vec2 releaseAt_{0.0f};
    std::vector<std::pair<int, glm::vec2>> touchEnds_;
    std::vector<Key> keyReleases_;
    Locator locator_;
    ScreenshotHook screenshot_;
};

std::optional<Key> keyFromName(const std::string& name);

}  // namespace engine
