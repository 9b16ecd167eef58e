#include "engine/core/log.h"
#include "tests/engine/ui/ui_fixture.h"

using namespace engine;
using vrtest::UiFixture;

using Layout = UiFixture;

TEST_F(Layout, AnchorsPivotAndSizeDeltaPlaceTheRectangle) {
    Object& panel = box("Panel", nullptr, {0, 0}, {400, 200});
    Object& bar = box("Bar", &panel, {0, 0}, {0, 0});
    UIRect& r = *bar.get<UIRect>();
    r.setAnchors({0, 0}, {1, 0});  // along the bottom edge
    r.setPivot({0.5f, 0});
    r.setSizeDelta({-20, 30});
    r.setAnchoredPosition({0, 10});
    EXPECT_EQ(r.size(), glm::vec2(380, 30));
    EXPECT_EQ(r.rect(), (Rect{{-190, 0}, {380, 30}}));
    EXPECT_EQ(glm::vec2(bar.transform().localPosition()), glm::vec2(0, -90));
    r.setWidth(100);  // sizeDelta picked for the anchors
    EXPECT_FLOAT_EQ(r.width(), 100);
    EXPECT_FLOAT_EQ(r.sizeDelta().x, -300);
    // The parent's size change reaches the child.
    panel.get<UIRect>()->setSize({600, 200});
    EXPECT_FLOAT_EQ(r.width(), 300);
    // Moving the transform moves the anchored position with it.
    bar.transform().setLocalPosition(bar.transform().localPosition() + glm::vec3(5, 7, 0));
    ui.layout();
    EXPECT_EQ(r.anchoredPosition(), glm::vec2(5, 17));
    // A stretched child fills its parent whatever it had.
    Object& fill = box("Fill", &panel, {33, 44}, {10, 10});
    fill.get<UIRect>()->stretch();
    EXPECT_EQ(fill.get<UIRect>()->rect(), (Rect{{-300, -100}, {600, 200}}));
    EXPECT_EQ(glm::vec2(fill.transform().localPosition()), glm::vec2(0, 0));
}

// Frames in which nothing changed lay nothing out: each kind of change must still be laid out in
// the frame it happens.
TEST_F(Layout, EveryChangeIsLaidOutInItsFrameThoughStillFramesLayOutNothing) {
    Object& small = box("Small", nullptr, {-200, 0}, {100, 50});
    Object& big = box("Big", nullptr, {200, 0}, {300, 200});
    Object& fill = box("Fill", &small, {0, 0}, {0, 0});
    UIRect& r = *fill.get<UIRect>();
    r.stretch();
    w.step(0.02f);
    EXPECT_EQ(r.rect(), (Rect{{-50, -25}, {100, 50}}));

    // Moved under another parent: laid out there at the next frame's layout.
    fill.transform().setParent(&big.transform(), false);
    w.step(0.02f);
    EXPECT_EQ(r.rect(), (Rect{{-150, -100}, {300, 200}}));
    EXPECT_EQ(hitNames({640 + 200 + 140, 360}), (std::vector<std::string>{"Fill", "Big"}));

    // A move of the transform (a tween's) is a move of anchoredPosition at once; setting it
    // again puts the object back, whatever moved it before.
    Object& tag = box("Tag", &big, {10, 20}, {40, 40});
    UIRect& t = *tag.get<UIRect>();
    tag.transform().setLocalPosition({13, 24, 0});
    EXPECT_EQ(t.anchoredPosition(), glm::vec2(13, 24));
    tag.transform().setLocalPosition({15, 20, 0});
    t.setAnchoredPosition({-30, 0});
    EXPECT_EQ(glm::vec2(tag.transform().localPosition()), glm::vec2(-30, 0));
    EXPECT_EQ(t.anchoredPosition(), glm::vec2(-30, 0));
    w.step(0.02f);
    EXPECT_EQ(glm::vec2(tag.transform().localPosition()), glm::vec2(-30, 0));

    // A canvas scaled from another reference: every rectangle follows in the same frame.
    canvas->setReferenceResolution({640, 360});
    w.step(0.02f);
    EXPECT_EQ(hitNames({640 + 2 * 200 + 2 * 140, 360}), (std::vector<std::string>{"Fill", "Big"}));

    // A mask switched on over still rectangles: what is below it is drawn inside it.
    Mask& m = big.add<Mask>();
    w.step(0.02f);
    EXPECT_EQ(tag.get<Image>()->stencilDepth(), 1);
    m.setEnabled(false);
    w.step(0.02f);
    EXPECT_EQ(tag.get<Image>()->stencilDepth(), 0);
}

