#pragma once
// The world's drawing state: screen size, sprite and font libraries, sorting layers, and the live
// cameras, renderers and world texts (each registers itself while enabled on a shown object).
// Other modules add what they draw through a DrawSource (the UI adds its canvases).
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "engine/core/world.h"
#include "engine/render/assets.h"
#include "engine/render/camera.h"
#include "engine/render/sorting.h"

namespace engine {

class Renderer;
class WorldText;
class DrawListBuilder;

// A module that adds groups of items to the draw list (see DrawListBuilder).
class DrawSource {
public:
    virtual ~DrawSource() = default;
    virtual void collect(DrawListBuilder& builder) = 0;
};

class RenderSystem : public System {
public:
    // The world's render system, added when missing.
    static RenderSystem& of(World& world);

    Screen& screen() { return screen_; }
    const Screen& screen() const { return screen_; }
    void setScreenSize(int width, int height) {
        screen_.width = width;
        screen_.height = height;
    }
    SpriteLibrary& sprites() { return sprites_; }
    FontLibrary& fonts() { return fonts_; }
    SortingLayers& sortingLayers() { return layers_; }
    const SortingLayers& sortingLayers() const { return layers_; }

    // Live drawables, in the order they were enabled (holes never: removal keeps order).
    const std::vector<Camera*>& cameras() const { return cameras_; }
    const std::vector<Renderer*>& renderers() const { return renderers_; }
    const std::vector<WorldText*>& worldTexts() const { return texts_; }

    void addSource(DrawSource* s);
    const std::vector<DrawSource*>& sources() const { return sources_; }

    // Writes an error line the first time a key is reported in this world; false after that.
    bool reportOnce(std::string_view key, std::string_view message);

    // Registration, called by the components themselves.
    void add(Camera& c);
    void remove(Camera& c);
    void add(Renderer& r);
    void remove(Renderer& r);
    void add(WorldText& t);
    void remove(WorldText& t);

private:
    Screen screen_;
    SpriteLibrary sprites_;
    FontLibrary fonts_;
    SortingLayers layers_;
    std::vector<Camera*> cameras_;
    std::vector<Renderer*> renderers_;
    std::vector<WorldText*> texts_;
    std::vector<DrawSource*> sources_;
    std::unordered_set<std::string> reported_;
};

}  // namespace engine
