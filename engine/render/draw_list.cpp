/*
 * Turns a world into a flat list of draw items with their triangles, and hashes such a list so
 * that an unchanged picture can be recognised. The builder clears the list, draw sources register
 * blocks, and run() sorts and emits: first what the main camera sees mixed with the camera blocks,
 * then the overlay blocks. An item is opened with begin, given its material and colour, tested
 * with applyStencil, and then filled or cancelled. The geometry calls take the colour of the last
 * item in the list, so finish one item before opening the next.
 */
#include "engine/render/draw_list.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <span>
#include <type_traits>

#include "engine/core/world.h"
#include "engine/render/render_system.h"

namespace engine {

// Empties the vectors without giving up their memory, so a list reused from frame to frame seldom
// allocates. The screen and the scratch buffers are left alone; the builder's constructor sets the
// one and clears its block lists in the other.
void DrawList::clear() {
    clearColor = Color::black();
    hasMainCamera = false;
    items.clear();
    vertices.clear();
    indices.clear();
}

namespace {

// Word-at-a-time multiply-xorshift hashing.
struct Hasher {
    uint64_t h = 0x9E3779B97F4A7C15ull;
    // Mixes into the running state, so the same words in another order give another hash.
    void word(uint64_t w) {
        h = (h ^ w) * 0xFF51AFD7ED558CCDull;
        h ^= h >> 29;
    }
    void bytes(const void* data, size_t n) {
        const auto* p = static_cast<const unsigned char*>(data);
        // The length goes in first because the tail is padded with zeros: "a" and "a" followed by
        // a zero byte fill the same word, and only the lengths 1 and 2 tell them apart.
        word(n);
        for (; n >= 8; p += 8, n -= 8) {
            uint64_t w;
            std::memcpy(&w, p, 8);
            word(w);
        }
        if (n > 0) {
            uint64_t w = 0;
            std::memcpy(&w, p, n);
            word(w);
        }
    }
    // A value on its grid (see onGrid); huge ones and not-a-numbers as they are.
    void onGrid(float v, float steps) {
        const float q = v * steps;
        // The limit keeps the cast to int64_t defined, which it is not for a not-a-number or a
        // value out of range. Going through an integer also makes -0.0 and 0.0 hash alike.
        if (std::abs(q) < 1e9f) {
            word(uint64_t(int64_t(std::round(q))));
        } else {
            value(v);
        }
    }
    void point(glm::vec2 p, float steps = kPointSteps) {
        onGrid(p.x, steps);
        onGrid(p.y, steps);
    }
    template <class T>
    void value(const T& v) {
        static_assert(std::is_trivially_copyable_v<T>);
        if constexpr (sizeof(T) <= 8) {
            // Zeroed first, so that a value shorter than eight bytes does not bring stray stack
            // bytes into the hash.
            uint64_t w = 0;
            std::memcpy(&w, &v, sizeof(T));
            word(w);
        } else {
            bytes(&v, sizeof(T));
        }
    }
};

}  // namespace

// Rounds the axes and the origin with different step counts, the same split the item fingerprint
// uses, so a map rounded here and one hashed there agree on what counts as a move.
Affine2 onGrid(const Affine2& m) {
    auto grid = [](glm::vec2 v, float steps) { return glm::vec2(onGrid(v.x, steps), onGrid(v.y, steps)); };
    return {grid(m.x, kScaleSteps), grid(m.y, kScaleSteps), grid(m.origin, kPointSteps)};
}

// Hashes what decides an item's picture. Sprite, material and font count by address, so a change
// inside one of them shows only through values copied into the item, such as its colour or stencil
// settings. A new DrawItem field that affects drawing has to be added here, or a change to it goes
// unnoticed.
uint64_t fingerprint(const DrawList& list, const DrawItem& i) {
    Hasher h;
    h.value(i.kind);
    h.value(i.ui);
    h.value(i.sprite);
    h.value(i.material.get());
    h.value(i.color);
    // Where it lands on the screen, not its world matrix: a canvas that follows the camera moves its
    // items in the world every frame while their picture stays put.
    h.point(i.toScreen.x, kScaleSteps);
    h.point(i.toScreen.y, kScaleSteps);
    h.point(i.toScreen.origin);
    h.value(i.localRect);
    h.value(i.maskDepth);
    h.value(i.stencilRef);
    h.value(i.stencilComp);
    h.value(i.coverage);
    h.value(i.showMaskGraphic);
    h.value(i.sortingLayerID);
    h.value(i.sortingOrder);
    h.bytes(i.text.data(), i.text.size());
    h.value(i.font);
    h.onGrid(i.fontPixelSize, kPointSteps);
    h.value(i.alignment);
    h.value(i.wrap);
    h.value(i.lineSpacing);
    const auto v = list.verticesOf(i);
    const auto x = list.indicesOf(i);
    // The count separates the vertex data from the index data that follows it.
    h.word(v.size());
    for (const DrawVertex& d : v) {
        h.point(d.position);
        h.value(d.uv);
        h.bytes(&d.color, sizeof d.color);
    }
    h.bytes(x.data(), x.size_bytes());
    return h.h;
}

// Combines the item hashes in list order, so swapping two items changes the result. When
// itemPrints is given, it is emptied first and ends up with one hash per item at the item's own
// index; null skips that.
uint64_t fingerprint(const DrawList& list, std::vector<uint64_t>* itemPrints) {
    if (itemPrints) itemPrints->clear();
    Hasher h;
    h.value(list.screen.width);
    h.value(list.screen.height);
    h.value(list.screen.dpi);
    h.value(list.clearColor);
    h.value(list.hasMainCamera);
    for (const DrawItem& i : list.items) {
        const uint64_t p = fingerprint(list, i);
        if (itemPrints) itemPrints->push_back(p);
        h.word(p);
    }
    return h.h;
}

// Among equal layers and orders the greater distance comes first, so near things are drawn over
// far ones: distance 10 precedes distance 4. The lower serial settles what is left.
bool SortKey::operator<(const SortKey& o) const {
    if (layer != o.layer) return layer < o.layer;
    if (order != o.order) return order < o.order;
    if (distance != o.distance) return distance > o.distance;
    return serial < o.serial;
}

// Borrows the block lists from the output's scratch space to reuse their memory, so the output
// must outlive the builder and serve one builder at a time. Without a main camera the background
// stays black and hasMainCamera stays false.
DrawListBuilder::DrawListBuilder(World& world, DrawList& out)
    : world_(world),
      render_(RenderSystem::of(world)),
      list_(out),
      main_(Camera::main(world)),
      camera_(out.scratch.camera),
      overlay_(out.scratch.overlay) {
    list_.clear();
    camera_.clear();
    overlay_.clear();
    list_.screen = render_.screen();
    if (main_) {
        list_.hasMainCamera = true;
        list_.clearColor = main_->backgroundColor();
    }
}

// Stores the callback without calling it; emitWorld runs it at its sorted place. Whatever it
// captures by reference must live until run() has finished.
void DrawListBuilder::addCameraBlock(const SortKey& key, std::function<void()> emit) {
    camera_.push_back({key, std::move(emit)});
}

void DrawListBuilder::addOverlayBlock(int sortingOrder, std::function<void()> emit) {
    // The current size serves as a sequence number, so that blocks of equal sortingOrder keep the
    // order they were added in although std::sort is not stable.
    overlay_.push_back({sortingOrder, overlay_.size(), std::move(emit)});
}

// Records where the item's vertices and indices start, so geometry appended from here on belongs
// to it. The returned reference points into a vector and dies at the next begin or at cancel.
DrawItem& DrawListBuilder::begin(DrawKind kind, const Object* object) {
    DrawItem& it = list_.items.emplace_back();
    it.kind = kind;
    it.object = object;
    it.firstVertex = static_cast<uint32_t>(list_.vertices.size());
    it.firstIndex = static_cast<uint32_t>(list_.indices.size());
    return it;
}

// Undoes the last begin, cutting both buffers back to where that item started. Items before it are
// untouched.
void DrawListBuilder::cancel() {
    if (list_.items.empty()) return;
    const DrawItem& it = list_.items.back();
    list_.vertices.resize(it.firstVertex);
    list_.indices.resize(it.firstIndex);
    list_.items.pop_back();
}

// Works out where the stencil test lets the item show, and returns false when that is nowhere; the
// caller must then cancel the item. The item's material has to be set before the call, since a
// null one is judged by the default UI material.
bool DrawListBuilder::applyStencil(DrawItem& item, int maskDepth) {
    const Material& m = item.material ? *item.material : *defaultUIMaterial();
    if (!m.stencilCompValid())
        render_.reportOnce("stencil:" + m.name(), "Material \"" + m.name() + "\" has a stencil comparison of " +
                                                      std::to_string(m.getInt("_StencilComp")) +
                                                      ", which is not 0..8; it draws as Always.");
    item.maskDepth = maskDepth;
    item.stencilRef = m.stencilRef();
    item.stencilComp = m.stencilComp();
    // Outside any mask the stencil holds a single value, 0, so one test decides between everywhere
    // and nothing.
    if (maskDepth <= 0) {
        item.coverage = Coverage::Everywhere;
        return stencilPasses(item.stencilComp, item.stencilRef, 0);
    }
    // Inside the innermost mask the stencil value is maskDepth, just outside it one less. At depth
    // 2 the values tried are 2 and 1: passing only at 2 gives InsideMask, only at 1 gives
    // OutsideMask.
    const bool in = stencilPasses(item.stencilComp, item.stencilRef, maskDepth);
    const bool out = stencilPasses(item.stencilComp, item.stencilRef, maskDepth - 1);
    if (in && out)
        item.coverage = Coverage::Everywhere;
    else if (in)
        item.coverage = Coverage::InsideMask;
    else if (out)
        item.coverage = Coverage::OutsideMask;
    else
        return false;
    return true;
}

namespace {
struct Cell {
    float x0, x1, y0, y1;      // local, y up
    float u0, u1, vTop, vBot;  // texture
};
}  // namespace

// Adds four shared corners and two triangles. Local y runs up while texture v runs down, so the
// lower edge y0 takes vBot.
static void cell(DrawListBuilder& b, const Cell& c, Color col) {
    const int bl = b.vertex({c.x0, c.y0}, {c.u0, c.vBot}, col);
    const int tl = b.vertex({c.x0, c.y1}, {c.u0, c.vTop}, col);
    const int tr = b.vertex({c.x1, c.y1}, {c.u1, c.vTop}, col);
    const int br = b.vertex({c.x1, c.y0}, {c.u1, c.vBot}, col);
    b.triangle(bl, tl, tr);
    b.triangle(bl, tr, br);
}

// Takes the colour from the last item, so that must be set first. A uv rectangle of negative size
// mirrors the picture.
void DrawListBuilder::quad(const Rect& local, const Rect& uv) {
    const Color col = list_.items.back().color;
    cell(*this, {local.min.x, local.max().x, local.min.y, local.max().y, uv.min.x, uv.max().x, uv.min.y, uv.max().y},
         col);
}

// Draws up to nine cells: the corners keep their border size while the edges and the middle
// stretch. border is in local units; uvBorder holds fractions of the texture in the same left,
// bottom, right, top order.
void DrawListBuilder::sliced(const Rect& local, glm::vec4 border, glm::vec4 uvBorder) {
    const Color col = list_.items.back().color;
    float l = std::max(border.x, 0.0f), bo = std::max(border.y, 0.0f), r = std::max(border.z, 0.0f),
          t = std::max(border.w, 0.0f);
    const float w = std::abs(local.size.x), h = std::abs(local.size.y);
    // Borders wider than the rectangle shrink in proportion instead of crossing. With left 30,
    // right 10 and width 20 the factor is 0.5, giving 15 and 5 and an empty middle column.
    if (l + r > w && l + r > 0) {
        const float s = w / (l + r);
        l *= s;
        r *= s;
    }
    if (bo + t > h && bo + t > 0) {
        const float s = h / (bo + t);
        bo *= s;
        t *= s;
    }
    const float x0 = local.min.x, x1 = local.max().x, y0 = local.min.y, y1 = local.max().y;
    const float xs[4] = {x0, x0 + l, x1 - r, x1};
    const float us[4] = {0.0f, uvBorder.x, 1.0f - uvBorder.z, 1.0f};
    const float ys[4] = {y0, y0 + bo, y1 - t, y1};
    // Listed from the bottom up to match ys, so it starts at v = 1 and falls to 0.
    const float vs[4] = {1.0f, 1.0f - uvBorder.y, uvBorder.w, 0.0f};
    // Cells without width or height are skipped, so a zero border adds no triangles.
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i)
            if (xs[i + 1] > xs[i] && ys[j + 1] > ys[j])
                cell(*this, {xs[i], xs[i + 1], ys[j], ys[j + 1], us[i], us[i + 1], vs[j + 1], vs[j]}, col);
}

