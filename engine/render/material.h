#pragma once
// Materials: a shader name and named int, float and colour properties, shared between renderers.
//
// Materials are immutable once shared (MaterialRef is a pointer to const): to change one, copy it,
// change the copy and hand the copy over. The stencil properties follow the usual graphics-API
// meaning and are what the draw list reads to decide where an item may draw:
//   "_Stencil"      reference value (int, default 0)
//   "_StencilComp"  comparison of the reference against the stencil buffer (int, default 8 Always):
//                   0 Disabled, 1 Never, 2 Less, 3 Equal, 4 LessEqual, 5 Greater, 6 NotEqual,
//                   7 GreaterEqual, 8 Always
// Inside a UI mask of depth d the stencil holds d where the mask drew and less elsewhere; a UI
// graphic in it draws with "_Stencil" d and "_StencilComp" 3 (only inside). An image whose
// material is switched to 6 draws only outside the mask (the reveal of the scene transitions).
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/color.h"

namespace engine {

enum class StencilComp { Disabled = 0, Never, Less, Equal, LessEqual, Greater, NotEqual, GreaterEqual, Always };

// Whether `ref comp buffer` holds (Disabled: the test is off, so it always passes).
bool stencilPasses(StencilComp comp, int ref, int buffer);

class Material {
public:
    explicit Material(std::string name = "Default", std::string shader = "Sprites/Default");

    const std::string& name() const { return name_; }
    void setName(std::string n) { name_ = std::move(n); }
    const std::string& shader() const { return shader_; }

    void setInt(std::string_view property, int value);
    int getInt(std::string_view property, int fallback = 0) const;
    bool hasInt(std::string_view property) const;
    void setFloat(std::string_view property, float value);
    float getFloat(std::string_view property, float fallback = 0.0f) const;
    void setColor(std::string_view property, Color value);
    Color getColor(std::string_view property, Color fallback = Color::white()) const;

    // "_Stencil" and "_StencilComp"; a comparison value outside 0..8 reads as Always.
    int stencilRef() const { return getInt("_Stencil", 0); }
    StencilComp stencilComp() const;
    bool stencilCompValid() const;
    // "_Color", white by default: mesh renderers draw with it.
    Color color() const { return getColor("_Color"); }

private:
    template <class T>
    struct Prop {
        std::string name;
        T value;
    };
    std::string name_;
    std::string shader_;
    std::vector<Prop<int>> ints_;
    std::vector<Prop<float>> floats_;
    std::vector<Prop<Color>> colors_;
};

using MaterialRef = std::shared_ptr<const Material>;

// The shared defaults: world sprites, UI graphics, world texts and meshes.
const MaterialRef& defaultSpriteMaterial();
const MaterialRef& defaultUIMaterial();
const MaterialRef& defaultTextMaterial();

}  // namespace engine
