#pragma once
// Which sprites and fonts exist, by asset name.
//
// The drawing model keeps asset names ("ui/button_primary" for assets/sprites/ui/button_primary.svg);
// the back end loads the files. A library is filled by the back end, by a test, or in headless runs
// by scanning assets/sprites (scanFolder). Asking for a name that is not in a filled library writes
// one error line for that name and gives nothing to draw. An empty library has not been filled at
// all: it accepts every name (sprites 100 x 100 pixels at 100 pixels per unit, pivot in the centre)
// without a word, so programs and tests that draw nothing need not fill it.
#include <glm/glm.hpp>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace engine {

struct SpriteInfo {
    std::string name;              // asset name, "ui/button_primary"
    std::string path;              // file the back end loads (empty when not known)
    glm::vec2 pixelSize{100.0f};   // texture size in pixels
    float pixelsPerUnit = 100.0f;  // texture pixels per world unit
    glm::vec2 pivot{0.5f};         // 0..1 from the lower-left corner
    glm::vec4 border{0.0f};        // 9-slice borders in pixels: left, bottom, right, top

    glm::vec2 worldSize() const { return pixelSize / pixelsPerUnit; }
};

class SpriteLibrary {
public:
    // Adds or replaces a sprite.
    void add(SpriteInfo info);
    bool contains(std::string_view name) const;
    const SpriteInfo* find(std::string_view name) const;  // no log; null when unknown
    // The sprite to draw for a name: null for an empty name; null plus one error line for an
    // unknown one; a default sprite for any name while the library is empty.
    const SpriteInfo* resolve(std::string_view name);
    bool setPivot(std::string_view name, glm::vec2 pivot);
    bool setBorder(std::string_view name, glm::vec4 border);

    // Adds every .svg and .png below `root` under its relative path without the extension, with
    // its pixel size read from the file. A file whose size cannot be read gets 100 x 100 and an
    // error line. Returns the number of sprites added; a missing folder logs an error and adds none.
    size_t scanFolder(const std::string& root, float pixelsPerUnit = 100.0f);

    size_t size() const { return sprites_.size(); }
    bool empty() const { return sprites_.empty(); }
    void clear();
    // Every sprite, by name.
    std::vector<const SpriteInfo*> all() const;

    // Asks the back end to make every sprite's picture ahead of the scenes that draw them, at
    // `scale` screen pixels per sprite pixel (a preloader does, while the screen waits). The back
    // end takes the request once (0: none waits).
    void requestWarmUp(float scale) { warmUpScale_ = scale; }
    float takeWarmUpRequest() { return std::exchange(warmUpScale_, 0.0f); }

private:
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::unordered_map<std::string, SpriteInfo, Hash, std::equal_to<>> sprites_;
    float warmUpScale_ = 0.0f;
    std::unordered_map<std::string, SpriteInfo, Hash, std::equal_to<>> stand_ins_;  // while empty
    std::set<std::string, std::less<>> reported_;
};

struct FontInfo {
    std::string name;  // "Quicksand-Bold"
    std::string path;  // the font file the back end opens
};

// Fonts by name. An empty name means the default font (the first one added unless setDefault
// names another). Unknown names log once, as sprites do; an
// empty library accepts every name.
class FontLibrary {
public:
    void add(std::string name, std::string path);
    void setDefault(std::string name) { default_ = std::move(name); }
    const std::string& defaultFont() const { return default_; }
    bool contains(std::string_view name) const;
    const FontInfo* resolve(std::string_view name);
    bool empty() const { return fonts_.empty(); }

private:
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::unordered_map<std::string, FontInfo, Hash, std::equal_to<>> fonts_;
    std::unordered_map<std::string, FontInfo, Hash, std::equal_to<>> stand_ins_;
    std::set<std::string, std::less<>> reported_;
    std::string default_;
};

// Pixel size of an SVG (width/height attributes, else the viewBox) or PNG file's bytes.
bool readImageSize(std::string_view fileBytes, bool isSvg, glm::vec2& size);

}  // namespace engine