// Draws the part of the picture that amount uncovers: method 0 grows sideways, 1 grows vertically,
// and other values sweep a pie around the centre. The texture is cut rather than squeezed: method
// 0, origin 0 and amount 0.25 show the left quarter with u from 0 to 0.25.
void DrawListBuilder::filled(const Rect& local, int method, int origin, float amount, bool clockwise) {
    const Color col = list_.items.back().color;
    // Written as a negation so that a not-a-number amount also draws nothing.
    if (!(amount > 0.0f)) return;
    amount = std::min(amount, 1.0f);
    const float x0 = local.min.x, x1 = local.max().x, y0 = local.min.y, y1 = local.max().y;
    const float w = local.size.x, h = local.size.y;
    if (method == 0) {
        if (origin == 1)
            cell(*this, {x1 - w * amount, x1, y0, y1, 1.0f - amount, 1.0f, 0.0f, 1.0f}, col);
        else
            cell(*this, {x0, x0 + w * amount, y0, y1, 0.0f, amount, 0.0f, 1.0f}, col);
        return;
    }
    if (method == 1) {
        if (origin == 1)
            cell(*this, {x0, x1, y1 - h * amount, y1, 0.0f, 1.0f, 0.0f, amount}, col);
        else
            cell(*this, {x0, x1, y0, y0 + h * amount, 0.0f, 1.0f, 1.0f - amount, 1.0f}, col);
        return;
    }
    if (amount >= 1.0f) {
        cell(*this, {x0, x1, y0, y1, 0.0f, 1.0f, 0.0f, 1.0f}, col);
        return;
    }
    // A pie from the centre: the boundary points at the start, at every corner passed, at the end.
    constexpr float kTau = 6.2831853f;
    const glm::vec2 c = local.center();
    const float hx = w * 0.5f, hy = h * 0.5f;
    // Start angles for origins 0 to 3: bottom, right, top and left, counterclockwise from +x.
    const float starts[4] = {-kTau / 4, 0.0f, kTau / 4, kTau / 2};
    const float start = starts[std::clamp(origin, 0, 3)];
    const float dir = clockwise ? -1.0f : 1.0f;
    const float sweep = amount * kTau;
    std::array<float, 6> offsBuf{0.0f};  // the start, the corners passed, the end
    size_t count = 1;
    for (glm::vec2 k : {glm::vec2(hx, hy), glm::vec2(-hx, hy), glm::vec2(-hx, -hy), glm::vec2(hx, -hy)}) {
        // The angle from the start to this corner, measured in the sweep's direction; fmod keeps
        // the sign, hence the wrap below. On a square from the top (origin 2), clockwise, the
        // upper right corner is (45 - 90) * -1 = 45 degrees along. At amount 0.25 the sweep is 90
        // degrees, so that is the one corner passed.
        float off = std::fmod((std::atan2(k.y, k.x) - start) * dir, kTau);
        if (off < 0) off += kTau;
        // Both comparisons are strict, because a corner right at the start or end would repeat a
        // point already in the list.
        if (off > 0.0f && off < sweep) offsBuf[count++] = off;
    }
    // The corners were visited from the upper right, which need not be sweep order; out of order,
    // the fan's triangles would overlap.
    for (size_t i = 2; i < count; ++i)  // at most four corners: in order by insertion
        for (size_t k = i; k > 1 && offsBuf[k] < offsBuf[k - 1]; --k) std::swap(offsBuf[k], offsBuf[k - 1]);
    offsBuf[count++] = sweep;
    const std::span<const float> offs(offsBuf.data(), count);
    auto uvOf = [&](glm::vec2 p) { return glm::vec2(w != 0 ? (p.x - x0) / w : 0.0f, h != 0 ? (y1 - p.y) / h : 0.0f); };
    const int centre = vertex(c, uvOf(c), col);
    int prev = -1;
    for (float off : offs) {
        const float a = start + dir * off;
        const glm::vec2 d(std::cos(a), std::sin(a));
        // Finds how far the ray runs before it meets the nearer pair of sides. With hx = 50, hy =
        // 20 at 45 degrees the distances are about 70.7 and 28.3, so it stops on the top edge at
        // (20, 20) from the centre. An axis the ray hardly moves along is left out to avoid
        // dividing by almost zero.
        float t = 1e30f;
        if (std::abs(d.x) > 1e-6f) t = std::min(t, hx / std::abs(d.x));
        if (std::abs(d.y) > 1e-6f) t = std::min(t, hy / std::abs(d.y));
        const glm::vec2 p = c + d * t;
        const int v = vertex(p, uvOf(p), col);
        if (prev >= 0) triangle(centre, prev, v);
        prev = v;
    }
}

