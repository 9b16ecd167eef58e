/*
 * Finds or creates a world's render system and maintains its lists of live drawables and draw
 * sources. The lists hold raw pointers and own nothing, so a component has to be removed before it
 * is destroyed. Adding a listed pointer or removing an absent one changes nothing.
 */
#include "engine/render/render_system.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/render/renderers.h"

namespace engine {

RenderSystem& RenderSystem::of(World& world) {
    if (auto* s = world.system<RenderSystem>()) return *s;
    return world.addSystem<RenderSystem>();
}

void RenderSystem::addSource(DrawSource* s) {
    if (s && std::find(sources_.begin(), sources_.end(), s) == sources_.end()) sources_.push_back(s);
}

bool RenderSystem::reportOnce(std::string_view key, std::string_view message) {
    // Only the key decides: a different message under a key already reported is not logged.
    if (!reported_.insert(std::string(key)).second) return false;
    Log::error(message);
    return true;
}

namespace {
template <class T>
void addOnce(std::vector<T*>& v, T& x) {
    if (std::find(v.begin(), v.end(), &x) == v.end()) v.push_back(&x);
}
template <class T>
void removeKeepOrder(std::vector<T*>& v, T& x) {
    auto it = std::find(v.begin(), v.end(), &x);
    // Erasing shifts later entries down, which preserves enable order; a component enabled again
    // goes to the end.
    if (it != v.end()) v.erase(it);
}
}  // namespace

void RenderSystem::add(Camera& c) { addOnce(cameras_, c); }
void RenderSystem::remove(Camera& c) { removeKeepOrder(cameras_, c); }
void RenderSystem::add(Renderer& r) { addOnce(renderers_, r); }
void RenderSystem::remove(Renderer& r) { removeKeepOrder(renderers_, r); }
void RenderSystem::add(WorldText& t) { addOnce(texts_, t); }
void RenderSystem::remove(WorldText& t) { removeKeepOrder(texts_, t); }

}  // namespace engine
