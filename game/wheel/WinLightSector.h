#pragma once
// A win effect: the sprite on its own object (a glow over the winning sector) pulses from its own
// opacity to transparent and back once a second.
#include <memory>

#include "engine/core/handle.h"
#include "engine/render/renderers.h"
#include "game/kit/ColorFlasher.h"
#include "game/wheel/WinSectorBehavior.h"

class WinLightSector : public Zemko::WinSectorBehavior {
protected:
    void PlayWin() override;
    // Stops the pulse and leaves the sprite transparent white.
    void Cancel() override;

private:
    engine::Ref<engine::SpriteRenderer> sR;
    std::unique_ptr<Zemko::ColorFlasher> cF;
};
