/*
 * Stores material properties in one unsorted list per value type, searched by name from the front,
 * and decides stencil comparisons. Setters go through put, which keeps a name at most once per
 * list; getters go through lookup and return the caller's fallback when it finds nothing. Because
 * the lists are separate, one name can hold an int and a float at once.
 */
#include "engine/render/material.h"

#include <algorithm>

namespace engine {

// The reference is the left operand: Less with ref 1 passes over a buffer value of 2 and fails
// over 1.
bool stencilPasses(StencilComp comp, int ref, int buffer) {
    switch (comp) {
        case StencilComp::Disabled:
            return true;
        case StencilComp::Never:
            return false;
        case StencilComp::Less:
            return ref < buffer;
        case StencilComp::Equal:
            return ref == buffer;
        case StencilComp::LessEqual:
            return ref <= buffer;
        case StencilComp::Greater:
            return ref > buffer;
        case StencilComp::NotEqual:
            return ref != buffer;
        case StencilComp::GreaterEqual:
            return ref >= buffer;
        case StencilComp::Always:
            return true;
    }
    // Reached only by a value cast from outside the enumerators, which then passes like Always.
    return true;
}

Material::Material(std::string name, std::string shader) : name_(std::move(name)), shader_(std::move(shader)) {}

namespace {
template <class V, class T>
void put(V& props, std::string_view name, T value) {
    for (auto& p : props)
        if (p.name == name) {
            p.value = value;
            return;
        }
    props.push_back({std::string(name), value});
}
template <class V>
auto* lookup(const V& props, std::string_view name) {
    for (const auto& p : props)
        if (p.name == name) return &p.value;
    // The cast gives both returns the same pointer type, as auto deduction requires; front() is
    // unevaluated inside decltype, so an empty list is fine.
    return static_cast<decltype(&props.front().value)>(nullptr);
}
}  // namespace

void Material::setInt(std::string_view p, int v) { put(ints_, p, v); }
int Material::getInt(std::string_view p, int fallback) const {
    const int* v = lookup(ints_, p);
    return v ? *v : fallback;
}
bool Material::hasInt(std::string_view p) const { return lookup(ints_, p) != nullptr; }
void Material::setFloat(std::string_view p, float v) { put(floats_, p, v); }
float Material::getFloat(std::string_view p, float fallback) const {
    const float* v = lookup(floats_, p);
    return v ? *v : fallback;
}
void Material::setColor(std::string_view p, Color v) { put(colors_, p, v); }
Color Material::getColor(std::string_view p, Color fallback) const {
    const Color* v = lookup(colors_, p);
    return v ? *v : fallback;
}

// An unset property counts as valid, because the fallback 8 lies in the range.
bool Material::stencilCompValid() const {
    const int c = getInt("_StencilComp", 8);
    return c >= 0 && c <= 8;
}

// The range is checked before the cast, so a stored 9 or -1 reads as Always, while getInt still
// returns the raw number.
StencilComp Material::stencilComp() const {
    return stencilCompValid() ? static_cast<StencilComp>(getInt("_StencilComp", 8)) : StencilComp::Always;
}

namespace {
MaterialRef make(const char* name, const char* shader) {
    auto m = std::make_shared<Material>(name, shader);
    // These equal the getters' fallbacks, but storing them makes hasInt true for the defaults.
    m->setInt("_Stencil", 0);
    m->setInt("_StencilComp", static_cast<int>(StencilComp::Always));
    return m;
}
}  // namespace

// Built on the first call and kept in a function-local static, so every caller shares one
// instance.
const MaterialRef& defaultSpriteMaterial() {
    static const MaterialRef m = make("Sprites-Default", "Sprites/Default");
    return m;
}
const MaterialRef& defaultUIMaterial() {
    static const MaterialRef m = make("UI-Default", "UI/Default");
    return m;
}
const MaterialRef& defaultTextMaterial() {
    static const MaterialRef m = make("Font Material", "GUI/Text Shader");
    return m;
}

}  // namespace engine
