#pragma once
// Text through SDL2_ttf: fonts by file and pixel size, lines broken and laid out in a box, each
// line rasterised once in white (the painter tints it) onto a shared page, so the texts of a frame
// draw from one texture (a few geometry calls), and kept while it is drawn. A text's layout is kept
// too, so a text that does not change is neither measured nor shaped again.
//
// SDL_ttf has no glyph fallback, so a line with a character its font lacks is drawn with the
// fallback font instead. A font that cannot be opened writes one error line and the fallback
// font is used; with no font at all, texts draw nothing.
#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <cstdint>
#include <functional>
#include <glm/glm.hpp>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "engine/render/renderers.h"
#include "engine/sdl/atlas.h"
#include "engine/sdl/raster_worker.h"

namespace engine::sdl {

class FontCache {
public:
    explicit FontCache(std::string fallbackPath = {}) : fallback_(std::move(fallbackPath)) {}
    ~FontCache();
    FontCache(const FontCache&) = delete;
    FontCache& operator=(const FontCache&) = delete;

    void setFallback(std::string path) { fallback_ = std::move(path); }
    const std::string& fallback() const { return fallback_; }
    // The font of a file at a pixel size; the fallback font when the file fails; null when both fail.
    TTF_Font* get(const std::string& path, int pixelSize);
    // Whether the font has every character of a UTF-8 text.
    static bool covers(TTF_Font* font, std::string_view utf8);

private:
    TTF_Font* open(const std::string& path, int pixelSize);
    std::string fallback_;
    std::map<std::pair<std::string, int>, TTF_Font*> fonts_;  // null: failed
    std::set<std::string> reported_;
};

// One laid-out line: where it goes in the text's box, in pixels from the box's top-left corner.
struct TextLine {
    std::string text;
    glm::vec2 offset{0.0f};
    glm::vec2 size{0.0f};
};

// Splits at line breaks and, when wrapping, between words to fit `boxWidth` pixels (a word longer
// than the box gets a line of its own), then places the lines in the box by `alignment`.
// `measure` gives a text's width in pixels.
std::vector<TextLine> layoutText(std::string_view text, glm::vec2 boxSize, TextAnchor alignment, bool wrap,
                                 float lineHeight, const std::function<float(std::string_view)>& measure);

class TextCache {
    struct Entry;

public:
    TextCache(SDL_Renderer* renderer, FontCache& fonts) : renderer_(renderer), fonts_(fonts) {}
    ~TextCache();
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;

    // Where a line's white picture is: a shared page (or, for a line too big for one, a texture of
    // its own) and its rectangle in it.
    struct Line {
        SDL_Texture* texture = nullptr;
        SDL_FRect uv{0.0f, 0.0f, 1.0f, 1.0f};  // in 0..1 of the texture
        glm::ivec2 size{0};                    // pixels
    };
    // What decides a text's layout.
    struct Params {
        std::string_view text;
        std::string_view font;  // the font file asked for
        int pixelSize = 0;
        glm::vec2 box{0.0f};  // pixels
        TextAnchor alignment = TextAnchor::UpperLeft;
        bool wrap = false;
        float lineSpacing = 1.0f;
    };
    class Layout {
    public:
        struct Placed {
            glm::vec2 offset{0.0f};  // from the box's top-left corner, pixels
            const Line& line() const;

        private:
            friend class TextCache;
            Entry* entry = nullptr;
        };
        std::vector<Placed> lines;  // empty lines left out

    private:
        friend class TextCache;
        uint64_t lastUsed = 0;
    };

    // A text's lines, placed in its box. Kept while the text is drawn: an unchanged text costs a
    // lookup. Valid until the next endFrame; the lines' places may move when a page is repacked
    // (see moves()), so read them after laying out every text of a frame.
    const Layout& layout(const Params& p);
    // The line's picture; no texture for an empty line or when no font works.
    Line line(const std::string& fontPath, int pixelSize, const std::string& text);
    // A small white square on a page, for plain colour fills to draw from the texts' texture (one
    // call with the texts over them). Valid as a line is (see layout).
    Line solid();
    // The font file to draw a text with: the fallback when the font lacks one of its characters.
    std::string choose(const std::string& fontPath, int pixelSize, std::string_view text);
    // Frees lines and layouts not drawn for a while; call once a frame.
    void endFrame();
    // endFrame calls so far; a layout asked for now is used in frame frames().
    uint64_t frames() const { return frame_; }
    // Calls `f` with every layout kept that was used in frame `frame` or later (what a screen
    // laid out, to lay it out again ahead at a later launch).
    void usedSince(uint64_t frame, const std::function<void(const Params&)>& f) const;
    // Counts lines moved to another place (a full page repacked).
    uint64_t moves() const { return moves_; }
    size_t size() const { return lines_.size(); }
    size_t layouts() const { return layouts_.size(); }
    size_t pages() const;

    static constexpr int kPageSide = 1024;
    static constexpr int kPad = 2;  // edge pixels repeated around a line on a page, for linear filtering
    static constexpr uint64_t kKeepFrames = 120;

private:
    struct Entry {
        Line line;
        int page = -1;  // -1: line.texture is its own
        AtlasRect slot;
        SurfacePtr pixels;  // with its padding, to place it again when its page is repacked
        uint64_t lastUsed = 0;
    };
    struct Page {
        SDL_Texture* texture = nullptr;  // null: a freed page, to be made again when needed
        AtlasPacker packer{kPageSide};
    };
    struct LayoutKey {
        std::string text, font;
        int pixelSize;
        glm::vec2 box;
        TextAnchor alignment;
        bool wrap;
        float lineSpacing;
    };
    struct KeyHash {
        using is_transparent = void;
        size_t operator()(const Params& p) const;
        size_t operator()(const LayoutKey& k) const;
    };
    struct KeyEqual {
        using is_transparent = void;
        bool operator()(const LayoutKey& a, const LayoutKey& b) const;
        bool operator()(const Params& a, const LayoutKey& b) const;
        bool operator()(const LayoutKey& a, const Params& b) const { return (*this)(b, a); }
    };
    static Params view(const LayoutKey& k);

    Entry& entry(const std::string& fontPath, int pixelSize, const std::string& text);
    // Puts a line's padded picture on a page (repacking one when all are full), else in a texture of its own.
    void place(Entry& e);
    bool placeOn(Entry& e, size_t page);
    bool placeAlone(Entry& e);
    void repack(size_t page);
    void release(Entry& e);

    SDL_Renderer* renderer_;
    FontCache& fonts_;
    // Node-based: layouts point at their lines, which stay where they are. A line is marked used
    // whenever a layout holding it is, so it outlives every layout that holds it.
    std::map<std::tuple<std::string, int, std::string>, Entry> lines_;
    std::unordered_map<LayoutKey, Layout, KeyHash, KeyEqual> layouts_;
    std::vector<Page> pages_;
    Entry solid_;  // solid()'s, kept once made
    uint64_t frame_ = 0;
    uint64_t moves_ = 0;
};

}  // namespace engine::sdl
