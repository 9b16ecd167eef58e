#pragma once
// The rim lamps. Every sprite below the controller is an unlit lamp; before the first frame each
// gets a lit copy over it, and a routine plays the requested pattern (lampFlash) on the lit copies
// until cancelled. A new pattern starts at the top of the routine's next cycle, after all lamps went
// dark for 0.02 s; a running light (Sequence) finishes its pass first.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/handle.h"
#include "engine/core/routine.h"
#include "engine/render/renderers.h"
#include "game/wheel/LampsFlash.h"

namespace ZemkoFW {

class LampsController : public engine::Behaviour {
public:
    // Template setting: the lit lamp's sprite.
    std::string lampOn;
    // The lit copies, one per lamp, made before the first frame.
    std::vector<engine::Ref<engine::SpriteRenderer>> lampsOn;
    int enabledCount = 0;  // lit copies fading in or out just now
    bool cancel = false;
    LampsFlash lampFlash = LampsFlash::Random;     // requested (the wheel writes it)
    LampsFlash lampFlashOld = LampsFlash::Random;  // playing

    // Lights lamp i for 1.2 * lightDuration seconds, fading in over the first and out over the last
    // tenth; done follows (at once for a lamp that is already lit or does not exist).
    void EnableLamp(int i, float lightDuration, std::function<void()> done = {});
    // Stops the lamps' tweens (their completions run), then every lamp lit / dark.
    void EnableAll();
    void DisableAll();
    // Ends the routine at its next cycle and stops the lamps' tweens.
    void CancelTween();

protected:
    void start() override;
    void onDestroy() override;

private:
    engine::Routine Flashing();
    static void SetAlpha(engine::SpriteRenderer& r, float a);
};

}  // namespace ZemkoFW
