#pragma once
// On the catcher and on the XP pickups. The catcher hands the segments that scrolled past to the
// course; an XP pickup touched by the runner gives an experience point. Subscribed to the run
// controller's dead event while enabled, it shows the game-over panel, vibrates when vibration is
// on and, every fourth run, asks for an interstitial advertisement.
#include "engine/core/behaviour.h"
#include "engine/core/event.h"

class Score;

class Collectoranddestroyer : public engine::Behaviour {
public:
    // Run-state flag: true from the start of the death sequence until the next reset.
    static inline bool isGameOver = false;
    static constexpr int kInterstitialEvery = 4;

    // Scene setting: the score board whose game-over panel is shown.
    engine::Ref<Score> myScore;

    void onTriggerEnter(engine::Collider& other) override;
    void ShowGameOver();

protected:
    void start() override;
    void onEnable() override;
    void onDisable() override;

private:
    engine::Event<>::Id deadHandler_ = 0;
};
