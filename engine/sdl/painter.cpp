#include "engine/sdl/painter.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "engine/core/log.h"
#include "engine/sdl/linear_stretch.h"

namespace engine::sdl {
namespace {

Uint8 channel(float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }
SDL_Color toSdl(const Color& c) { return {channel(c.r), channel(c.g), channel(c.b), channel(c.a)}; }

bool needsMasks(const DrawList& list) {
    return std::any_of(list.items.begin(), list.items.end(), [](const DrawItem& i) {
        return i.kind == DrawKind::MaskBegin || i.coverage != Coverage::Everywhere;
    });
}

}  // namespace

Painter::Painter(SDL_Renderer* renderer, std::string fallbackFont)
    : renderer_(renderer), fonts_(std::move(fallbackFont)), textures_(renderer), texts_(renderer, fonts_) {
    SDL_RendererInfo info;
    software_ = SDL_GetRendererInfo(renderer, &info) == 0 && info.name && std::string(info.name) == "software";
}

Painter::~Painter() {
    forgetStretches(true);
    for (Target* t : {&frame_, &snapshot_, &scaled_})
        if (t->texture) SDL_DestroyTexture(t->texture);
    for (auto* v : {&inside_, &outside_})
        for (Target& t : *v)
            if (t.texture) SDL_DestroyTexture(t.texture);
}

SDL_Texture* Painter::target(Target& t) { return target(t, size_); }

SDL_Texture* Painter::target(Target& t, glm::ivec2 size) {
    if (t.texture && t.size == size) return t.texture;
    if (t.texture) SDL_DestroyTexture(t.texture);
    t.texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, size.x, size.y);
    t.size = size;
    if (!t.texture) Log::error(std::string("Cannot create a drawing texture: ") + SDL_GetError());
    return t.texture;
}

bool Painter::makeMaskTargets(glm::ivec2 size) {
    if (inside_.empty()) {
        inside_.emplace_back();
        outside_.emplace_back();
        parts_.emplace_back();
    }
    // One a call; one that could not be made is not tried again until it is needed.
    for (Target* t : {&frame_, &snapshot_, &inside_[0], &outside_[0], software_ ? &scaled_ : nullptr})
        if (t && t->size != size) {
            target(*t, size);
            return true;
        }
    return false;
}

void Painter::copy(SDL_Texture* from, Target& to, SDL_BlendMode mode, const SDL_Rect* area) {
    flush();
    SDL_Texture* dst = target(to);
    if (!from || !dst) return;
    SDL_SetRenderTarget(renderer_, dst);
    SDL_SetTextureBlendMode(from, mode);
    SDL_RenderCopy(renderer_, from, area, area);
    ++calls_.copies;
}

float Painter::textureScale(const DrawItem& item) const {
    const SpriteInfo& s = *item.sprite;
    const float sx = glm::length(item.toScreen.x), sy = glm::length(item.toScreen.y);
    if (s.border != glm::vec4(0.0f)) {
        const float k = item.ui ? 1.0f : 1.0f / std::max(s.pixelsPerUnit, 1e-3f);
        return std::max(sx, sy) * k;
    }
    const float kx = s.pixelSize.x > 0.0f ? std::abs(item.localRect.size.x) / s.pixelSize.x : 0.0f;
    const float ky = s.pixelSize.y > 0.0f ? std::abs(item.localRect.size.y) / s.pixelSize.y : 0.0f;
    return std::max(sx * kx, sy * ky);
}

// An axis-aligned quad of one colour: drawn as a (possibly mirrored) rectangle copy, which every
// renderer does well (and the software renderer faster and smoother than triangles).
struct RectQuad {
    SDL_FRect dst;
    glm::vec2 uvMin, uvMax;
    SDL_RendererFlip flip;
    SDL_Color color;
};

namespace {

bool close(float a, float b) { return std::abs(a - b) < 1e-3f; }

enum class Shape {
    Other,    // not an upright rectangle
    Upright,  // one colour, u following x and v following y: a rectangle copy
    Turned,   // covers an upright rectangle, but a copy would not draw it (turned, several colours)
};

// What the corners of two triangles (six vertices, shared ones twice) make.
Shape shapeOf(const SDL_Vertex* const* v, RectQuad& out) {
    float x0 = v[0]->position.x, x1 = x0, y0 = v[0]->position.y, y1 = y0;
    for (int i = 1; i < 6; ++i) {
        x0 = std::min(x0, v[i]->position.x), x1 = std::max(x1, v[i]->position.x);
        y0 = std::min(y0, v[i]->position.y), y1 = std::max(y1, v[i]->position.y);
    }
    if (!(x1 - x0 > 0.01f) || !(y1 - y0 > 0.01f)) return Shape::Other;
    int corners = 0;
    bool oneColour = true;
    float uL = 0, uR = 0, vT = 0, vB = 0;
    for (int i = 0; i < 6; ++i) {
        const SDL_Vertex& q = *v[i];
        const bool left = close(q.position.x, x0), right = close(q.position.x, x1);
        const bool top = close(q.position.y, y0), bottom = close(q.position.y, y1);
        if (!(left || right) || !(top || bottom)) return Shape::Other;
        corners |= 1 << ((right ? 1 : 0) + (bottom ? 2 : 0));
        (left ? uL : uR) = q.tex_coord.x;
        (top ? vT : vB) = q.tex_coord.y;
        oneColour = oneColour && std::memcmp(&q.color, &v[0]->color, sizeof(SDL_Color)) == 0;
    }
    if (corners != 15 || !oneColour) return Shape::Turned;
    for (int i = 0; i < 6; ++i) {
        const SDL_Vertex& q = *v[i];
        if (!close(q.tex_coord.x, close(q.position.x, x0) ? uL : uR)) return Shape::Turned;
        if (!close(q.tex_coord.y, close(q.position.y, y0) ? vT : vB)) return Shape::Turned;
    }
    out.dst = {x0, y0, x1 - x0, y1 - y0};
    out.uvMin = {std::min(uL, uR), std::min(vT, vB)};
    out.uvMax = {std::max(uL, uR), std::max(vT, vB)};
    out.flip = SDL_RendererFlip((uL > uR ? SDL_FLIP_HORIZONTAL : 0) | (vT > vB ? SDL_FLIP_VERTICAL : 0));
    out.color = v[0]->color;
    return Shape::Upright;
}

SDL_Vertex mid(const SDL_Vertex& a, const SDL_Vertex& b) {
    auto avg = [](Uint8 x, Uint8 y) { return Uint8((int(x) + int(y) + 1) / 2); };
    return {
        {(a.position.x + b.position.x) * 0.5f, (a.position.y + b.position.y) * 0.5f},
        {avg(a.color.r, b.color.r), avg(a.color.g, b.color.g), avg(a.color.b, b.color.b), avg(a.color.a, b.color.a)},
        {(a.tex_coord.x + b.tex_coord.x) * 0.5f, (a.tex_coord.y + b.tex_coord.y) * 0.5f}};
}

// SDL 2.26's software triangle filler overflows (and crashes) on a large triangle with a large
// texture: cut such triangles in halves along their longest edge until they are small enough.
void split(std::vector<SDL_Vertex>& out, const SDL_Vertex& a, const SDL_Vertex& b, const SDL_Vertex& c, float texSide,
           int depth) {
    const float area = std::abs((b.position.x - a.position.x) * (c.position.y - a.position.y) -
                                (c.position.x - a.position.x) * (b.position.y - a.position.y)) *
                       0.5f;
    if (area * texSide < 2.0e7f || depth > 12) {
        out.insert(out.end(), {a, b, c});
        return;
    }
    auto len = [](const SDL_Vertex& p, const SDL_Vertex& q) {
        const float dx = p.position.x - q.position.x, dy = p.position.y - q.position.y;
        return dx * dx + dy * dy;
    };
    const float ab = len(a, b), bc = len(b, c), ca = len(c, a);
    if (ab >= bc && ab >= ca) {
        const SDL_Vertex m = mid(a, b);
        split(out, a, m, c, texSide, depth + 1);
        split(out, m, b, c, texSide, depth + 1);
    } else if (bc >= ca) {
        const SDL_Vertex m = mid(b, c);
        split(out, a, b, m, texSide, depth + 1);
        split(out, a, m, c, texSide, depth + 1);
    } else {
        const SDL_Vertex m = mid(c, a);
        split(out, a, b, m, texSide, depth + 1);
        split(out, m, b, c, texSide, depth + 1);
    }
}

}  // namespace

