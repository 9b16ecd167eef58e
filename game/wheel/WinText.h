#pragma once
// A win effect: the winning sector's text switches to the win font and material and pulses its
// opacity once a second; when the effect goes the text gets its own font and material back.
#include <memory>
#include <string>

#include "engine/core/handle.h"
#include "engine/render/material.h"
#include "engine/render/renderers.h"
#include "game/kit/ColorFlasher.h"
#include "game/wheel/WinSectorBehavior.h"

class WinText : public Zemko::WinSectorBehavior {
public:
    // Template settings: what the text draws with while the effect plays.
    std::string winFont;
    engine::MaterialRef winFontMaterial;

protected:
    void PlayWin() override;
    // Stops the pulse (the text's colour comes back) and restores the saved font and material.
    void Cancel() override;

private:
    engine::Ref<engine::WorldText> text;
    engine::Ref<engine::MeshRenderer> mesh;
    std::string sourceFont;
    engine::MaterialRef sourceMaterial;
    bool saved_ = false;
    std::unique_ptr<Zemko::ColorFlasher> cF;
};
