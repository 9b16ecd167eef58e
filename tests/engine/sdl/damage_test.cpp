// Repainting only what a frame changes, on the software renderer in memory: after any change the
// picture must be the one a full repaint gives, and a small change must repaint a small part.
#include "engine/sdl/damage.h"

#include <SDL2/SDL_image.h>
#include <SDL2/SDL_ttf.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "engine/core/world.h"
#include "engine/render/render_system.h"
#include "engine/sdl/painter.h"
#include "engine/sdl/screenshot.h"
#include "engine/sdl/window.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect.h"
#include "tests/support/temp_folder.h"

using namespace engine;

namespace {

std::string dejaVu() {
    const char* build = std::getenv("VR_BUILD_DIR");
    for (std::filesystem::path p : {std::filesystem::path(build ? build : ".") / "assets/fonts/DejaVuSans.ttf",
                                    std::filesystem::path("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")})
        if (std::filesystem::exists(p)) return p.string();
    return {};
}

struct Repaint : ::testing::Test {
    static constexpr glm::ivec2 kSize{640, 360};
    test_support::TempFolder folder{"vr-damage"};
    World w;
    RenderSystem& rs = RenderSystem::of(w);
    std::unique_ptr<sdl::OffscreenTarget> partial, full;
    std::unique_ptr<sdl::Painter> partialPainter, fullPainter;
    sdl::Damage damage;
    std::vector<uint64_t> prints;
    DrawList list;
    Object* camera = nullptr;

    static void SetUpTestSuite() { ASSERT_EQ(TTF_Init(), 0); }
    static void TearDownTestSuite() { TTF_Quit(); }

    Repaint() {
        std::ofstream(folder.path() / "disc.svg")
            << R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100" viewBox="0 0 100 100">
<circle cx="50" cy="50" r="48" fill="#F0C020" stroke="#202040" stroke-width="4"/></svg>)";
        rs.sprites().scanFolder(folder.str());
        rs.fonts().add("DejaVuSans", dejaVu());
        rs.setScreenSize(kSize.x, kSize.y);
        Object& c = w.createObject("Main Camera");
        camera = &c;
        c.transform().setPosition({0, 0, -10});
        Camera& cam = c.add<Camera>();
        cam.setMain(true);
        cam.setOrthographicSize(1.8f);  // 100 pixels per unit
        cam.setBackgroundColor({0.2f, 0.3f, 0.5f, 1.0f});
        std::string error;
        partial = sdl::OffscreenTarget::create(kSize, error);
        full = sdl::OffscreenTarget::create(kSize, error);
        partialPainter = std::make_unique<sdl::Painter>(partial->renderer(), dejaVu());
        fullPainter = std::make_unique<sdl::Painter>(full->renderer(), dejaVu());
        damage.setTextBounds([this](const DrawItem& i) { return partialPainter->textBounds(i); });
    }
    // Paints the frame both ways; the share of the screen repainted.
    double paint(glm::vec2 shake = {0.0f, 0.0f}) {
        w.frame(1.0f / 60.0f);
        buildDrawList(w, list);
        double repainted = 0.0;
        fingerprint(list, &prints);
        const std::vector<SDL_Rect>& areas = damage.compare(list, shake, prints);
        for (const SDL_Rect& a : areas) repainted += double(a.w) * double(a.h) / double(kSize.x * kSize.y);
        EXPECT_TRUE(partialPainter->draw(list, shake, areas));
        fullPainter->draw(list, shake);
        w.endFrame();
        return repainted;
    }
    // A 37 x 23 raster picture of stripes, as the sprite "stripes".
    void addStripes() {
        SDL_Surface* pixels = SDL_CreateRGBSurfaceWithFormat(0, 37, 23, 32, SDL_PIXELFORMAT_ARGB8888);
        ASSERT_NE(pixels, nullptr);
        for (int y = 0; y < 23; ++y)
            for (int x = 0; x < 37; ++x)
                static_cast<Uint32*>(pixels->pixels)[y * (pixels->pitch / 4) + x] =
                    0xFF000000u | Uint32(x * 7) << 16 | Uint32(y * 11) << 8 | Uint32((x * y * 5) & 0xFF);
        ASSERT_EQ(IMG_SavePNG(pixels, (folder.path() / "stripes.png").c_str()), 0);
        SDL_FreeSurface(pixels);
        rs.sprites().scanFolder(folder.str());
    }
    // Pixels that differ by more than a rounding step between the two pictures.
    int differences() const {
        int n = 0;
        SDL_Surface* a = partial->surface();
        SDL_Surface* b = full->surface();
        for (int y = 0; y < kSize.y; ++y)
            for (int x = 0; x < kSize.x; ++x) {
                SDL_Color ca, cb;
                SDL_GetRGBA(static_cast<const Uint32*>(a->pixels)[y * (a->pitch / 4) + x], a->format, &ca.r, &ca.g,
                            &ca.b, &ca.a);
                SDL_GetRGBA(static_cast<const Uint32*>(b->pixels)[y * (b->pitch / 4) + x], b->format, &cb.r, &cb.g,
                            &cb.b, &cb.a);
                n += std::abs(ca.r - cb.r) > 2 || std::abs(ca.g - cb.g) > 2 || std::abs(ca.b - cb.b) > 2;
            }
        return n;
    }
};