bool Painter::copyRects(SDL_Texture* texture, const RectQuad& q, SDL_Rect& src, SDL_FRect& dst) const {
    // The software renderer cuts a rectangle's edges to whole pixels on its own, so neighbours
    // could leave a gap between them: round the edges here, the same for both neighbours.
    dst = q.dst;
    if (software_) {
        const float x0 = pixelOf(dst.x), y0 = pixelOf(dst.y);
        dst = {x0, y0, pixelOf(dst.x + dst.w) - x0, pixelOf(dst.y + dst.h) - y0};
        if (dst.w < 1.0f || dst.h < 1.0f) return false;
    }
    if (!texture) return true;
    int tw = 0, th = 0;
    SDL_QueryTexture(texture, nullptr, nullptr, &tw, &th);
    glm::vec2 s0 = q.uvMin * glm::vec2(tw, th), s1 = q.uvMax * glm::vec2(tw, th);
    if (software_ &&
        (dst.x < 0.0f || dst.y < 0.0f || dst.x + dst.w > float(size_.x) || dst.y + dst.h > float(size_.y))) {
        // SDL's software renderer scales a copy that reaches past the screen's edge into a picture
        // of its whole size first: only the part on the screen is handed to it.
        const glm::vec2 d0{dst.x, dst.y}, d1{dst.x + dst.w, dst.y + dst.h};
        const glm::vec2 c0 = glm::max(d0, glm::vec2(0.0f)), c1 = glm::min(d1, glm::vec2(size_));
        if (c1.x <= c0.x || c1.y <= c0.y) return false;
        glm::vec2 f0 = (c0 - d0) / (d1 - d0), f1 = (c1 - d0) / (d1 - d0);  // the part, in 0..1 of the quad
        if (q.flip & SDL_FLIP_HORIZONTAL) f0.x = 1.0f - f0.x, f1.x = 1.0f - f1.x, std::swap(f0.x, f1.x);
        if (q.flip & SDL_FLIP_VERTICAL) f0.y = 1.0f - f0.y, f1.y = 1.0f - f1.y, std::swap(f0.y, f1.y);
        const glm::vec2 size = s1 - s0;
        s1 = s0 + size * f1;
        s0 += size * f0;
        dst = {c0.x, c0.y, c1.x - c0.x, c1.y - c0.y};
    }
    const int sx0 = int(std::lround(s0.x)), sy0 = int(std::lround(s0.y));
    src = {sx0, sy0, std::max(1, int(std::lround(s1.x)) - sx0), std::max(1, int(std::lround(s1.y)) - sy0)};
    return true;
}

void Painter::drawRect(SDL_Texture* texture, const RectQuad& q) {
    SDL_FRect dst;
    SDL_Rect src;
    if (!copyRects(texture, q, src, dst)) return;
    if (!texture) {
        SDL_SetRenderDrawColor(renderer_, q.color.r, q.color.g, q.color.b, q.color.a);
        SDL_RenderFillRectF(renderer_, &dst);
        ++calls_.fills;
        return;
    }
    if (software_ && (src.w != int(dst.w) || src.h != int(dst.h))) {
        if (SDL_Texture* picture = stretched(texture, src, {int(dst.w), int(dst.h)})) {
            texture = picture;
            src = {0, 0, int(dst.w), int(dst.h)};
        }
    }
    SDL_SetTextureColorMod(texture, q.color.r, q.color.g, q.color.b);
    SDL_SetTextureAlphaMod(texture, q.color.a);
    SDL_RenderCopyExF(renderer_, texture, &src, &dst, 0.0, nullptr, q.flip);
    ++calls_.copies;
    SDL_SetTextureColorMod(texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(texture, 255);
}

SDL_Texture* Painter::stretched(SDL_Texture* from, const SDL_Rect& src, glm::ivec2 size) {
    // SDL's software renderer stretches a scaled copy into a picture of its drawn size, every copy,
    // and blends that. A stretch asked for again within kStretchKeepFrames (a cloud drifting by, a
    // coin turning back to a width it had) is made once the same way and kept while it is asked
    // for; one asked for once (a popup growing) is not.
    if (!sprites_) return nullptr;
    auto same = [&](const Stretch& s) { return s.from == from && SDL_RectEquals(&s.src, &src) && s.size == size; };
    auto it = std::find_if(stretches_.begin(), stretches_.end(), same);
    if (it == stretches_.end()) {
        stretches_.push_back({from, src, size, nullptr, frames_});
        return nullptr;
    }
    it->frame = frames_;
    SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
    SDL_GetTextureBlendMode(from, &mode);
    const long pixels = long(size.x) * size.y;
    if (!it->picture && stretchPixels_ + pixels <= kStretchBudget &&
        (it->picture =
             SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, size.x, size.y))) {
        stretchPixels_ += pixels;
        SDL_Texture* was = SDL_GetRenderTarget(renderer_);
        SDL_SetRenderTarget(renderer_, it->picture);
        SDL_SetTextureBlendMode(from, SDL_BLENDMODE_NONE);
        SDL_RenderCopy(renderer_, from, &src, nullptr);
        ++calls_.copies;
        SDL_SetTextureBlendMode(from, mode);
        SDL_SetRenderTarget(renderer_, was);
    }
    if (it->picture) SDL_SetTextureBlendMode(it->picture, mode);
    return it->picture;
}

void Painter::forgetStretches(bool all) {
    std::erase_if(stretches_, [&](const Stretch& s) {
        if (!all && s.frame + kStretchKeepFrames >= frames_) return false;
        if (s.picture) {
            SDL_DestroyTexture(s.picture);
            stretchPixels_ -= long(s.size.x) * s.size.y;
        }
        return true;
    });
}

void Painter::drawTriangles(SDL_Texture* texture, const SDL_Vertex* v, int n, const int* indices, int indexCount) {
    if (n <= 0) return;
    ++calls_.geometry;
    if (SDL_RenderGeometry(renderer_, texture, v, n, indices, indexCount) != 0) {
        static bool reported = false;
        if (!reported) Log::error(std::string("Cannot draw triangles: ") + SDL_GetError());
        reported = true;
    }
}

void Painter::submit(SDL_Texture* texture, SDL_BlendMode mode, const int* indices, int indexCount) {
    if (vertices_.empty() || indexCount <= 0) return;
    if (texture) snapToPixels(texture, indices, indexCount);
    if (software_) {
        flush();
        setBlend(texture, mode);
        submitSoftware(texture, indices, indexCount);
        return;
    }
    // Into a batch waiting: the last one of this texture, blend and scale mode, when no draw of the
    // batches after it touches this draw (drawn before them, it shows the same). When one does, that
    // batch moves to the end instead if none of its own draws touches the batches after it (drawn
    // after them, it shows the same too): a track between the clouds and the spikes, a banner's
    // fill between the counters' texts and its own. Else a new one. Each draw's own area counts,
    // not their union: the texts of a frame are far apart on the screen, with the backings of
    // others between them.
    const SDL_ScaleMode scale =
        texture && texelForPixel(texture, indices, indexCount) ? SDL_ScaleModeNearest : SDL_ScaleModeLinear;
    // One texture point everywhere (a fill from a white square): either filter draws it the same.
    const bool anyScale =
        texture && std::all_of(vertices_.begin(), vertices_.end(), [&](const SDL_Vertex& v) {
            return v.tex_coord.x == vertices_[0].tex_coord.x && v.tex_coord.y == vertices_[0].tex_coord.y;
        });
    const SDL_Rect area = bounds(vertices_.data(), vertices_.size());
    auto touchesArea = [](const Batch& b, const SDL_Rect& a) {
        if (!SDL_HasIntersection(&b.area, &a)) return false;
        return std::any_of(b.draws.begin(), b.draws.end(),
                           [&](const SDL_Rect& r) { return SDL_HasIntersection(&r, &a); });
    };
    auto touchesBatch = [&](const Batch& a, const Batch& b) {
        if (!SDL_HasIntersection(&a.area, &b.area)) return false;
        return std::any_of(a.draws.begin(), a.draws.end(), [&](const SDL_Rect& r) { return touchesArea(b, r); });
    };
    Batch* into = nullptr;
    bool blocked = false;
    for (size_t k = batchCount_, looked = 0; k > 0 && looked < kBatchLookBack; --k, ++looked) {
        Batch& b = batches_[k - 1];
        if (b.texture == texture && b.blend == mode && (b.scale == scale || anyScale)) {
            if (!blocked) {
                into = &b;
            } else if (const auto later = batches_.begin() + long(k), end = batches_.begin() + long(batchCount_);
                       std::none_of(later, end, [&](const Batch& l) { return touchesBatch(b, l); })) {
                std::rotate(later - 1, later, end);
                into = &batches_[batchCount_ - 1];
            }
            break;
        }
        blocked = blocked || touchesArea(b, area);
    }
    if (!into) {
        if (batchCount_ == batches_.size()) batches_.emplace_back();
        into = &batches_[batchCount_++];
        into->texture = texture;
        into->blend = mode;
        into->scale = anyScale ? SDL_ScaleModeNearest : scale;
        into->area = area;
        into->draws.clear();
        into->vertices.clear();
        into->indices.clear();
    } else {
        SDL_UnionRect(&into->area, &area, &into->area);
    }
    into->draws.push_back(area);
    const int base = int(into->vertices.size()), n = int(vertices_.size());
    into->vertices.insert(into->vertices.end(), vertices_.begin(), vertices_.end());
    // A triangle with a corner out of range is left out (alone it would void the whole batch).
    for (int i = 0; i + 2 < indexCount; i += 3) {
        const int a = indices[i], b = indices[i + 1], c = indices[i + 2];
        if (a < 0 || a >= n || b < 0 || b >= n || c < 0 || c >= n) continue;
        into->indices.insert(into->indices.end(), {base + a, base + b, base + c});
    }
}

void Painter::flush() {
    for (size_t k = 0; k < batchCount_; ++k) {
        const Batch& b = batches_[k];
        if (b.indices.empty()) continue;
        setBlend(b.texture, b.blend);
        // The filter is the texture's and takes effect at once: what is queued with the other one
        // is drawn first. (SDL's OpenGL renderers bind the texture to set it, unknown to their
        // own bookkeeping: harmless only because this texture's draw is the next one.)
        SDL_ScaleMode current = SDL_ScaleModeLinear;
        if (b.texture && SDL_GetTextureScaleMode(b.texture, &current) == 0 && current != b.scale) {
            SDL_RenderFlush(renderer_);
            SDL_SetTextureScaleMode(b.texture, b.scale);
        }
        drawTriangles(b.texture, b.vertices.data(), int(b.vertices.size()), b.indices.data(), int(b.indices.size()));
    }
    batchCount_ = 0;
}

