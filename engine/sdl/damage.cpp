#include "engine/sdl/damage.h"

#include <algorithm>
#include <cmath>

namespace engine::sdl {

namespace {

// Filtering and the renderers' edge rules can colour a pixel or so past a shape's corners.
constexpr int kPad = 2;
// More areas than this are not weighed one against another.
constexpr size_t kMany = 96;

int64_t areaOf(const SDL_Rect& r) { return int64_t(r.w) * int64_t(r.h); }

SDL_Rect unite(const SDL_Rect& a, const SDL_Rect& b) {
    SDL_Rect u;
    SDL_UnionRect(&a, &b, &u);
    return u;
}

}  // namespace

SDL_Rect Damage::boundsOf(const DrawList& list, const DrawItem& item, glm::vec2 worldOffset) const {
    const SDL_Rect screen{0, 0, std::max(1, list.screen.width), std::max(1, list.screen.height)};
    const glm::vec2 o = item.ui ? glm::vec2(0.0f) : worldOffset;
    const auto verts = list.verticesOf(item);
    glm::vec2 lo{0.0f}, hi{0.0f};
    if (item.kind == DrawKind::Text && textBounds_) {
        const SDL_FRect b = textBounds_(item);
        if (!(b.w > 0.0f && b.h > 0.0f)) return {0, 0, 0, 0};  // draws nothing
        lo = glm::vec2(b.x, b.y) + o;
        hi = glm::vec2(b.x + b.w, b.y + b.h) + o;
    } else if (verts.empty()) {
        return screen;  // a world text: placed by the back end
    } else {
        lo = verts[0].position, hi = lo;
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
    // An item's place before and after, added one after the other, are mostly one area.
    if (!areas_.empty()) {
        SDL_Rect& last = areas_.back();
        const SDL_Rect u = unite(last, r);
        if (areaOf(u) <= areaOf(last) + areaOf(r)) {
            last = u;
            return;
        }
    }
    areas_.push_back(r);
}

void Damage::merge(int64_t areaCost) {
    if (areas_.size() > kMany) {  // a great many: one area round them all
        for (size_t i = 1; i < areas_.size(); ++i) areas_[0] = unite(areas_[0], areas_[i]);
        areas_.resize(1);
        return;
    }
    // What merging each pair saves (negative: it costs more than it saves), kept up to date as
    // pairs merge. Overlapping areas paint their common part twice, so merging those saves it.
    const size_t n = areas_.size();
    saving_.assign(n * n, 0);
    auto saving = [&](size_t i, size_t j) {
        return areaOf(areas_[i]) + areaOf(areas_[j]) + areaCost - areaOf(unite(areas_[i], areas_[j]));
    };
    for (size_t i = 0; i < n; ++i)
        for (size_t j = i + 1; j < n; ++j) saving_[i * n + j] = saving(i, j);
    alive_.assign(n, true);
    size_t count = n;
    for (;;) {
        size_t bi = 0, bj = 0;
        int64_t best = 0;
        bool found = false;
        for (size_t i = 0; i < n; ++i) {
            if (!alive_[i]) continue;
            for (size_t j = i + 1; j < n; ++j)
                if (alive_[j] && (!found || saving_[i * n + j] > best)) {
                    found = true;
                    best = saving_[i * n + j];
                    bi = i;
                    bj = j;
                }
        }
        if (!found || (best < 0 && count <= kMaxAreas)) break;
        areas_[bi] = unite(areas_[bi], areas_[bj]);
        alive_[bj] = false;
        --count;
        for (size_t k = 0; k < n; ++k)
            if (alive_[k] && k != bi) saving_[std::min(k, bi) * n + std::max(k, bi)] = saving(k, bi);
    }
    size_t out = 0;
    for (size_t i = 0; i < n; ++i)
        if (alive_[i]) areas_[out++] = areas_[i];
    areas_.resize(out);
}

const std::vector<SDL_Rect>& Damage::compare(const DrawList& list, glm::vec2 worldOffset,
                                             std::span<const uint64_t> prints) {
    areas_.clear();
    next_.clear();
    const SDL_Rect screen{0, 0, std::max(1, list.screen.width), std::max(1, list.screen.height)};
    const bool whole = !valid_ || !(list.screen == screen_) || !(list.clearColor == clear_) || worldOffset != offset_;
    // An item drawn as the one at its place in the list before is where that one was.
    const bool same = valid_ && list.screen == screen_ && worldOffset == offset_;
    for (size_t i = 0; i < list.items.size(); ++i) {
        const uint64_t print = i < prints.size() ? prints[i] : fingerprint(list, list.items[i]);
        next_.push_back({print, same && i < last_.size() && last_[i].print == print
                                    ? last_[i].bounds
                                    : boundsOf(list, list.items[i], worldOffset)});
    }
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
        const int64_t areaCost = areaOf(screen) / kAreaCostShare;
        merge(areaCost);
        int64_t cost = 0;
        for (const SDL_Rect& r : areas_) cost += areaOf(r) + areaCost;
        // One pass over all of the screen costs less.
        if (cost >= areaOf(screen) + areaCost) areas_.assign(1, screen);
    }
    std::swap(last_, next_);
    screen_ = list.screen;
    clear_ = list.clearColor;
    offset_ = worldOffset;
    valid_ = true;
    return areas_;
}

}  // namespace engine::sdl
