#include "engine/core/log.h"
#include "engine/ui/locate.h"
#include "tests/engine/ui/ui_fixture.h"

using namespace engine;
using vrtest::UiFixture;

using Raycast = UiFixture;

TEST_F(Raycast, FrontMostFirstWithTheWorldHitPoint) {
    Object& panel = box("Panel", nullptr, {0, 0}, {600, 400});
    Object& first = box("First", &panel, {-20, 0}, {200, 200});
    box("Grandchild", &first, {0, 0}, {50, 50});
    box("Second", &panel, {20, 0}, {200, 200});
    box("Elsewhere", nullptr, {500, 300}, {50, 50});
    const glm::vec2 p = screen({0, 10});
    EXPECT_EQ(hitNames(p), (std::vector<std::string>{"Second", "Grandchild", "First", "Panel"}));
    const auto hits = ui.raycast(p);
    // Overlay canvases live in pixel space, y up: canvas point (0, 10) is world (640, 370).
    EXPECT_NEAR(hits[0].worldPosition.x, 640, 1e-3);
    EXPECT_NEAR(hits[0].worldPosition.y, 370, 1e-3);
    EXPECT_EQ(hits[0].canvas, canvas);
    EXPECT_EQ(hits[0].screenPosition, p);
    // The order follows the hierarchy as it is now.
    first.transform().setSiblingIndex(1);
    EXPECT_EQ(hitNames(p), (std::vector<std::string>{"Grandchild", "First", "Second", "Panel"}));
    first.transform().setParent(&w.find("Elsewhere")->transform(), false);
    EXPECT_EQ(hitNames(p), (std::vector<std::string>{"Second", "Panel"}));
    EXPECT_TRUE(hitNames(screen({0, 300})).empty());
}

TEST_F(Raycast, OnlyShownEnabledTargetsThatNoGroupStops) {
    Object& back = box("Back", nullptr, {0, 0}, {300, 300});
    Object& mid = box("Mid", nullptr, {0, 0}, {200, 200});
    Object& top = box("Top", nullptr, {0, 0}, {100, 100});
    const glm::vec2 p = screen({0, 0});
    top.get<Image>()->setRaycastTarget(false);
    mid.get<Image>()->setEnabled(false);
    EXPECT_EQ(hitNames(p), (std::vector<std::string>{"Back"}));
    mid.get<Image>()->setEnabled(true);
    auto& g = mid.add<CanvasGroup>();
    g.setBlocksRaycasts(false);
    g.setAlpha(0.0f);
    EXPECT_EQ(hitNames(p), (std::vector<std::string>{"Back"}));
    g.setBlocksRaycasts(true);  // an invisible group still catches touches
    EXPECT_EQ(hitNames(p), (std::vector<std::string>{"Mid", "Back"}));
    back.setActive(false);
    EXPECT_EQ(hitNames(p), (std::vector<std::string>{"Mid"}));
    mid.destroy();
    EXPECT_TRUE(hitNames(p).empty());
    w.step(0.02f);  // freed
    EXPECT_TRUE(hitNames(p).empty());
    EXPECT_FALSE(ui.isPointerOverUI(p));
}

TEST_F(Raycast, OverlayBlocksTouchesToWhatLiesBehind) {
    Button& play = button("Play", {0, 0});
    int clicks = 0;
    play.onClick().addListener([&] { ++clicks; });
    Object& cover = w.createObject("Overlay", &canvas->object());
    cover.add<UIRect>().stretch();
    cover.add<Overlay>();
    const glm::vec2 p = screen({0, 0});
    EXPECT_EQ(hitNames(p), (std::vector<std::string>{"Overlay", "Play"}));
    tap(p);
    EXPECT_EQ(clicks, 0);
    EXPECT_TRUE(ui.isPointerOverUI());
    // A frame with no pointer event casts no ray of its own: asking works it out.
    cover.setActive(false);
    w.step(0.02f);
    EXPECT_TRUE(ui.isPointerOverUI());  // the button
    play.object().setActive(false);
    w.step(0.02f);
    EXPECT_FALSE(ui.isPointerOverUI());
    play.object().setActive(true);
    cover.setActive(true);
    // A popup above the overlay still works; hiding the overlay frees the button.
    Button& close = button("Close", {300, 200});
    int closes = 0;
    close.onClick().addListener([&] { ++closes; });
    tap(screen({300, 200}));
    EXPECT_EQ(closes, 1);
    cover.setActive(false);
    tap(p);
    EXPECT_EQ(clicks, 1);
}

