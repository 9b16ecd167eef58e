#pragma once
// The preloader: drives a fade group on the application's clock (clear during the first second,
// held, dark again after minimumLoadTime) and then loads the home screen. Meanwhile the back end
// makes the pictures of every sprite, so the screens after it find them ready.
#include "engine/core/behaviour.h"
#include "engine/core/handle.h"
#include "engine/ui/canvas.h"

class Proloder : public engine::Behaviour {
public:
    // Found at start: the first group-opacity control in the scene.
    engine::Ref<engine::CanvasGroup> fadeGroup;
    // Set at start to the application's running time, or minimumLoadTime when that is larger.
    float loadTime = 0.0f;
    // Scene setting.
    float minimumLoadTime = 2.0f;

protected:
    void start() override;
    void update() override;

private:
    bool loading_ = false;
};