bool Painter::texelForPixel(SDL_Texture* texture, const int* indices, int indexCount) const {
    // One upright quad whose texels fall on whole pixels one for one: nearest sampling gives the
    // same picture as linear, at a fraction of the cost on a CPU rasteriser (a full-screen
    // background drawn at its own size).
    if (vertices_.size() != 4 || indexCount != 6) return false;
    const SDL_Vertex* corners[6];
    for (int i = 0; i < 6; ++i) {
        if (indices[i] < 0 || indices[i] > 3) return false;
        corners[i] = &vertices_[size_t(indices[i])];
    }
    RectQuad q;
    if (shapeOf(corners, q) != Shape::Upright) return false;
    int tw = 0, th = 0;
    if (SDL_QueryTexture(texture, nullptr, nullptr, &tw, &th) != 0) return false;
    auto whole = [](float v) { return std::abs(v - std::round(v)) < 1e-2f; };
    const float sx = q.uvMin.x * float(tw), sy = q.uvMin.y * float(th);
    const float sw = (q.uvMax.x - q.uvMin.x) * float(tw), sh = (q.uvMax.y - q.uvMin.y) * float(th);
    return whole(q.dst.x) && whole(q.dst.y) && whole(sx) && whole(sy) && std::abs(q.dst.w - sw) < 1e-2f &&
           std::abs(q.dst.h - sh) < 1e-2f;
}

void Painter::snapToPixels(SDL_Texture* texture, const int* indices, int indexCount) {
    // An upright quad drawn at its picture's own size (a tile, a sprite, a line of text) but
    // between pixels is moved onto whole pixels: then every texel falls on one pixel, which both
    // renderers draw far cheaper (nearest sampling, an unscaled copy) and sharper, and the picture
    // moves by less than half a pixel. Neighbours between the same pixels move alike: no seams.
    if (vertices_.size() != 4 || indexCount != 6) return;
    const SDL_Vertex* corners[6];
    for (int i = 0; i < 6; ++i) {
        if (indices[i] < 0 || indices[i] > 3) return;
        corners[i] = &vertices_[size_t(indices[i])];
    }
    RectQuad q;
    if (shapeOf(corners, q) != Shape::Upright) return;
    int tw = 0, th = 0;
    if (SDL_QueryTexture(texture, nullptr, nullptr, &tw, &th) != 0) return;
    const float sw = (q.uvMax.x - q.uvMin.x) * float(tw), sh = (q.uvMax.y - q.uvMin.y) * float(th);
    auto whole = [](float v) { return std::abs(v - std::round(v)) < 1e-2f; };
    constexpr float kSameSize = 0.05f;  // pixels a side: far below what linear sampling would show
    if (!whole(q.uvMin.x * float(tw)) || !whole(q.uvMin.y * float(th)) || !whole(sw) || !whole(sh) ||
        std::abs(q.dst.w - sw) > kSameSize || std::abs(q.dst.h - sh) > kSameSize)
        return;
    const float x0 = pixelOf(q.dst.x), y0 = pixelOf(q.dst.y);
    const float x1 = x0 + std::round(sw), y1 = y0 + std::round(sh);
    const float mx = q.dst.x + q.dst.w * 0.5f, my = q.dst.y + q.dst.h * 0.5f;
    for (SDL_Vertex& v : vertices_) {
        v.position.x = v.position.x < mx ? x0 : x1;
        v.position.y = v.position.y < my ? y0 : y1;
    }
}

void Painter::setBlend(SDL_Texture* texture, SDL_BlendMode mode) {
    if (texture) {
        SDL_SetTextureBlendMode(texture, mode);
    } else {
        SDL_SetRenderDrawBlendMode(renderer_, mode);
    }
}

void Painter::submitSoftware(SDL_Texture* texture, const int* indices, int indexCount) {
    // SDL's software renderer takes two triangles in a row that cover an upright rectangle for a
    // copy from the texture point of one corner to that of the opposite one: a turned picture (a
    // quarter turn) comes out mirrored and unturned, and the copy's edges are cut to pixels apart
    // from its neighbours'. So here such pairs are drawn as rectangles with rounded edges, and SDL
    // is never handed two triangles in a row that cover a rectangle.
    int tw = 0, th = 0;
    if (texture) SDL_QueryTexture(texture, nullptr, nullptr, &tw, &th);
    const float texSide = float(std::max(tw, th));
    const int n = int(vertices_.size());
    auto valid = [&](int i) {
        return i + 2 < indexCount && indices[i] >= 0 && indices[i] < n && indices[i + 1] >= 0 && indices[i + 1] < n &&
               indices[i + 2] >= 0 && indices[i + 2] < n;
    };
    split_.clear();
    RectQuad q;
    auto append = [&](const SDL_Vertex& a, const SDL_Vertex& b, const SDL_Vertex& c) {
        if (split_.size() >= 3) {
            const size_t k = split_.size() - 3;
            const SDL_Vertex* pair[6] = {&split_[k], &split_[k + 1], &split_[k + 2], &a, &b, &c};
            if (shapeOf(pair, q) != Shape::Other) {
                drawTriangles(texture, split_.data(), int(split_.size()), nullptr, 0);
                split_.clear();
            }
        }
        split_.insert(split_.end(), {a, b, c});
    };
    for (int i = 0; i + 2 < indexCount; i += 3) {
        if (!valid(i)) continue;
        const SDL_Vertex* t[6] = {&vertices_[size_t(indices[i])], &vertices_[size_t(indices[i + 1])],
                                  &vertices_[size_t(indices[i + 2])]};
        if (valid(i + 3)) {
            for (int k = 0; k < 3; ++k) t[3 + k] = &vertices_[size_t(indices[i + 3 + k])];
            if (shapeOf(t, q) == Shape::Upright) {
                drawTriangles(texture, split_.data(), int(split_.size()), nullptr, 0);
                split_.clear();
                drawRect(texture, q);
                i += 3;
                continue;
            }
        }
        if (!texture) {
            append(*t[0], *t[1], *t[2]);
            continue;
        }
        pieces_.clear();
        split(pieces_, *t[0], *t[1], *t[2], texSide, 0);
        for (size_t k = 0; k + 2 < pieces_.size(); k += 3) append(pieces_[k], pieces_[k + 1], pieces_[k + 2]);
    }
    drawTriangles(texture, split_.data(), int(split_.size()), nullptr, 0);
}

SDL_Rect Painter::bounds(const SDL_Vertex* v, size_t n) const {
    if (n == 0) return {0, 0, 0, 0};
    float x0 = v[0].position.x, x1 = x0, y0 = v[0].position.y, y1 = y0;
    for (size_t i = 1; i < n; ++i) {
        x0 = std::min(x0, v[i].position.x), x1 = std::max(x1, v[i].position.x);
        y0 = std::min(y0, v[i].position.y), y1 = std::max(y1, v[i].position.y);
    }
    // One pixel more on each side for the renderers' rounding; never outside the screen.
    const int ix0 = std::max(0, int(std::floor(x0)) - 1), iy0 = std::max(0, int(std::floor(y0)) - 1);
    const int ix1 = std::min(size_.x, int(std::ceil(x1)) + 1), iy1 = std::min(size_.y, int(std::ceil(y1)) + 1);
    if (ix1 <= ix0 || iy1 <= iy0) return {0, 0, 0, 0};
    return {ix0, iy0, ix1 - ix0, iy1 - iy0};
}

SDL_Rect Painter::itemBounds(const DrawList& list, size_t index) const {
    const DrawItem& item = list.items[index];
    if (item.kind == DrawKind::Text) {
        SDL_Rect box{0, 0, 0, 0};
        for (const TextQuad& q : textQuads_[index]) {
            const SDL_Rect b = bounds(q.v, 4);
            if (SDL_RectEmpty(&box)) {
                box = b;
            } else if (!SDL_RectEmpty(&b)) {
                SDL_UnionRect(&box, &b, &box);
            }
        }
        return box;
    }
    auto verts = list.verticesOf(item);
    if (verts.empty()) return {0, 0, 0, 0};
    const glm::vec2 o = item.ui ? glm::vec2(0.0f) : offset_;
    glm::vec2 lo = verts[0].position, hi = lo;
    for (const DrawVertex& v : verts) lo = glm::min(lo, v.position), hi = glm::max(hi, v.position);
    const SDL_Vertex corners[2] = {{{lo.x + o.x, lo.y + o.y}, {}, {}}, {{hi.x + o.x, hi.y + o.y}, {}, {}}};
    return bounds(corners, 2);
}

