#pragma once
// Spins its object about the y axis without end, one full turn every 3 s. Off the screen
// (SetSeen(false)) the turn keeps its time without turning the object, so it is where it would
// have been when it comes back into view.
#include "engine/core/behaviour.h"
#include "engine/tween/transform_tweens.h"

class MikeBlinking : public engine::Behaviour {
public:
    void SetSeen(bool seen);

protected:
    void start() override;

private:
    engine::TweenHandle spin_;
    bool seen_ = true;
};
