#pragma once
// World renderers: sprites, meshes and world texts, drawn through the main camera in the order of
// their sorting layer, then their order in the layer, then farther from the camera first, then
// creation order. Each registers with the world's RenderSystem while it is enabled on a shown
// object.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/render/animation_target.h"
#include "engine/render/color.h"
#include "engine/render/material.h"

namespace engine {

// Where text sits against its anchor point (world texts) or inside its rectangle (UI labels).
enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

// Base of the world renderers: material and sorting.
class Renderer : public Behaviour {
public:
    Renderer();

    // A null material means the renderer's default one.
    const MaterialRef& material() const { return material_; }
    void setMaterial(MaterialRef m) { material_ = std::move(m); }

    int sortingLayerID() const { return layerId_; }
    void setSortingLayerID(int id) { layerId_ = id; }  // an invalid id draws in the Default layer
    std::string sortingLayerName() const;
    // An unknown name logs an error and leaves the layer as it was.
    void setSortingLayerName(std::string_view name);
    int sortingOrder() const { return order_; }
    void setSortingOrder(int order) { order_ = order; }

    uint64_t serial() const { return serial_; }  // creation order

protected:
    void onEnable() override;
    void onDisable() override;

private:
    MaterialRef material_;
    int layerId_ = 0;
    int order_ = 0;
    uint64_t serial_;
};

// A sprite quad: the sprite's size in world units (pixels / pixels per unit) around its pivot,
// scaled by the transform.
class SpriteRenderer : public Renderer, public AnimationTarget {
public:
    const std::string& sprite() const { return sprite_; }
    void setSprite(std::string name);  // "" draws nothing; an unknown name logs once
    void resolveSprite() const;
    Color color() const { return color_; }
    void setColor(Color c) { color_ = c; }
    bool flipX() const { return flipX_; }
    void setFlipX(bool f) { flipX_ = f; }
    bool flipY() const { return flipY_; }
    void setFlipY(bool f) { flipY_ = f; }

    void setAnimatedSprite(const std::string& s) override {
        if (s == sprite_) return;
        sprite_.assign(s);  // keeps the buffer: animated frames do not allocate once warm
        if (isActiveAndEnabled()) resolveSprite();
    }
    void setAnimatedColor(const Color& c) override { color_ = c; }

protected:
    void onEnable() override;

private:
    std::string sprite_;
    Color color_;
    bool flipX_ = false, flipY_ = false;
};

// Triangles in the object's local x/y plane. uvs and colors may be empty (0 and white).
struct Mesh {
    std::vector<glm::vec2> positions;
    std::vector<glm::vec2> uvs;  // v down: 0 is the top of the texture
    std::vector<Color> colors;
    std::vector<int> indices;  // three per triangle

    static Mesh quad(glm::vec2 size);                // centred on the origin
    static Mesh circle(float radius, int segments);  // a fan around the origin
};

// Holds the mesh a MeshRenderer on the same object draws, and optionally a sprite whose texture it
// is drawn with.
class MeshFilter : public Behaviour {
public:
    const Mesh& mesh() const { return mesh_; }
    void setMesh(Mesh m) { mesh_ = std::move(m); }
    const std::string& texture() const { return texture_; }
    void setTexture(std::string sprite) { texture_ = std::move(sprite); }

private:
    Mesh mesh_;
    std::string texture_;
};

// Draws the MeshFilter or the WorldText of its object with its material (colour "_Color").
class MeshRenderer : public Renderer {};

// Text in the world. Its glyphs are rasterised at fontSize; one font point is characterSize / 10
// world units, so a line is about fontSize * characterSize / 10 units high. It draws through the
// MeshRenderer of its object (material, sorting) when there is one, else with the default text
// material in the Default layer at order 0.
class WorldText : public Behaviour, public AnimationTarget {
public:
    WorldText();

    const std::string& text() const { return text_; }
    void setText(std::string t) { text_ = std::move(t); }
    const std::string& font() const { return font_; }
    void setFont(std::string name);  // "" is the default font; an unknown name logs once
    int fontSize() const { return fontSize_; }
    void setFontSize(int s) { fontSize_ = s; }
    float characterSize() const { return characterSize_; }
    void setCharacterSize(float s) { characterSize_ = s; }
    TextAnchor anchor() const { return anchor_; }
    void setAnchor(TextAnchor a) { anchor_ = a; }
    Color color() const { return color_; }
    void setColor(Color c) { color_ = c; }
    float lineSpacing() const { return lineSpacing_; }
    void setLineSpacing(float s) { lineSpacing_ = s; }
    // The mesh renderer on the same object, or null.
    MeshRenderer* renderer() const;
    // The material it draws with: its renderer's, else the default text material.
    MaterialRef material() const;
    uint64_t serial() const { return serial_; }

    void setAnimatedColor(const Color& c) override { color_ = c; }

protected:
    void onEnable() override;
    void onDisable() override;

private:
    std::string text_;
    std::string font_;
    int fontSize_ = 32;
    float characterSize_ = 0.1f;
    TextAnchor anchor_ = TextAnchor::MiddleCenter;
    Color color_;
    float lineSpacing_ = 1.0f;
    uint64_t serial_;
};

// Shared by all drawables: a process-wide creation counter.
uint64_t nextDrawSerial();

}  // namespace engine
