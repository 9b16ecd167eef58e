/*
 * Keeps a text file of what a screen laid out and drew in its first frames, and at a later launch
 * replays it while the scene before that screen shows. ScreenRecord::write and read turn a record
 * into lines of words and back, with Words refusing malformed or out-of-range ones.
 * ScreenWarmUp::start loads the file and enters Waiting. From then on step feeds texts and
 * pictures to the caches each frame until the scene number changes, then counts the new scene's
 * frames until finish writes a fresh record. Until start has run with a file path, step does
 * nothing.
 */
#include "engine/sdl/screen_warm_up.h"

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "engine/core/file_io.h"
#include "engine/core/log.h"

namespace engine::sdl {
namespace {
// read compares the first line with this whole text. Any change to the line layout needs a new
// header, or files already on disk would be parsed by the wrong rules.
constexpr std::string_view kHeader = "screen-warm-up 1";

// std::bit_cast is missing from the web build's library.
template <class To, class From>
To bitsOf(From v) {
    static_assert(sizeof(To) == sizeof(From));
    To out;
    // Copying the bytes is defined behaviour where a pointer cast would break the aliasing rules.
    // Both types must be trivially copyable, as float and uint32_t are.
    std::memcpy(&out, &v, sizeof out);
    return out;
}

// Strings as one word: bytes outside '!'..'~', and '%', as %XX.
void putString(std::string& out, std::string_view s) {
    static const char hex[] = "0123456789ABCDEF";
    // The put functions write their separating space first, so a line starts with its bare kind
    // word. The string "a b%" comes out as a%20b%25 after that space.
    out += ' ';
    if (s.empty()) out += '%';  // a lone '%': the empty string
    for (const char c : s) {
        // Unsigned, so a UTF-8 byte such as 0xC3 gives the digit indexes 12 and 3; a negative char
        // would index before the table.
        const auto b = static_cast<unsigned char>(c);
        if (b > ' ' && b < 127 && b != '%') {
            out += c;
        } else {
            out += '%';
            out += hex[b >> 4];
            out += hex[b & 15];
        }
    }
}

void putInt(std::string& out, long v) {
    out += ' ';
    out += std::to_string(v);
}

// Floats bit for bit, as the caches compare them.
void putFloat(std::string& out, float v) {
    char b[12];
    // Zero-padded to the eight digits number() insists on: 1.0f gives 3f800000. With the space and
    // the ending null this fills 10 of the 12 bytes.
    std::snprintf(b, sizeof b, " %08x", bitsOf<uint32_t>(v));
    out += b;
}

void putKnots(std::string& out, const Knots& k) {
    // All four slots are written whatever n is, so an axis takes nine words and knots() reads it
    // without branching on n.
    putInt(out, k.n);
    for (int v : k.at) putInt(out, v);
    for (float v : k.t) putFloat(out, v);
}

// Reads the words of one line, each call the next; any failure sticks.
class Words {
public:
    explicit Words(std::string_view line) : rest_(line) {}
    bool ok() const { return ok_; }
    bool done() const { return ok_ && rest_.empty(); }

