#pragma once
// Shows a list of sprites in turn on its object's sprite renderer, at a fixed rate (frames per
// second), over and over.
#include <string>
#include <vector>

#include "engine/core/behaviour.h"

class FrameCycle : public engine::Behaviour {
public:
    FrameCycle(std::vector<std::string> sprites, float fps) : sprites_(std::move(sprites)), fps_(fps) {}

protected:
    void update() override;

private:
    std::vector<std::string> sprites_;
    float fps_;
    float t_ = 0.0f;
};
