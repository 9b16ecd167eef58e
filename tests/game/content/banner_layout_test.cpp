// The banner advertisement on every shape of screen: it sits in the strip the home screen keeps
// free, never over the bottom menu.
#include <gtest/gtest.h>

#include <string>

#include "engine/render/render_system.h"
#include "engine/ui/rect.h"
#include "engine/ui/ui_system.h"
#include "game/content/content.h"
#include "game/services/DesktopAdClient.h"
#include "game/services/ServiceClients.h"
#include "tests/support/program_world.h"

namespace {

// Loads the home screen at five screen sizes, waits for the banner and compares its pixel box with
// the menu's. onScreen() lays the interface out afresh and turns an object's rectangle into such a
// box, so both are measured in the same space.
struct Box {
    glm::vec2 lo, hi;  // screen pixels, y down
};

// An object's rectangle on the screen.
Box onScreen(engine::World& w, const std::string& name) {
    engine::Object* o = w.find(name);
    EXPECT_TRUE(o) << name;
    if (!o) return {};
    engine::UISystem& ui = *w.system<engine::UISystem>();
    ui.layout();
    const engine::Rect r = o->get<engine::UIRect>()->rect();
    // Converting a corner can swap which one is higher, so the box is sorted again by glm::min and
    // glm::max; lo is then the upper left.
    const glm::vec2 a = ui.toScreen(*o, r.min).value_or(glm::vec2(0.0f));
    const glm::vec2 b = ui.toScreen(*o, r.max()).value_or(glm::vec2(0.0f));
    return {glm::min(a, b), glm::max(a, b)};
}

class BannerLayoutTest : public ::testing::Test, public test_support::ProgramWorld {};

TEST_F(BannerLayoutTest, TheBannerNeverCoversTheBottomMenu) {
    struct Shape {
        int width, height;
    };
    for (const Shape s : {Shape{1024, 768}, Shape{1280, 720}, Shape{1680, 720}, Shape{720, 1280}, Shape{1080, 2400}}) {
        SCOPED_TRACE(std::to_string(s.width) + " x " + std::to_string(s.height));
        engine::RenderSystem::of(w).setScreenSize(s.width, s.height);
        w.loadScene(content::kHomeScene);
        auto* ads = dynamic_cast<services::DesktopAdClient*>(&services::ServiceClients::of(w).ads());
        ASSERT_TRUE(ads);
        ASSERT_TRUE(framesUntil([&] { return ads->bannerShown(); }, 600));
        frames(2);
        const Box banner = onScreen(w, "AdBanner");
        const Box menu = onScreen(w, "MenuBar");
        EXPECT_GE(banner.lo.y, menu.hi.y) << "the banner's top is below the menu's bottom";
        // Half a pixel is allowed for rounding: on a 768 high screen the bottom edge may reach
        // 768.5.
        EXPECT_LE(banner.hi.y, float(s.height) + 0.5f) << "and on the screen";
        // Fails on the empty box that onScreen() returns for a missing object.
        EXPECT_GT(banner.hi.x - banner.lo.x, 0.0f);
    }
}

}  // namespace
