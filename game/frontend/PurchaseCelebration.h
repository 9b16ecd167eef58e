#pragma once
// Celebrates a runner bought in the character selection: a burst of coins from the card, with the
// win sound. It watches the saved record's unlock flags while the popup is open, so any way of
// buying (the button, a key) is celebrated once.
//
// Log line: "Runner N bought." (N counted from 0).
#include "engine/core/behaviour.h"
#include "engine/core/handle.h"
#include "game/kit/CoinProcAnim.h"

class PurchaseCelebration : public engine::Behaviour {
public:
    engine::Ref<Zemko::CoinProcAnim> burst;  // scene setting: where the coins fly from

protected:
    void start() override;
    void update() override;

private:
    unsigned owned() const;  // one bit per owned runner
    unsigned owned_ = 0;
};
