/*
 * Derives the drawing material from the base image's, changing only the stencil test.
 */
#include "game/frontend/SceneTranstion.h"

#include <memory>

engine::MaterialRef SceneTranstion::materialForRendering() const {
    const engine::MaterialRef base = engine::Image::materialForRendering();
    // Works on a copy, since other graphics may share the base material.
    auto copy = base ? std::make_shared<engine::Material>(*base)
                     : std::make_shared<engine::Material>(*engine::defaultUIMaterial());
    copy->setInt("_StencilComp", static_cast<int>(engine::StencilComp::NotEqual));
    return copy;
}
