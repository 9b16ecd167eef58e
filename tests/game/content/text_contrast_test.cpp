// The popups' small print and titles read at 4.5:1 or more on what is drawn behind them, with
// the colours the templates really give them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/physics/physics_system.h"
#include "engine/render/renderers.h"
#include "engine/ui/graphic.h"
#include "game/content/look.h"
#include "game/content/wheel_popup_template.h"
#include "game/frontend/ApplicationPopupManager.h"
#include "tests/support/frontend_world.h"

namespace {

using engine::Color;
using test_support::FrontendWorld;

double luminance(Color c) {
    auto channel = [](float v) { return v <= 0.03928f ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.r) + 0.7152 * channel(c.g) + 0.0722 * channel(c.b);
}

double contrast(Color a, Color b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TEST(TextContrast, TheMeasureMatchesKnownPairs) {
    EXPECT_NEAR(contrast(Color::white(), {0, 0, 0, 1}), 21.0, 0.01);
    EXPECT_NEAR(contrast(Color::white(), content::look::kCandyPink), 2.6, 0.05);  // why ribbons carry ink
}

class TextContrastTest : public FrontendWorld {
protected:
    TextContrastTest() : FrontendWorld("vr-text-contrast-") {
        engine::PhysicsSystem::of(w);
        content::installWheelPopup(w);
        home();
    }
    Color colourOf(const std::string& path) {
        engine::Object* o = ApplicationPopupManager::instance->currentPopupPrefab->findChild(path);
        EXPECT_NE(o, nullptr) << path;
        if (!o) return Color::white();
        if (auto* t = o->get<engine::Text>()) return t->color();
        if (auto* t = o->get<engine::WorldText>()) return t->color();
        ADD_FAILURE() << path << " is no text";
        return Color::white();
    }
};

TEST_F(TextContrastTest, PopupTextsReadOnTheirRibbonOrPanel) {
    using namespace content::look;
    struct Case {
        PopupType popup;
        const char* text;
        Color behind;
    };
    const Case cases[] = {
        {PopupType::SETTING, "Title", kCandyPink},
        {PopupType::SETTING, "Version", kCream},
        {PopupType::PLAYER_SELECTION, "Title", kCandyPink},
        {PopupType::SPIN_WHEEL, "Panel/Title", kCream},
        {PopupType::SPIN_WHEEL, "Panel/Hint", kCream},
        {PopupType::SPIN_WHEEL, "CountdownHolder/Countdown/Caption", kCream},
        {PopupType::SPIN_WHEEL, "CountdownHolder/Countdown", kCream},
        {PopupType::SPIN_WHEEL, "Buttons/FreeSpin/Face/Caption", kSunny},
        {PopupType::SPIN_WHEEL, "Buttons/AdSpin/Face/Caption", rgb(0x7452E0)},  // the grape button's face
    };
    PopupType open = PopupType::NONE;
    for (const Case& c : cases) {
        if (c.popup != open) {  // on top of the one before: the newest copy is the one read
            ApplicationPopupManager::instance->ShowPopup(open = c.popup);
            frames(2);
        }
        EXPECT_GE(contrast(colourOf(c.text), c.behind), 4.5) << c.text;
    }
    // The wedges' numbers read on their own outline, whatever the wedge's colour.
    const std::string sector = "WheelHolder/Wheel/Body/Reel/Sector0";
    EXPECT_GE(contrast(colourOf(sector), colourOf(sector + "/Outline")), 4.5);
}

}  // namespace