void Painter::drawGeometry(const DrawList& list, const DrawItem& item) {
    auto verts = list.verticesOf(item);
    auto idx = list.indicesOf(item);
    if (verts.empty() || idx.empty() || !onScreen(item, verts)) return;
    const glm::vec2 o = item.ui ? glm::vec2(0.0f) : offset_;
    const size_t index = size_t(&item - list.items.data());
    const SpriteTexture sprite = pictureOf(item, index);
    if (sprite.pending) return;  // shown once its picture is made
    const bool placeholder = item.sprite && !sprite;
    // Opaque art in full colour hides what is behind it: drawn without blending.
    bool opaque = !sprite || sprite.opaque;
    vertices_.clear();
    if (sprite.exact) {
        // The picture made at this size: one quad, one texel on each pixel.
        static const int quad[6] = {0, 1, 2, 0, 2, 3};
        const SDL_FRect& r = exact_[index].rect;
        const SDL_Color c = toSdl(verts[0].color);
        opaque = opaque && c.a == 255;
        vertices_.assign({{{r.x, r.y}, c, sprite.map(0, 0)},
                          {{r.x + r.w, r.y}, c, sprite.map(1, 0)},
                          {{r.x + r.w, r.y + r.h}, c, sprite.map(1, 1)},
                          {{r.x, r.y + r.h}, c, sprite.map(0, 1)}});
        idx = quad;
    }
    for (const DrawVertex& v : sprite.exact ? std::span<const DrawVertex>() : verts) {
        SDL_Color c = toSdl(v.color);
        if (placeholder) c = {kPlaceholderColor.r, kPlaceholderColor.g, kPlaceholderColor.b, c.a};
        opaque = opaque && c.a == 255;
        // On the grid the draw list's fingerprint sees: an unchanged fingerprint is an unchanged picture.
        const glm::vec2 p = v.position + o;
        vertices_.push_back({{onGrid(p.x), onGrid(p.y)}, c, sprite.map(v.uv.x, v.uv.y)});
    }
    // A plain fill takes one white texel of the texts' page: it joins the texts' call, and those
    // over it (a banner's caption) join it. Blending an opaque colour paints that colour.
    if (!sprite.texture && solid_.texture && &item != background_) {
        const SDL_FPoint white{solid_.uv.x + solid_.uv.w * 0.5f, solid_.uv.y + solid_.uv.h * 0.5f};
        for (SDL_Vertex& v : vertices_) v.tex_coord = white;
        submit(solid_.texture, SDL_BLENDMODE_BLEND, idx.data(), int(idx.size()));
        return;
    }
    // The background is not drawn where a later opaque rectangle paints over it anyway. Cut only
    // where its texels fall on whole pixels, so its pieces meet without a seam on any renderer.
    if (&item == background_ && !SDL_RectEmpty(&hole_) &&
        (!sprite || texelForPixel(sprite.texture, idx.data(), int(idx.size())))) {
        drawAround(sprite.texture, hole_);
        return;
    }
    sprites_ = true;
    submit(sprite.texture, opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND, idx.data(), int(idx.size()));
    sprites_ = false;
}

SpriteTexture Painter::pictureOf(const DrawItem& item, size_t i) {
    const ExactDraw& exact = exact_[i];
    SpriteTexture sprite = exact.can ? textures_.exact(*item.sprite, exact.shape) : SpriteTexture{};
    if (!sprite && item.sprite) sprite = textures_.get(*item.sprite, textureScale(item));
    return sprite;
}

Painter::ExactDraw Painter::exactDraw(const DrawList& list, const DrawItem& item) {
    ExactDraw out;
    if (!item.ui || item.kind != DrawKind::Sprite || !item.sprite || item.vertexCount < 4 || item.vertexCount > 36 ||
        item.vertexCount % 4 != 0 || item.indexCount * 2 != item.vertexCount * 3)
        return out;
    auto verts = list.verticesOf(item);
    // The distinct edges of the grid's cells per axis, each with one point of the art.
    float xs[4], us[4], ys[4], vs[4];
    int nx = 0, ny = 0;
    auto knot = [](float* at, float* t, int& n, float p, float u) {
        for (int i = 0; i < n; ++i)
            if (std::abs(at[i] - p) < 1e-3f) return std::abs(t[i] - u) < 1e-4f;
        if (n == 4) return false;
        at[n] = p, t[n] = u, ++n;
        return true;
    };
    // Positions from the grid the draw list's fingerprint sees: where it rounds them to whole
    // pixels, an unchanged fingerprint lands on the same ones.
    for (const DrawVertex& v : verts)
        if (!knot(xs, us, nx, onGrid(v.position.x), v.uv.x) || !knot(ys, vs, ny, onGrid(v.position.y), v.uv.y) ||
            std::memcmp(&v.color, &verts[0].color, sizeof(Color)) != 0)
            return out;
    if (nx < 2 || ny < 2 || (nx - 1) * (ny - 1) * 4 != int(verts.size())) return out;
    // On whole pixels, the art rising from 0 to 1 along both (not mirrored, all of it).
    auto axis = [](float* at, float* t, int n, Knots& k, float& start) {
        for (int i = 1; i < n; ++i)
            for (int j = i; j > 0 && at[j] < at[j - 1]; --j) std::swap(at[j], at[j - 1]), std::swap(t[j], t[j - 1]);
        if (std::abs(t[0]) > 1e-4f || std::abs(t[n - 1] - 1.0f) > 1e-4f) return false;
        // Each edge on the pixel the painter's other paths round it to (pixelOf, halves away
        // from zero), counted from the first: rounding the distance instead puts a first edge
        // halfway between pixels at -1.
        start = std::round(at[0]);
        k.n = n;
        for (int i = 0; i < n; ++i) {
            k.at[i] = int(std::lround(at[i]) - std::lround(start));
            k.t[i] = t[i];
            if (i > 0 && (k.at[i] <= k.at[i - 1] || t[i] <= t[i - 1])) return false;
        }
        return true;
    };
    float x0 = 0.0f, y0 = 0.0f;
    if (!axis(xs, us, nx, out.shape.cols, x0) || !axis(ys, vs, ny, out.shape.rows, y0)) return out;
    out.shape.size = {out.shape.cols.at[nx - 1], out.shape.rows.at[ny - 1]};
    out.rect = {x0, y0, float(out.shape.size.x), float(out.shape.size.y)};
    out.can = x0 + out.rect.w > 0.0f && y0 + out.rect.h > 0.0f && x0 < float(size_.x) && y0 < float(size_.y);
    return out;
}

bool Painter::onScreen(const DrawItem& item, std::span<const DrawVertex> verts) const {
    const glm::vec2 o = item.ui ? glm::vec2(0.0f) : offset_;
    glm::vec2 lo = verts[0].position, hi = lo;
    for (const DrawVertex& v : verts) lo = glm::min(lo, v.position), hi = glm::max(hi, v.position);
    lo += o, hi += o;
    return hi.x > 0.0f && hi.y > 0.0f && lo.x < float(size_.x) && lo.y < float(size_.y);
}

bool Painter::opaqueRect(const DrawList& list, const DrawItem& item, SDL_FRect& out) {
    if (item.kind != DrawKind::Sprite && item.kind != DrawKind::Mesh) return false;
    if (item.maskDepth != 0 || item.coverage != Coverage::Everywhere || item.vertexCount != 4 || item.indexCount != 6)
        return false;
    auto verts = list.verticesOf(item);
    auto idx = list.indicesOf(item);
    for (const DrawVertex& v : verts)
        if (channel(v.color.a) != 255) return false;
    const glm::vec2 o = item.ui ? glm::vec2(0.0f) : offset_;
    SDL_Vertex corners[4];
    for (int i = 0; i < 4; ++i) corners[i] = {{verts[i].position.x + o.x, verts[i].position.y + o.y}, {}, {}};
    const SDL_Vertex* pair[6];
    for (int i = 0; i < 6; ++i) {
        if (idx[i] < 0 || idx[i] > 3) return false;
        pair[i] = &corners[idx[i]];
    }
    RectQuad q;
    if (shapeOf(pair, q) != Shape::Upright) return false;
    if (item.sprite && !textures_.get(*item.sprite, textureScale(item)).opaque) return false;
    out = q.dst;
    return true;
}

bool Painter::coversScreen(const DrawList& list, const DrawItem& item) {
    SDL_FRect r;
    return opaqueRect(list, item, r) && r.x <= 0.0f && r.y <= 0.0f && r.x + r.w >= float(size_.x) &&
           r.y + r.h >= float(size_.y);
}

SDL_Rect Painter::hiddenPart(const DrawList& list, size_t background) {
    // The screen that later opaque rectangles paint over, merged along rows and columns (a track
    // of tiles is one band); the whole pixels of the largest.
    hidden_.clear();
    auto near = [](float a, float b) { return std::abs(a - b) < 1e-3f; };
    for (size_t i = background + 1; i < list.items.size(); ++i) {
        SDL_FRect r;
        if (!opaqueRect(list, list.items[i], r)) continue;
        for (bool merged = true; merged;) {
            merged = false;
            for (size_t k = 0; k < hidden_.size() && !merged; ++k) {
                const SDL_FRect& h = hidden_[k];
                const bool row =
                    near(h.y, r.y) && near(h.h, r.h) && h.x <= r.x + r.w + 1e-3f && r.x <= h.x + h.w + 1e-3f;
                const bool column =
                    near(h.x, r.x) && near(h.w, r.w) && h.y <= r.y + r.h + 1e-3f && r.y <= h.y + h.h + 1e-3f;
                if (!row && !column) continue;
                const float x0 = std::min(h.x, r.x), y0 = std::min(h.y, r.y);
                r = {x0, y0, std::max(h.x + h.w, r.x + r.w) - x0, std::max(h.y + h.h, r.y + r.h) - y0};
                hidden_.erase(hidden_.begin() + long(k));
                merged = true;
            }
        }
        hidden_.push_back(r);
    }
    SDL_Rect best{0, 0, 0, 0};
    for (const SDL_FRect& f : hidden_) {
        const int x0 = std::max(0, int(std::ceil(f.x))), x1 = std::min(size_.x, int(std::floor(f.x + f.w)));
        const int y0 = std::max(0, int(std::ceil(f.y))), y1 = std::min(size_.y, int(std::floor(f.y + f.h)));
        if (x1 > x0 && y1 > y0 && long(x1 - x0) * (y1 - y0) > long(best.w) * best.h) best = {x0, y0, x1 - x0, y1 - y0};
    }
    // Small ones are not worth the extra pieces.
    if (long(best.w) * best.h * 20 < long(size_.x) * size_.y) return {0, 0, 0, 0};
    return best;
}

