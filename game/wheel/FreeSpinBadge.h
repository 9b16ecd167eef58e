#pragma once
// The small badge on the bottom menu's wheel entry: shown while the day's free spin is ready (or
// the wheel owes an advert spin it has not turned yet), gone once it is used, back when the window
// is over. Checks the stored keys twice a second and logs
// every change. On its first frame it pays what the wheel still owes from an earlier session.
#include "engine/core/behaviour.h"
#include "engine/core/handle.h"

namespace ZemkoFW {

class FreeSpinBadge : public engine::Behaviour {
public:
    engine::Ref<engine::Object> badge;  // scene setting

    void Refresh();

protected:
    void start() override;
    void update() override;

private:
    double nextCheck_ = 0.0;
    bool logged_ = false;  // the first state is logged too
    bool settled_ = false;
};

}  // namespace ZemkoFW
