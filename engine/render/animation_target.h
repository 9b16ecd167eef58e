#pragma once
// What an animation clip may drive on an object besides its transform: the sprite and the colour of
// its first visual (a sprite renderer, a world text, a UI image or label).
#include <string>

#include "engine/render/color.h"

namespace engine {

class AnimationTarget {
public:
    virtual ~AnimationTarget() = default;
    virtual void setAnimatedSprite(const std::string& /*sprite*/) {}
    virtual void setAnimatedColor(const Color& color) = 0;
};

}  // namespace engine