TEST_F(Layout, CanvasScalesFromTheReferenceResolution) {
    struct Case {
        int w, h;
        float match;
        float scale;
    };
    const Case cases[] = {
        {1280, 720, 0, 1},
        {2560, 1440, 0.5f, 2},
        {2340, 1080, 1, 1.5f},
        {2340, 1080, 0, 2340.0f / 1280},
        {640, 720, 0.5f, 0.70710678f},
    };
    Object& corner = box("Corner", nullptr, {0, 0}, {100, 100});
    UIRect& r = *corner.get<UIRect>();
    r.setAnchors({1, 1}, {1, 1});
    r.setPivot({1, 1});
    for (const Case& c : cases) {
        RenderSystem::of(w).setScreenSize(c.w, c.h);
        canvas->setMatchWidthOrHeight(c.match);
        EXPECT_NEAR(canvas->scaleFactor(RenderSystem::of(w).screen()), c.scale, 1e-4) << c.w << "x" << c.h;
        w.step(0.02f);
        // The corner box keeps to the screen's upper-right corner at its scaled size.
        auto hits = ui.raycast({float(c.w) - 1, 1});
        ASSERT_EQ(hits.size(), 1u) << c.w << "x" << c.h;
        EXPECT_TRUE(ui.raycast({float(c.w) - 100 * c.scale - 2, 100 * c.scale + 2}).empty());
        EXPECT_FALSE(ui.raycast({float(c.w) - 100 * c.scale + 2, 100 * c.scale - 2}).empty());
    }
}

TEST_F(Layout, GroupOpacityMultipliesDownTheHierarchy) {
    Object& outer = box("Outer", nullptr, {0, 0}, {400, 400});
    Object& inner = box("Inner", &outer, {0, 0}, {300, 300});
    Object& leaf = box("Leaf", &inner, {0, 0}, {100, 100});
    Object& beside = box("Beside", nullptr, {300, 0}, {100, 100});
    leaf.get<Image>()->setColor({1, 0, 0, 0.8f});
    outer.add<CanvasGroup>().setAlpha(0.5f);
    inner.add<CanvasGroup>().setAlpha(0.5f);
    DrawList dl = draw();
    EXPECT_FLOAT_EQ(itemOf(dl, "Outer")->color.a, 0.5f);
    EXPECT_FLOAT_EQ(itemOf(dl, "Inner")->color.a, 0.25f);
    EXPECT_FLOAT_EQ(itemOf(dl, "Leaf")->color.a, 0.2f);
    EXPECT_EQ(itemOf(dl, "Leaf")->color.r, 1.0f);
    for (const auto& v : dl.verticesOf(*itemOf(dl, "Leaf"))) EXPECT_FLOAT_EQ(v.color.a, 0.2f);
    EXPECT_FLOAT_EQ(itemOf(dl, "Beside")->color.a, 1.0f);
    inner.get<CanvasGroup>()->setEnabled(false);
    outer.get<CanvasGroup>()->setAlpha(7.0f);  // drawn clamped
    dl = draw();
    EXPECT_FLOAT_EQ(itemOf(dl, "Leaf")->color.a, 0.8f);
    (void)beside;
}

