#include "engine/sdl/damage.h"

#include <algorithm>
#include <cmath>
#include <cstring>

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

uint64_t mix(uint64_t h, uint64_t v) {
    h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    h *= 0xBF58476D1CE4E5B9ull;
    return h ^ (h >> 31);
}

}  // namespace

uint64_t Damage::wholePixelPrints(const DrawList& list, std::vector<uint64_t>& prints, const Texels& texels) {
    prints.resize(list.items.size());
    uint64_t h = mix(mix(uint64_t(list.screen.width), uint64_t(list.screen.height)), uint64_t(list.hasMainCamera));
    for (const float f :
         {list.screen.dpi, list.clearColor.r, list.clearColor.g, list.clearColor.b, list.clearColor.a}) {
        uint32_t bits;
        std::memcpy(&bits, &f, sizeof bits);
        h = mix(h, bits);
    }
    for (size_t i = 0; i < list.items.size(); ++i) {
        const DrawItem& item = list.items[i];
        const auto v = list.verticesOf(item);
        const auto x = list.indicesOf(item);
        bool upright = item.ui && item.kind == DrawKind::Sprite && v.size() == 4 && x.size() == 6;
        glm::vec2 lo{0.0f}, hi{0.0f};
        if (upright) {
            lo = hi = {onGrid(v[0].position.x), onGrid(v[0].position.y)};
            for (const DrawVertex& d : v) {
                lo = glm::min(lo, glm::vec2(onGrid(d.position.x), onGrid(d.position.y)));
                hi = glm::max(hi, glm::vec2(onGrid(d.position.x), onGrid(d.position.y)));
            }
            upright = hi.x - lo.x > 0.01f && hi.y - lo.y > 0.01f;
        }
        // Each corner once, one colour, u following x and v following y; both triangles
        // together covering all four corners.
        int corner[4] = {0, 0, 0, 0}, seen = 0;
        float u[2] = {0.0f, 0.0f}, t[2] = {0.0f, 0.0f};
        bool uSet[2] = {false, false}, tSet[2] = {false, false};
        auto follows = [](float* at, bool* set, int side, float value) {
            if (!set[side]) at[side] = value, set[side] = true;
            return at[side] == value;
        };
        for (size_t k = 0; upright && k < 4; ++k) {
            const float px = onGrid(v[k].position.x), py = onGrid(v[k].position.y);
            const int right = px == hi.x, bottom = py == hi.y;
            corner[k] = right | bottom << 1;
            upright = (right || px == lo.x) && (bottom || py == lo.y) && !(seen & 1 << corner[k]) &&
                      std::memcmp(&v[k].color, &v[0].color, sizeof(Color)) == 0 && follows(u, uSet, right, v[k].uv.x) &&
                      follows(t, tSet, bottom, v[k].uv.y);
            seen |= 1 << corner[k];
        }
        int covered = 0;
        for (int k = 0; upright && k < 6; ++k) {
            upright = x[k] >= 0 && x[k] < 4;
            if (upright) covered |= 1 << corner[x[k]];
        }
        if (!upright || covered != 15) {
            h = mix(h, prints[i]);
            continue;
        }
        // What is left when the place between pixels is taken out: the item at no place.
        pixels_.items.assign(1, item);
        DrawItem& it = pixels_.items[0];
        it.toScreen = {};
        it.localRect = {};
        it.firstVertex = it.firstIndex = 0;
        pixels_.vertices.assign(v.begin(), v.end());
        for (size_t k = 0; k < 4; ++k) pixels_.vertices[k].position = {float(corner[k] & 1), float(corner[k] >> 1)};
        pixels_.indices.assign(x.begin(), x.end());
        uint64_t p = fingerprint(pixels_, it);
        for (const float e : {lo.x, lo.y, hi.x, hi.y}) p = mix(p, uint64_t(int64_t(pixelOf(e))));
        // What it draws from: its picture made at its size, or its texture. Within kSameSize a
        // side of that texture's size the painter puts it one texel on a pixel, its far edges
        // then from the texture: whether it does counts, and where that is not sure, the exact
        // size. A picture that covers the screen (a background) is cut around what hides it only
        // when it lies on whole pixels.
        const glm::vec2 size = hi - lo;
        const glm::ivec2 pixels{int(pixelOf(hi.x) - pixelOf(lo.x)), int(pixelOf(hi.y) - pixelOf(lo.y))};
        const glm::vec2 drawn = texels ? texels(item, pixels, {u[0], t[0], u[1], t[1]}) : glm::vec2(0.0f);
        for (const float e : {drawn.x, drawn.y}) p = mix(p, uint64_t(int64_t(std::round(e * kPointSteps))));
        const glm::vec2 own = drawn * glm::abs(glm::vec2(u[1] - u[0], t[1] - t[0]));
        const glm::vec2 off = glm::abs(size - own);
        constexpr float kSameSize = 0.05f, kUnsure = 0.02f;
        const bool sure = !item.sprite || (own.x > 0.0f && own.y > 0.0f && std::abs(off.x - kSameSize) > kUnsure &&
                                           std::abs(off.y - kSameSize) > kUnsure);
        p = mix(p, sure ? uint64_t(item.sprite && off.x <= kSameSize && off.y <= kSameSize) : 2);
        const bool screen = lo.x < 1.0f && lo.y < 1.0f && hi.x > float(list.screen.width) - 1.0f &&
                            hi.y > float(list.screen.height) - 1.0f;
        if (!sure || screen)
            for (const float e : {lo.x, lo.y, size.x, size.y})
                p = mix(p, uint64_t(int64_t(std::round(e * kPointSteps))));
        prints[i] = p;
        h = mix(h, p);
    }
    return h;
}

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

