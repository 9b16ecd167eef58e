/*
 * Draws the image with a changed stencil comparison.
 */
#include "game/stage/InvertedImage.h"

#include <memory>

#include "engine/render/material.h"

engine::MaterialRef InvertedImage::materialForRendering() const {
    // Copied so the base's material stays unchanged.
    auto m = std::make_shared<engine::Material>(*Image::materialForRendering());
    m->setInt("_StencilComp", 6);
    return m;
}
