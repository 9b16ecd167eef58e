#include "engine/sdl/damage.h"

#include <algorithm>
#include <cmath>

namespace engine::sdl {

namespace {

// Filtering and the renderers' edge rules can colour a pixel or so past a shape's corners.
constexpr int kPad = 2;

int64_t areaOf(const SDL_Rect& r) { return int64_t(r.w) * int64_t(r.h); }

SDL_Rect unite(const SDL_Rect& a, const SDL_Rect& b) {
    SDL_Rect u;
    SDL_UnionRect(&a, &b, &u);
    return u;
}

}  // namespace

SDL_Rect Damage::boundsOf(const DrawList& list, const DrawItem& item, glm::vec2 worldOffset) {
    const SDL_Rect screen{0, 0, std::max(1, list.screen.width), std::max(1, list.screen.height)};
    const auto verts = list.verticesOf(item);
    if (verts.empty()) return screen;  // a world text: placed by the back end
    const glm::vec2 o = item.ui ? glm::vec2(0.0f) : worldOffset;
    glm::vec2 lo = verts[0].position, hi = lo;
    for (const DrawVertex& v : verts) lo = glm::min(lo, v.position), hi = glm::max(hi, v.position);
    lo += o;
    hi += o;
    if (item.kind == DrawKind::Text) {
        // Lines may run past their box, sideways and, when there are more than fit, above and
        // below it: take the screen's width and the height of every line the text could make.
        size_t lines = 1;
        for (char ch : item.text) lines += ch == '\n' || (item.wrap && ch == ' ');
        const float tall = float(lines) * item.fontPixelSize * std::max(1.0f, item.lineSpacing) * 1.5f;
        lo = {0.0f, lo.y - tall};
        hi = {float(screen.w), hi.y + tall};
    }
    if (!(lo.x == lo.x && lo.y == lo.y && hi.x == hi.x && hi.y == hi.y)) return screen;  // NaN
    const float big = 1e6f;
    const int x0 = int(std::floor(std::clamp(lo.x, -big, big))) - kPad;
    const int y0 = int(std::floor(std::clamp(lo.y, -big, big))) - kPad;
    const int x1 = int(std::ceil(std::clamp(hi.x, -big, big))) + kPad;
    const int y1 = int(std::ceil(std::clamp(hi.y, -big, big))) + kPad;
    const SDL_Rect r{x0, y0, x1 - x0, y1 - y0};
    SDL_Rect on{0, 0, 0, 0};
    return SDL_IntersectRect(&r, &screen, &on) ? on : SDL_Rect{0, 0, 0, 0};
}

void Damage::add(const SDL_Rect& r) {
    if (r.w <= 0 || r.h <= 0) return;
    areas_.push_back(r);
}

void Damage::merge() {
    if (areas_.size() > 32) {  // many changes: one area round them all
        for (size_t i = 1; i < areas_.size(); ++i) areas_[0] = unite(areas_[0], areas_[i]);
        areas_.resize(1);
    }
    // Merge the pair whose union wastes least until few enough remain; overlapping areas are
    // always merged, so no pixel is repainted twice over.
    for (;;) {
        size_t bi = 0, bj = 0;
        int64_t best = 0;
        bool found = false, overlap = false;
        for (size_t i = 0; i < areas_.size(); ++i)
            for (size_t j = i + 1; j < areas_.size(); ++j) {
                const SDL_Rect u = unite(areas_[i], areas_[j]);
                const int64_t waste = areaOf(u) - areaOf(areas_[i]) - areaOf(areas_[j]);
                const bool meet = SDL_HasIntersection(&areas_[i], &areas_[j]) == SDL_TRUE;
                if (!found || (meet && !overlap) || (meet == overlap && waste < best)) {
                    found = true;
                    best = waste;
                    bi = i;
                    bj = j;
                    overlap = meet;
                }
            }
        if (!found || (!overlap && areas_.size() <= kMaxAreas)) return;
        areas_[bi] = unite(areas_[bi], areas_[bj]);
        areas_.erase(areas_.begin() + std::ptrdiff_t(bj));
    }
}

const std::vector<SDL_Rect>& Damage::compare(const DrawList& list, glm::vec2 worldOffset,
                                             std::span<const uint64_t> prints) {
    areas_.clear();
    next_.clear();
    for (size_t i = 0; i < list.items.size(); ++i)
        next_.push_back({i < prints.size() ? prints[i] : fingerprint(list, list.items[i]),
                         boundsOf(list, list.items[i], worldOffset)});
    const SDL_Rect screen{0, 0, std::max(1, list.screen.width), std::max(1, list.screen.height)};
    const bool whole = !valid_ || !(list.screen == screen_) || !(list.clearColor == clear_) || worldOffset != offset_;
    if (whole) {
        areas_.push_back(screen);
    } else {
        // Items alike at both ends are left alone; between them, lists of one length are compared
        // item by item (things moved or changed), others damage all they hold (things came or went).
        const size_t n = std::min(last_.size(), next_.size());
        size_t head = 0, tail = 0;
        while (head < n && last_[head].print == next_[head].print) ++head;
        while (tail < n - head && last_[last_.size() - 1 - tail].print == next_[next_.size() - 1 - tail].print) ++tail;
        const size_t oldEnd = last_.size() - tail, newEnd = next_.size() - tail;
        if (oldEnd - head == newEnd - head) {
            for (size_t i = head; i < newEnd; ++i)
                if (last_[i].print != next_[i].print) {
                    add(last_[i].bounds);
                    add(next_[i].bounds);
                }
        } else {
            for (size_t i = head; i < oldEnd; ++i) add(last_[i].bounds);
            for (size_t i = head; i < newEnd; ++i) add(next_[i].bounds);
        }
        merge();
        int64_t total = 0;
        for (const SDL_Rect& r : areas_) total += areaOf(r);
        // Most of the screen: one pass over all of it costs less than several.
        if (total * 3 > areaOf(screen) * 2) {
            areas_.assign(1, screen);
        }
    }
    std::swap(last_, next_);
    screen_ = list.screen;
    clear_ = list.clearColor;
    offset_ = worldOffset;
    valid_ = true;
    return areas_;
}

}  // namespace engine::sdl
