#include "engine/sdl/atlas.h"

#include <algorithm>

namespace engine::sdl {
namespace {

// Shelf heights in steps of 8 pixels, so pictures of nearly one height share a shelf.
int shelfHeight(int h) { return (h + 7) / 8 * 8; }

}  // namespace

std::optional<AtlasRect> AtlasPacker::allocate(int w, int h) {
    if (w <= 0 || h <= 0 || w > side_ || h > side_) return std::nullopt;
    const int sh = shelfHeight(h);
    // The shortest shelf of a fitting height (an empty one of any height, else at most a quarter
    // taller) with a gap wide enough; else a new shelf on top.
    Shelf* best = nullptr;
    int bestX = 0;
    for (Shelf& s : shelves_) {
        const bool fits = s.used.empty() ? s.h >= sh : (s.h >= sh && s.h <= sh + sh / 4);
        if (!fits || (best && s.h >= best->h)) continue;
        int x = 0;
        bool found = false;
        for (const Span& u : s.used) {
            if (u.x - x >= w) {
                found = true;
                break;
            }
            x = u.x + u.w;
        }
        if (!found && side_ - x >= w) found = true;
        if (found) {
            best = &s;
            bestX = x;
        }
    }
    if (!best) {
        const int top = shelves_.empty() ? 0 : shelves_.back().y + shelves_.back().h;
        const int height = std::min(sh, side_ - top);
        if (height < h) return std::nullopt;
        shelves_.push_back({top, height, {}});
        best = &shelves_.back();
        bestX = 0;
    }
    auto at =
        std::lower_bound(best->used.begin(), best->used.end(), bestX, [](const Span& s, int x) { return s.x < x; });
    best->used.insert(at, {bestX, w});
    used_ += int64_t(w) * h;
    return AtlasRect{bestX, best->y, w, h};
}

void AtlasPacker::release(const AtlasRect& r) {
    auto shelf = std::find_if(shelves_.begin(), shelves_.end(), [&](const Shelf& s) { return s.y == r.y; });
    if (shelf == shelves_.end()) return;
    auto& used = shelf->used;
    const auto gone = std::remove_if(used.begin(), used.end(), [&](const Span& s) { return s.x == r.x; });
    if (gone != used.end()) used_ -= int64_t(r.w) * r.h;
    used.erase(gone, used.end());
    // Empty shelves at the top give their height back.
    while (!shelves_.empty() && shelves_.back().used.empty()) shelves_.pop_back();
}

}  // namespace engine::sdl