bool AreaMerge::operator()(std::vector<SDL_Rect>& areas, glm::ivec2 size) {
    const SDL_Rect screen{0, 0, std::max(1, size.x), std::max(1, size.y)};
    const int64_t areaCost = areaOf(screen) / kAreaCostShare;
    const size_t n = areas.size();
    if (n > kMany) {  // a great many: one area round them all
        for (size_t i = 1; i < n; ++i) areas[0] = unite(areas[0], areas[i]);
        areas.resize(1);
    } else {
        // What merging each pair saves (negative: it costs more than it saves), kept up to date as
        // pairs merge. Overlapping areas paint their common part twice, so merging those saves it.
        saving_.assign(n * n, 0);
        auto saving = [&](size_t i, size_t j) {
            return areaOf(areas[i]) + areaOf(areas[j]) + areaCost - areaOf(unite(areas[i], areas[j]));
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
            areas[bi] = unite(areas[bi], areas[bj]);
            alive_[bj] = false;
            --count;
            for (size_t k = 0; k < n; ++k)
                if (alive_[k] && k != bi) saving_[std::min(k, bi) * n + std::max(k, bi)] = saving(k, bi);
        }
        size_t out = 0;
        for (size_t i = 0; i < n; ++i)
            if (alive_[i]) areas[out++] = areas[i];
        areas.resize(out);
    }
    bool merged = areas.size() < n;
    int64_t cost = 0;
    for (const SDL_Rect& r : areas) cost += areaOf(r) + areaCost;
    // One pass over all of the screen costs less.
    if (cost >= areaOf(screen) + areaCost && !(areas.size() == 1 && SDL_RectEquals(&areas[0], &screen))) {
        areas.assign(1, screen);
        merged = true;
    }
    return merged;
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
        merge_(areas_, {screen.w, screen.h});
    }
    std::swap(last_, next_);
    screen_ = list.screen;
    clear_ = list.clearColor;
    offset_ = worldOffset;
    valid_ = true;
    return areas_;
}

}  // namespace engine::sdl
