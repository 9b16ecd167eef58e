#pragma once
// Text through SDL2_ttf: fonts by file and pixel size, lines broken and laid out in a box, each
// line rasterised once in white (the painter tints it) and kept while it is drawn.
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
#include <vector>

#include "engine/render/renderers.h"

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
public:
    TextCache(SDL_Renderer* renderer, FontCache& fonts) : renderer_(renderer), fonts_(fonts) {}
    ~TextCache();
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;

    struct Line {
        SDL_Texture* texture = nullptr;
        glm::ivec2 size{0};
    };
    // A white texture of one line; null texture for an empty line or when no font works.
    Line line(const std::string& fontPath, int pixelSize, const std::string& text);
    // The font file to draw a text with: the fallback when the font lacks one of its characters.
    std::string choose(const std::string& fontPath, int pixelSize, std::string_view text);
    // Frees lines not drawn for a while; call once a frame.
    void endFrame();
    size_t size() const { return lines_.size(); }

private:
    struct Entry {
        Line line;
        uint64_t lastUsed = 0;
    };
    SDL_Renderer* renderer_;
    FontCache& fonts_;
    std::map<std::tuple<std::string, int, std::string>, Entry> lines_;
    uint64_t frame_ = 0;
};

}  // namespace engine::sdl