TEST_F(Repaint, WhatChangedIsRepaintedAndThePictureIsWhole) {
    Object& a = w.createObject("a");
    a.transform().setPosition({-0.8f, 0.2f, 0});
    auto& aSprite = a.add<SpriteRenderer>();
    aSprite.setSprite("disc");
    Object& b = w.createObject("b");
    b.transform().setPosition({0.9f, -0.3f, 0});
    b.add<SpriteRenderer>().setSprite("disc");
    Object& canvas = w.createObject("Canvas");
    canvas.add<Canvas>().setScaleMode(ScaleMode::ConstantPixelSize);
    Object& panel = w.createObject("Panel", &canvas);
    auto& panelRect = panel.add<UIRect>();
    panelRect.setSize({60, 40});
    panelRect.setAnchoredPosition({0, 40});
    auto& panelImage = panel.add<Image>();
    panelImage.setColor({1, 1, 1, 0.6f});
    Object& label = w.createObject("Label", &canvas);
    auto& labelRect = label.add<UIRect>();
    labelRect.setSize({140, 30});
    labelRect.setAnchoredPosition({0, -60});
    auto& text = label.add<Text>();
    text.setText("12");
    text.setFontSize(24);

    EXPECT_DOUBLE_EQ(paint(), 1.0);  // nothing on the screen yet
    EXPECT_EQ(differences(), 0);
    EXPECT_DOUBLE_EQ(paint(), 0.0);  // nothing changed

    struct Step {
        const char* name;
        std::function<void()> change;
        double atMost;  // share of the screen repainted
    };
    const Step steps[] = {
        {"a moved a little",
         [&] {
             a.transform().setPosition({-0.77f, 0.21f, 0});
         },
         0.07},
        {"a moved across b",
         [&] {
             a.transform().setPosition({0.6f, -0.2f, 0});
         },
         0.15},
        {"a drawn over b", [&] { aSprite.setSortingOrder(2); }, 0.15},
        {"the panel faded",
         [&] {
             panelImage.setColor({1, 0.5f, 0.5f, 0.3f});
         },
         0.02},
        {"another text", [&] { text.setText("13"); }, 0.03},
        {"a text grown past its box", [&] { text.setText("13 + 1234567890 + 1234567890"); }, 0.1},
        {"a text of more lines than fit", [&] { text.setText("1\n2\n3\n4"); }, 0.1},
        {"a short text again", [&] { text.setText("14"); }, 0.1},
        {"b hidden", [&] { b.setActive(false); }, 0.06},
        {"b back", [&] { b.setActive(true); }, 0.06},
        {"a new sprite", [&] { w.createObject("c").add<SpriteRenderer>().setSprite("disc"); }, 0.06},
        {"the world shaken", [] {}, 1.0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        s.change();
        const glm::vec2 shake = std::string(s.name) == "the world shaken" ? glm::vec2(3, -2) : glm::vec2(0);
        const double repainted = paint(shake);
        EXPECT_GT(repainted, 0.0);
        EXPECT_LE(repainted, s.atMost);
        EXPECT_EQ(differences(), 0);
    }

    // The picture lost: all of it is painted again.
    damage.reset();
    EXPECT_DOUBLE_EQ(paint(), 1.0);
    EXPECT_EQ(differences(), 0);
}

TEST_F(Repaint, ADisplayThatFollowsTheCameraStaysPut) {
    // A heads-up display on a canvas seen through the camera, as the game's: while the camera runs
    // along the world, the display's items move in the world every frame (their maps pick up the
    // rounding of the two multiplied out), not on the screen. A pixel and a half a unit, so
    // positions and the font's size fall on half pixels, where rounding either way shows.
    Object& canvas = w.createObject("Canvas");
    auto& c = canvas.add<Canvas>();
    c.setRenderMode(RenderMode::ScreenSpaceCamera);
    c.setWorldCamera(camera->get<Camera>());
    c.setScaleMode(ScaleMode::ScaleWithScreenSize);
    c.setReferenceResolution({kSize.x / 1.5f, kSize.y / 1.5f});
    Object& pill = w.createObject("Pill", &canvas);
    auto& pillRect = pill.add<UIRect>();
    pillRect.setSize({131, 33});
    pillRect.setAnchoredPosition({-101.5f, 95});
    auto& pillImage = pill.add<Image>();
    pillImage.setSprite("disc");  // stretched: a picture is made at its drawn size
    pillImage.setColor({0.4f, 0.2f, 0.4f, 0.8f});
    Object& label = w.createObject("Label", &canvas);
    auto& labelRect = label.add<UIRect>();
    labelRect.setSize({131, 33});
    labelRect.setAnchoredPosition({-101.5f, 95});
    label.add<Text>().setText("Best Score : 6");
    label.get<Text>()->setFontSize(15);

    EXPECT_DOUBLE_EQ(paint(), 1.0);
    // Near the start, and minutes into a long run, where the camera's position is a large number.
    for (const float from : {0.0f, 3000.0f, 40000.0f})
        for (int f = 1; f <= 40; ++f) {
            SCOPED_TRACE(testing::Message() << from << " + frame " << f);
            camera->transform().setPosition({from + 7.37f * float(f) + 0.013f * float(f * f), 0.0f, -10.0f});
            EXPECT_DOUBLE_EQ(paint(), 0.0);
            EXPECT_EQ(differences(), 0);
        }
}

TEST_F(Repaint, AreasAreChosenByWhatTheyCost) {
    // Three rows of discs across the screen, the gaps between them a third as tall as a row.
    std::vector<Transform*> discs;  // row by row
    for (const float y : {1.3f, 0.0f, -1.3f})
        for (int i = 0; i < 6; ++i) {
            Object& d = w.createObject("disc");
            d.transform().setPosition({-2.6f + 1.04f * float(i), y, 0});
            d.add<SpriteRenderer>().setSprite("disc");
            discs.push_back(&d.transform());
        }
    EXPECT_DOUBLE_EQ(paint(), 1.0);
    auto row = [](size_t r) {
        std::vector<size_t> v;
        for (size_t i = 0; i < 6; ++i) v.push_back(r * 6 + i);
        return v;
    };
    std::vector<size_t> outer = row(0), all;
    for (size_t i : row(2)) outer.push_back(i);
    for (size_t i = 0; i < discs.size(); ++i) all.push_back(i);
    struct Case {
        const char* name;
        std::vector<size_t> moved;  // discs moved down
        float by;
        double atLeast, atMost;  // share of the screen repainted
    };
    const Case cases[] = {
        // Far apart: an area each, not one round both.
        {"two in opposite corners", {0, 17}, 0.02f, 0.05, 0.12},
        // A row: one band.
        {"the top row", row(0), 0.02f, 0.2, 0.35},
        // Two rows: a band each, not the screen between them.
        {"the top and bottom rows", outer, 0.02f, 0.45, 0.65},
        // Where they were and are covers the screen: one pass over it.
        {"every disc, far", all, 0.5f, 0.95, 1.0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        for (size_t i : k.moved) discs[i]->setPosition(discs[i]->localPosition() - glm::vec3(0.0f, k.by, 0.0f));
        const double repainted = paint();
        EXPECT_GE(repainted, k.atLeast);
        EXPECT_LE(repainted, k.atMost);
        EXPECT_EQ(differences(), 0);
    }
}

TEST_F(Repaint, APictureDrawnStretchedIsNotCutByAnArea) {
    // A raster picture drawn stretched, whole and sliced, and a disc moving over their ends: the
    // software renderer steps through a stretched copy's texels from where a clip cuts it.
    addStripes();
    rs.sprites().setBorder("stripes", {9, 7, 9, 7});
    Object& big = w.createObject("big");
    big.transform().setPosition({-1.0f, 0.0f, 0.0f});
    big.transform().setLocalScale({4.37f, 3.11f, 1.0f});
    big.add<SpriteRenderer>().setSprite("stripes");
    Object& canvas = w.createObject("Canvas");
    canvas.add<Canvas>().setScaleMode(ScaleMode::ConstantPixelSize);
    Object& pill = w.createObject("Pill", &canvas);
    auto& pillRect = pill.add<UIRect>();
    pillRect.setSize({173, 97});
    pillRect.setAnchoredPosition({170, 0});
    auto& pillImage = pill.add<Image>();
    pillImage.setSprite("stripes");
    pillImage.setType(ImageType::Sliced);
    Object& disc = w.createObject("disc");
    disc.transform().setLocalScale({0.3f, 0.3f, 1.0f});
    auto& discSprite = disc.add<SpriteRenderer>();
    discSprite.setSprite("disc");
    discSprite.setSortingOrder(1);
    for (int f = 0; f < 12; ++f) {
        SCOPED_TRACE(f);
        disc.transform().setPosition({-0.2f + 0.23f * float(f), 0.2f, 0.0f});
        EXPECT_GT(paint(), 0.0);
        EXPECT_EQ(differences(), 0);
    }
}

TEST_F(Repaint, AreasGrownOverStretchedPicturesPaintNoPixelTwice) {
    // Two discs moving far apart over the ends of a translucent picture drawn stretched: each of
    // their areas grows over all of it, and the two would overlap there. Their union reaches a
    // second stretched picture (lower right) that neither reaches alone.
    addStripes();
    auto stretched = [&](glm::vec2 at, glm::vec2 scale, float alpha) {
        Object& o = w.createObject("stripes");
        o.transform().setPosition({at.x, at.y, 0.0f});
        o.transform().setLocalScale({scale.x, scale.y, 1.0f});
        auto& s = o.add<SpriteRenderer>();
        s.setSprite("stripes");
        s.setColor({1, 1, 1, alpha});
    };
    stretched({0.0f, 0.3f}, {8.0f, 4.0f}, 0.6f);       // 172..468 across, 104..196 down
    stretched({2.135f, -0.365f}, {3.0f, 1.0f}, 1.0f);  // 478..589, 205..228
    Transform* discs[2];
    for (Transform*& d : discs) {
        Object& o = w.createObject("disc");
        o.transform().setLocalScale({0.5f, 0.5f, 1.0f});  // its picture's own size: not stretched
        auto& s = o.add<SpriteRenderer>();
        s.setSprite("disc");
        s.setSortingOrder(1);
        d = &o.transform();
    }
    EXPECT_DOUBLE_EQ(paint(), 1.0);
    for (int f = 0; f < 6; ++f) {
        SCOPED_TRACE(f);
        discs[0]->setPosition({-1.5f + 0.013f * float(f), -0.2f, 0.0f});  // over its left end, and below
        discs[1]->setPosition({1.5f, 0.85f - 0.017f * float(f), 0.0f});   // over its right end, and above
        EXPECT_GT(paint(), 0.0);
        EXPECT_EQ(differences(), 0);
        const std::vector<SDL_Rect>& areas = partialPainter->painted();
        for (size_t i = 0; i < areas.size(); ++i)
            for (size_t j = i + 1; j < areas.size(); ++j)
                EXPECT_FALSE(SDL_HasIntersection(&areas[i], &areas[j]))
                    << areas[i].x << "," << areas[i].y << " " << areas[i].w << "x" << areas[i].h << " and "
                    << areas[j].x << "," << areas[j].y << " " << areas[j].w << "x" << areas[j].h;
    }
}

TEST_F(Repaint, UIPicturesChangeWhenTheyLandOnOtherPixels) {
    // UI pictures moving by fractions of a pixel a frame, printed by the pixels they land on (as
    // the software renderer's window does): one whose print stays is not repainted, and the
    // picture must still be the one a full repaint gives.
    addStripes();
    Object& canvas = w.createObject("Canvas");
    canvas.add<Canvas>().setScaleMode(ScaleMode::ConstantPixelSize);
    struct Mover {
        const char* name;
        const char* sprite;
        glm::vec2 size, grow;    // a frame
        glm::vec2 at, step;      // its left edge's middle
        float turn = 0.0f;       // degrees
        glm::vec2 wobble{0.0f};  // added to its size every other frame
        UIRect* rect = nullptr;
    };
    Mover movers[] = {
        // At its picture's own size: drawn one texel on a pixel.
        {"drifting at its own size", "stripes", {37, 23}, {0, 0}, {-200, 100}, {0.13f, -0.07f}},
        // Breathing: stretched to a size that changes.
        {"breathing", "stripes", {80, 90}, {0.11f, -0.23f}, {-60, 60}, {0.0f, 0.05f}},
        // Its size passing its picture's: cut to whole pixels, then drawn at its own size.
        {"growing through its own size", "stripes", {36.6f, 22.8f}, {0.013f, 0.0065f}, {42, 100}, {0.0135f, 0.0f}},
        // In and out of it, its edges on the same pixels: it changes between cut and one for one.
        {"in and out of its own size", "stripes", {36.921875f, 23}, {0, 0}, {42.5f, 40}, {0, 0}, 0.0f, {0.0625f, 0}},
        {"a plain box", "", {31.4f, 17.2f}, {0.0f, 0.0f}, {170, 60}, {-0.06f, 0.11f}},
        // Turned: drawn as triangles, every move shows.
        {"turned", "stripes", {37, 23}, {0, 0}, {-120, -80}, {0.11f, 0.0f}, 30.0f},
    };
    for (Mover& m : movers) {
        Object& o = w.createObject(m.name, &canvas);
        m.rect = &o.add<UIRect>();
        m.rect->setPivot({0.0f, 0.5f});
        m.rect->setSize(m.size);
        m.rect->setAnchoredPosition(m.at);
        o.transform().setLocalEulerAngles({0.0f, 0.0f, m.turn});
        o.add<Image>().setSprite(m.sprite);
    }
    auto texels = [this](const DrawItem& item, glm::ivec2 size, glm::vec4 art) {
        return item.sprite ? partialPainter->textures().drawnTexels(*item.sprite, size, art) : glm::vec2(0.0f);
    };
    std::vector<uint64_t> before;
    uint64_t pictures = 0;
    int changed[std::size(movers)] = {};
    const int frames = 90;
    for (int f = 0; f < frames; ++f) {
        SCOPED_TRACE(f);
        for (Mover& m : movers) {
            m.rect->setSize(m.size + m.grow * float(f) + m.wobble * float(f % 2));
            m.rect->setAnchoredPosition(m.at + m.step * float(f));
        }
        w.frame(1.0f / 60.0f);
        buildDrawList(w, list);
        fingerprint(list, &prints);
        damage.wholePixelPrints(list, prints, texels);
        ASSERT_EQ(prints.size(), std::size(movers));
        for (size_t i = 0; f > 0 && i < prints.size(); ++i) changed[i] += prints[i] != before[i];
        before = prints;
        // As the window does: a sprite's picture made, all drawn again.
        if (partialPainter->textures().changes() != pictures) damage.reset();
        pictures = partialPainter->textures().changes();
        EXPECT_TRUE(partialPainter->draw(list, {0.0f, 0.0f}, damage.compare(list, {0.0f, 0.0f}, prints)));
        fullPainter->draw(list);
        w.endFrame();
        EXPECT_EQ(differences(), 0);
    }
    for (size_t i = 0; i < std::size(movers); ++i) {
        SCOPED_TRACE(movers[i].name);
        if (movers[i].turn != 0.0f || movers[i].wobble != glm::vec2(0.0f)) {
            EXPECT_EQ(changed[i], frames - 1);
        } else {  // a tenth of a pixel a frame seldom lands on other pixels
            EXPECT_GT(changed[i], 2);
            EXPECT_LT(changed[i], frames / 2);
        }
    }
}

}  // namespace

TEST(KeptPicture, TrustedOnlyWhenEveryMarkComesBack) {
    using engine::sdl::KeptPicture;
    const uint32_t painted[] = {0x4FB4F2, 0x4FB4F3, 0x000000, 0xFFFFFF};
    // A window that hands back the last picture presented, one that hands back the one before it
    // (after the first), one that hands back a cleared one. The corners painted differ in no more
    // than the bit the mark uses.
    struct Case {
        const char* name;
        int backFrames;  // 0: cleared
        bool kept;
    };
    for (const Case c : {Case{"last", 1, true}, Case{"two back", 2, false}, Case{"cleared", 0, false}}) {
        SCOPED_TRACE(c.name);
        KeptPicture k;
        std::vector<uint32_t> shown;
        for (int frame = 0; frame < 2 * KeptPicture::kChecks && k.checking(); ++frame) {
            if (frame > 0) {
                const size_t back = std::min(shown.size(), size_t(c.backFrames));
                k.before(back == 0 ? 0x000000u : shown[shown.size() - back]);
            }
            if (!k.checking()) break;
            shown.push_back(k.mark(painted[frame % 4]));
        }
        EXPECT_EQ(k.kept(), c.kept);
        EXPECT_FALSE(k.checking());
    }
    // The mark changes no more than the lowest bit of blue.
    KeptPicture k;
    EXPECT_EQ(k.mark(0x4FB4F2) & 0xFFFFFE, 0x4FB4F2u);
    // Known to be kept (software), it is never checked; a lost one stays lost.
    KeptPicture known(true);
    known.recheck();
    EXPECT_TRUE(known.kept());
    k.lost();
    k.recheck();
    EXPECT_FALSE(k.kept());
    EXPECT_FALSE(k.checking());
}