namespace {
namespace EntryKind {
enum { Sprite, Mesh, Text, Block };
}
using Entry = DrawListScratch::Entry;
}  // namespace

// Whether a sprite's quad lies wholly off the screen (it is then left out of the list; a quad
// with a coordinate that is not a number is kept).
static bool offScreen(const SpriteRenderer& sr, const SpriteInfo& s, const Affine2& cam, const Screen& screen) {
    // Maps all four corners, not just two, because a rotated sprite can have its extremes at any
    // of them. The test uses their bounding box, so a turned sprite near a screen corner may be
    // kept though it does not show.
    const Affine2 m = cam * Affine2::fromMatrix(sr.transform().localToWorld());
    const glm::vec2 size = s.worldSize();
    const glm::vec2 lo = -s.pivot * size, hi = lo + size;
    const glm::vec2 c[4] = {m.apply(lo), m.apply({lo.x, hi.y}), m.apply(hi), m.apply({hi.x, lo.y})};
    const glm::vec2 a = glm::min(glm::min(c[0], c[1]), glm::min(c[2], c[3]));
    const glm::vec2 b = glm::max(glm::max(c[0], c[1]), glm::max(c[2], c[3]));
    return b.x < 0.0f || b.y < 0.0f || a.x > float(screen.width) || a.y > float(screen.height);
}

