#include "engine/sdl/painter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/log.h"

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
    for (Target* t : {&frame_, &snapshot_, &scratch_, &shape_})
        if (t->texture) SDL_DestroyTexture(t->texture);
    for (auto* v : {&inside_, &outside_})
        for (Target& t : *v)
            if (t.texture) SDL_DestroyTexture(t.texture);
}

SDL_Texture* Painter::target(Target& t) {
    if (t.texture && t.size == size_) return t.texture;
    if (t.texture) SDL_DestroyTexture(t.texture);
    t.texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, size_.x, size_.y);
    t.size = size_;
    if (!t.texture) Log::error(std::string("Cannot create a drawing texture: ") + SDL_GetError());
    return t.texture;
}

void Painter::copy(SDL_Texture* from, Target& to, SDL_BlendMode mode, const SDL_Rect* area) {
    SDL_Texture* dst = target(to);
    if (!from || !dst) return;
    SDL_SetRenderTarget(renderer_, dst);
    SDL_SetTextureBlendMode(from, mode);
    SDL_RenderCopy(renderer_, from, area, area);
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

void Painter::grow(const SDL_Vertex* v, size_t n) {
    if (!run_.open) return;
    for (size_t i = 0; i < n; ++i) {
        const SDL_FPoint p = v[i].position;
        if (!run_.any) {
            run_.box = {p.x, p.y, 0.0f, 0.0f};
            run_.any = true;
            continue;
        }
        const float x1 = std::max(run_.box.x + run_.box.w, p.x), y1 = std::max(run_.box.y + run_.box.h, p.y);
        run_.box.x = std::min(run_.box.x, p.x);
        run_.box.y = std::min(run_.box.y, p.y);
        run_.box.w = x1 - run_.box.x;
        run_.box.h = y1 - run_.box.y;
    }
}

namespace {

// An axis-aligned quad of one colour: drawn as a (possibly mirrored) rectangle copy, which every
// renderer does well (and the software renderer faster and smoother than triangles).
struct RectQuad {
    SDL_FRect dst;
    glm::vec2 uvMin, uvMax;
    SDL_RendererFlip flip;
    SDL_Color color;
};

bool close(float a, float b) { return std::abs(a - b) < 1e-3f; }

bool asRect(const std::vector<SDL_Vertex>& v, const int* idx, int count, RectQuad& out) {
    if (v.size() != 4 || count != 6) return false;
    float x0 = v[0].position.x, x1 = x0, y0 = v[0].position.y, y1 = y0;
    for (const SDL_Vertex& q : v) {
        x0 = std::min(x0, q.position.x), x1 = std::max(x1, q.position.x);
        y0 = std::min(y0, q.position.y), y1 = std::max(y1, q.position.y);
        if (std::memcmp(&q.color, &v[0].color, sizeof(SDL_Color)) != 0) return false;
    }
    if (!(x1 - x0 > 0.01f) || !(y1 - y0 > 0.01f)) return false;
    // Each corner once, u following x and v following y.
    int corners = 0;
    float uL = 0, uR = 0, vT = 0, vB = 0;
    for (const SDL_Vertex& q : v) {
        const bool left = close(q.position.x, x0), right = close(q.position.x, x1);
        const bool top = close(q.position.y, y0), bottom = close(q.position.y, y1);
        if (!(left || right) || !(top || bottom)) return false;
        corners |= 1 << ((right ? 1 : 0) + (bottom ? 2 : 0));
        (left ? uL : uR) = q.tex_coord.x;
        (top ? vT : vB) = q.tex_coord.y;
    }
    if (corners != 15) return false;
    for (const SDL_Vertex& q : v) {
        if (!close(q.tex_coord.x, close(q.position.x, x0) ? uL : uR)) return false;
        if (!close(q.tex_coord.y, close(q.position.y, y0) ? vT : vB)) return false;
    }
    // Two triangles that share a diagonal cover the rectangle; anything else is not a plain quad.
    for (int i = 0; i < count; ++i)
        if (idx[i] < 0 || idx[i] > 3) return false;
    out.dst = {x0, y0, x1 - x0, y1 - y0};
    out.uvMin = {std::min(uL, uR), std::min(vT, vB)};
    out.uvMax = {std::max(uL, uR), std::max(vT, vB)};
    out.flip = SDL_RendererFlip((uL > uR ? SDL_FLIP_HORIZONTAL : 0) | (vT > vB ? SDL_FLIP_VERTICAL : 0));
    out.color = v[0].color;
    return true;
}

SDL_Vertex mid(const SDL_Vertex& a, const SDL_Vertex& b) {
    auto avg = [](Uint8 x, Uint8 y) { return Uint8((int(x) + int(y) + 1) / 2); };
    return {{(a.position.x + b.position.x) * 0.5f, (a.position.y + b.position.y) * 0.5f},
            {avg(a.color.r, b.color.r), avg(a.color.g, b.color.g), avg(a.color.b, b.color.b), avg(a.color.a, b.color.a)},
            {(a.tex_coord.x + b.tex_coord.x) * 0.5f, (a.tex_coord.y + b.tex_coord.y) * 0.5f}};
}

// SDL 2.26's software triangle filler overflows (and crashes) on a large triangle with a large
// texture: cut such triangles in halves along their longest edge until they are small enough.
void split(std::vector<SDL_Vertex>& out, const SDL_Vertex& a, const SDL_Vertex& b, const SDL_Vertex& c, float texSide,
           int depth) {
    const float area = std::abs((b.position.x - a.position.x) * (c.position.y - a.position.y) -
                                (c.position.x - a.position.x) * (b.position.y - a.position.y)) * 0.5f;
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

void Painter::submit(SDL_Texture* texture, const int* indices, int indexCount) {
    if (vertices_.empty() || indexCount <= 0) return;
    grow(vertices_.data(), vertices_.size());
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    RectQuad q;
    if (asRect(vertices_, indices, indexCount, q)) {
        if (!texture) {
            SDL_SetRenderDrawColor(renderer_, q.color.r, q.color.g, q.color.b, q.color.a);
            SDL_RenderFillRectF(renderer_, &q.dst);
            return;
        }
        int tw = 0, th = 0;
        SDL_QueryTexture(texture, nullptr, nullptr, &tw, &th);
        const SDL_Rect src{int(std::lround(q.uvMin.x * float(tw))), int(std::lround(q.uvMin.y * float(th))),
                           std::max(1, int(std::lround((q.uvMax.x - q.uvMin.x) * float(tw)))),
                           std::max(1, int(std::lround((q.uvMax.y - q.uvMin.y) * float(th))))};
        SDL_SetTextureColorMod(texture, q.color.r, q.color.g, q.color.b);
        SDL_SetTextureAlphaMod(texture, q.color.a);
        SDL_RenderCopyExF(renderer_, texture, &src, &q.dst, 0.0, nullptr, q.flip);
        SDL_SetTextureColorMod(texture, 255, 255, 255);
        SDL_SetTextureAlphaMod(texture, 255);
        return;
    }
    const SDL_Vertex* v = vertices_.data();
    int n = int(vertices_.size());
    const int* idx = indices;
    if (texture && software_) {
        int tw = 0, th = 0;
        SDL_QueryTexture(texture, nullptr, nullptr, &tw, &th);
        split_.clear();
        for (int i = 0; i + 2 < indexCount; i += 3) {
            if (indices[i] < 0 || indices[i + 1] < 0 || indices[i + 2] < 0 || indices[i] >= n || indices[i + 1] >= n ||
                indices[i + 2] >= n)
                continue;
            split(split_, v[indices[i]], v[indices[i + 1]], v[indices[i + 2]], float(std::max(tw, th)), 0);
        }
        v = split_.data();
        n = int(split_.size());
        idx = nullptr;
        indexCount = 0;
    }
    if (SDL_RenderGeometry(renderer_, texture, v, n, idx, indexCount) != 0) {
        static bool reported = false;
        if (!reported) Log::error(std::string("Cannot draw triangles: ") + SDL_GetError());
        reported = true;
    }
}

void Painter::drawGeometry(const DrawList& list, const DrawItem& item, glm::vec2 offset) {
    auto verts = list.verticesOf(item);
    auto idx = list.indicesOf(item);
    if (verts.empty() || idx.empty()) return;
    SDL_Texture* texture = item.sprite ? textures_.get(*item.sprite, textureScale(item)) : nullptr;
    const bool placeholder = item.sprite && !texture;
    vertices_.clear();
    for (const DrawVertex& v : verts) {
        SDL_Color c = toSdl(v.color);
        if (placeholder) c = {kPlaceholderColor.r, kPlaceholderColor.g, kPlaceholderColor.b, c.a};
        vertices_.push_back({{v.position.x + offset.x, v.position.y + offset.y}, c, {v.uv.x, v.uv.y}});
    }
    submit(texture, idx.data(), int(idx.size()));
}

void Painter::drawText(const DrawItem& item, glm::vec2 offset) {
    if (item.text.empty()) return;
    const int px = static_cast<int>(std::lround(item.fontPixelSize));
    const float s = glm::length(item.toScreen.y);
    if (px < 1 || !(s > 0.0f)) return;
    const std::string text(item.text);
    const std::string path = texts_.choose(item.font ? item.font->path : fonts_.fallback(), px, text);
    TTF_Font* font = fonts_.get(path, px);
    if (!font) return;
    const float lineHeight = float(TTF_FontLineSkip(font)) * item.lineSpacing;
    auto measure = [&](std::string_view t) {
        int w = 0, h = 0;
        TTF_SizeUTF8(font, std::string(t).c_str(), &w, &h);
        return float(w);
    };
    const glm::vec2 box = glm::abs(item.localRect.size) * s;
    const glm::vec2 topLeft{item.localRect.min.x, item.localRect.min.y + item.localRect.size.y};
    const SDL_Color c = toSdl(item.color);
    static const int quad[6] = {0, 1, 2, 0, 2, 3};
    for (const TextLine& l : layoutText(text, box, item.alignment, item.wrap, lineHeight, measure)) {
        TextCache::Line line = texts_.line(path, px, l.text);
        if (!line.texture) continue;
        const glm::vec2 p0 = topLeft + glm::vec2(l.offset.x, -l.offset.y) / s;
        const glm::vec2 w{float(line.size.x) / s, 0.0f}, h{0.0f, -float(line.size.y) / s};
        const glm::vec2 corners[4] = {p0, p0 + w, p0 + w + h, p0 + h};
        const SDL_FPoint uvs[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        vertices_.clear();
        for (int i = 0; i < 4; ++i) {
            const glm::vec2 q = item.toScreen.apply(corners[i]) + offset;
            vertices_.push_back({{q.x, q.y}, c, uvs[i]});
        }
        submit(line.texture, quad, 6);
    }
}

void Painter::openRun(Coverage c, int depth) {
    run_ = Run{true, c, depth, {}, false};
    copy(frameTarget_, snapshot_, SDL_BLENDMODE_NONE, nullptr);
    SDL_SetRenderTarget(renderer_, frameTarget_);
}

void Painter::closeRun() {
    if (!run_.open) return;
    run_.open = false;
    if (!run_.any) return;
    const int x0 = std::max(0, int(std::floor(run_.box.x)) - 1), y0 = std::max(0, int(std::floor(run_.box.y)) - 1);
    const int x1 = std::min(size_.x, int(std::ceil(run_.box.x + run_.box.w)) + 1);
    const int y1 = std::min(size_.y, int(std::ceil(run_.box.y + run_.box.h)) + 1);
    if (x1 <= x0 || y1 <= y0) return;
    const SDL_Rect area{x0, y0, x1 - x0, y1 - y0};
    const size_t d = size_t(run_.depth - 1);
    Target& keep = run_.coverage == Coverage::InsideMask ? inside_[d] : outside_[d];
    Target& restore = run_.coverage == Coverage::InsideMask ? outside_[d] : inside_[d];
    // frame = drawn * coverage + snapshot * (1 - coverage)
    copy(frameTarget_, scratch_, SDL_BLENDMODE_NONE, &area);
    copy(keep.texture, scratch_, SDL_BLENDMODE_MOD, &area);
    copy(restore.texture, snapshot_, SDL_BLENDMODE_MOD, &area);
    copy(scratch_.texture, frame_, SDL_BLENDMODE_NONE, &area);
    copy(snapshot_.texture, frame_, SDL_BLENDMODE_ADD, &area);
    SDL_SetRenderTarget(renderer_, frameTarget_);
}

void Painter::beginMask(const DrawList& list, const DrawItem& item, glm::vec2 offset) {
    const int depth = std::max(1, item.maskDepth);
    while (int(inside_.size()) < depth) {
        inside_.emplace_back();
        outside_.emplace_back();
    }
    Target& in = inside_[size_t(depth - 1)];
    Target& out = outside_[size_t(depth - 1)];
    auto verts = list.verticesOf(item);
    auto idx = list.indicesOf(item);
    SDL_Texture* texture = item.sprite ? textures_.get(*item.sprite, textureScale(item)) : nullptr;
    // The shape's coverage is its sprite's alpha, whatever colour the mask graphic has.
    auto shape = [&](Uint8 clear, Uint8 paint) {
        SDL_SetRenderTarget(renderer_, target(shape_));
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(renderer_, clear, clear, clear, 255);
        SDL_RenderClear(renderer_);
        vertices_.clear();
        for (const DrawVertex& v : verts)
            vertices_.push_back({{v.position.x + offset.x, v.position.y + offset.y}, {paint, paint, paint, 255}, {v.uv.x, v.uv.y}});
        const bool open = run_.open;
        run_.open = false;  // not part of a run's area
        submit(texture, idx.data(), int(idx.size()));
        run_.open = open;
    };
    // inside(d) = inside(d-1) * shape
    shape(0, 255);
    copy(shape_.texture, in, SDL_BLENDMODE_NONE, nullptr);
    if (depth > 1) copy(inside_[size_t(depth - 2)].texture, in, SDL_BLENDMODE_MOD, nullptr);
    // outside(d) = outside(d-1) + inside(d-1) * (1 - shape)
    shape(255, 0);
    if (depth > 1) copy(inside_[size_t(depth - 2)].texture, shape_, SDL_BLENDMODE_MOD, nullptr);
    copy(shape_.texture, out, SDL_BLENDMODE_NONE, nullptr);
    if (depth > 1) copy(outside_[size_t(depth - 2)].texture, out, SDL_BLENDMODE_ADD, nullptr);
    SDL_SetRenderTarget(renderer_, frameTarget_);
}

void Painter::drawItem(const DrawList& list, const DrawItem& item, glm::vec2 offset) {
    if (item.kind == DrawKind::MaskEnd) return;
    const bool isMask = item.kind == DrawKind::MaskBegin;
    // A mask graphic is limited by the masks around it, one level up from the one it makes.
    const int depth = isMask ? item.maskDepth - 1 : item.maskDepth;
    const bool visible = !isMask || item.showMaskGraphic;
    if (visible) {
        // No mask around (or none made): the stencil test passes everywhere.
        const bool masked = depth > 0 && depth <= int(inside_.size()) && frameTarget_;
        const Coverage c = masked ? item.coverage : Coverage::Everywhere;
        if (c == Coverage::Everywhere) {
            closeRun();
        } else if (!run_.open || run_.coverage != c || run_.depth != depth) {
            closeRun();
            openRun(c, depth);
        }
        if (item.kind == DrawKind::Text) {
            drawText(item, offset);
        } else {
            drawGeometry(list, item, offset);
        }
    }
    if (isMask) {
        closeRun();
        beginMask(list, item, offset);
    }
}

void Painter::draw(const DrawList& list, glm::vec2 worldOffset) {
    SDL_SetRenderTarget(renderer_, nullptr);
    if (SDL_GetRendererOutputSize(renderer_, &size_.x, &size_.y) != 0) size_ = {list.screen.width, list.screen.height};
    frameTarget_ = needsMasks(list) ? target(frame_) : nullptr;
    if (frameTarget_) SDL_SetRenderTarget(renderer_, frameTarget_);
    run_ = Run{};
    const SDL_Color clear = toSdl(list.clearColor);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, clear.r, clear.g, clear.b, 255);
    SDL_RenderClear(renderer_);
    for (const DrawItem& item : list.items) drawItem(list, item, item.ui ? glm::vec2(0.0f) : worldOffset);
    closeRun();
    if (frameTarget_) {
        SDL_SetRenderTarget(renderer_, nullptr);
        SDL_SetTextureBlendMode(frameTarget_, SDL_BLENDMODE_NONE);
        SDL_RenderCopy(renderer_, frameTarget_, nullptr, nullptr);
    }
    texts_.endFrame();
}

}  // namespace engine::sdl
