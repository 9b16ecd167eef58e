#pragma once
// The run's effects through the sound manager: a short whoosh and a light haptic tick on every flip,
// a coin when the purse grows, the spike hit when the run ends; each through its switch (sound,
// vibration). The manager of the preloader may not list the clips: they are added to it by name.
#include "engine/core/behaviour.h"
#include "engine/core/handle.h"
#include "game/run/GameController.h"

class RunSounds : public engine::Behaviour {
public:
    engine::Ref<GameController> controller;

    // Plays an effect through the live sound manager when sound is on.
    static void Play(engine::World& world, const char* clip);

protected:
    void start() override;
    void update() override;

private:
    void play(const char* clip) { Play(world(), clip); }
    int coins_ = 0;
    bool over_ = false;
    bool lower_ = false;  // the runner's side last frame
};