// Gathers entries, sorts them, then emits, so sprites, meshes, texts and camera blocks can
// interleave. Without a main camera only the blocks are emitted.
void DrawListBuilder::emitWorld() {
    std::vector<Entry>& entries = list_.scratch.entries;
    entries.clear();
    // Room for everything with some to spare: the scene's clouds and pickups come and go.
    const size_t most = render_.renderers().size() + render_.worldTexts().size() + camera_.size();
    if (entries.capacity() < most) entries.reserve(most + most / 2 + 16);
    const SortingLayers& layers = render_.sortingLayers();
    const Affine2 cam = main_ ? main_->worldToScreenMap(list_.screen) : Affine2{};
    if (main_) {
        const float camZ = main_->transform().position().z;
        for (Renderer* r : render_.renderers()) {
            if (!r->isActiveAndEnabled()) continue;
            int kind;
            if (auto* sr = dynamic_cast<SpriteRenderer*>(r)) {
                const SpriteInfo* s = render_.sprites().resolve(sr->sprite());
                if (!s || offScreen(*sr, *s, cam, list_.screen)) continue;
                kind = EntryKind::Sprite;
            } else if (dynamic_cast<MeshRenderer*>(r)) {
                const WorldText* t = r->object().get<WorldText>();
                // The text gets its own entry in the loop below; keeping this one too would queue
                // the object twice.
                if (t && t->enabled()) continue;  // drawn as the text
                kind = EntryKind::Mesh;
            } else {
                continue;
            }
            entries.push_back({{layers.orderOf(r->sortingLayerID()), r->sortingOrder(),
                                r->transform().position().z - camZ, r->serial()},
                               kind,
                               r,
                               entries.size()});
        }
        for (WorldText* t : render_.worldTexts()) {
            if (!t->isActiveAndEnabled()) continue;
            const MeshRenderer* mr = t->renderer();
            // A text borrows layer, order and material from its MeshRenderer, and a disabled one
            // hides it. With none it sorts at layer 0, order 0.
            if (mr && !mr->enabled()) continue;
            SortKey k{layers.orderOf(mr ? mr->sortingLayerID() : 0), mr ? mr->sortingOrder() : 0,
                      t->transform().position().z - camZ, t->serial()};
            entries.push_back({k, EntryKind::Text, t, entries.size()});
        }
    }
    // Blocks number from 0 in their own list, so this offset places them after the drawables on a
    // full tie: with 3 drawables, blocks 0 and 1 count as 3 and 4.
    const size_t drawables = entries.size();
    for (size_t i = 0; i < camera_.size(); ++i) entries.push_back({camera_[i].key, EntryKind::Block, nullptr, i});
    // Equal keys keep the order they were added in, as a stable sort would (which allocates).
    // A distance that is not a number sorts as 0, so the order stays a strict one.
    auto seq = [drawables](const Entry& e) { return e.kind == EntryKind::Block ? drawables + e.index : e.index; };
    auto dist = [](float d) { return std::isnan(d) ? 0.0f : d; };
    std::sort(entries.begin(), entries.end(), [&](const Entry& a, const Entry& b) {
        if (a.key.layer != b.key.layer) return a.key.layer < b.key.layer;
        if (a.key.order != b.key.order) return a.key.order < b.key.order;
        if (dist(a.key.distance) != dist(b.key.distance)) return dist(a.key.distance) > dist(b.key.distance);
        if (a.key.serial != b.key.serial) return a.key.serial < b.key.serial;
        return seq(a) < seq(b);
    });

    for (const Entry& e : entries) {
        switch (e.kind) {
            case EntryKind::Block:
                // A callback must not add camera blocks: the push could move the vector it is
                // running from, and the sorting is already done.
                camera_[e.index].emit();
                break;
            case EntryKind::Sprite: {
                const auto& sr = *static_cast<const SpriteRenderer*>(e.what);
                const SpriteInfo* s = render_.sprites().resolve(sr.sprite());
                if (!s) break;
                DrawItem& it = begin(DrawKind::Sprite, &sr.object());
                it.sprite = s;
                it.material = sr.material() ? sr.material() : defaultSpriteMaterial();
                it.color = sr.color();
                it.localToWorld = sr.transform().localToWorld();
                it.toScreen = cam * Affine2::fromMatrix(it.localToWorld);
                const glm::vec2 size = s->worldSize();
                it.localRect = {-s->pivot * size, size};
                it.sortingLayerID = sr.sortingLayerID();
                it.sortingOrder = sr.sortingOrder();
                // World items are tested at mask depth 0, after the material is set and before any
                // geometry is added.
                if (!applyStencil(it, 0)) {
                    cancel();
                    break;
                }
                Rect uv{{0.0f, 0.0f}, {1.0f, 1.0f}};
                // Starting at 1 with size -1 reads the texture backwards. The rectangle stays put,
                // so the picture mirrors within it and not about the pivot. The y flip keeps the x
                // values, so both can apply.
                if (sr.flipX()) uv = {{1.0f, uv.min.y}, {-1.0f, uv.size.y}};
                if (sr.flipY()) uv = {{uv.min.x, 1.0f}, {uv.size.x, -1.0f}};
                quad(it.localRect, uv);
                break;
            }
            case EntryKind::Mesh: {
                const auto& mr = *static_cast<const MeshRenderer*>(e.what);
                const MeshFilter* mf = mr.object().get<MeshFilter>();
                if (!mf) break;
                const Mesh& mesh = mf->mesh();
                const SpriteInfo* tex = nullptr;
                // A mesh without a texture name is drawn with a null sprite, while a name that
                // does not resolve drops the mesh.
                if (!mf->texture().empty() && !(tex = render_.sprites().resolve(mf->texture()))) break;
                const int n = static_cast<int>(mesh.positions.size());
                if (mesh.indices.size() % 3 != 0 ||
                    std::any_of(mesh.indices.begin(), mesh.indices.end(), [&](int i) { return i < 0 || i >= n; })) {
                    render_.reportOnce("mesh:" + mr.object().name(),
                                       "The mesh of \"" + mr.object().name() +
                                           "\" has indices outside its vertices; it is not drawn.");
                    break;
                }
                DrawItem& it = begin(DrawKind::Mesh, &mr.object());
                it.sprite = tex;
                it.material = mr.material() ? mr.material() : defaultSpriteMaterial();
                // Unlike a sprite, a mesh takes its colour from the material; vertex colours
                // multiply it below.
                it.color = it.material->color();
                it.localToWorld = mr.transform().localToWorld();
                it.toScreen = cam * Affine2::fromMatrix(it.localToWorld);
                it.sortingLayerID = mr.sortingLayerID();
                it.sortingOrder = mr.sortingOrder();
                if (!applyStencil(it, 0)) {
                    cancel();
                    break;
                }
                glm::vec2 lo(0.0f), hi(0.0f);
                for (int i = 0; i < n; ++i) {
                    const glm::vec2 p = mesh.positions[size_t(i)];
                    // The first vertex seeds the bounds, so a mesh far from its origin does not
                    // stretch them to (0, 0). A mesh without vertices keeps an empty rectangle.
                    lo = i ? glm::min(lo, p) : p;
                    hi = i ? glm::max(hi, p) : p;
                    // The uv and colour arrays may be shorter than the positions; missing entries
                    // become (0, 0) and the item's colour.
                    const glm::vec2 uv = size_t(i) < mesh.uvs.size() ? mesh.uvs[size_t(i)] : glm::vec2(0.0f);
                    const Color c = size_t(i) < mesh.colors.size() ? it.color * mesh.colors[size_t(i)] : it.color;
                    vertex(p, uv, c);
                }
                list_.items.back().localRect = {lo, hi - lo};
                for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3)
                    triangle(mesh.indices[i], mesh.indices[i + 1], mesh.indices[i + 2]);
                break;
            }
            case EntryKind::Text: {
                const auto& t = *static_cast<const WorldText*>(e.what);
                if (t.text().empty()) break;
                const FontInfo* f = render_.fonts().resolve(t.font());
                if (!f) break;
                const MeshRenderer* mr = t.renderer();
                DrawItem& it = begin(DrawKind::Text, &t.object());
                it.material = mr && mr->material() ? mr->material() : defaultTextMaterial();
                it.color = t.color();
                it.localToWorld = t.transform().localToWorld();
                it.toScreen = cam * Affine2::fromMatrix(it.localToWorld);
                it.sortingLayerID = mr ? mr->sortingLayerID() : 0;
                it.sortingOrder = mr ? mr->sortingOrder() : 0;
                it.text = t.text();
                it.font = f;
                it.alignment = t.anchor();
                it.lineSpacing = t.lineSpacing();
                // The length of the y axis is the number of screen pixels per local unit of
                // height, so zoom and vertical scale change the size but sideways stretching does
                // not. Font size 20, character size 1 and 72 pixels per unit give 20 * 1 * 0.1 *
                // 72 = 144.
                it.fontPixelSize = float(t.fontSize()) * t.characterSize() * 0.1f * glm::length(it.toScreen.y);
                if (!applyStencil(it, 0)) cancel();
                break;
            }
        }
    }
}

// World items go in before overlays, so overlays come later in the list. Clearing afterwards
// releases what the callbacks captured but keeps the vectors' memory.
void DrawListBuilder::run() {
    emitWorld();
    std::sort(overlay_.begin(), overlay_.end(),
              [](const auto& a, const auto& b) { return a.order != b.order ? a.order < b.order : a.index < b.index; });
    for (auto& o : overlay_) o.emit();
    camera_.clear();
    overlay_.clear();
}

// The sources must all have registered their blocks before run(), which sorts just once. Passing
// the same list each frame reuses its buffers.
void buildDrawList(World& world, DrawList& out) {
    DrawListBuilder b(world, out);
    for (DrawSource* s : b.render().sources()) s->collect(b);
    b.run();
}

// Starts from an empty list, so it allocates afresh on each call. The items still point at sprites
// and fonts that the world's libraries resolved.
DrawList buildDrawList(World& world) {
    DrawList out;
    buildDrawList(world, out);
    return out;
}

}  // namespace engine
