#pragma once
// The parts of the screen a frame changes, found by comparing its draw list with the one painted
// before: an item that moved, changed, came or went damages where it was and where it is. A window
// that keeps its picture between presents repaints only those parts.
//
//   damage.setTextBounds([&](const DrawItem& i) { return painter.textBounds(i); });
//   fingerprint(list, &prints);                               // each item's, once a frame
//   const auto& areas = damage.compare(list, shake, prints);  // empty: nothing to repaint
//   painter.draw(list, shake, areas);                         // repaints those alone
//
// The areas are chosen by what they cost to paint: their pixels, and for each one more the work of
// going through the list again (more calls to the renderer). Near ones are merged while a merge costs
// less than it saves, and the whole screen is taken when that is cheaper.
#include <SDL2/SDL_rect.h>

#include <cstdint>
#include <functional>
#include <glm/glm.hpp>
#include <span>
#include <vector>

#include "engine/render/draw_list.h"

namespace engine::sdl {

// Chooses the areas to repaint by what they cost: near ones are merged while a merge costs less
// than it saves (overlapping ones always save their common part), at most kMaxAreas are kept, and
// the whole screen is taken when one pass over it costs less. Keeps its buffers between calls.
class AreaMerge {
public:
    // At most this many areas; closer ones are merged into one.
    static constexpr size_t kMaxAreas = 8;
    // What one more area costs, as pixels painted: this share of the screen's.
    static constexpr int64_t kAreaCostShare = 48;

    // Merges `areas` (on a screen of `size`); true when any were merged or the screen taken.
    bool operator()(std::vector<SDL_Rect>& areas, glm::ivec2 size);

private:
    std::vector<int64_t> saving_;  // kept between calls
    std::vector<bool> alive_;
};

class Damage {
public:
    // Where a text item's lines land on the screen (a world text's without the world's offset).
    // Without it, a text is taken to reach as far as its lines could: the screen's width.
    using TextBounds = std::function<SDL_FRect(const DrawItem&)>;
    void setTextBounds(TextBounds f) { textBounds_ = std::move(f); }

    // The areas where `list` (its world items moved by worldOffset, its UI not) differs from the
    // list compared before: none when nothing changed; the whole screen after reset() or when the
    // screen's size, the background colour or the world's offset changed, or when the damage
    // covers most of it anyway. `prints` are the items' fingerprints (fingerprint() in draw_list.h).
    const std::vector<SDL_Rect>& compare(const DrawList& list, glm::vec2 worldOffset, std::span<const uint64_t> prints);
    // The picture on the screen is gone: the next comparison damages everything.
    void reset() { valid_ = false; }

    // The software renderer draws an upright UI picture (one quad of one colour, its texture
    // following its edges) as a copy between whole pixels: what it paints changes only when an
    // edge lands on another pixel, or while its size is near its texture's (then the painter
    // puts it one texel on a pixel). This gives such items prints of those pixels instead of
    // where between them they lie, so a picture drifting a fraction of a pixel a frame is no
    // change until it shows one. `texels` is the size in texels of what an item drawn `size`
    // pixels big draws from now, `art` its texture points at its left, top, right and bottom edges
    // (zero: not known). Returns the list's print over the new `prints`.
    using Texels = std::function<glm::vec2(const DrawItem&, glm::ivec2 size, glm::vec4 art)>;
    uint64_t wholePixelPrints(const DrawList& list, std::vector<uint64_t>& prints, const Texels& texels);

private:
    struct Item {
        uint64_t print = 0;
        SDL_Rect bounds{0, 0, 0, 0};
    };
    SDL_Rect boundsOf(const DrawList& list, const DrawItem& item, glm::vec2 worldOffset) const;
    void add(const SDL_Rect& r);

    TextBounds textBounds_;
    DrawList pixels_;  // wholePixelPrints()'s: one item as the painter places it
    std::vector<Item> last_, next_;
    std::vector<SDL_Rect> areas_;
    AreaMerge merge_;
    Screen screen_;
    Color clear_;
    glm::vec2 offset_{0.0f};
    bool valid_ = false;
};

}  // namespace engine::sdl
