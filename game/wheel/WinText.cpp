/*
 * Lends the winning sector's text another font and material while the effect lives, and hands the
 * old ones back in Cancel.
 */
#include "game/wheel/WinText.h"

#include "game/wheel/Sector.h"

void WinText::PlayWin() {
    engine::WorldText* t = WinSector() ? WinSector()->Text() : nullptr;
    text = t;
    if (!t) return;
    engine::MeshRenderer* m = t->renderer();
    mesh = m;
    if (!m) return;
    sourceFont = t->font();
    sourceMaterial = m->material();
    // Set only once both old values are held, so Cancel never restores a half-filled save.
    saved_ = true;
    t->setFont(winFont);
    m->setMaterial(winFontMaterial);
    cF = std::make_unique<Zemko::ColorFlasher>(&object(), std::vector<engine::WorldText*>{t},
                                               std::vector<engine::Text*>{}, std::vector<engine::SpriteRenderer*>{},
                                               std::vector<engine::Image*>{}, 1.0f);
    cF->FlashingAlpha();
}

void WinText::Cancel() {
    if (cF) cF->Cancel();
    cF.reset();
    if (!saved_) return;
    // A second Cancel then leaves the text alone.
    saved_ = false;
    if (engine::WorldText* t = text.get()) t->setFont(sourceFont);
    if (engine::MeshRenderer* m = mesh.get()) m->setMaterial(sourceMaterial);
}