TEST_F(Layout, DrawOrderIsHierarchyOrderWithScreenGeometry) {
    Object& panel = box("Panel", nullptr, {0, 0}, {400, 200});
    box("B", &panel, {0, 0}, {50, 50});
    box("C", &panel, {100, 0}, {50, 50});
    panel.transform().setLocalScale({0.5f, 0.5f, 1});  // a popup growing in
    Object& label = w.createObject("Title", &panel);
    label.add<UIRect>().setSizeDelta({200, 40});
    auto& t = label.add<Text>();
    t.setText("Settings");
    t.setFontSize(30);
    DrawList dl = draw();
    std::vector<std::string> names;
    for (const auto& it : dl.items) names.push_back(it.object->name());
    EXPECT_EQ(names, (std::vector<std::string>{"Panel", "B", "C", "Title"}));
    const DrawItem& p = *itemOf(dl, "Panel");
    EXPECT_TRUE(p.ui);
    EXPECT_EQ(p.material, defaultUIMaterial());
    glm::vec2 lo(1e9f), hi(-1e9f);
    for (const auto& v : dl.verticesOf(p)) {
        lo = glm::min(lo, v.position);
        hi = glm::max(hi, v.position);
    }
    EXPECT_EQ(lo, glm::vec2(540, 310));
    EXPECT_EQ(hi, glm::vec2(740, 410));
    EXPECT_NEAR(itemOf(dl, "C")->toScreen.origin.x, 640 + 50, 1e-4);
    const DrawItem* title = itemOf(dl, "Title", DrawKind::Text);
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text, "Settings");
    EXPECT_FLOAT_EQ(title->fontPixelSize, 15.0f);
    EXPECT_EQ(title->alignment, TextAnchor::MiddleCenter);
}

TEST_F(Layout, MasksBracketTheirChildrenAndTheMaterialDecidesInOrOut) {
    Object& hole = box("Hole", nullptr, {0, 0}, {100, 100});
    hole.get<Image>()->setSprite("circle");
    hole.add<Mask>().setShowMaskGraphic(false);
    Object& in = box("In", &hole, {0, 0}, {50, 50});
    Object& reveal = w.createObject("Reveal", &hole);
    reveal.add<UIRect>().setSizeDelta({2000, 2000});
    auto& revealImage = reveal.add<vrtest::RevealImage>();
    revealImage.setEnabled(false);
    // A material with a comparison of its own is overridden by the mask's stencil set-up.
    auto outside = std::make_shared<Material>("Outside", "UI/Default");
    outside->setInt("_StencilComp", 6);
    in.get<Image>()->setMaterial(outside);
    box("After", nullptr, {0, 0}, {10, 10});
    DrawList dl = draw();
    ASSERT_EQ(dl.items.size(), 4u);
    EXPECT_EQ(dl.items[0].kind, DrawKind::MaskBegin);
    EXPECT_EQ(dl.items[0].maskDepth, 1);
    EXPECT_FALSE(dl.items[0].showMaskGraphic);
    EXPECT_EQ(dl.items[0].sprite->name, "circle");
    EXPECT_EQ(dl.items[1].coverage, Coverage::InsideMask);
    EXPECT_EQ(dl.items[1].stencilRef, 1);
    EXPECT_EQ(dl.items[1].stencilComp, StencilComp::Equal);
    EXPECT_EQ(dl.items[1].material->name(), "Outside");  // a masked copy of its own material
    EXPECT_EQ(dl.items[2].kind, DrawKind::MaskEnd);
    EXPECT_EQ(dl.items[2].vertexCount, dl.items[0].vertexCount);
    EXPECT_EQ(dl.verticesOf(dl.items[2])[2].position, dl.verticesOf(dl.items[0])[2].position);
    EXPECT_EQ(dl.items[3].object->name(), "After");
    EXPECT_EQ(dl.items[3].coverage, Coverage::Everywhere);
    EXPECT_EQ(dl.items[3].maskDepth, 0);
    // The reveal image: what the mask sets up, with the comparison turned to NotEqual.
    revealImage.setEnabled(true);
    dl = draw();
    ASSERT_EQ(dl.items.size(), 5u);
    EXPECT_EQ(dl.items[2].object, &reveal);
    EXPECT_EQ(dl.items[2].stencilRef, 1);
    EXPECT_EQ(dl.items[2].stencilComp, StencilComp::NotEqual);
    EXPECT_EQ(itemOf(dl, "Reveal")->coverage, Coverage::OutsideMask);
    EXPECT_EQ(itemOf(dl, "In")->coverage, Coverage::InsideMask);
    // Its copy is made once and kept; a new base material makes a new one.
    const MaterialRef kept = itemOf(dl, "Reveal")->material;
    EXPECT_EQ(kept->getInt("_StencilComp"), 6);
    EXPECT_EQ(draw().items[2].material, kept);
    revealImage.setMaterial(outside);
    dl = draw();
    EXPECT_EQ(dl.items[2].material->name(), "Outside");
    EXPECT_EQ(dl.items[2].stencilComp, StencilComp::NotEqual);
    // Without an active graphic the mask does nothing.
    hole.get<Image>()->setEnabled(false);
    in.get<Image>()->setMaterial(nullptr);
    dl = draw();
    EXPECT_EQ(dl.items.size(), 2u);
    EXPECT_EQ(itemOf(dl, "In")->coverage, Coverage::Everywhere);
    EXPECT_EQ(itemOf(dl, "Reveal"), nullptr);  // NotEqual against an empty stencil: nowhere
}