TEST_F(Raycast, OverlayCanvasesComeBeforeCameraCanvases) {
    Object& camObj = w.createObject("Main Camera");
    camObj.transform().setPosition({10, 0, -10});
    auto& cam = camObj.add<Camera>();
    cam.setMain(true);
    cam.setOrthographicSize(5);
    Object& popupObj = w.createObject("PopupCanvas");
    auto& popup = popupObj.add<Canvas>();
    popup.setRenderMode(RenderMode::ScreenSpaceCamera);
    popup.setWorldCamera(&cam);
    popup.setPlaneDistance(5);
    popup.setSortingOrder(10);  // a sorting order does not lift a camera canvas over an overlay
    Object& panel = w.createObject("CameraPanel", &popupObj);
    panel.add<UIRect>().setSizeDelta({200, 200});
    panel.add<Image>();
    box("OverlayPanel", nullptr, {0, 0}, {100, 100});
    const glm::vec2 p = screen({0, 0});
    const auto hits = ui.raycast(p);
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].object->name(), "OverlayPanel");
    EXPECT_EQ(hits[1].object->name(), "CameraPanel");
    // The camera canvas sits at planeDistance in front of the camera: the screen centre is the
    // camera's x/y at z = -5.
    EXPECT_NEAR(hits[1].worldPosition.x, 10, 1e-4);
    EXPECT_NEAR(hits[1].worldPosition.y, 0, 1e-4);
    EXPECT_NEAR(hits[1].worldPosition.z, -5, 1e-4);
    // 200 canvas units are 200 px = 200 / 72 world units.
    const auto corners = panel.get<UIRect>()->worldCorners();
    EXPECT_NEAR(corners[2].x - corners[0].x, 200.0f / 72.0f, 1e-4);
    // The canvas follows the camera.
    camObj.transform().setPosition({20, 0, -10});
    EXPECT_NEAR(ui.raycast(p)[1].worldPosition.x, 20, 1e-4);
    // Without its camera a camera canvas draws and hits as an overlay: on top, by sorting order.
    cam.setEnabled(false);
    EXPECT_EQ(hitNames(p), (std::vector<std::string>{"CameraPanel", "OverlayPanel"}));
}

TEST_F(Raycast, MasksCutRaycastsAsTheyCutDrawing) {
    Object& window = box("Window", nullptr, {0, 0}, {100, 100});
    window.add<Mask>();
    box("Inside", &window, {0, 0}, {400, 400});
    Object& cutOut = w.createObject("CutOut", &window);
    cutOut.add<UIRect>().setSizeDelta({400, 400});
    cutOut.add<vrtest::RevealImage>();
    Object& free = box("Unmasked", &window, {0, 0}, {400, 400});
    free.get<Image>()->setMaskable(false);
    EXPECT_EQ(hitNames(screen({0, 0})), (std::vector<std::string>{"Unmasked", "Inside", "Window"}));
    EXPECT_EQ(hitNames(screen({150, 0})), (std::vector<std::string>{"Unmasked", "CutOut"}));
    window.get<Mask>()->setEnabled(false);
    EXPECT_EQ(hitNames(screen({150, 0})), (std::vector<std::string>{"Unmasked", "CutOut", "Inside"}));
}

