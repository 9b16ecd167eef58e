/*
 * Ties renderers and world texts to the world's render system: enabling registers them and
 * resolves their sprite or font name, disabling removes them. A name set while a component is
 * inactive is only stored, and is resolved when it is enabled. Two helpers build simple quad and
 * circle meshes.
 */
#include "engine/render/renderers.h"

#include <cmath>

#include "engine/core/world.h"
#include "engine/render/render_system.h"

namespace engine {

uint64_t nextDrawSerial() {
    static uint64_t next = 1;
    return next++;
}

Renderer::Renderer() : serial_(nextDrawSerial()) {}

// An invalid id reads as the name of layer 0, but the stored id stays as it was.
std::string Renderer::sortingLayerName() const {
    const auto& layers = RenderSystem::of(world()).sortingLayers();
    return layers.isValid(layerId_) ? layers.nameOf(layerId_) : layers.nameOf(0);
}

void Renderer::setSortingLayerName(std::string_view name) {
    RenderSystem& rs = RenderSystem::of(world());
    if (auto id = rs.sortingLayers().idOf(name)) {
        layerId_ = *id;
        return;
    }
    // The prefix keeps layer names apart from other keys in the world's shared set of reports.
    rs.reportOnce("layer:" + std::string(name),
                  "Sorting layer \"" + std::string(name) + "\" does not exist; the renderer stays in its layer.");
}

void Renderer::onEnable() { RenderSystem::of(world()).add(*this); }
void Renderer::onDisable() { RenderSystem::of(world()).remove(*this); }

void SpriteRenderer::setSprite(std::string name) {
    sprite_ = std::move(name);
    if (isActiveAndEnabled()) resolveSprite();
}

void SpriteRenderer::resolveSprite() const { RenderSystem::of(world()).sprites().resolve(sprite_); }

void SpriteRenderer::onEnable() {
    // This override replaces the base hook, so without this call the sprite would never be
    // registered for drawing.
    Renderer::onEnable();
    RenderSystem::of(world()).sprites().resolve(sprite_);
}

Mesh Mesh::quad(glm::vec2 size) {
    const glm::vec2 h = size * 0.5f;
    Mesh m;
    // Corners run lower left, upper left, upper right, lower right; a size of (2, 1) puts them at
    // x ±1 and y ±0.5.
    m.positions = {{-h.x, -h.y}, {-h.x, h.y}, {h.x, h.y}, {h.x, -h.y}};
    m.uvs = {{0, 1}, {0, 0}, {1, 0}, {1, 1}};
    m.indices = {0, 1, 2, 0, 2, 3};
    return m;
}

// Vertex 0 is the centre and the rim follows from 1. Fewer than 3 segments are raised to 3, which
// also keeps the divisor and the modulo from being zero.
Mesh Mesh::circle(float radius, int segments) {
    if (segments < 3) segments = 3;
    Mesh m;
    m.positions.push_back({0, 0});
    m.uvs.push_back({0.5f, 0.5f});
    for (int i = 0; i < segments; ++i) {
        const float a = 6.2831853f * float(i) / float(segments);
        const glm::vec2 d(std::cos(a), std::sin(a));
        m.positions.push_back(d * radius);
        // The sine is subtracted because v runs down: the rim's top gets v 0.
        m.uvs.push_back({0.5f + d.x * 0.5f, 0.5f - d.y * 0.5f});
    }
    for (int i = 0; i < segments; ++i) {
        m.indices.push_back(0);
        m.indices.push_back(1 + i);
        // The modulo closes the fan: with 4 segments the last triangle is 0, 4, 1.
        m.indices.push_back(1 + (i + 1) % segments);
    }
    return m;
}

WorldText::WorldText() : serial_(nextDrawSerial()) {}

void WorldText::setFont(std::string name) {
    font_ = std::move(name);
    if (isActiveAndEnabled()) RenderSystem::of(world()).fonts().resolve(font_);
}

MeshRenderer* WorldText::renderer() const { return object().get<MeshRenderer>(); }

MaterialRef WorldText::material() const {
    const MeshRenderer* r = renderer();
    // A MeshRenderer with no material set also falls back to the text default.
    return r && r->material() ? r->material() : defaultTextMaterial();
}

void WorldText::onEnable() {
    RenderSystem& rs = RenderSystem::of(world());
    rs.add(*this);
    rs.fonts().resolve(font_);
}
void WorldText::onDisable() { RenderSystem::of(world()).remove(*this); }

}  // namespace engine