TEST_F(Layout, CameraCanvasSortsAmongSpritesAndOverlaysComeLast) {
    auto& rs = RenderSystem::of(w);
    Object& camObj = w.createObject("Main Camera");
    camObj.transform().setPosition({0, 0, -10});
    auto& cam = camObj.add<Camera>();
    cam.setMain(true);
    Object& popupObj = w.createObject("PopupCanvas");
    auto& popup = popupObj.add<Canvas>();
    popup.setRenderMode(RenderMode::ScreenSpaceCamera);
    popup.setWorldCamera(&cam);
    popup.setPlaneDistance(5);
    Object& panel = w.createObject("PopupPanel", &popupObj);
    panel.add<UIRect>();
    panel.add<Image>();
    // The showcase model: a sprite under the popup, one order above the canvas.
    Object& model = w.createObject("Model", &panel);
    model.transform().setLocalPosition({-0.5f, -33.3f, 0});
    auto& modelSprite = model.add<SpriteRenderer>();
    modelSprite.setSprite("run/runner_0_idle_0");
    modelSprite.setSortingOrder(1);
    Object& bg = w.createObject("Background");
    auto& bgSprite = bg.add<SpriteRenderer>();
    bgSprite.setSprite("run/background_0");
    bgSprite.setSortingOrder(-1);
    box("HUD", nullptr, {0, 0}, {10, 10});
    DrawList dl = draw();
    std::vector<std::string> names;
    for (const auto& it : dl.items) names.push_back(it.object->name());
    EXPECT_EQ(names, (std::vector<std::string>{"Background", "PopupPanel", "Model", "HUD"}));
    // The model is drawn where the popup puts it: 33.3 canvas units below the centre.
    const DrawItem* m = itemOf(dl, "Model");
    ASSERT_NE(m, nullptr);
    EXPECT_NEAR(m->toScreen.origin.y, 360 + 33.3f, 1e-2);
    EXPECT_NEAR(m->toScreen.origin.x, 640 - 0.5f, 1e-2);
    (void)rs;
}

TEST_F(Layout, UnknownSpriteOrFontInTheUILogsOnce) {
    auto& rs = RenderSystem::of(w);
    rs.sprites().add({"ui/panel", "", {64, 64}, 100, {0.5f, 0.5f}, {}});
    rs.fonts().add("Quicksand", "q.ttf");
    LogCapture cap;
    Object& img = box("Img", nullptr, {0, 0}, {10, 10});
    img.get<Image>()->setSprite("ui/pannel");
    Object& lbl = w.createObject("Lbl", &canvas->object());
    lbl.add<UIRect>();
    auto& t = lbl.add<Text>();
    t.setText("x");
    t.setFont("Quicksnad");
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(draw().items.empty());
        w.step(0.02f);
    }
    size_t errors = 0;
    for (const auto& l : cap.lines()) errors += l.level == LogLevel::Error;
    EXPECT_EQ(errors, 2u);
    img.get<Image>()->setSprite("ui/panel");
    img.get<Image>()->setNativeSize();
    EXPECT_EQ(img.get<UIRect>()->size(), glm::vec2(64, 64));
    EXPECT_EQ(draw().items.size(), 1u);
}
