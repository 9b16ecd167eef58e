/*
 * Builds draw lists from small worlds and checks which objects they hold, in what order, and with
 * which vertices, colours, materials and fingerprint. The fixture supplies a screen, a main camera
 * and a few sprites; its tests add objects, call buildDrawList and read the items back. The
 * stencil and geometry tests drive a DrawListBuilder directly, one item at a time, while sprite
 * scanning and sorting layers are tested on their own classes. Expected pixels in the fixture's
 * tests follow from 72 pixels per unit, with world y up and screen y down.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/render/draw_list.h"
#include "engine/render/render_system.h"
#include "tests/support/temp_folder.h"

using namespace engine;

namespace {

struct DrawFixture : ::testing::Test {
    World w;
    // Initialised from w, so w has to stay declared above it: members are built in declaration
    // order.
    RenderSystem& rs = RenderSystem::of(w);
    Camera* cam = nullptr;

    DrawFixture() {
        rs.setScreenSize(1280, 720);
        Object& c = w.createObject("Main Camera");
        // The camera looks along +z, so sprites at z 0 are 10 units away and a larger z is farther
        // off.
        c.transform().setPosition({0, 0, -10});
        cam = &c.add<Camera>();
        cam->setMain(true);
        // Half the view's height in units: 10 units over 720 px is 72 px per unit, and 1280 px
        // show about 17.8 units across.
        cam->setOrthographicSize(5);
        // 100 px at 100 px per unit makes each sprite 1 x 1 unit, with the pivot in its middle.
        for (const char* n : {"a", "b", "c", "d"}) rs.sprites().add({n, "", {100, 100}, 100, {0.5f, 0.5f}, {}});
    }
    SpriteRenderer& sprite(const std::string& name, const std::string& spriteName, glm::vec3 pos = {0, 0, 0}) {
        Object& o = w.createObject(name);
        o.transform().setPosition(pos);
        auto& sr = o.add<SpriteRenderer>();
        sr.setSprite(spriteName);
        return sr;
    }
    // Object names in drawing order, the topmost last. Each call builds a fresh list without
    // stepping the world.
    std::vector<std::string> order() {
        DrawList dl = buildDrawList(w);
        std::vector<std::string> out;
        for (const auto& it : dl.items) out.push_back(it.object->name());
        return out;
    }
};

}  // namespace

TEST_F(DrawFixture, CameraMapsScreenAndWorldBothWays) {
    // 720 px show 10 units: 72 px per unit; the camera's position is the screen centre.
    cam->transform().setPosition({3, 1, -10});
    EXPECT_FLOAT_EQ(cam->pixelsPerUnit(rs.screen()), 72.0f);
    const glm::vec3 centre = cam->screenToWorld({640, 360, 10});
    EXPECT_NEAR(centre.x, 3, 1e-5);
    EXPECT_NEAR(centre.y, 1, 1e-5);
    EXPECT_NEAR(centre.z, 0, 1e-5);
    const glm::vec3 topLeft = cam->screenToWorld({0, 0, 0});
    EXPECT_NEAR(topLeft.x, 3 - 640.0f / 72, 1e-4);
    EXPECT_NEAR(topLeft.y, 1 + 5, 1e-4);
    // For (4.5, -2.25, 3) the camera at (3, 1, -10) gives screen x 640 + 1.5 * 72 = 748, y 360 +
    // 3.25 * 72 = 594 and depth 13; the way back needs that depth to restore z.
    for (glm::vec3 p : {glm::vec3(0, 0, 0), glm::vec3(4.5f, -2.25f, 3), glm::vec3(-7, 6, -1)}) {
        const glm::vec3 back = cam->screenToWorld(cam->worldToScreen(p));
        EXPECT_NEAR(back.x, p.x, 1e-4);
        EXPECT_NEAR(back.y, p.y, 1e-4);
        EXPECT_NEAR(back.z, p.z, 1e-4);
        const glm::vec3 s = cam->worldToScreen(p);
        const glm::vec2 m = cam->worldToScreenMap(rs.screen()).apply({p.x, p.y});
        EXPECT_NEAR(m.x, s.x, 1e-3);
        EXPECT_NEAR(m.y, s.y, 1e-3);
    }
}

TEST_F(DrawFixture, MainCameraIsTheFirstLiveOneMarkedMain) {
    Object& other = w.createObject("Other");
    Camera& second = other.add<Camera>();
    EXPECT_EQ(Camera::main(w), cam);
    cam->setEnabled(false);
    EXPECT_EQ(Camera::main(w), nullptr);  // the other one is not marked
    other.setTag("MainCamera");
    EXPECT_EQ(Camera::main(w), &second);
    cam->setEnabled(true);
    EXPECT_EQ(Camera::main(w), &second);  // enabled later, so listed later
    other.setActive(false);
    EXPECT_EQ(Camera::main(w), cam);
}

TEST_F(DrawFixture, WorldItemsSortByLayerThenOrderThenDistanceThenCreation) {
    const int front = rs.sortingLayers().add("Front");
    const int back = rs.sortingLayers().add("Back");
    rs.sortingLayers().setOrder({"Back", "Default", "Front"});
    sprite("default-1", "a");
    sprite("front", "a").setSortingLayerID(front);
    sprite("back", "a").setSortingLayerID(back);
    sprite("default-2", "a");
    sprite("default-order-5", "a").setSortingOrder(5);
    // Created sixth, yet drawn before the other order-0 sprites in Default: it is 30 units from
    // the camera and they are 10.
    sprite("default-far", "a", {0, 0, 20});
    sprite("invalid-layer", "a").setSortingLayerID(999);  // drawn in Default
    EXPECT_EQ(order(), (std::vector<std::string>{"back", "default-far", "default-1", "default-2", "invalid-layer",
                                                 "default-order-5", "front"}));
}

TEST_F(DrawFixture, HiddenDisabledAndDestroyedRenderersDrawNothing) {
    sprite("shown", "a");
    sprite("hidden", "a").object().setActive(false);
    sprite("disabled", "a").setEnabled(false);
    // No step runs before the list is built, so a destroyed object has to vanish from the drawing
    // at once.
    sprite("destroyed", "a").object().destroy();
    EXPECT_EQ(order(), (std::vector<std::string>{"shown"}));
    cam->setEnabled(false);
    DrawList dl = buildDrawList(w);
    EXPECT_FALSE(dl.hasMainCamera);
    EXPECT_TRUE(dl.items.empty());  // nothing sees the world
}

TEST_F(DrawFixture, SpritesWhollyOffTheScreenAreLeftOut) {
    // The view is x -8.9..8.9, y -5..5; the sprites are 1 x 1 around their centre.
    sprite("in", "a", {0, 0, 0});
    sprite("edge", "a", {9.3f, 0, 0});  // reaches 0.1 into the view
    sprite("right", "a", {9.5f, 0, 0});
    sprite("below", "a", {0, -5.6f, 0});
    sprite("wide", "a", {12, 4, 0}).transform().setLocalScale({8, 1, 1});             // its middle is off it
    // Half the diagonal is 0.71, so the corner reaches 9.5 - 0.71 = 8.79, inside the view's 8.89.
    sprite("turned", "a", {9.5f, 0, 0}).transform().setLocalEulerAngles({0, 0, 45});  // as "right", a corner in
    EXPECT_EQ(order(), (std::vector<std::string>{"in", "edge", "wide", "turned"}));
    // The view is now x 11.1..28.9: "wide" spans 8..16 and still reaches in, while "turned" ends
    // at 10.2.
    cam->transform().setPosition({20, 0, -10});  // the camera moves on: what it passed leaves
    EXPECT_EQ(order(), (std::vector<std::string>{"wide"}));
}

TEST_F(DrawFixture, SpriteQuadIsPlacedThroughTransformAndCamera) {
    rs.sprites().add({"wide", "", {200, 100}, 100, {0.0f, 0.0f}, {}});  // 2 x 1 units, pivot lower-left
    auto& sr = sprite("s", "wide", {1, 1, 0});
    sr.transform().setLocalScale({2, 1, 1});
    sr.setColor({1, 0, 0, 0.5f});
    // Only the texture coordinates are mirrored: the quad stays at x 1..5 and does not swing round
    // its lower-left pivot to -3..1.
    sr.setFlipX(true);
    DrawList dl = buildDrawList(w);
    ASSERT_EQ(dl.items.size(), 1u);
    const DrawItem& it = dl.items[0];
    EXPECT_EQ(it.sprite->name, "wide");
    EXPECT_EQ(it.color, Color(1, 0, 0, 0.5f));
    EXPECT_EQ(it.material, defaultSpriteMaterial());
    ASSERT_EQ(it.vertexCount, 4u);
    ASSERT_EQ(it.indexCount, 6u);
    // World x 1..5, y 1..2 -> screen x 712..1000, y 216..288.
    glm::vec2 lo(1e9f), hi(-1e9f);
    for (const auto& v : dl.verticesOf(it)) {
        lo = glm::min(lo, v.position);
        hi = glm::max(hi, v.position);
        EXPECT_EQ(v.color, it.color);
        if (v.position.x < 800) {
            EXPECT_FLOAT_EQ(v.uv.x, 1.0f);  // flipped: the left edge samples u = 1
        }
    }
    EXPECT_NEAR(lo.x, 712, 1e-3);
    EXPECT_NEAR(hi.x, 1000, 1e-3);
    EXPECT_NEAR(lo.y, 216, 1e-3);
    EXPECT_NEAR(hi.y, 288, 1e-3);
    for (int i : dl.indicesOf(it)) EXPECT_LT(i, 4);
}

TEST_F(DrawFixture, UnknownSpriteOrFontLogsOnceAndDrawsNothing) {
    LogCapture cap;
    auto& sr = sprite("ghost", "no/such");
    sprite("ghost2", "no/such");
    Object& t = w.createObject("label");
    auto& text = t.add<WorldText>();
    text.setText("hi");
    rs.fonts().add("Quicksand", "/fonts/q.ttf");
    text.setFont("Comic");
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(buildDrawList(w).items.empty());
        w.step(0.1f);
    }
    int sprites = 0, fonts = 0;
    for (const auto& l : cap.lines()) {
        sprites += l.level == LogLevel::Error && l.text.find("\"no/such\"") != std::string::npos;
        fonts += l.level == LogLevel::Error && l.text.find("\"Comic\"") != std::string::npos;
    }
    EXPECT_EQ(sprites, 1);
    EXPECT_EQ(fonts, 1);
    sr.setSprite("a");
    text.setFont("");  // the default font, the first added
    DrawList dl = buildDrawList(w);
    // "ghost2" still has its unknown sprite, so the two items are "ghost" and the label, which
    // draws here without a MeshRenderer.
    ASSERT_EQ(dl.items.size(), 2u);
    EXPECT_EQ(dl.items[1].kind, DrawKind::Text);
    EXPECT_EQ(dl.items[1].font->path, "/fonts/q.ttf");
    EXPECT_EQ(dl.items[1].text, "hi");
}

TEST_F(DrawFixture, EmptyLibraryAcceptsEveryName) {
    LogCapture cap;
    // Takes out the fixture's four sprites. With no names to check against, a name is not reported
    // as unknown and gets a default size of 100 x 100.
    rs.sprites().clear();
    sprite("any", "whatever/it/is");
    DrawList dl = buildDrawList(w);
    ASSERT_EQ(dl.items.size(), 1u);
    EXPECT_EQ(dl.items[0].sprite->pixelSize, glm::vec2(100, 100));
    for (const auto& l : cap.lines()) EXPECT_NE(l.level, LogLevel::Error) << l.text;
}

TEST_F(DrawFixture, WorldTextDrawsThroughItsMeshRenderer) {
    Object& o = w.createObject("sector");
    auto& t = o.add<WorldText>();
    t.setText("1,234");
    t.setFontSize(50);
    // Here the line height works out as font size times character size over ten: 50 * 0.1 / 10 =
    // 0.5 units, times 72 px.
    t.setCharacterSize(0.1f);  // 0.5 units a line = 36 px
    auto& mr = o.add<MeshRenderer>();
    auto m = std::make_shared<Material>("Win");
    mr.setMaterial(m);
    mr.setSortingOrder(3);
    sprite("above", "a").setSortingOrder(4);
    sprite("below", "a").setSortingOrder(2);
    DrawList dl = buildDrawList(w);
    ASSERT_EQ(dl.items.size(), 3u);
    EXPECT_EQ(dl.items[1].object, &o);
    EXPECT_EQ(dl.items[1].kind, DrawKind::Text);
    EXPECT_EQ(dl.items[1].material, m);
    EXPECT_NEAR(dl.items[1].fontPixelSize, 36.0f, 1e-3);
    // Switching off the MeshRenderer takes the text with it, though the WorldText itself stays
    // enabled.
    mr.setEnabled(false);
    EXPECT_EQ(buildDrawList(w).items.size(), 2u);
}

TEST_F(DrawFixture, MeshDrawsItsTrianglesWithTheMaterialColour) {
    Object& o = w.createObject("disc");
    o.add<MeshFilter>().setMesh(Mesh::circle(1.0f, 8));
    auto& mr = o.add<MeshRenderer>();
    auto m = std::make_shared<Material>("Tint");
    m->setColor("_Color", {0, 1, 0, 1});
    mr.setMaterial(m);
    DrawList dl = buildDrawList(w);
    ASSERT_EQ(dl.items.size(), 1u);
    EXPECT_EQ(dl.items[0].kind, DrawKind::Mesh);
    EXPECT_EQ(dl.items[0].vertexCount, 9u);
    EXPECT_EQ(dl.items[0].indexCount, 24u);
    EXPECT_EQ(dl.vertices[0].color, Color(0, 1, 0, 1));
    Mesh broken = Mesh::quad({1, 1});
    // Leaves a list that no longer divides into triangles and points past a quad's four corners.
    // The mesh is dropped whole, with one log line, rather than drawn in part.
    broken.indices.push_back(7);
    o.get<MeshFilter>()->setMesh(broken);
    LogCapture cap;
    EXPECT_TRUE(buildDrawList(w).items.empty());
    EXPECT_EQ(cap.lines().size(), 1u);
}

// Checks whether applyStencil lets an item draw at a given mask depth and, if so, on which side of
// the mask. At depth 0 there is no mask to split the screen: 3 draws everywhere and 6 nowhere,
// while at depth 1 they become inside and outside. The unknown value 42 draws everywhere.
TEST(Stencil, CoverageFollowsTheComparison) {
    World w;
    DrawList dl;
    DrawListBuilder b(w, dl);
    struct Case {
        int comp;
        int depth;
        bool draws;
        Coverage coverage;
    };
    // Reference = depth, as a mask sets it up; buffer = depth inside the mask, less outside.
    const Case cases[] = {
        {8, 0, true, Coverage::Everywhere},  {3, 0, true, Coverage::Everywhere},  {6, 0, false, Coverage::Everywhere},
        {3, 1, true, Coverage::InsideMask},  {6, 1, true, Coverage::OutsideMask}, {8, 1, true, Coverage::Everywhere},
        {1, 1, false, Coverage::Everywhere}, {0, 1, true, Coverage::Everywhere},  {4, 2, true, Coverage::InsideMask},
        {5, 2, true, Coverage::OutsideMask}, {2, 1, false, Coverage::Everywhere}, {42, 1, true, Coverage::Everywhere},
    };
    for (const Case& c : cases) {
        auto m = std::make_shared<Material>(std::to_string(c.comp));
        m->setInt("_StencilComp", c.comp);
        m->setInt("_Stencil", c.depth);
        DrawItem& it = b.begin(DrawKind::Sprite, nullptr);
        it.material = m;
        const bool draws = b.applyStencil(it, c.depth);
        EXPECT_EQ(draws, c.draws) << "comp " << c.comp << " depth " << c.depth;
        if (draws) {
            EXPECT_EQ(it.coverage, c.coverage) << "comp " << c.comp << " depth " << c.depth;
        }
        b.cancel();
    }
}

namespace {
// Total area of an item's triangles in screen pixels.
float area(const DrawList& dl, const DrawItem& it) {
    float a = 0;
    auto v = dl.verticesOf(it);
    auto idx = dl.indicesOf(it);
    // Written as i + 2 < size because the size is unsigned: size - 2 would wrap round when an item
    // has no indices.
    for (size_t i = 0; i + 2 < idx.size(); i += 3) {
        const glm::vec2 p = v[size_t(idx[i])].position, q = v[size_t(idx[i + 1])].position,
                        r = v[size_t(idx[i + 2])].position;
        // abs makes the winding irrelevant. Overlapping triangles would count twice and push the
        // total up.
        a += std::abs((q.x - p.x) * (r.y - p.y) - (r.x - p.x) * (q.y - p.y)) * 0.5f;
    }
    return a;
}
}  // namespace

TEST(Geometry, FillsAndSlicesCoverTheRightArea) {
    World w;
    DrawList dl;
    DrawListBuilder b(w, dl);
    const Rect r{{0, 0}, {200, 100}};
    struct Case {
        int method, origin;
        float amount;
        bool clockwise;
        float area;
    };
    // For method 2 the amount is a share of the full turn, not of the area. 0.125 is 45 degrees
    // from the middle of a short side: in that 100 x 50 quarter the ray meets the long edge 50
    // along, cutting off a triangle of 1250, so 5000 - 1250 = 3750 remains, where an eighth of the
    // area would be 2500.
    const Case cases[] = {
        {0, 0, 0.25f, true, 5000},  {0, 1, 0.5f, true, 10000},  {1, 1, 0.1f, true, 2000},  {2, 0, 0.5f, true, 10000},
        {2, 2, 0.25f, false, 5000}, {2, 1, 0.125f, true, 3750}, {2, 3, 1.0f, true, 20000}, {2, 0, 0.0f, true, 0},
    };
    for (const Case& c : cases) {
        b.begin(DrawKind::Sprite, nullptr);
        b.filled(r, c.method, c.origin, c.amount, c.clockwise);
        EXPECT_NEAR(area(dl, dl.items.back()), c.area, 1.0f) << c.method << "/" << c.origin << "/" << c.amount;
        b.cancel();
    }

    // 9-slice: corners keep their size, the middle stretches; borders larger than the rect shrink.
    b.begin(DrawKind::Sprite, nullptr);
    // Borders of 20 and 10 leave a middle of 160 x 80, and the nine cells together still fill the
    // whole 200 x 100.
    b.sliced(r, {20, 10, 20, 10}, {0.2f, 0.1f, 0.2f, 0.1f});
    EXPECT_EQ(dl.items.back().indexCount, 9u * 6u);
    EXPECT_NEAR(area(dl, dl.items.back()), 20000, 1e-2);
    const DrawVertex& first = dl.verticesOf(dl.items.back())[0];  // lower-left corner cell
    EXPECT_EQ(first.position, glm::vec2(0, 0));
    EXPECT_EQ(first.uv, glm::vec2(0, 1));
    b.cancel();
    b.begin(DrawKind::Sprite, nullptr);
    // The side borders want 20 + 20 = 40 of a width of 30, so each shrinks to 15 and the middle
    // column has no width. Top and bottom borders are 0, which leaves one row of two cells.
    b.sliced({{0, 0}, {30, 100}}, {20, 0, 20, 0}, {0.2f, 0, 0.2f, 0});
    EXPECT_EQ(dl.items.back().indexCount, 2u * 6u);  // no middle column left
    EXPECT_NEAR(area(dl, dl.items.back()), 3000, 1e-2);
}

TEST(SpriteFiles, ScanReadsSizesAndReportsBrokenFiles) {
    namespace fs = std::filesystem;
    const test_support::TempFolder folder("vr-sprites");
    const fs::path& dir = folder.path();
    fs::create_directories(dir / "ui");
    // The temporary stream closes at the end of the statement, so the text is written before the
    // scan. The opening tag alone is enough, and 108px reads as 108.
    std::ofstream(dir / "ui" / "button.svg")
        << "<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"300\" "
           "height=\"108px\">";
    // With no width or height, the size comes from the last two viewBox numbers; stroke-width must
    // not be mistaken for width.
    std::ofstream(dir / "ui" / "viewbox.svg") << "<svg viewBox=\"0 0 64 32\" stroke-width=\"3\">";
    std::ofstream(dir / "broken.svg") << "<svg width=\"abc\"";
    std::ofstream(dir / "notes.txt") << "not a sprite";
    LogCapture cap;
    SpriteLibrary lib;
    // The broken SVG counts too, with a default size and one log line; the .txt is passed over.
    EXPECT_EQ(lib.scanFolder(dir.string()), 3u);
    // Names are paths relative to the scanned folder, with forward slashes and no extension.
    ASSERT_TRUE(lib.find("ui/button"));
    EXPECT_EQ(lib.find("ui/button")->pixelSize, glm::vec2(300, 108));
    EXPECT_EQ(lib.find("ui/button")->path, (dir / "ui" / "button.svg").string());
    EXPECT_EQ(lib.find("ui/viewbox")->pixelSize, glm::vec2(64, 32));
    EXPECT_EQ(lib.find("broken")->pixelSize, glm::vec2(100, 100));
    EXPECT_EQ(cap.lines().size(), 1u);
    EXPECT_FALSE(lib.contains("notes"));
    EXPECT_EQ(lib.scanFolder((dir / "missing").string()), 0u);
    EXPECT_EQ(cap.lines().size(), 2u);
    fs::remove_all(dir);

    // The project's own art: the runners are 120 x 136.
    SpriteLibrary art;
    // Checked only where the folder yields sprites, so the test also passes where the art is not
    // present.
    if (art.scanFolder(VR_SOURCE_DIR "/assets/sprites") > 0) {
        ASSERT_TRUE(art.find("run/runner_0_idle_0"));
        EXPECT_EQ(art.find("run/runner_0_idle_0")->pixelSize, glm::vec2(120, 136));
    }
}

TEST(SortingLayers, IdsNamesAndOrder) {
    SortingLayers l;
    EXPECT_EQ(l.firstId(), 0);
    const int ui = l.add("UI");
    EXPECT_EQ(l.add("UI"), ui);
    const int bg = l.add("Background");
    EXPECT_EQ(l.orderOf(bg), 2);
    LogCapture cap;
    // Named layers move to the front and the rest follow in their old order: Background 0, Default
    // 1, UI 2. The unknown name is logged and takes no place.
    l.setOrder({"Background", "Nope"});
    EXPECT_TRUE(cap.hasError("Sorting layer \"Nope\" does not exist."));
    EXPECT_EQ(l.firstId(), bg);
    EXPECT_EQ(l.orderOf(bg), 0);
    EXPECT_EQ(l.orderOf(0), 1);
    EXPECT_EQ(l.orderOf(ui), 2);
    EXPECT_EQ(l.orderOf(1234), 1);  // invalid sorts as Default
    EXPECT_FALSE(l.isValid(1234));
    EXPECT_EQ(l.nameOf(ui), "UI");
    EXPECT_EQ(l.nameOf(-1), "");
}

TEST_F(DrawFixture, FingerprintFollowsWhatIsDrawn) {
    SpriteRenderer& a = sprite("a", "a");
    SpriteRenderer& b = sprite("b", "b", {1, 0, 0});
    Object& label = w.createObject("label");
    auto& text = label.add<WorldText>();
    text.setText("1,234");
    label.add<MeshRenderer>();
    // An unchanged world must give the same number at each build, or the differences below would
    // prove nothing.
    const uint64_t base = fingerprint(buildDrawList(w));
    EXPECT_EQ(fingerprint(buildDrawList(w)), base);

    // Each change shows a different picture; undone, the picture and its fingerprint are back.
    struct Case {
        const char* name;
        std::function<void()> change, undo;
    };
    // Raising a's order turns the list from a, b, label into b, label, a. Showing b again must
    // return it to its place between the two, as ties are broken by creation and not by when a
    // renderer was last enabled.
    const Case cases[] = {
        {"moved a pixel",
         [&] {
             a.transform().setPosition({1.0f / 72.0f, 0, 0});
         },
         [&] {
             a.transform().setPosition({0, 0, 0});
         }},
        {"recoloured",
         [&] {
             b.setColor({1, 0, 0, 1});
         },
         [&] { b.setColor(Color::white()); }},
        {"another sprite", [&] { b.setSprite("c"); }, [&] { b.setSprite("b"); }},
        {"drawn on top", [&] { a.setSortingOrder(1); }, [&] { a.setSortingOrder(0); }},
        {"a text of the same length", [&] { text.setText("1,235"); }, [&] { text.setText("1,234"); }},
        {"hidden", [&] { b.object().setActive(false); }, [&] { b.object().setActive(true); }},
        {"resized screen", [&] { rs.setScreenSize(1280, 721); }, [&] { rs.setScreenSize(1280, 720); }},
    };
    for (const Case& c : cases) {
        // Names the case in a failure message, since the rounds share the same two checks.
        SCOPED_TRACE(c.name);
        c.change();
        EXPECT_NE(fingerprint(buildDrawList(w)), base);
        c.undo();
        EXPECT_EQ(fingerprint(buildDrawList(w)), base);
    }
}