void Painter::drawAround(SDL_Texture* texture, const SDL_Rect& hole) {
    // vertices_ holds one upright quad: it is drawn as up to four pieces around the hole (above,
    // below, left, right), each with the texture points the whole quad gives it, and each in a
    // call of its own: a CPU rasteriser fills a lone rectangle faster than several in one call.
    cut_ = vertices_;
    float x0 = cut_[0].position.x, x1 = x0, y0 = cut_[0].position.y, y1 = y0;
    for (const SDL_Vertex& v : cut_) {
        x0 = std::min(x0, v.position.x), x1 = std::max(x1, v.position.x);
        y0 = std::min(y0, v.position.y), y1 = std::max(y1, v.position.y);
    }
    glm::vec2 uv[2][2];  // [right][bottom]
    for (const SDL_Vertex& v : cut_)
        uv[std::abs(v.position.x - x1) < std::abs(v.position.x - x0)]
          [std::abs(v.position.y - y1) < std::abs(v.position.y - y0)] = {v.tex_coord.x, v.tex_coord.y};
    auto at = [&](float x, float y) {
        const glm::vec2 top = glm::mix(uv[0][0], uv[1][0], (x - x0) / (x1 - x0));
        const glm::vec2 bottom = glm::mix(uv[0][1], uv[1][1], (x - x0) / (x1 - x0));
        const glm::vec2 p = glm::mix(top, bottom, (y - y0) / (y1 - y0));
        return SDL_Vertex{{x, y}, cut_[0].color, {p.x, p.y}};
    };
    const float hx0 = float(hole.x), hx1 = float(hole.x + hole.w), hy0 = float(hole.y), hy1 = float(hole.y + hole.h);
    const SDL_FRect pieces[4] = {{x0, y0, x1 - x0, hy0 - y0},
                                 {x0, hy1, x1 - x0, y1 - hy1},
                                 {x0, hy0, hx0 - x0, hy1 - hy0},
                                 {hx1, hy0, x1 - hx1, hy1 - hy0}};
    static const int quad[6] = {0, 1, 2, 0, 2, 3};
    for (const SDL_FRect& r : pieces) {
        if (!(r.w > 0.0f) || !(r.h > 0.0f)) continue;
        vertices_.assign({at(r.x, r.y), at(r.x + r.w, r.y), at(r.x + r.w, r.y + r.h), at(r.x, r.y + r.h)});
        submit(texture, SDL_BLENDMODE_NONE, quad, 6);
        flush();
    }
}

void Painter::layoutText(const DrawItem& item, std::vector<TextQuad>& out) {
    out.clear();
    if (item.text.empty()) return;
    // From the grid the draw list's fingerprint sees (noise in the map is no change to the text).
    const Affine2 toScreen = onGrid(item.toScreen);
    const int px = static_cast<int>(std::lround(onGrid(item.fontPixelSize)));
    const float s = glm::length(toScreen.y);
    if (px < 1 || !(s > 0.0f)) return;
    const glm::vec2 box = glm::abs(item.localRect.size) * s;
    const std::string& font = item.font ? item.font->path : fonts_.fallback();
    const TextCache::Layout& layout =
        texts_.layout({item.text, font, px, box, item.alignment, item.wrap, item.lineSpacing});
    const glm::vec2 o = item.ui ? glm::vec2(0.0f) : offset_;
    const glm::vec2 topLeft{item.localRect.min.x, item.localRect.min.y + item.localRect.size.y};
    const SDL_Color c = toSdl(item.color);
    for (const TextCache::Layout::Placed& placed : layout.lines) {
        const TextCache::Line& line = placed.line();
        if (!line.texture) continue;
        const glm::vec2 p0 = topLeft + glm::vec2(placed.offset.x, -placed.offset.y) / s;
        const glm::vec2 w{float(line.size.x) / s, 0.0f}, h{0.0f, -float(line.size.y) / s};
        const glm::vec2 corners[4] = {p0, p0 + w, p0 + w + h, p0 + h};
        const float u0 = line.uv.x, v0 = line.uv.y, u1 = line.uv.x + line.uv.w, v1 = line.uv.y + line.uv.h;
        const SDL_FPoint uvs[4] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
        TextQuad q;
        q.texture = line.texture;
        for (int i = 0; i < 4; ++i) {
            const glm::vec2 p = toScreen.apply(corners[i]) + o;
            q.v[i] = {{p.x, p.y}, c, uvs[i]};
        }
        out.push_back(q);
    }
}