    std::string_view word() {
        if (!ok_ || rest_.empty()) return fail();
        const size_t end = rest_.find(' ');
        const std::string_view w = rest_.substr(0, end);
        rest_ = end == std::string_view::npos ? std::string_view() : rest_.substr(end + 1);
        // Two spaces in a row give an empty word, which fails; an empty string has to be written
        // as a lone percent sign.
        if (w.empty()) return fail();
        return w;
    }
    long integer(long lo, long hi) {
        const std::string_view w = word();
        long v = 0;
        const auto r = std::from_chars(w.data(), w.data() + w.size(), v);
        // The number must fill the whole word: 12x stops at the x and fails. The value returned on
        // failure is lo, which is in range, so callers can cast it or index with it before the
        // line is checked.
        if (!ok_ || r.ec != std::errc() || r.ptr != w.data() + w.size() || v < lo || v > hi) {
            fail();
            return lo;
        }
        return v;
    }
    float number() {
        const std::string_view w = word();
        uint32_t bits = 0;
        const auto r = std::from_chars(w.data(), w.data() + w.size(), bits, 16);
        const float v = bitsOf<float>(bits);
        // A shortened word such as 3f80 is refused rather than read as a different float, and
        // infinities and NaN are kept out of the record.
        if (!ok_ || w.size() != 8 || r.ec != std::errc() || r.ptr != w.data() + w.size() || !std::isfinite(v)) {
            fail();
            return 0.0f;
        }
        return v;
    }
    std::string string() {
        const std::string_view w = word();
        std::string s;
        if (w == "%") return s;
        for (size_t i = 0; ok_ && i < w.size(); ++i) {
            if (w[i] != '%') {
                s += w[i];
                continue;
            }
            unsigned b = 0;
            // Both digits must lie inside the word. In a%20b the escape starts at index 1, and 1 +
            // 2 is below the length 5, so a space is added and the loop goes on at b. A word
            // ending in %2 takes the error branch.
            const auto r = i + 2 < w.size() ? std::from_chars(w.data() + i + 1, w.data() + i + 3, b, 16)
                                            : std::from_chars_result{w.data(), std::errc::invalid_argument};
            if (r.ec != std::errc() || r.ptr != w.data() + i + 3) {
                fail();
                break;
            }
            s += char(b);
            i += 2;
        }
        return s;
    }
    // Rising from 0 to `side` (pictures) and from 0 to 1 (art), as the painter asks for them.
    Knots knots(int side) {
        Knots k;
        // A failed read gives 2 here, so the index k.n - 1 below stays inside the arrays.
        k.n = int(integer(2, 4));
        for (int& v : k.at) v = int(integer(0, TextureCache::kMaxRasterSide));
        for (float& v : k.t) v = number();
        if (!ok_ || k.at[0] != 0 || k.at[k.n - 1] != side || k.t[0] != 0.0f || k.t[k.n - 1] != 1.0f) fail();
        // Equal neighbours are refused as well as falling ones, so no stretch between two knots is
        // empty. Slots from n onwards are not compared.
        for (int i = 1; ok_ && i < k.n; ++i)
            if (k.at[i] <= k.at[i - 1] || !(k.t[i] > k.t[i - 1])) fail();
        return k;
    }

private:
    std::string_view fail() {
        ok_ = false;
        return {};
    }
    std::string_view rest_;
    bool ok_ = true;
};
}  // namespace

std::string ScreenRecord::write() const {
    std::string out(kHeader);
    out += "\nscreen";
    putInt(out, screen.x);
    putInt(out, screen.y);
    out += '\n';
    for (const Text& t : texts) {
        if (t.font.empty()) continue;  // no font to lay it out with
        out += "text";
        putInt(out, t.pixelSize);
        putFloat(out, t.box.x);
        putFloat(out, t.box.y);
        putInt(out, long(t.alignment));
        putInt(out, t.wrap ? 1 : 0);
        putFloat(out, t.lineSpacing);
        putString(out, t.font);
        putString(out, t.text);
        out += '\n';
    }
    for (const Scaled& p : sprites) {
        out += "sprite";
        putString(out, p.sprite);
        putFloat(out, p.scale);
        out += '\n';
    }
    for (const Picture& p : pictures) {
        out += "picture";
        putString(out, p.sprite);
        putInt(out, p.shape.size.x);
        putInt(out, p.shape.size.y);
        putKnots(out, p.shape.cols);
        putKnots(out, p.shape.rows);
        out += '\n';
    }
    return out;
}

std::optional<ScreenRecord> ScreenRecord::read(std::string_view bytes) {
    if (bytes.size() > kMaxBytes) return std::nullopt;
    ScreenRecord r;
    bool header = false, screen = false;
    while (!bytes.empty()) {
        const size_t end = bytes.find('\n');
        if (end == std::string_view::npos) return std::nullopt;  // cut short
        const std::string_view line = bytes.substr(0, end);
        bytes.remove_prefix(end + 1);
        if (!header) {
            if (line != kHeader) return std::nullopt;
            header = true;
            continue;
        }
        Words w(line);
        const std::string_view kind = w.word();
        // The second line must give the size. A second screen line further down matches no kind
        // and makes the record invalid.
        if (!screen) {
            if (kind != "screen") return std::nullopt;
            r.screen.x = int(w.integer(1, 1 << 16));
            r.screen.y = int(w.integer(1, 1 << 16));
            screen = true;
        } else if (kind == "text" && r.texts.size() < kMaxItems) {
            // The cap is part of the branch condition, so a 257th text falls through to the last
            // branch and the whole record is refused, not shortened.
            Text t;
            t.pixelSize = int(w.integer(1, TextureCache::kMaxRasterSide));
            t.box.x = w.number();
            t.box.y = w.number();
            t.alignment = TextAnchor(w.integer(0, long(TextAnchor::LowerRight)));
            t.wrap = w.integer(0, 1) != 0;
            t.lineSpacing = w.number();
            t.font = w.string();
            t.text = w.string();
            if (t.font.empty()) return std::nullopt;
            r.texts.push_back(std::move(t));
        } else if (kind == "sprite" && r.sprites.size() < kMaxItems) {
            Scaled p;
            p.sprite = w.string();
            p.scale = w.number();
            if (!(p.scale > 0.0f)) return std::nullopt;
            r.sprites.push_back(std::move(p));
        } else if (kind == "picture" && r.pictures.size() < kMaxItems) {
            Picture p;
            p.sprite = w.string();
            p.shape.size.x = int(w.integer(1, TextureCache::kMaxRasterSide));
            p.shape.size.y = int(w.integer(1, TextureCache::kMaxRasterSide));
            p.shape.cols = w.knots(p.shape.size.x);
            p.shape.rows = w.knots(p.shape.size.y);
            r.pictures.push_back(std::move(p));
        } else {
            return std::nullopt;
        }
        // One check serves the whole line: a failure sticks in Words, so the fields above are read
        // without testing each. Words left over are refused too.
        if (!w.done()) return std::nullopt;
    }
    if (!screen) return std::nullopt;
    return r;
}

void ScreenWarmUp::start(int scene, glm::ivec2 screen, TextureCache& pictures, const SpriteLibrary& sprites) {
    if (file_.empty()) return;
    // Set before the file is read, because the early returns below must still lead to a recording
    // when the next scene comes. They leave ahead_ empty, so step then has nothing to make.
    state_ = State::Waiting;
    scene_ = scene;
    screen_ = screen;
    ahead_ = {};
    textsMade_ = 0;
    ReadOptions never;
    never.followLinks = false;
    const FileReadResult file = readRegularFile(file_, ScreenRecord::kMaxBytes, never);
    if (!file) {
        // No file yet is the normal state of a first launch, so that case is not logged.
        if (file.failure != ReadFailure::Open || file.error != ENOENT)
            Log::info("Cannot read the screen record " + file_ + ": " + file.reason(ScreenRecord::kMaxBytes) +
                      "; nothing of it made ahead.");
        return;
    }
    std::optional<ScreenRecord> r = ScreenRecord::read(file.bytes);
    if (!r) {
        Log::info("The screen record " + file_ + " is broken; nothing of it made ahead.");
        return;
    }
    if (r->screen != screen) return;  // another window size: its sizes would all differ
    // Texts whose font is gone would each log that it cannot be opened.
    std::error_code ec;
    // With ec passed, a path that cannot be examined counts as gone instead of throwing.
    std::erase_if(r->texts, [&](const ScreenRecord::Text& t) { return !std::filesystem::is_regular_file(t.font, ec); });
    // The scales are asked for once, here, while step repeats its requests for exact pictures and
    // texts. A sprite the library no longer has is skipped.
    for (const ScreenRecord::Scaled& p : r->sprites)
        if (const SpriteInfo* s = sprites.find(p.sprite)) pictures.warmUp(*s, p.scale);
    ahead_ = std::move(*r);
}

void ScreenWarmUp::step(int scene, glm::ivec2 screen, TextCache& texts, TextureCache& pictures,
                        const SpriteLibrary& sprites, double seconds) {
    if (state_ == State::Recording) {
        // step runs before the frame is drawn, so this counts the scene's frames already drawn: 1
        // at the first step after the switch.
        ++frames_;
        if (screen != record_.screen) {
            // Nothing is written on this path, so the file keeps its earlier record.
            state_ = State::Idle;  // resized: not a record of one size
            return;
        }
        // If the scene ends before its third frame, finish takes the texts instead, so they are
        // taken once either way.
        if (frames_ == kTextFrames) takeTexts(texts);
        // Taken before another scene draws anything.
        if (frames_ >= kPictureFrames || scene != scene_) finish(texts, pictures);
        return;
    }
    if (state_ != State::Waiting) return;
    if (scene != scene_) {
        // The next scene: its first frame is drawn after this.
        ahead_ = {};
        state_ = State::Recording;
        scene_ = scene;
        // Both marks are set before the new scene's first frame; takeTexts and finish later pass
        // them to the caches as the point to report from.
        textsFrom_ = texts.frames();
        drawsFrom_ = pictures.draws() + 1;
        frames_ = 0;
        record_ = {};
        record_.screen = screen;
        return;
    }
    if (screen != screen_) ahead_ = {};  // resized meanwhile: the next screen's sizes are others
    for (const ScreenRecord::Picture& p : ahead_.pictures)
        if (const SpriteInfo* s = sprites.find(p.sprite)) pictures.warmExact(*s, p.shape);
    using Clock = std::chrono::steady_clock;
    // The clock starts after the picture requests, so they do not use up the time meant for texts.
    const auto until = Clock::now() + std::chrono::duration<double>(seconds);
    for (size_t i = 0; i < ahead_.texts.size(); ++i) {
        // Texts below textsMade_ are looked up again on each step; from there on they are new and
        // need time left. With textsMade_ at 2, texts 0 and 1 are refreshed, then 2, 3 and so on
        // are made until the deadline. Text 0 is made whatever the time.
        if (i == textsMade_) {
            if (i > 0 && Clock::now() >= until) break;
            ++textsMade_;
        }
        const ScreenRecord::Text& t = ahead_.texts[i];
        // Laid out now, or looked up to keep it until the screen draws it.
        texts.layout({t.text, t.font, t.pixelSize, t.box, t.alignment, t.wrap, t.lineSpacing});
    }
}

void ScreenWarmUp::takeTexts(const TextCache& texts) {
    texts.usedSince(textsFrom_, [this](const TextCache::Params& p) {
        // Stops at the number read accepts. The strings are copied because the record may be
        // written as late as 177 frames after this.
        if (record_.texts.size() < ScreenRecord::kMaxItems)
            record_.texts.push_back(
                {std::string(p.text), std::string(p.font), p.pixelSize, p.box, p.alignment, p.wrap, p.lineSpacing});
    });
}

void ScreenWarmUp::finish(const TextCache& texts, const TextureCache& pictures) {
    state_ = State::Idle;
    if (frames_ < kTextFrames) takeTexts(texts);
    // Unlike exactSince, this call is given no starting mark.
    pictures.raisedScales([this](const std::string& sprite, float scale) {
        if (record_.sprites.size() < ScreenRecord::kMaxItems) record_.sprites.push_back({sprite, scale});
    });
    pictures.exactSince(drawsFrom_, [this](const std::string& sprite, const ExactShape& shape) {
        if (record_.pictures.size() < ScreenRecord::kMaxItems) record_.pictures.push_back({sprite, shape});
    });
    WriteOptions cache;
    cache.createFolders = true;
    cache.sync = false;  // made again when lost
    if (const WriteResult w = replaceFileDurably(file_, record_.write(), cache); !w)
        Log::info("Cannot keep the screen record " + file_ + ": " + w.reason());
    record_ = {};
}

}  // namespace engine::sdl
