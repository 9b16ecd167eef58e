#pragma once
// Pauses a run: the heads-up display's pause button, the back key (Escape) and the application
// losing the focus or going to the background hold the game and show the pause overlay (resume,
// home). Resume, or the back key on the overlay, counts 3-2-1 before the run moves again. Held
// means the world's time scale is 0: nothing that moves by frame time moves; the run's own input
// (flips, the first tap) waits too. Only a run that is going pauses; a waiting or finished one has
// nothing to hold.
//
// Log lines: "Run paused." and "Run resumed." (when the count is over).
#include "engine/core/event.h"
#include "engine/core/handle.h"
#include "engine/core/object.h"
#include "engine/ui/graphic.h"
#include "game/frontend/BackHandler.h"

class RunPause : public BackHandler {
public:
    static constexpr float kCountdown = 3.0f;  // seconds of 3-2-1

    // The live one, for the run's input.
    static engine::Ref<RunPause> instance;
    // True while the overlay is up or the count runs: taps then move nothing of the run.
    static bool Holding();

    // Scene settings.
    engine::Ref<engine::Object> overlay;      // resume and home, over a dimmed screen
    engine::Ref<engine::Object> pauseButton;  // shown while a run is going
    engine::Ref<engine::Object> counter;      // shown during the count
    engine::Ref<engine::Text> countdown;      // on it: "3", "2", "1"

    enum class State { Off, Paused, Counting };
    State state() const { return state_; }

    void Pause();   // when a run is going
    void Resume();  // from the overlay: starts the count
    bool OnBack() override;

protected:
    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void update() override;

private:
    void show();
    void hold(bool on);

    State state_ = State::Off;
    float left_ = 0.0f;  // seconds of the count
    engine::Event<bool>::Id pauseHandler_ = 0;
};