SDL_FRect Painter::textBounds(const DrawItem& item) {
    const glm::vec2 offset = offset_;
    offset_ = {0.0f, 0.0f};
    layoutText(item, measured_);
    offset_ = offset;
    if (measured_.empty()) return {0.0f, 0.0f, 0.0f, 0.0f};
    glm::vec2 lo{measured_[0].v[0].position.x, measured_[0].v[0].position.y}, hi = lo;
    for (const TextQuad& q : measured_)
        for (const SDL_Vertex& v : q.v) {
            const glm::vec2 p{v.position.x, v.position.y};
            lo = glm::min(lo, p);
            hi = glm::max(hi, p);
        }
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

void Painter::drawText(size_t index) {
    static const int quad[6] = {0, 1, 2, 0, 2, 3};
    for (const TextQuad& q : textQuads_[index]) {
        const SDL_Rect b = bounds(q.v, 4);
        if (SDL_RectEmpty(&b)) continue;
        vertices_.assign(q.v, q.v + 4);
        submit(q.texture, SDL_BLENDMODE_BLEND, quad, 6);
    }
}

Coverage Painter::coverageOf(const DrawItem& item, int depth) const {
    // No mask around (or none made): the stencil test passes everywhere.
    const bool masked = depth > 0 && depth <= int(inside_.size()) && frameTarget_;
    return masked ? item.coverage : Coverage::Everywhere;
}

void Painter::openRun(const DrawList& list, size_t first, Coverage c, int depth) {
    // The run is every item from here on with the same coverage: its area is known before it is
    // drawn, so only that much of the frame is kept aside.
    flush();
    SDL_Rect area = itemBounds(list, first);
    const bool graphic = list.items[first].kind == DrawKind::MaskBegin;
    size_t end = first + 1;
    if (!graphic) {
        for (; end < list.items.size(); ++end) {
            const DrawItem& it = list.items[end];
            if (it.kind == DrawKind::MaskEnd) continue;
            if (it.kind == DrawKind::MaskBegin || coverageOf(it, it.maskDepth) != c || it.maskDepth != depth) break;
            const SDL_Rect b = itemBounds(list, end);
            if (SDL_RectEmpty(&area)) {
                area = b;
            } else if (!SDL_RectEmpty(&b)) {
                SDL_UnionRect(&area, &b, &area);
            }
        }
    }
    run_ = Run{true, c, depth, area};
    const MaskParts& parts = parts_[size_t(depth - 1)];
    // On OpenGL a run is drawn only where it shows, clipped to the parts there: no snapshot to put
    // back where the coverage is 0, none kept where it is 1. (The software renderer would step
    // through scaled copies differently from a clip's edge.) Worth it for a few items over a few
    // clips: the cover of a wipe.
    const SDL_Rect valid = inside_[size_t(depth - 1)].valid;
    shows_.clear();
    restore_.clear();
    bool clip = !software_ && !area_ && !graphic && !SDL_RectEmpty(&area);
    if (clip) {
        auto add = [&](const SDL_Rect& r) {
            SDL_Rect both;
            if (SDL_IntersectRect(&r, &area, &both) == SDL_TRUE) shows_.push_back(both);
        };
        for (const SDL_Rect& r : parts.partial) add(r);
        for (const SDL_Rect& r : c == Coverage::InsideMask ? parts.full : parts.none) add(r);
        const int x1 = valid.x + valid.w, y1 = valid.y + valid.h;
        const SDL_Rect around[4] = {{INT_MIN / 4, INT_MIN / 4, INT_MAX / 2, valid.y - INT_MIN / 4},
                                    {INT_MIN / 4, y1, INT_MAX / 2, INT_MAX / 4},
                                    {INT_MIN / 4, valid.y, valid.x - INT_MIN / 4, valid.h},
                                    {x1, valid.y, INT_MAX / 4, valid.h}};
        if (c == Coverage::OutsideMask)
            for (const SDL_Rect& r : around) add(r);
        const size_t shown = shows_.size();
        // Where the run does not show (coverage 0), after the parts where it does.
        for (const SDL_Rect& r : c == Coverage::InsideMask ? parts.none : parts.full) add(r);
        if (c == Coverage::InsideMask)
            for (const SDL_Rect& r : around) add(r);
        zero_.assign(shows_.begin() + long(shown), shows_.end());
        shows_.resize(shown);
        // Side by side in a band: one clip.
        std::sort(shows_.begin(), shows_.end(),
                  [](const SDL_Rect& a, const SDL_Rect& b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
        size_t n = 0;
        for (const SDL_Rect& r : shows_) {
            SDL_Rect& last = shows_[n > 0 ? n - 1 : 0];
            if (n > 0 && last.y == r.y && last.h == r.h && last.x + last.w == r.x) {
                last.w += r.w;
            } else {
                shows_[n++] = r;
            }
        }
        shows_.resize(n);
        // A clipped draw costs about as much as putting back some ten thousand pixels: parts one
        // above the other are drawn as one where that adds little, and the pixels of coverage 0
        // it takes in are put back.
        constexpr long kOverdraw = 8192;
        std::vector<SDL_Rect>& out = clips_;
        std::vector<bool>& grown = grown_;
        out.clear();
        grown.clear();
        for (size_t k = 0; k < shows_.size(); ++k) {
            const SDL_Rect& r = shows_[k];
            bool merged = false;
            for (size_t m = out.size(); m-- > 0 && !merged;) {
                const SDL_Rect& o = out[m];
                if (o.y + o.h != r.y || o.x >= r.x + r.w || r.x >= o.x + o.w) continue;
                SDL_Rect b;
                SDL_UnionRect(&o, &r, &b);
                const long extra = long(b.w) * b.h - long(o.w) * o.h - long(r.w) * r.h;
                if (extra > kOverdraw) continue;
                auto meets = [&](const SDL_Rect& q) { return SDL_HasIntersection(&q, &b) == SDL_TRUE; };
                bool clear = std::none_of(shows_.begin() + long(k) + 1, shows_.end(), meets);
                for (size_t q = 0; q < out.size() && clear; ++q) clear = q == m || !meets(out[q]);
                if (!clear) continue;
                out[m] = b;
                grown[m] = grown[m] || extra > 0;
                merged = true;
            }
            if (!merged) {
                out.push_back(r);
                grown.push_back(false);
            }
        }
        for (size_t m = 0; m < out.size(); ++m)
            if (grown[m])
                for (const SDL_Rect& z : zero_) {
                    SDL_Rect both;
                    if (SDL_IntersectRect(&z, &out[m], &both) == SDL_TRUE) restore_.push_back(both);
                }
        std::swap(shows_, out);
        const size_t items = size_t(std::count_if(list.items.begin() + long(first), list.items.begin() + long(end),
                                                  [](const DrawItem& i) { return i.kind != DrawKind::MaskEnd; }));
        constexpr size_t kMaxDraws = 256;
        clip = shows_.size() * items <= kMaxDraws;
    }
    if (clip) {
        // Kept aside only where the coverage is between, and where it is 0 under a clip.
        for (const SDL_Rect& p : parts.partial) {
            SDL_Rect keep;
            if (SDL_IntersectRect(&p, &area, &keep) == SDL_TRUE)
                copy(frameTarget_, snapshot_, SDL_BLENDMODE_NONE, &keep);
        }
        for (const SDL_Rect& r : restore_) copy(frameTarget_, snapshot_, SDL_BLENDMODE_NONE, &r);
        SDL_SetRenderTarget(renderer_, frameTarget_);
        for (const SDL_Rect& r : shows_) {
            SDL_RenderSetClipRect(renderer_, &r);
            for (size_t j = first; j < end; ++j) {
                if (list.items[j].kind == DrawKind::Text) {
                    drawText(j);
                } else if (list.items[j].kind != DrawKind::MaskEnd) {
                    drawGeometry(list, list.items[j]);
                }
            }
            flush();
        }
        SDL_RenderSetClipRect(renderer_, nullptr);
        run_.drawnTo = end;
        return;
    }
    // Outside the mask's own area an outside run keeps what it draws: the snapshot is needed only
    // where the two meet.
    SDL_Rect keep = area;
    if (c == Coverage::OutsideMask) {
        // ... and only where the mask covers at all.
        SDL_Rect covered{0, 0, 0, 0};
        for (const auto* rects : {&parts.full, &parts.partial})
            for (const SDL_Rect& r : *rects)
                if (SDL_RectEmpty(&covered)) {
                    covered = r;
                } else {
                    SDL_UnionRect(&covered, &r, &covered);
                }
        if (SDL_IntersectRect(&area, &covered, &keep) != SDL_TRUE) keep = {0, 0, 0, 0};
    }
    if (!SDL_RectEmpty(&keep)) copy(frameTarget_, snapshot_, SDL_BLENDMODE_NONE, &keep);
    SDL_SetRenderTarget(renderer_, frameTarget_);
}

void Painter::closeRun() {
    if (!run_.open) return;
    flush();
    run_.open = false;
    const SDL_Rect area = run_.area;
    if (SDL_RectEmpty(&area)) return;
    const size_t d = size_t(run_.depth - 1);
    const bool inside = run_.coverage == Coverage::InsideMask;
    Target& keep = inside ? inside_[d] : outside_[d];
    Target& restore = inside ? outside_[d] : inside_[d];
    // Outside the mask's area the coverage is known: inside 0 (put the snapshot back), outside 1.
    SDL_Rect part{0, 0, 0, 0};
    const SDL_Rect valid = inside_[d].valid;
    const bool overlap = SDL_IntersectRect(&area, &valid, &part) == SDL_TRUE;
    const bool clipped = run_.drawnTo > 0;  // drawn only where it shows: nothing to put back but between
    if (inside && !clipped) {
        const int ax1 = area.x + area.w, ay1 = area.y + area.h;
        if (!overlap) {
            copy(snapshot_.texture, frame_, SDL_BLENDMODE_NONE, &area);
        } else {
            const int px1 = part.x + part.w, py1 = part.y + part.h;
            const SDL_Rect pieces[4] = {{area.x, area.y, area.w, part.y - area.y},
                                        {area.x, py1, area.w, ay1 - py1},
                                        {area.x, part.y, part.x - area.x, part.h},
                                        {px1, part.y, ax1 - px1, part.h}};
            for (const SDL_Rect& r : pieces)
                if (r.w > 0 && r.h > 0) copy(snapshot_.texture, frame_, SDL_BLENDMODE_NONE, &r);
        }
    }
    if (overlap) {
        // frame = drawn * coverage + snapshot * (1 - coverage), the frame multiplied in place; where
        // the coverage is 1 the frame stays, where it is 0 the snapshot goes back.
        // Each step over every part before the next: one change of target a step.
        const MaskParts& parts = parts_[d];
        auto each = [&](const std::vector<SDL_Rect>& rects, SDL_Texture* from, Target& to, SDL_BlendMode mode) {
            for (const SDL_Rect& p : rects) {
                SDL_Rect r;
                if (SDL_IntersectRect(&p, &part, &r) == SDL_TRUE) copy(from, to, mode, &r);
            }
        };
        each(parts.partial, keep.texture, frame_, SDL_BLENDMODE_MOD);
        each(parts.partial, restore.texture, snapshot_, SDL_BLENDMODE_MOD);
        each(parts.partial, snapshot_.texture, frame_, SDL_BLENDMODE_ADD);
        if (!clipped) each(inside ? parts.none : parts.full, snapshot_.texture, frame_, SDL_BLENDMODE_NONE);
    }
    if (clipped)
        for (const SDL_Rect& r : restore_) copy(snapshot_.texture, frame_, SDL_BLENDMODE_NONE, &r);
    SDL_SetRenderTarget(renderer_, frameTarget_);
}

void Painter::splitShape(const DrawList& list, const DrawItem& item, const SpriteTexture& sprite, const SDL_Rect& area,
                         MaskParts& out) {
    // Known for an upright quad, plain or with its picture laid on it straight, not under another mask.
    const auto verts = list.verticesOf(item);
    bool upright = item.maskDepth <= 1 && verts.size() == 4 && vertices_.size() == 4;
    glm::vec2 p[4], lo{0.0f}, hi{0.0f}, uvLo{0.0f}, uvHi{0.0f};
    if (upright) {
        for (size_t i = 0; i < 4; ++i) p[i] = {vertices_[i].position.x, vertices_[i].position.y};
        lo = glm::min(glm::min(p[0], p[1]), glm::min(p[2], p[3]));
        hi = glm::max(glm::max(p[0], p[1]), glm::max(p[2], p[3]));
        for (size_t i = 0; i < 4; ++i) {
            upright = upright && (p[i].x == lo.x || p[i].x == hi.x) && (p[i].y == lo.y || p[i].y == hi.y);
            (p[i].x == lo.x ? uvLo : uvHi).x = verts[i].uv.x;
            (p[i].y == lo.y ? uvLo : uvHi).y = verts[i].uv.y;
        }
    }
    const SDL_FRect quad{lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
    if (upright && !sprite.texture) return splitQuad(quad, area, out);
    for (size_t i = 0; i < 4 && upright; ++i)
        upright = verts[i].uv == glm::vec2(p[i].x == lo.x ? uvLo.x : uvHi.x, p[i].y == lo.y ? uvLo.y : uvHi.y);
    if (!upright || !sprite.alpha) {
        out.partial.push_back(area);
        return;
    }
    splitMask(*sprite.alpha, quad, {uvLo.x, uvLo.y, uvHi.x - uvLo.x, uvHi.y - uvLo.y}, area, out);
}

size_t Painter::coveredBefore(const DrawList& list) {
    const auto mask = std::find_if(list.items.begin(), list.items.end(),
                                   [](const DrawItem& i) { return i.kind == DrawKind::MaskBegin; });
    if (mask == list.items.end() || mask->maskDepth != 1 || mask + 1 == list.items.end()) return 0;
    // A mask of no area covers no pixel. (Items outside the area of one that has some are drawn
    // all the same: fewer draws in a call can move OpenGL's rounding by a level.)
    auto verts = list.verticesOf(*mask);
    glm::vec2 lo = verts.empty() ? glm::vec2(0.0f) : verts[0].position, hi = lo;
    for (const DrawVertex& v : verts) lo = glm::min(lo, v.position), hi = glm::max(hi, v.position);
    if (hi.x > lo.x && hi.y > lo.y) return 0;
    // The first item in it: drawn outside it only, opaque, over all of the screen.
    DrawItem cover = *(mask + 1);
    if (cover.kind == DrawKind::Text || cover.maskDepth != 1 || cover.coverage != Coverage::OutsideMask) return 0;
    cover.maskDepth = 0;
    cover.coverage = Coverage::Everywhere;
    return coversScreen(list, cover) ? size_t(mask - list.items.begin()) : 0;
}

void Painter::beginMask(const DrawList& list, const DrawItem& item) {
    flush();
    const int depth = std::max(1, item.maskDepth);
    while (int(inside_.size()) < depth) {
        inside_.emplace_back();
        outside_.emplace_back();
        parts_.emplace_back();
    }
    Target& in = inside_[size_t(depth - 1)];
    Target& out = outside_[size_t(depth - 1)];
    target(in);
    target(out);
    const glm::vec2 o = item.ui ? glm::vec2(0.0f) : offset_;
    auto verts = list.verticesOf(item);
    auto idx = list.indicesOf(item);
    // Only the mask's own area is worked out; outside it the coverage is inside 0, outside 1.
    if (software_ && item.sprite && exactLinearStretch()) textures_.keepPixels(*item.sprite);  // for stretchParts
    const SpriteTexture sprite = item.sprite ? textures_.get(*item.sprite, textureScale(item)) : SpriteTexture{};
    vertices_.clear();
    for (const DrawVertex& v : verts)
        vertices_.push_back({{v.position.x + o.x, v.position.y + o.y}, {}, sprite.map(v.uv.x, v.uv.y)});
    SDL_Rect area = bounds(vertices_.data(), vertices_.size());
    if (depth > 1) {
        const SDL_Rect parent = inside_[size_t(depth - 2)].valid;
        if (SDL_IntersectRect(&area, &parent, &area) != SDL_TRUE) area = {0, 0, 0, 0};
    }
    in.valid = out.valid = area;
    MaskParts& parts = parts_[size_t(depth - 1)];
    parts.clear();
    if (SDL_RectEmpty(&area) || idx.empty()) {
        in.valid = out.valid = {0, 0, 0, 0};
        SDL_SetRenderTarget(renderer_, frameTarget_);
        return;
    }
    splitShape(list, item, sprite, area, parts);
    SDL_Texture* texture = sprite.texture;
    // The software renderer scales a blended picture into one of the drawn size before it blends
    // it, for each of the two shapes below: here it is scaled once, the same way, and both are
    // blended from it one for one.
    SDL_Texture* scaled = nullptr;
    if (software_ && texture && !parts.partial.empty() && (scaled = target(scaled_))) {
        SDL_SetRenderTarget(renderer_, scaled);
        for (SDL_Vertex& v : vertices_) v.color = {255, 255, 255, 255};
        if (!stretchParts(scaled, sprite, idx, parts.partial)) {
            SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
            SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
            SDL_RenderFillRects(renderer_, parts.partial.data(), int(parts.partial.size()));  // all of it that is read
            ++calls_.fills;
            submit(texture, SDL_BLENDMODE_NONE, idx.data(), int(idx.size()));
            flush();
        }
    }
    // On OpenGL, where the coverage is known somewhere, the shape is drawn only over the parts
    // between: each a piece of the upright quad with the texture points the whole quad has there.
    const bool edgeOnly = !software_ && texture && (!parts.full.empty() || !parts.none.empty());
    edgeVertices_.clear();
    edgeIndices_.clear();
    if (edgeOnly) {
        const SDL_Vertex* lo = &vertices_[0];
        const SDL_Vertex* hi = &vertices_[0];
        for (const SDL_Vertex& v : vertices_) {
            if (v.position.x <= lo->position.x && v.position.y <= lo->position.y) lo = &v;
            if (v.position.x >= hi->position.x && v.position.y >= hi->position.y) hi = &v;
        }
        const float w = hi->position.x - lo->position.x, h = hi->position.y - lo->position.y;
        auto texel = [&](float x, float y) {
            const float fx = (x - lo->position.x) / w, fy = (y - lo->position.y) / h;
            return SDL_FPoint{lo->tex_coord.x + fx * (hi->tex_coord.x - lo->tex_coord.x),
                              lo->tex_coord.y + fy * (hi->tex_coord.y - lo->tex_coord.y)};
        };
        for (const SDL_Rect& r : parts.partial) {
            const int first = int(edgeVertices_.size());
            // Not past the quad's own edges: the picture's edge texels would reach out there.
            const float x0 = std::max(float(r.x), lo->position.x), y0 = std::max(float(r.y), lo->position.y);
            const float x1 = std::min(float(r.x + r.w), hi->position.x);
            const float y1 = std::min(float(r.y + r.h), hi->position.y);
            if (x1 <= x0 || y1 <= y0) continue;
            for (const SDL_FPoint p : {SDL_FPoint{x0, y0}, SDL_FPoint{x1, y0}, SDL_FPoint{x1, y1}, SDL_FPoint{x0, y1}})
                edgeVertices_.push_back({p, {}, texel(p.x, p.y)});
            for (const int k : {0, 1, 2, 0, 2, 3}) edgeIndices_.push_back(first + k);
        }
    }
    const size_t at = size_t(&item - list.items.data());
    const bool nested = std::any_of(list.items.begin() + long(at) + 1, list.items.end(), [&](const DrawItem& i) {
        return i.kind == DrawKind::MaskBegin && i.maskDepth > depth;
    });
    // The shape's coverage is its sprite's alpha, whatever colour the mask graphic has. Drawn
    // straight into the coverage texture it makes.
    auto shape = [&](Target& into, Uint8 background, Uint8 paint) {
        SDL_SetRenderTarget(renderer_, target(into));
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
        auto fill = [&](const SDL_Rect* rects, size_t n, Uint8 value) {
            if (n == 0) return;
            SDL_SetRenderDrawColor(renderer_, value, value, value, 255);
            SDL_RenderFillRects(renderer_, rects, int(n));
            ++calls_.fills;
        };
        if (scaled || edgeOnly || (software_ && texture && parts.partial.empty())) {
            // Between, blended one for one from the scaled picture (software) or drawn in pieces
            // (OpenGL). Where the coverage is known only a mask inside this one reads it.
            if (nested) fill(parts.none.data(), parts.none.size(), background);
            fill(parts.partial.data(), parts.partial.size(), background);
            if (nested) fill(parts.full.data(), parts.full.size(), paint);
            if (edgeOnly && !edgeIndices_.empty()) {
                vertices_ = edgeVertices_;
                for (SDL_Vertex& v : vertices_) v.color = {paint, paint, paint, 255};
                submit(texture, SDL_BLENDMODE_BLEND, edgeIndices_.data(), int(edgeIndices_.size()));
                flush();
            }
            if (!scaled) return;
            SDL_SetTextureBlendMode(scaled, SDL_BLENDMODE_BLEND);
            SDL_SetTextureColorMod(scaled, paint, paint, paint);
            for (const SDL_Rect& r : parts.partial) {
                SDL_RenderCopy(renderer_, scaled, &r, &r);
                ++calls_.copies;
            }
            SDL_SetTextureColorMod(scaled, 255, 255, 255);
            return;
        }
        fill(&area, 1, background);
        for (SDL_Vertex& v : vertices_) v.color = {paint, paint, paint, 255};
        submit(texture, SDL_BLENDMODE_BLEND, idx.data(), int(idx.size()));
        flush();
    };
    const Target* parentIn = depth > 1 ? &inside_[size_t(depth - 2)] : nullptr;
    const Target* parentOut = depth > 1 ? &outside_[size_t(depth - 2)] : nullptr;
    // inside(d) = inside(d-1) * shape
    shape(in, 0, 255);
    if (parentIn) copy(parentIn->texture, in, SDL_BLENDMODE_MOD, &area);
    // outside(d) = outside(d-1) + inside(d-1) * (1 - shape)
    shape(out, 255, 0);
    if (parentIn) copy(parentIn->texture, out, SDL_BLENDMODE_MOD, &area);
    if (parentOut) copy(parentOut->texture, out, SDL_BLENDMODE_ADD, &area);
    SDL_SetRenderTarget(renderer_, frameTarget_);
}

bool Painter::stretchParts(SDL_Texture* into, const SpriteTexture& sprite, std::span<const int> idx,
                           const std::vector<SDL_Rect>& parts) {
    // SDL scales all of the quad the window shows (up to the whole window at every frame of a
    // wipe) though only the parts between are read: those are worked out here, the same bytes.
    const SDL_Surface* pixels = sprite.pixels;
    if (!pixels || !partStretches_ || !exactLinearStretch() || vertices_.size() != 4 || idx.size() != 6 ||
        SDL_RenderIsClipEnabled(renderer_))
        return false;
    Uint32 format = 0;
    int tw = 0, th = 0;
    SDL_ScaleMode mode = SDL_ScaleModeNearest;
    if (SDL_QueryTexture(sprite.texture, &format, nullptr, &tw, &th) != 0 || format != SDL_PIXELFORMAT_ARGB8888 ||
        tw != pixels->w || th != pixels->h || SDL_GetTextureScaleMode(sprite.texture, &mode) != 0 ||
        mode != SDL_ScaleModeLinear)
        return false;
    const SDL_Vertex* corners[6];
    for (size_t i = 0; i < 6; ++i) {
        if (idx[i] < 0 || idx[i] > 3) return false;
        corners[i] = &vertices_[size_t(idx[i])];
    }
    snapToPixels(sprite.texture, idx.data(), 6);  // as submit would
    RectQuad q;
    SDL_Rect src;
    SDL_FRect to;
    if (shapeOf(corners, q) != Shape::Upright || q.flip != SDL_FLIP_NONE || !copyRects(sprite.texture, q, src, to))
        return false;
    const SDL_Rect dst{int(to.x), int(to.y), int(to.w), int(to.h)};  // as SDL takes it
    if (src.w == dst.w && src.h == dst.h) return false;              // a plain copy: SDL's is as cheap
    for (const SDL_Rect& r : parts) {
        partPixels_.assign(size_t(r.w) * size_t(r.h), 0);
        SDL_Rect in;
        if (SDL_IntersectRect(&r, &dst, &in) &&
            !stretchPart(*pixels, src, dst, in, &partPixels_[size_t((in.y - r.y) * r.w + in.x - r.x)], r.w * 4))
            return false;  // (SDL then draws all the parts again)
        SDL_UpdateTexture(into, &r, partPixels_.data(), r.w * 4);
        ++calls_.copies;
    }
    return true;
}

void Painter::draw(const DrawList& list, glm::vec2 worldOffset) {
    SDL_SetRenderTarget(renderer_, nullptr);
    if (SDL_GetRendererOutputSize(renderer_, &size_.x, &size_.y) != 0) size_ = {list.screen.width, list.screen.height};
    offset_ = worldOffset;
    if (!sameFrame_) {
        calls_ = {};
        // Stretches not asked for in kStretchKeepFrames go; all of them when a sprite picture
        // changed (its place on a page may hold another picture now).
        ++frames_;
        const uint64_t changes = textures_.changes();
        forgetStretches(changes != stretchChanges_);
        stretchChanges_ = changes;
    }
    frameTarget_ = needsMasks(list) ? target(frame_) : nullptr;
    // Texts first: their lines are needed to know where masked runs draw.
    if (!sameFrame_) {
        textQuads_.resize(list.items.size());
        // A text laid out later may repack a page the earlier ones draw from: then once more,
        // every layout found this time.
        const uint64_t moves = texts_.moves();
        for (int pass = 0; pass < 2; ++pass) {
            // Plain fills draw from the texts' page where draws share calls (not on software).
            if (!software_) solid_ = texts_.solid();
            for (size_t i = 0; i < list.items.size(); ++i)
                if (list.items[i].kind == DrawKind::Text) {
                    layoutText(list.items[i], textQuads_[i]);
                } else {
                    textQuads_[i].clear();
                }
            if (texts_.moves() == moves) break;
        }
        // Every UI picture on the screen says what size it is drawn at, repainted now or not.
        textures_.beginDraw();
        exact_.resize(list.items.size());
        for (size_t i = 0; i < list.items.size(); ++i) {
            exact_[i] = exactDraw(list, list.items[i]);
            if (exact_[i].can) textures_.exact(*list.items[i].sprite, exact_[i].shape);
        }
    }
    if (frameTarget_) SDL_SetRenderTarget(renderer_, frameTarget_);
    run_ = Run{};
    // No clear under a first item that hides the whole screen (a background picture).
    const auto first = std::find_if(list.items.begin(), list.items.end(), [](const DrawItem& i) {
        return i.kind != DrawKind::MaskEnd && (i.kind != DrawKind::MaskBegin || i.showMaskGraphic);
    });
    background_ = nullptr;
    hole_ = {0, 0, 0, 0};
    if (first != list.items.end() && coversScreen(list, *first)) {
        background_ = &*first;
        if (!frameTarget_) hole_ = hiddenPart(list, size_t(first - list.items.begin()));
    } else {
        const SDL_Color clear = toSdl(list.clearColor);
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(renderer_, clear.r, clear.g, clear.b, 255);
        if (area_) {
            SDL_RenderFillRect(renderer_, area_);  // a clear would ignore the clip
        } else {
            SDL_RenderClear(renderer_);
        }
        ++calls_.clears;
    }
    covered_ = coveredBefore(list);
    for (size_t i = 0; i < list.items.size(); ++i) {
        const DrawItem& item = list.items[i];
        if (item.kind == DrawKind::MaskEnd) continue;
        if (i < covered_) {
            // Hidden under the cover: left out, its picture still asked for as when drawn.
            if (auto verts = list.verticesOf(item); !verts.empty() && onScreen(item, verts)) pictureOf(item, i);
            continue;
        }
        if (area_) {
            const SDL_Rect b = itemBounds(list, i);
            if (!SDL_HasIntersection(&b, area_)) continue;
        }
        const bool isMask = item.kind == DrawKind::MaskBegin;
        // A mask graphic is limited by the masks around it, one level up from the one it makes.
        const int depth = isMask ? item.maskDepth - 1 : item.maskDepth;
        if (!isMask || item.showMaskGraphic) {
            const Coverage c = coverageOf(item, depth);
            if (c == Coverage::Everywhere) {
                closeRun();
            } else if (!run_.open || run_.coverage != c || run_.depth != depth) {
                closeRun();
                openRun(list, i, c, depth);
            }
            if (run_.open && i < run_.drawnTo) {
                // drawn by openRun
            } else if (item.kind == DrawKind::Text) {
                drawText(i);
            } else {
                drawGeometry(list, item);
            }
        }
        if (isMask) {
            closeRun();
            beginMask(list, item);
        }
    }
    closeRun();
    flush();
    if (frameTarget_) {
        SDL_SetRenderTarget(renderer_, nullptr);
        SDL_SetTextureBlendMode(frameTarget_, SDL_BLENDMODE_NONE);
        SDL_RenderCopy(renderer_, frameTarget_, nullptr, nullptr);
        ++calls_.copies;
    }
    if (!sameFrame_) texts_.endFrame();
}

bool Painter::scaledCopy(const DrawList& list, const DrawItem& item) {
    if (!item.sprite || item.kind == DrawKind::Text) return false;
    if (const ExactDraw x = exactDraw(list, item); x.can && textures_.madeExact(*item.sprite, x.shape)) return false;
    if (item.vertexCount != 4) return item.vertexCount > 0;  // sliced or tiled: copies, some stretched
    const auto v = list.verticesOf(item);
    glm::vec2 lo = v[0].position, hi = lo, uvLo = v[0].uv, uvHi = uvLo;
    for (const DrawVertex& d : v) {
        lo = glm::min(lo, d.position), hi = glm::max(hi, d.position);
        uvLo = glm::min(uvLo, d.uv), uvHi = glm::max(uvHi, d.uv);
    }
    for (const DrawVertex& d : v)  // corners only: an upright quad
        if ((d.position.x != lo.x && d.position.x != hi.x) || (d.position.y != lo.y && d.position.y != hi.y))
            return false;
    const SpriteTexture sprite = textures_.get(*item.sprite, textureScale(item));
    int tw = 0, th = 0;
    if (!sprite || SDL_QueryTexture(sprite.texture, nullptr, nullptr, &tw, &th) != 0) return false;
    const SDL_FPoint t0 = sprite.map(uvLo.x, uvLo.y), t1 = sprite.map(uvHi.x, uvHi.y);
    const long sw = std::lround(t1.x * float(tw)) - std::lround(t0.x * float(tw));
    const long sh = std::lround(t1.y * float(th)) - std::lround(t0.y * float(th));
    return long(pixelOf(hi.x) - pixelOf(lo.x)) != sw || long(pixelOf(hi.y) - pixelOf(lo.y)) != sh;
}

void Painter::growOverScaledCopies(const DrawList& list, SDL_Rect& area) {
    for (bool grown = true; grown;) {
        grown = false;
        for (size_t i = 0; i < list.items.size(); ++i) {
            if (list.items[i].kind == DrawKind::Text || !list.items[i].sprite) continue;  // never scaled
            const SDL_Rect b = itemBounds(list, i);
            SDL_Rect both;
            if (!SDL_IntersectRect(&b, &area, &both) || SDL_RectEquals(&both, &b) || !scaledCopy(list, list.items[i]))
                continue;
            SDL_UnionRect(&area, &b, &area);
            grown = true;
        }
    }
}

bool Painter::draw(const DrawList& list, glm::vec2 worldOffset, std::span<const SDL_Rect> areas) {
    if (needsMasks(list)) {
        draw(list, worldOffset);
        painted_.assign(1, SDL_Rect{0, 0, size_.x, size_.y});
        return false;
    }
    SDL_SetRenderTarget(renderer_, nullptr);
    // The software renderer steps through a scaled copy's texels from where a clip cuts it, a
    // texel off the whole picture's: an area takes in every scaled copy it would cut.
    painted_.assign(areas.begin(), areas.end());
    if (software_) {
        if (SDL_GetRendererOutputSize(renderer_, &size_.x, &size_.y) != 0)
            size_ = {list.screen.width, list.screen.height};
        offset_ = worldOffset;
        // Grown areas can overlap, and would paint their common part twice: merged as the damage
        // merges its areas, then grown again over any scaled copy a merged one cuts.
        do {
            for (SDL_Rect& a : painted_) growOverScaledCopies(list, a);
        } while (mergeAreas_(painted_, size_));
    }
    areas = painted_;
    for (size_t k = 0; k < areas.size(); ++k) {
        SDL_RenderSetClipRect(renderer_, &areas[k]);
        area_ = &areas[k];
        sameFrame_ = k > 0;
        draw(list, worldOffset);
    }
    area_ = nullptr;
    sameFrame_ = false;
    SDL_RenderSetClipRect(renderer_, nullptr);
    return true;
}

}  // namespace engine::sdl