TEST_F(Raycast, LocateFindsUIAndSceneObjectsOnTheScreen) {
    Object& popup = box("Popup", nullptr, {100, 50}, {400, 300});
    Object& close = box("Close", &popup, {0, 0}, {40, 40});
    close.get<UIRect>()->setAnchors({1, 1}, {1, 1});  // the popup's upper-right corner
    close.get<UIRect>()->setAnchoredPosition({-20, -20});
    auto at = locateOnScreen(w, "Close");
    ASSERT_TRUE(at);
    EXPECT_NEAR(at->x, 640 + 100 + 200 - 20, 1e-3);
    EXPECT_NEAR(at->y, 360 - (50 + 150 - 20), 1e-3);
    EXPECT_EQ(locateOnScreen(w, "Popup/Close"), at);
    const auto corners = close.get<UIRect>()->screenCorners();
    ASSERT_TRUE(corners);
    EXPECT_NEAR((*corners)[0].x, at->x - 20, 1e-3);  // lower-left: 20 px left, 20 px down
    EXPECT_NEAR((*corners)[0].y, at->y + 20, 1e-3);
    EXPECT_FALSE(locateOnScreen(w, "Popup/Nope"));
    EXPECT_FALSE(locateOnScreen(w, "Nothing"));
    // Tapping where it says clicks the button.
    int clicks = 0;
    close.add<Button>().onClick().addListener([&] { ++clicks; });
    tap(*at);
    EXPECT_EQ(clicks, 1);
    popup.setActive(false);
    EXPECT_FALSE(locateOnScreen(w, "Close"));
    // A scene object goes through the main camera; without one it is not on the screen.
    Object& coin = w.createObject("Coin");
    coin.transform().setPosition({1, -2, 0});
    EXPECT_FALSE(locateOnScreen(w, "Coin"));
    Object& camObj = w.createObject("Cam");
    camObj.transform().setPosition({0, 0, -10});
    camObj.setTag("MainCamera");
    camObj.add<Camera>();
    at = locateOnScreen(w, "Coin");
    ASSERT_TRUE(at);
    EXPECT_NEAR(at->x, 640 + 72, 1e-3);
    EXPECT_NEAR(at->y, 360 + 144, 1e-3);
}

TEST_F(Raycast, ComponentsAddedOrDestroyedAnyTimeAreSeenAtOnce) {
    Object& a = box("A", nullptr, {0, 0}, {100, 100});
    const glm::vec2 p = screen({0, 0});
    EXPECT_EQ(hitNames(p), (std::vector<std::string>{"A"}));
    // A graphic added to a shown object, a new object, one built hidden and never shown.
    Object& b = w.createObject("B", &canvas->object());
    b.add<UIRect>();
    EXPECT_EQ(hitNames(p), (std::vector<std::string>{"A"}));
    b.add<Image>();
    Object& hidden = w.createObject("Hidden", &canvas->object());
    hidden.setActive(false);
    hidden.add<UIRect>();
    hidden.add<Image>();
    EXPECT_EQ(hitNames(p), (std::vector<std::string>{"B", "A"}));
    // Destroyed components and objects: gone at once, and after they are freed.
    b.get<Image>()->destroy();
    hidden.destroy();
    EXPECT_EQ(hitNames(p), (std::vector<std::string>{"A"}));
    draw();
    w.step(0.02f);
    EXPECT_EQ(hitNames(p), (std::vector<std::string>{"A"}));
    EXPECT_EQ(draw().items.size(), 1u);
    // A new object in the freed one's place, with a graphic built while hidden and then shown.
    Object& again = w.createObject("Again", &canvas->object());
    again.setActive(false);
    again.add<UIRect>();
    again.add<Image>();
    EXPECT_EQ(hitNames(p), (std::vector<std::string>{"A"}));
    again.setActive(true);
    EXPECT_EQ(hitNames(p), (std::vector<std::string>{"Again", "A"}));
    // A whole canvas going away.
    canvas->object().destroy();
    EXPECT_TRUE(hitNames(p).empty());
    w.step(0.02f);
    EXPECT_TRUE(hitNames(p).empty());
    EXPECT_TRUE(draw().items.empty());
    (void)a;
}
