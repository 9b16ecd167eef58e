#pragma once
// Base of the effects that make the winning sector stand out after a spin. The wheel makes a copy
// of its effect template after every spin; before its first frame the effect finds the wheel on
// its own object or a parent, takes the wheel's winning sector and plays. It stops (Cancel) when
// destroyed, which the wheel does when the next spin starts or the wheel goes.
#include "engine/core/behaviour.h"
#include "engine/core/handle.h"

namespace ZemkoFW {
class Sector;
class WheelController;
}  // namespace ZemkoFW

namespace Zemko {

class WinSectorBehavior : public engine::Behaviour {
public:
    ZemkoFW::Sector* WinSector() const;
    ZemkoFW::WheelController* Wheel() const;

protected:
    void start() override;
    void onDestroy() override;
    virtual void PlayWin() {}
    virtual void Cancel() {}

private:
    engine::Ref<ZemkoFW::Sector> winSector_;
    engine::Ref<ZemkoFW::WheelController> wheel_;
};

}  // namespace Zemko
