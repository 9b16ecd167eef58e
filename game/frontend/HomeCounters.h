#pragma once
// The home screen's counters: the purse and the best score, as the record and the preference store
// hold them now. A label is written only when its number changes.
#include "engine/core/behaviour.h"
#include "engine/core/handle.h"
#include "engine/ui/graphic.h"

class HomeCounters : public engine::Behaviour {
public:
    static constexpr const char* kBestScoreKey = "Vantor Run";

    engine::Ref<engine::Text> coins;
    engine::Ref<engine::Text> best;

protected:
    void update() override;

private:
    int shownCoins_ = -1;
    int shownBest_ = -1;
};
