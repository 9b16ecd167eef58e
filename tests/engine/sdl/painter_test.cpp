// The painter on the software renderer in memory: what the drawing model asks for must be on the
// picture (sprites with their transforms, tints, group opacity, masks both ways, texts) and bad
// assets must give one log line and a placeholder, never a crash.
#include "engine/sdl/painter.h"

#include <SDL2/SDL_image.h>
#include <SDL2/SDL_ttf.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/render/render_system.h"
#include "engine/sdl/desktop.h"
#include "engine/sdl/screenshot.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect.h"
#include "tests/support/temp_folder.h"

namespace fs = std::filesystem;
using namespace engine;

namespace {

constexpr SDL_Color kBackground{0x3B, 0x2D, 0x5C, 0xFF};  // Ink

std::string fontFile(const char* name) {
    const char* build = std::getenv("VR_BUILD_DIR");
    for (fs::path p :
         {fs::path(build ? build : ".") / "assets" / "fonts" / name,
          fs::path("/usr/share/fonts/truetype/dejavu") / name, fs::path("/usr/share/fonts/truetype/quicksand") / name})
        if (fs::exists(p)) return p.string();
    return {};
}

const fs::path& spriteDir() {
    static const fs::path dir =
        [] {
            static const test_support::TempFolder folder("vr-painter");  // removed when the tests end
            fs::path d = folder.path();
            std::ofstream(d / "half.svg")
                << R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="50" viewBox="0 0 100 50">
<rect x="0" y="0" width="50" height="50" fill="#FF0000"/><rect x="50" y="0" width="50" height="50" fill="#0000FF"/></svg>)";
            std::ofstream(d / "disc.svg")
                << R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100" viewBox="0 0 100 100">
<circle cx="50" cy="50" r="50" fill="#FFFFFF"/></svg>)";
            std::ofstream(d / "plain.svg")
                << R"(<svg xmlns="http://www.w3.org/2000/svg" width="1000" height="600" viewBox="0 0 1000 600">
<rect x="0" y="0" width="1000" height="600" fill="#FFFFFF"/></svg>)";
            // A picture not made again at its drawn size (only SVGs are): its own texture, scaled.
            if (SDL_Surface* sheet = SDL_CreateRGBSurfaceWithFormat(0, 1000, 600, 32, SDL_PIXELFORMAT_ARGB8888)) {
                SDL_FillRect(sheet, nullptr, 0xFFFFFFFFu);
                IMG_SavePNG(sheet, (d / "sheet.png").string().c_str());
                SDL_FreeSurface(sheet);
            }
            std::ofstream(d / "broken.svg")
                << R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="50"><rect x="0" y=")";
            return d;
        }();
    return dir;
}

class OutsideImage : public Image {
public:
    MaterialRef materialForRendering() const override {
        auto m = std::make_shared<Material>(*Image::materialForRendering());
        m->setInt("_StencilComp", 6);
        return m;
    }
};

struct Paint : ::testing::Test {
    World w;
    RenderSystem& rs = RenderSystem::of(w);
    std::unique_ptr<sdl::OffscreenTarget> target;
    std::unique_ptr<sdl::Painter> painter;
    Object* canvas = nullptr;

    static void SetUpTestSuite() { ASSERT_EQ(TTF_Init(), 0); }
    static void TearDownTestSuite() { TTF_Quit(); }

    Paint() {
        rs.setScreenSize(400, 200);
        Object& c = w.createObject("Main Camera");
        c.transform().setPosition({0, 0, -10});
        Camera& cam = c.add<Camera>();
        cam.setMain(true);
        cam.setOrthographicSize(1.0f);  // 100 pixels per unit
        cam.setBackgroundColor({kBackground.r / 255.0f, kBackground.g / 255.0f, kBackground.b / 255.0f, 1.0f});
        rs.sprites().scanFolder(spriteDir().string());
        rs.sprites().add({"missing", (spriteDir() / "nothing-here.svg").string(), {100, 50}, 100, {0.5f, 0.5f}, {}});
        rs.fonts().add("DejaVuSans", fontFile("DejaVuSans.ttf"));
        rs.fonts().add("Lost", "/nonexistent/Lost.ttf");
        rs.fonts().setDefault("DejaVuSans");
        std::string error;
        target = sdl::OffscreenTarget::create({400, 200}, error);
        painter = std::make_unique<sdl::Painter>(target->renderer(), fontFile("DejaVuSans.ttf"));
    }

    Object& sprite(const std::string& name, glm::vec3 pos, glm::vec3 euler = {}, glm::vec3 scale = {1, 1, 1}) {
        Object& o = w.createObject(name);
        o.transform().setPosition(pos);
        o.transform().setLocalEulerAngles(euler);
        o.transform().setLocalScale(scale);
        o.add<SpriteRenderer>().setSprite(name == "turned" || name == "mirrored" ? "half" : name);
        return o;
    }
    Object& overlay() {
        if (!canvas) {
            canvas = &w.createObject("Canvas");
            canvas->add<Canvas>().setScaleMode(ScaleMode::ConstantPixelSize);  // canvas units are pixels
        }
        return *canvas;
    }
    // A UI rectangle of `size` whose centre is `offset` pixels (x right, y down) from its parent's.
    template <class G = Image>
    G& image(const std::string& name, Object& parent, glm::vec2 offset, glm::vec2 size, Color color = Color::white()) {
        Object& o = w.createObject(name, &parent);
        UIRect& r = o.add<UIRect>();
        r.setAnchoredPosition({offset.x, -offset.y});
        r.setSize(size);
        G& g = o.add<G>();
        g.setColor(color);
        return g;
    }
    // A red scene under a blue cover over everything but a hole of `size` at `offset`: a mask
    // drawn from `sprite`, or a plain rectangle when it is empty.
    Image& sceneUnderCoverWithHole(glm::vec2 offset, glm::vec2 size, const std::string& sprite = "disc") {
        image("Scene", overlay(), {-60, 0}, {160, 120}, {1, 0, 0, 1});
        Image& hole = image("Hole", overlay(), offset, size);
        if (!sprite.empty()) hole.setSprite(sprite);
        hole.object().add<Mask>().setShowMaskGraphic(false);
        image<OutsideImage>("Cover", hole.object(), {0, 0}, {8000, 8000}, {0, 0, 1, 1});
        return hole;
    }
    // Draws through OpenGL in a hidden offscreen window from here on; false where there is none,
    // and in sanitizer builds (the GL driver keeps allocations the leak checker would report).
    bool useOpenGL(glm::ivec2 size) {
#if defined(__SANITIZE_ADDRESS__)
        (void)size;
        return false;
#else
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
        video_ = true;
        window_ = SDL_CreateWindow("painter", 0, 0, size.x, size.y, SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL);
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
        gl_ = window_ ? SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED) : nullptr;
        SDL_RendererInfo info;
        if (!gl_ || SDL_GetRendererInfo(gl_, &info) != 0 || std::string(info.name) != "opengl") return false;
        rs.setScreenSize(size.x, size.y);
        painter = std::make_unique<sdl::Painter>(gl_);
        return true;
#endif
    }
    ~Paint() override {
        painter.reset();
        if (gl_) SDL_DestroyRenderer(gl_);
        if (window_) SDL_DestroyWindow(window_);
        if (video_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
        SDL_ResetHint(SDL_HINT_VIDEODRIVER);
        SDL_ResetHint(SDL_HINT_RENDER_DRIVER);
    }
    void draw(glm::vec2 worldOffset = {0.0f, 0.0f}) {
        w.frame(1.0f / 60.0f);
        DrawList list;
        buildDrawList(w, list);
        painter->draw(list, worldOffset);

        if (gl_) {
            int width = 0, height = 0;
            SDL_GetRendererOutputSize(gl_, &width, &height);
            pixels_.assign(size_t(width) * size_t(height), 0);
            pitch_ = width;
            SDL_RenderReadPixels(gl_, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels_.data(), width * 4);
        }
        if (const char* dir = std::getenv("VR_PAINTER_SHOTS"))  // to look at the pictures
            sdl::savePng(
                painter->renderer(),
                std::string(dir) + "/" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".png");
        w.endFrame();
    }
    // The whole picture last drawn, one ARGB word a pixel.
    std::vector<Uint32> picture() const {
        if (gl_) return pixels_;
        SDL_Surface* s = target->surface();
        const Uint32* p = static_cast<const Uint32*>(s->pixels);
        return std::vector<Uint32>(p, p + size_t(s->h) * size_t(s->pitch / 4));
    }
    // Draws a frame, then the same frame with a new painter: what the first kept from earlier
    // frames must not show.
    bool drawsAsAFreshPainterWould() {
        draw();
        const std::vector<Uint32> kept = picture();
        auto fresh = std::make_unique<sdl::Painter>(target->renderer(), fontFile("DejaVuSans.ttf"));
        std::swap(painter, fresh);
        draw();
        std::swap(painter, fresh);
        return kept == picture();
    }
    SDL_Color at(int x, int y) const {
        if (gl_) {
            const Uint32 px = pixels_[size_t(y) * size_t(pitch_) + size_t(x)];
            return {Uint8(px >> 16), Uint8(px >> 8), Uint8(px), 255};
        }
        SDL_Surface* s = target->surface();
        Uint32 px = static_cast<const Uint32*>(s->pixels)[y * (s->pitch / 4) + x];
        SDL_Color c;
        SDL_GetRGBA(px, s->format, &c.r, &c.g, &c.b, &c.a);
        return c;
    }
    static bool near(SDL_Color a, SDL_Color b, int tol = 12) {
        return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol;
    }

    SDL_Window* window_ = nullptr;
    SDL_Renderer* gl_ = nullptr;
    bool video_ = false;
    std::vector<Uint32> pixels_;
    int pitch_ = 0;
    int brightPixels(int x0, int y0, int x1, int y1) const {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (at(x, y).r > 200 && at(x, y).g > 200 && at(x, y).b > 200) ++n;
        return n;
    }
};

#define EXPECT_COLOR(x, y, c)                                                                                     \
    EXPECT_TRUE(near(at(x, y), c)) << "at " << x << "," << y << ": " << int(at(x, y).r) << " " << int(at(x, y).g) \
                                   << " " << int(at(x, y).b)

const SDL_Color kRed{255, 0, 0, 255}, kBlue{0, 0, 255, 255}, kWhite{255, 255, 255, 255};

TEST_F(Paint, SpritesShowTheirWorldTransform) {
    sprite("half", {-1, 0, 0});                     // 50..150 across, 75..125 down
    sprite("mirrored", {1, 0, 0}, {}, {-1, 1, 1});  // 250..350, colours swapped
    sprite("turned", {0, 0, 0}, {0, 60, 0}).get<SpriteRenderer>()->setColor({1, 1, 1, 0.5f});
    draw();
    EXPECT_COLOR(75, 100, kRed);
    EXPECT_COLOR(125, 100, kBlue);
    EXPECT_COLOR(275, 100, kBlue);
    EXPECT_COLOR(325, 100, kRed);
    EXPECT_COLOR(200, 60, kBackground);
    // Turned 60 degrees about y: half as wide (175..225), and half transparent.
    const SDL_Color halfRed{(255 + kBackground.r) / 2, kBackground.g / 2, kBackground.b / 2, 255};
    EXPECT_COLOR(185, 100, halfRed);
    EXPECT_COLOR(235, 100, kBackground);
    EXPECT_COLOR(165, 100, kBackground);
}

TEST_F(Paint, OpaqueArtHidesWhatIsBehindAndTranslucentTintsStillBlend) {
    // A world picture that covers the screen (nothing needs clearing under it), then one picture
    // twice in a row: half-transparent red (blended though the art is opaque) and opaque blue.
    const SDL_Color kHalfRedOnWhite{255, 128, 128, 255};
    sprite("plain", {0, 0, 0});  // 1000 x 600 pixels around the screen's middle
    Object& root = overlay();
    image("Veil", root, {-100, 0}, {100, 100}, {1, 0, 0, 0.5f}).setSprite("plain");
    image("Patch", root, {100, 0}, {100, 100}, {0, 0, 1, 1}).setSprite("plain");
    for (const char* renderer : {"software", "opengl"}) {
        SCOPED_TRACE(renderer);
        if (renderer == std::string("opengl") && !useOpenGL({400, 200})) GTEST_SKIP() << "no OpenGL here";
        draw();
        EXPECT_COLOR(20, 20, kWhite);
        EXPECT_COLOR(100, 100, kHalfRedOnWhite);
        EXPECT_COLOR(300, 100, kBlue);
        // Shaken far enough, the picture leaves a strip of the screen: the frame is cleared there,
        // not left as the frame before drew it.
        draw({350, 0});
        EXPECT_COLOR(20, 20, kBackground);
        EXPECT_COLOR(380, 20, kWhite);
        EXPECT_COLOR(100, 100, kHalfRedOnWhite);
    }
}

TEST_F(Paint, ABackgroundIsDrawnAroundAnOpaqueBandOverItAndNowhereLeftOut) {
    // Under an opaque band across the screen the background is left out; moved on, the band
    // leaves no trace of the frame before, whatever pixels its fractional edges round to.
    const SDL_Color kGreen{0, 255, 0, 255};
    SpriteRenderer& back = *sprite("plain", {0, 0, 0}).get<SpriteRenderer>();
    Image& band = image("Band", overlay(), {0, 0.5f}, {400, 40}, {1, 0, 0, 1});
    band.setSprite("plain");
    for (const char* renderer : {"software", "opengl"}) {
        SCOPED_TRACE(renderer);
        if (renderer == std::string("opengl") && !useOpenGL({400, 200})) GTEST_SKIP() << "no OpenGL here";
        back.setColor({0, 1, 0, 1});
        band.object().get<UIRect>()->setAnchoredPosition({0, 49.5f});  // rows 30.5 to 70.5
        draw();
        EXPECT_COLOR(200, 20, kGreen);
        EXPECT_COLOR(200, 50, kRed);
        back.setColor(Color::white());
        band.object().get<UIRect>()->setAnchoredPosition({0, -40.25f});  // 120.25 to 160.25
        draw();
        for (int y = 0; y < 200; ++y)
            for (int x : {0, 200, 399}) {
                ASSERT_FALSE(near(at(x, y), kGreen) || near(at(x, y), kBackground)) << "left over at " << x << "," << y;
                if (y < 120 || y > 160) {
                    EXPECT_COLOR(x, y, kWhite);
                } else if (y > 121 && y < 160) {
                    EXPECT_COLOR(x, y, kRed);
                }
            }
    }
}

TEST_F(Paint, QuarterTurnsDrawTurned) {
    // "half" (red left, blue right, 100 x 50) turned about z: a quarter turn stands it up,
    // 50 x 100, with red below (turned left) or above (turned right). Just off a quarter turn
    // is the reference that always drew right.
    struct Case {
        float degrees;
        SDL_Color top, bottom;
    };
    const Case cases[] = {{90, kBlue, kRed}, {270, kRed, kBlue}, {-90, kRed, kBlue}, {89.9f, kBlue, kRed}};
    Object& o = w.createObject("half");
    o.add<SpriteRenderer>().setSprite("half");
    for (const char* renderer : {"software", "opengl"}) {
        SCOPED_TRACE(renderer);
        if (renderer == std::string("opengl") && !useOpenGL({400, 200})) GTEST_SKIP() << "no OpenGL here";
        for (const Case& c : cases) {
            SCOPED_TRACE(c.degrees);
            o.transform().setLocalEulerAngles({0, 0, c.degrees});
            draw();
            EXPECT_COLOR(200, 62, c.top);
            EXPECT_COLOR(200, 138, c.bottom);
            EXPECT_COLOR(160, 100, kBackground);  // an upright copy would reach out here
            EXPECT_COLOR(240, 100, kBackground);
        }
    }
}

TEST_F(Paint, UIPicturesStretchedBetweenPixelsComeOutInTheShapeTheyAreDrawn) {
    // The disc stretched into a wide rectangle between pixels (50..350.6 across, 60.3..140.7 down)
    // is drawn from a picture of that shape: an ellipse filling it end to end, corners left out.
    image("Wide", overlay(), {0.3f, 0.4f}, {300.6f, 80.4f}).setSprite("disc");
    for (const char* renderer : {"software", "opengl"}) {
        SCOPED_TRACE(renderer);
        if (renderer == std::string("opengl") && !useOpenGL({400, 200})) GTEST_SKIP() << "no OpenGL here";
        draw();
        for (const glm::ivec2 p :
             {glm::ivec2(54, 100), glm::ivec2(346, 100), glm::ivec2(200, 63), glm::ivec2(200, 137)})
            EXPECT_COLOR(p.x, p.y, kWhite);
        for (const glm::ivec2 p : {glm::ivec2(56, 64), glm::ivec2(344, 64), glm::ivec2(56, 136), glm::ivec2(344, 136),
                                   glm::ivec2(48, 100), glm::ivec2(200, 58)})
            EXPECT_COLOR(p.x, p.y, kBackground);
    }
}

TEST_F(Paint, UIPicturesWithAnEdgeHalfwayBetweenPixelsDrawFromThePictureOfTheEdgesTheyRoundTo) {
    // The disc stretched between edges halfway between pixels (left, top, right, bottom; some off
    // the screen), with pictures made on a worker as in the window: drawn from the picture made
    // at the whole pixels those edges round to, in the frame it lands there, not stretched while
    // a picture of a shape a pixel off is made.
    const glm::vec4 cases[] = {
        {10.5f, 20.25f, 51.25f, 43.75f},  {10.25f, 20.5f, 51.25f, 43.75f}, {-10.5f, 20.25f, 30.25f, 43.75f},
        {10.25f, -8.5f, 51.25f, 20.25f},  {10.25f, 20.25f, 51.5f, 43.5f},  {-7.5f, -5.5f, 41.5f, 37.5f},
        {350.5f, 170.5f, 400.5f, 200.5f},
    };
    Image& img = image("Edges", overlay(), {0, 0}, {10, 10});
    img.setSprite("disc");
    auto place = [&](glm::vec4 e) {
        UIRect& r = *img.object().get<UIRect>();
        r.setAnchoredPosition({(e.x + e.z) * 0.5f - 200.0f, 100.0f - (e.y + e.w) * 0.5f});
        r.setSize({e.z - e.x, e.w - e.y});
        painter->textures().pump(0.0);
        draw();
        return picture();
    };
    for (const char* renderer : {"software", "opengl"}) {
        SCOPED_TRACE(renderer);
        if (renderer == std::string("opengl") && !useOpenGL({400, 200})) GTEST_SKIP() << "no OpenGL here";
        painter->textures().startWorkers(1);
        for (const glm::vec4& e : cases) {
            SCOPED_TRACE(testing::Message() << e.x << " " << e.y << " " << e.z << " " << e.w);
            const glm::vec4 whole{std::round(e.x), std::round(e.y), std::round(e.z), std::round(e.w)};
            for (int f = 0; f <= sdl::TextureCache::kHoldFrames; ++f) place(whole);
            painter->textures().finishAll();
            const std::vector<Uint32> exact = place(whole);
            EXPECT_TRUE(place(e) == exact);
        }
    }
}

TEST_F(Paint, SlicedImagesHaveNoSeamsAtAnyScale) {
    // A plain white sliced picture at sizes and places that put its slice edges between pixels;
    // the large ones have middles big enough to need cutting into smaller triangles.
    const glm::ivec2 screen{1200, 900};
    rs.setScreenSize(screen.x, screen.y);
    std::string error;
    target = sdl::OffscreenTarget::create(screen, error);
    ASSERT_TRUE(target) << error;
    painter = std::make_unique<sdl::Painter>(target->renderer());
    Image& img = image("Panel", overlay(), {0, 0}, {10, 10});
    img.setSprite("plain");
    img.setType(ImageType::Sliced);
    for (const char* renderer : {"software", "opengl"}) {
        SCOPED_TRACE(renderer);
        if (renderer == std::string("opengl") && !useOpenGL(screen)) GTEST_SKIP() << "no OpenGL here";
        for (glm::vec4 box : {glm::vec4(0.4f, 0.3f, 301.7f, 151.3f), glm::vec4(-3.55f, 2.45f, 333.3f, 177.7f),
                              glm::vec4(0.5f, 0.5f, 1101.0f, 791.0f), glm::vec4(10.37f, -7.61f, 1063.3f, 811.9f)}) {
            SCOPED_TRACE(testing::Message() << box.z << " x " << box.w);
            UIRect& r = *img.object().get<UIRect>();
            r.setAnchoredPosition({box.x, -box.y});
            r.setSize({box.z, box.w});
            rs.sprites().setBorder("plain", {box.z / 8, box.w / 9, box.z / 10, box.w / 7});
            draw();
            const glm::vec2 c = glm::vec2(screen) * 0.5f + glm::vec2(box.x, box.y),
                            half = glm::vec2(box.z, box.w) * 0.5f;
            const int x0 = int(std::ceil(c.x - half.x)) + 1, x1 = int(c.x + half.x) - 1;
            const int y0 = int(std::ceil(c.y - half.y)) + 1, y1 = int(c.y + half.y) - 1;
            int gaps = 0;
            for (int y = y0; y <= y1; y += 3)
                for (int x = x0; x <= x1; ++x) gaps += !near(at(x, y), kWhite, 4);
            for (int x = x0; x <= x1; x += 3)
                for (int y = y0; y <= y1; ++y) gaps += !near(at(x, y), kWhite, 4);
            EXPECT_EQ(gaps, 0);
        }
    }
}

TEST_F(Paint, MissingAndBrokenSpritesLogOnceAndDrawAPlaceholder) {
    LogCapture cap;
    sprite("missing", {-1, 0, 0});
    sprite("broken", {1, 0, 0});
    draw();
    draw();
    EXPECT_COLOR(100, 100, sdl::kPlaceholderColor);
    EXPECT_COLOR(300, 100, sdl::kPlaceholderColor);
    int missing = 0, broken = 0;
    for (const LogLine& l : cap.lines()) {
        if (l.level != LogLevel::Error) continue;
        missing += l.text.find("sprite missing") != std::string::npos;
        broken += l.text.find("sprite broken") != std::string::npos;
    }
    EXPECT_EQ(missing, 1);
    EXPECT_EQ(broken, 1);
}

TEST_F(Paint, MasksKeepItemsInsideOrOutsideTheirShape) {
    // Left: a disc mask with a red cover inside it. Right: the same with a cover that draws only
    // outside (the scene transitions' inverted mask). The mask graphics themselves are hidden.
    Object& root = overlay();
    Image& leftMask = image("LeftMask", root, {-100, 0}, {100, 100});
    leftMask.setSprite("disc");
    leftMask.object().add<Mask>().setShowMaskGraphic(false);
    image("Inside", leftMask.object(), {0, 0}, {180, 180}, {1, 0, 0, 1});
    Image& rightMask = image("RightMask", root, {100, 0}, {100, 100});
    rightMask.setSprite("disc");
    rightMask.object().add<Mask>().setShowMaskGraphic(false);
    image<OutsideImage>("Outside", rightMask.object(), {0, 0}, {180, 180}, {0, 0, 1, 1});
    draw();
    EXPECT_COLOR(100, 100, kRed);  // inside the left disc
    EXPECT_COLOR(100, 140, kRed);
    EXPECT_COLOR(20, 20, kBackground);    // outside it: cut away
    EXPECT_COLOR(140, 140, kBackground);  // the disc's corner region
    EXPECT_COLOR(300, 100, kBackground);  // the hole in the right cover
    EXPECT_COLOR(300, 140, kBackground);
    EXPECT_COLOR(220, 20, kBlue);  // the cover around the hole
    EXPECT_COLOR(340, 140, kBlue);
}

TEST_F(Paint, AWipeDrawsEachFrameAsAFreshPainterWould) {
    // A hole in a cover over a scene, growing, shrinking and moving from frame to frame (the scene
    // transitions' wipe): what one painter kept from the frames before (its coverage and snapshot
    // textures) must never show; each frame is the picture a new painter draws of it.
    Image& hole = sceneUnderCoverWithHole({0, 0}, {10, 10}, "");  // a plain rectangle: no size to keep
    const struct {
        glm::vec2 at, size;
    } frames[] = {{{0, 0}, {10, 10}},    {{0, 0}, {120, 120}}, {{-40, 10}, {300, 300}},
                  {{30, -20}, {60, 60}}, {{0, 0}, {900, 900}}, {{-100, 0}, {90, 40}}};
    for (const auto& f : frames) {
        SCOPED_TRACE(f.size.x);
        UIRect& r = *hole.object().get<UIRect>();
        r.setAnchoredPosition({f.at.x, -f.at.y});
        r.setSize(f.size);
        EXPECT_TRUE(drawsAsAFreshPainterWould());
    }
    EXPECT_COLOR(200, 100, kBlue);  // the last frame: the cover around a small hole far left
    EXPECT_COLOR(100, 100, kRed);   // the scene through the hole
}

TEST_F(Paint, ADiscOffTheWindowsEdgesScaledOnlyWhereItsEdgeIsReadDrawsAsSdlsOwnScaling) {
    // On the software renderer a mask's picture is scaled by the painter itself, only over the
    // disc's soft edge. Off any edge of the window, or several, and between pixels, the picture
    // must be the one SDL's scaling of all the disc the window shows gives (a fresh painter told to
    // leave it to SDL), from pictures made on the frame or by workers.
    Image& hole = sceneUnderCoverWithHole({0, 0}, {360, 360});
    const struct {
        glm::vec2 at, size;  // the window is 400 x 200
    } frames[] = {
        {{0, 0}, {360, 360}},               // off the top and the bottom
        {{-150, 0}, {360, 360}},            // and the left
        {{150, 0}, {360, 360}},             // and the right
        {{0, 150}, {360, 360}},             // off the bottom only
        {{0, -150}, {360, 360}},            // off the top only
        {{-170.5f, -140.25f}, {360, 360}},  // off the left and the top, between pixels
        {{20.4f, 3.3f}, {500, 500}},        // off all four
    };
    for (const bool workers : {false, true})
        for (const auto& f : frames) {
            SCOPED_TRACE(testing::Message() << f.at.x << "," << f.at.y << (workers ? " by workers" : ""));
            if (workers && &f == frames) {
                painter = std::make_unique<sdl::Painter>(target->renderer(), fontFile("DejaVuSans.ttf"));
                painter->textures().startWorkers(1);
            }
            UIRect& r = *hole.object().get<UIRect>();
            r.setAnchoredPosition({f.at.x, -f.at.y});
            r.setSize(f.size);
            draw();
            painter->textures().finishAll();
            draw();
            const std::vector<Uint32> ours = picture();
            auto sdls = std::make_unique<sdl::Painter>(target->renderer(), fontFile("DejaVuSans.ttf"));
            sdls->setPartStretches(false);
            std::swap(painter, sdls);
            draw();
            std::swap(painter, sdls);
            EXPECT_TRUE(ours == picture());
        }
}

TEST_F(Paint, MaskTexturesMadeAheadAreMadeOnceForEachWindowSizeAndDrawAsAFreshPainterWould) {
    // The window-sized textures of a frame with a mask are made ahead, one a call, for the size the
    // window has then: all again after a resize, none while they are there at that size. A wipe
    // drawn after them (of the window's own size or not) is the picture a new painter draws.
    sceneUnderCoverWithHole({10, 0}, {150, 150});
    auto makeAll = [&](glm::ivec2 size) {
        int made = 0;
        while (painter->makeMaskTargets(size) && made < 100) ++made;
        return made;
    };
    const int all = makeAll({400, 200});
    EXPECT_GT(all, 0);
    EXPECT_EQ(makeAll({400, 200}), 0);
    EXPECT_TRUE(drawsAsAFreshPainterWould());
    EXPECT_EQ(makeAll({400, 200}), 0);  // the frame used them
    EXPECT_EQ(makeAll({640, 360}), all);
    EXPECT_EQ(makeAll({640, 360}), 0);
    EXPECT_TRUE(drawsAsAFreshPainterWould());  // made again at the window's size
    EXPECT_EQ(makeAll({400, 200}), 0);
    EXPECT_COLOR(200, 100, kRed);  // the scene through the hole
    EXPECT_COLOR(20, 20, kBlue);
}

TEST_F(Paint, AStretchedPictureKeptFromFrameToFrameDrawsAsAFreshPainterWould) {
    // Translucent pictures drawn stretched (a disc 150 px in its picture, 137 or 145 on the screen,
    // and a picture of two halves) drifting by fractions of a pixel, holding their size, then
    // changing it, going back to sizes they had and mirrored (a coin turning): on the software
    // renderer a stretch asked for again is kept; each frame is still the picture a new painter
    // draws of it.
    Object& disc = sprite("disc", {0, 0, 0}, {}, {1.37f, 1.37f, 1});
    disc.get<SpriteRenderer>()->setColor({1, 1, 1, 0.8f});
    Object& coin = sprite("mirrored", {1.3f, 0.4f, 0});  // two halves: a mirror shows
    coin.get<SpriteRenderer>()->setColor({1, 1, 1, 0.8f});
    const struct {
        float x, scale;
    } frames[] = {{0.0f, 1.37f},  {0.003f, 1.37f}, {0.006f, 1.37f}, {0.4f, 1.37f}, {0.4f, 1.45f}, {0.4f, 1.45f},
                  {-0.5f, 1.37f}, {-0.5f, 1.37f},  {0.4f, 1.45f},   {0.4f, 1.41f}, {0.4f, 1.37f}, {0.4f, 1.45f},
                  {0.4f, -1.45f}, {0.4f, -1.45f},  {0.4f, 1.45f},   {-1.9f, 1.37f}};  // mirrored (a coin's back), then
                                                                                      // half off the screen
    for (const auto& f : frames) {
        SCOPED_TRACE(std::to_string(f.x) + " " + std::to_string(f.scale));
        disc.transform().setPosition({f.x, 0, 0});
        disc.transform().setLocalScale({f.scale, std::abs(f.scale), 1});
        coin.transform().setLocalScale({f.scale * 0.5f, 0.7f, 1});
        EXPECT_TRUE(drawsAsAFreshPainterWould());
    }
    EXPECT_COLOR(10, 100, (SDL_Color{215, 213, 222, 255}));  // 0.8 white over the background
    EXPECT_COLOR(300, 100, kBackground);
}

TEST_F(Paint, AWipeLooksAsWithItsCoverageWorkedOutAtEveryPixel) {
    // A disc mask's solid middle and the corners around it, and the inside of a plain rectangle
    // mask, are drawn without working out their coverage. Under a second mask that covers the
    // screen, the coverage is worked out at every pixel: the pictures must be the same, whatever
    // the hole's size and place, for what is drawn inside the hole and outside it.
    Object& root = overlay();
    image("Scene", root, {-60, 0}, {160, 120}, {1, 0, 0, 1});
    image("Patch", root, {80, 30}, {100, 60}, {0, 1, 0, 1});
    struct Way {
        Object *alone, *screen, *nested;
    };
    auto hole = [&](Object& parent, const char* sprite) {
        Image& h = image("Hole", parent, {0, 0}, {10, 10});
        if (sprite) h.setSprite(sprite);
        h.object().add<Mask>().setShowMaskGraphic(false);
        image<OutsideImage>("Cover", h.object(), {0, 0}, {8000, 8000}, {0, 0, 1, 1});
        image("Through", h.object(), {20, 0}, {50, 400}, {1, 1, 0, 1});  // drawn only inside the hole
        return &h.object();
    };
    auto ways = [&](const char* sprite) {
        Object* alone = hole(root, sprite);
        Object& screen = image("Screen", root, {0, 0}, {420, 220}).object();  // a plain rectangle over the screen
        screen.add<Mask>().setShowMaskGraphic(false);
        return Way{alone, &screen, hole(screen, sprite)};
    };
    const Way holes[] = {ways("disc"), ways(nullptr)};
    const struct {
        glm::vec2 at, size;
    } frames[] = {
        {{0, 0}, {24, 24}},     {{0, 0}, {180, 180}},     {{30, -10}, {390, 390}}, {{0, 0}, {440, 440}},
        {{0, 0}, {1000, 1000}}, {{-190, 40}, {250, 120}}, {{100, 0}, {-300, 300}}, {{10.5f, 3.25f}, {101.5f, 60.75f}},
        {{0, 0}, {0, 0}},       {{-60, 0}, {0, 80}}};  // no area: all the cover
    for (const char* renderer : {"software", "opengl"}) {
        SCOPED_TRACE(renderer);
        if (renderer == std::string("opengl") && !useOpenGL({400, 200})) GTEST_SKIP() << "no OpenGL here";
        for (const Way& way : holes) {
            SCOPED_TRACE(&way == &holes[0] ? "disc" : "rectangle");
            for (const auto& f : frames) {
                SCOPED_TRACE(f.size.x);
                for (Object* h : {way.alone, way.nested}) {
                    UIRect& r = *h->get<UIRect>();
                    r.setAnchoredPosition({f.at.x, -f.at.y});
                    r.setSize(f.size);
                }
                for (const Way& other : holes) {
                    other.alone->setActive(&other == &way);
                    other.screen->setActive(false);
                }
                draw();
                const std::vector<Uint32> direct = picture();
                way.alone->setActive(false);
                way.screen->setActive(true);
                draw();
                // OpenGL interpolates the edge's pieces from their own corners: a level apart at most.
                const std::vector<Uint32> worked = picture();
                const int tolerance = gl_ ? 1 : 0;
                int off = 0;
                for (size_t i = 0; i < direct.size(); ++i)
                    for (int shift = 0; shift < 24; shift += 8)
                        off += std::abs(int((direct[i] >> shift) & 255) - int((worked[i] >> shift) & 255)) > tolerance;
                EXPECT_EQ(off, 0);
            }
        }
    }
}

TEST_F(Paint, WhatACoverHidesIsLeftOutOnlyWhereTheCoverIsOpaque) {
    // A wipe's cover over the whole screen around a hole: the scene shows through the hole, and
    // through the cover where it is translucent, on both renderers.
    Object& root = overlay();
    image("Scene", root, {-100, 0}, {120, 120}, {1, 0, 0, 1});
    Image& hole = image("Hole", root, {100, 0}, {60, 60});
    hole.setSprite("disc");
    hole.object().add<Mask>().setShowMaskGraphic(false);
    Image& cover = image<OutsideImage>("Cover", hole.object(), {0, 0}, {8000, 8000}, {0, 0, 1, 1});
    const struct {
        float alpha;
        glm::vec2 hole;
        SDL_Color scene;  // what shows where the scene is, far from the hole
    } cases[] = {{1.0f, {60, 60}, kBlue},
                 {1.0f, {0, 0}, kBlue},
                 {0.5f, {60, 60}, {128, 0, 127, 255}},
                 {0.5f, {0, 0}, {128, 0, 127, 255}}};
    for (const char* renderer : {"software", "opengl"}) {
        SCOPED_TRACE(renderer);
        if (renderer == std::string("opengl") && !useOpenGL({400, 200})) GTEST_SKIP() << "no OpenGL here";
        for (const auto& c : cases) {
            SCOPED_TRACE(std::to_string(c.alpha) + " " + std::to_string(c.hole.x));
            cover.setColor({0, 0, 1, c.alpha});
            hole.object().get<UIRect>()->setSize(c.hole);
            draw();
            EXPECT_COLOR(100, 100, c.scene);
            if (c.hole.x > 0) {
                EXPECT_COLOR(300, 100, kBackground);  // through the hole
            }
        }
    }
}

TEST_F(Paint, NestedMasksIntersectAndTheInvertedCoverSkipsOnlyTheIntersection) {
    Object& root = overlay();
    Image& outer = image("Outer", root, {0, 0}, {100, 100});
    outer.setSprite("disc");
    outer.object().add<Mask>().setShowMaskGraphic(true);               // drawn white
    Image& inner = image("Inner", outer.object(), {0, 0}, {40, 200});  // a plain vertical bar
    inner.object().add<Mask>().setShowMaskGraphic(false);
    image("Inside", inner.object(), {0, 0}, {400, 200}, {1, 0, 0, 1});
    image<OutsideImage>("Outside", inner.object(), {0, 0}, {400, 200}, {0, 0, 1, 1});
    draw();
    EXPECT_COLOR(200, 100, kRed);   // in the disc and the bar
    EXPECT_COLOR(200, 10, kBlue);   // in the bar, outside the disc
    EXPECT_COLOR(240, 100, kBlue);  // in the disc, outside the bar
    EXPECT_COLOR(20, 20, kBlue);    // in neither
}

TEST_F(Paint, PicturesAtTheirOwnSizeBetweenPixelsLandOnWholePixelsWithoutSeams) {
    // Two tiles side by side ("half": 100 x 50, red then blue), moved half a pixel both ways:
    // every pixel along a row is the tiles' own red or blue (no blur between them, no gap).
    sprite("half", {-1, 0, 0});  // 50..150 across, 75..125 down
    sprite("half", {0, 0, 0});   // 150..250
    for (const char* renderer : {"software", "opengl"}) {
        SCOPED_TRACE(renderer);
        if (renderer == std::string("opengl") && !useOpenGL({400, 200})) GTEST_SKIP() << "no OpenGL here";
        for (glm::vec2 shake : {glm::vec2(0.5f, 0.5f), glm::vec2(0.3f, -0.45f), glm::vec2(-0.5f, 0.25f)}) {
            SCOPED_TRACE(shake.x);
            draw(shake);
            int changes = 0;  // red to blue and back along the row
            for (int x = 52; x < 249; ++x) {
                const SDL_Color c = at(x, 100);
                ASSERT_TRUE(near(c, kRed, 2) || near(c, kBlue, 2))
                    << "at " << x << ": " << int(c.r) << " " << int(c.g) << " " << int(c.b);
                if (x > 52 && near(c, kRed, 2) != near(at(x - 1, 100), kRed, 2)) ++changes;
            }
            EXPECT_EQ(changes, 3);
        }
    }
}

TEST_F(Paint, DrawsOfOneTextureShareACallOnlyWhereNothingBetweenThemTouchesThem) {
    // "half" pictures (one atlas page) and green ones of another texture, alternating: those apart
    // from the ones between join the first call of their texture; the one over the cover joins it
    // too, the call moving after the green ones, unless a green one lies over a draw of that call.
    Object& root = overlay();
    image("First", root, {-120, -50}, {100, 50}).setSprite("half");             // 30..130, 25..75
    image("Cover", root, {0, 0}, {100, 100}, {0, 1, 0, 1}).setSprite("sheet");  // 150..250, 50..150
    image("Apart", root, {120, -50}, {100, 50}).setSprite("half");              // 270..370, 25..75
    Image& tag = image("Tag", root, {-120, 60}, {60, 40}, {0, 1, 0, 1});        // 50..110, 140..180
    tag.setSprite("sheet");
    image("Over", root, {0, 0}, {100, 50}).setSprite("half");  // 150..250, 75..125
    const SDL_Color kGreen{0, 255, 0, 255};
    struct Case {
        glm::vec2 tag;  // centre of the second green picture, from the screen's
        int calls;
    };
    const Case cases[] = {
        {{-120, 60}, 2},   // first, apart and over after cover and tag
        {{-120, -40}, 3},  // over the first (50..110, 40..80): first and apart, cover and tag, over
    };
    for (const char* renderer : {"software", "opengl"}) {
        SCOPED_TRACE(renderer);
        if (renderer == std::string("opengl") && !useOpenGL({400, 200})) GTEST_SKIP() << "no OpenGL here";
        for (const Case& c : cases) {
            tag.object().get<UIRect>()->setAnchoredPosition({c.tag.x, -c.tag.y});
            draw();
            EXPECT_COLOR(40, 50, kRed);
            EXPECT_COLOR(295, 50, kRed);
            EXPECT_COLOR(345, 50, kBlue);
            EXPECT_COLOR(175, 100, kRed);
            EXPECT_COLOR(225, 100, kBlue);
            EXPECT_COLOR(200, 60, kGreen);
            EXPECT_COLOR(200, 140, kGreen);
            EXPECT_COLOR(80, int(100 + c.tag.y), kGreen);
            if (gl_) {
                EXPECT_EQ(painter->calls().geometry, c.calls);
            }
        }
    }
}

TEST_F(Paint, AShakeMovesTheWorldButNotTheUI) {
    sprite("half", {-1, 0, 0});                                   // red 50..100, blue 100..150
    image("Panel", overlay(), {100, 0}, {40, 40}, {0, 1, 0, 1});  // green around (300, 100)
    w.frame(0.01f);
    DrawList list;
    buildDrawList(w, list);
    painter->draw(list, {30, 0});
    w.endFrame();
    EXPECT_COLOR(115, 100, kRed);
    EXPECT_COLOR(60, 100, kBackground);
    EXPECT_COLOR(300, 100, (SDL_Color{0, 255, 0, 255}));
    EXPECT_COLOR(330, 100, kBackground);

    sdl::CameraShake shake;
    shake.start(10.0, 8.0f, 0.3);
    EXPECT_GT(glm::length(shake.offset(10.01)), 0.0f);
    EXPECT_LE(glm::length(shake.offset(10.01)), 8.0f * 1.5f);
    EXPECT_LT(glm::length(shake.offset(10.29)), glm::length(glm::vec2(8.0f)) * 0.1f);  // it dies down
    EXPECT_EQ(shake.offset(10.31), glm::vec2(0.0f));
}

TEST_F(Paint, GroupOpacityBlendsWithWhatIsBehind) {
    Object& root = overlay();
    Object& group = w.createObject("Group", &root);
    group.add<CanvasGroup>().setAlpha(0.5f);
    image("Half", group, {0, 0}, {100, 100});
    draw();
    const SDL_Color mid{(255 + kBackground.r) / 2, (255 + kBackground.g) / 2, (255 + kBackground.b) / 2, 255};
    EXPECT_COLOR(200, 100, mid);
    EXPECT_COLOR(20, 100, kBackground);
}

TEST_F(Paint, TextsAreDrawnInTheirBoxAndABadFontFallsBack) {
    if (fontFile("DejaVuSans.ttf").empty()) GTEST_SKIP() << "DejaVu Sans is not installed";
    LogCapture cap;
    Object& root = overlay();
    auto label = [&](const std::string& name, glm::vec2 centre, const std::string& font) {
        Object& o = w.createObject(name, &root);
        UIRect& r = o.add<UIRect>();
        r.setAnchoredPosition({centre.x - 200, 100 - centre.y});
        r.setSize({180, 60});
        Text& t = o.add<Text>();
        t.setText("Hello");
        t.setFont(font);
        t.setFontSize(40);
        t.setColor(Color::white());
        return &t;
    };
    Text* good = label("Good", {100, 50}, "DejaVuSans");
    label("Lost", {300, 50}, "Lost");
    draw();
    draw();
    EXPECT_GT(brightPixels(10, 20, 190, 80), 300);
    EXPECT_GT(brightPixels(210, 20, 390, 80), 300);  // drawn with the fallback font
    EXPECT_EQ(brightPixels(0, 100, 400, 200), 0);    // nothing outside the boxes
    int lost = 0;
    for (const LogLine& l : cap.lines())
        lost += l.level == LogLevel::Error && l.text.find("Lost.ttf") != std::string::npos;
    EXPECT_EQ(lost, 1);

    // With no usable font at all texts draw nothing, and nothing breaks.
    good->setFont("Lost");
    sdl::Painter bare(target->renderer(), "/nonexistent/Fallback.ttf");
    DrawList list;
    w.frame(0.01f);
    buildDrawList(w, list);
    bare.draw(list);
    w.endFrame();
    EXPECT_EQ(brightPixels(0, 0, 400, 200), 0);
}

TEST_F(Paint, TextsShareAPageAndACallPastTheBackingsBetweenThem) {
    // Three labels on backings, one backing between the other two labels' corners: each text
    // draws in its box from one shared page, the backings in one call and the texts in another,
    // with the middle label's plain colour backing (a fill) in the texts' call under its text.
    // Moving the labels lays nothing out again.
    if (fontFile("DejaVuSans.ttf").empty()) GTEST_SKIP() << "DejaVu Sans is not installed";
    Object& root = overlay();
    const glm::vec2 centres[3] = {{70, 40}, {330, 160}, {330, 40}};
    std::vector<UIRect*> rects;
    for (int i = 0; i < 3; ++i) {
        Image& back =
            image("Back" + std::to_string(i), root, centres[i] - glm::vec2(200, 100), {120, 60}, {0, 0.4f, 0, 1});
        if (i != 1) back.setSprite("plain");
        Object& o = w.createObject("Label" + std::to_string(i), &back.object());
        UIRect& r = o.add<UIRect>();
        r.setSize({120, 60});
        Text& t = o.add<Text>();
        t.setText(i == 1 ? "Best 12" : "42");
        t.setFontSize(30);
        t.setColor(Color::white());
        rects.push_back(back.object().get<UIRect>());
    }
    for (const char* renderer : {"software", "opengl"}) {
        SCOPED_TRACE(renderer);
        if (renderer == std::string("opengl") && !useOpenGL({400, 200})) GTEST_SKIP() << "no OpenGL here";
        for (int frame = 0; frame < 3; ++frame) {
            for (int i = 0; i < 3; ++i)
                rects[size_t(i)]->setAnchoredPosition({centres[i].x - 200 + float(frame), 100 - centres[i].y});
            draw();
            for (const glm::vec2 c : centres)
                EXPECT_GT(brightPixels(int(c.x) - 60 + frame, int(c.y) - 30, int(c.x) + 60 + frame, int(c.y) + 30), 40);
            EXPECT_EQ(brightPixels(0, 80, 250, 200), 0);
            EXPECT_COLOR(275 + frame, 135, (SDL_Color{0, 102, 0, 255}));
            if (gl_) {
                EXPECT_EQ(painter->calls().geometry, 2);
            }
        }
        EXPECT_EQ(painter->texts().pages(), 1u);
        EXPECT_EQ(painter->texts().size(), 2u);
        EXPECT_EQ(painter->texts().layouts(), 2u);
    }
}

TEST_F(Paint, TextsThatKeepChangingStayOnAFewPagesAndDrawAsFromAFreshStart) {
    // A counter that changes every frame (lines of many widths, each dropped a while later) beside
    // a label that stays: the lines stay on a few pages, and the last frame's picture is the one a
    // painter that never drew before makes of it.
    if (fontFile("DejaVuSans.ttf").empty()) GTEST_SKIP() << "DejaVu Sans is not installed";
    Object& root = overlay();
    auto label = [&](const std::string& name, glm::vec2 offset) -> Text& {
        Text& t = image<Text>(name, root, offset, {400, 90});
        t.setFontSize(40);
        return t;
    };
    label("Title", {0, -50}).setText("Vantor");
    Text& counter = label("Counter", {0, 50});
    size_t most = 0;
    for (int frame = 0; frame < 1500; ++frame) {
        // Wider and wider, then narrow again: the narrow lines' places are too small for the wide ones.
        const std::string n = std::to_string(frame);
        counter.setText(std::string(size_t(std::max(0, frame / 100 % 12 + 1 - int(n.size()))), '0') + n);
        draw();
        most = std::max(most, painter->texts().pages());
    }
    EXPECT_LE(most, 4u);
    EXPECT_LE(painter->texts().size(), 2 + 180u);  // lines not drawn for two seconds are gone

    SDL_Surface* s = target->surface();
    const std::vector<Uint8> kept(static_cast<Uint8*>(s->pixels), static_cast<Uint8*>(s->pixels) + s->pitch * s->h);
    painter = std::make_unique<sdl::Painter>(target->renderer(), fontFile("DejaVuSans.ttf"));
    draw();
    EXPECT_GT(brightPixels(0, 0, 400, 200), 500);
    EXPECT_EQ(std::memcmp(kept.data(), s->pixels, kept.size()), 0);
}

TEST(TextPages, AFullPageOfFreedPlacesIsRepackedAndTheLinesKeptLookAsRendered) {
    const std::string dejavu = fontFile("DejaVuSans.ttf");
    if (dejavu.empty()) GTEST_SKIP() << "DejaVu Sans is not installed";
    ASSERT_EQ(TTF_Init(), 0);
    {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 1024, 64, 32, SDL_PIXELFORMAT_ARGB8888);
        SDL_Renderer* r = SDL_CreateSoftwareRenderer(s);
        sdl::FontCache fonts(dejavu);
        sdl::TextCache texts(r, fonts);
        // Two pages of short lines, then all but every eighth line left undrawn until they go.
        std::vector<std::string> kept;
        for (int i = 0; texts.pages() < 2 && i < 5000; ++i) {
            const std::string t = "line " + std::to_string(i);
            texts.line(dejavu, 30, t);
            if (i % 8 == 0) kept.push_back(t);
        }
        ASSERT_EQ(texts.pages(), 2u);
        for (int frame = 0; frame < 200; ++frame) {
            for (const std::string& t : kept) texts.line(dejavu, 30, t);
            texts.endFrame();
        }
        EXPECT_EQ(texts.size(), kept.size());
        // Wide lines fit none of the freed places: the pages are repacked, none added.
        for (int i = 0; i < 40; ++i) {
            const std::string t = "a wide line that fits in no place a short one left, number " + std::to_string(i);
            texts.line(dejavu, 30, t);
            kept.push_back(t);
        }
        EXPECT_GT(texts.moves(), 0u);
        EXPECT_LE(texts.pages(), 2u);
        // Each line's place holds its own picture, pixel for pixel.
        TTF_Font* font = fonts.get(dejavu, 30);
        for (const std::string& t : kept) {
            SCOPED_TRACE(t);
            const sdl::TextCache::Line line = texts.line(dejavu, 30, t);
            SDL_Surface* want = TTF_RenderUTF8_Blended(font, t.c_str(), SDL_Color{255, 255, 255, 255});
            ASSERT_TRUE(line.texture && want);
            ASSERT_EQ(line.size, glm::ivec2(want->w, want->h));
            const SDL_Rect src{int(std::lround(line.uv.x * sdl::TextCache::kPageSide)),
                               int(std::lround(line.uv.y * sdl::TextCache::kPageSide)), want->w, want->h};
            const SDL_Rect dst{0, 0, want->w, want->h};
            SDL_SetRenderDrawColor(r, 0, 0, 0, 0);
            SDL_RenderClear(r);
            SDL_SetTextureBlendMode(line.texture, SDL_BLENDMODE_NONE);
            SDL_RenderCopy(r, line.texture, &src, &dst);
            SDL_SetTextureBlendMode(line.texture, SDL_BLENDMODE_BLEND);
            int wrong = 0;
            for (int y = 0; y < want->h; ++y)
                wrong += std::memcmp(static_cast<Uint8*>(s->pixels) + y * s->pitch,
                                     static_cast<Uint8*>(want->pixels) + y * want->pitch, size_t(want->w) * 4) != 0;
            EXPECT_EQ(wrong, 0);
            SDL_FreeSurface(want);
        }
        SDL_DestroyRenderer(r);
        SDL_FreeSurface(s);
    }
    TTF_Quit();
}

TEST(Fonts, ALineWithACharacterTheFontLacksUsesTheFallback) {
    const std::string quicksand = fontFile("Quicksand-Regular.ttf"), dejavu = fontFile("DejaVuSans.ttf");
    if (quicksand.empty() || dejavu.empty()) GTEST_SKIP() << "fonts not installed";
    ASSERT_EQ(TTF_Init(), 0);
    {
        sdl::FontCache fonts(dejavu);
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_ARGB8888);
        SDL_Renderer* r = SDL_CreateSoftwareRenderer(s);
        sdl::TextCache texts(r, fonts);
        EXPECT_EQ(texts.choose(quicksand, 30, "Best 120"), quicksand);
        EXPECT_EQ(texts.choose(quicksand, 30, "Ωmega"), dejavu);
        EXPECT_FALSE(sdl::FontCache::covers(fonts.get(quicksand, 30), "\xCE\xA9"));
        EXPECT_FALSE(sdl::FontCache::covers(fonts.get(quicksand, 30), "\xCE"));  // cut UTF-8
        SDL_DestroyRenderer(r);
        SDL_FreeSurface(s);
    }
    TTF_Quit();
}

TEST(TextLayout, LinesBreakAndAlignInTheirBox) {
    auto measure = [](std::string_view s) { return float(s.size()) * 10.0f; };  // 10 px a character
    auto lines = sdl::layoutText("one two three\nfour", {90, 100}, TextAnchor::MiddleCenter, true, 20, measure);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].text, "one two");
    EXPECT_EQ(lines[1].text, "three");
    EXPECT_EQ(lines[2].text, "four");
    EXPECT_FLOAT_EQ(lines[0].offset.y, 20);  // (100 - 60) / 2
    EXPECT_FLOAT_EQ(lines[1].offset.x, 20);  // (90 - 50) / 2
    auto word = sdl::layoutText("unbreakable", {30, 20}, TextAnchor::UpperRight, true, 20, measure);
    ASSERT_EQ(word.size(), 1u);
    EXPECT_FLOAT_EQ(word[0].offset.x, -80);
    // A world text's box has no size: the anchor is the point the text sits against.
    auto point = sdl::layoutText("abcd", {0, 0}, TextAnchor::LowerCenter, false, 20, measure);
    EXPECT_FLOAT_EQ(point[0].offset.x, -20);
    EXPECT_FLOAT_EQ(point[0].offset.y, -20);
}

}  // namespace

namespace {

TEST(SpriteCache, AnSvgClaimingAHugeSizeIsRasterisedWithinTheCap) {
    // Whatever the file says, no picture is larger than the cap a side, and the shape is kept.
    for (glm::vec2 claimed : {glm::vec2(1e6f, 1e6f), glm::vec2(2e5f, 100.0f), glm::vec2(100.0f, 3e7f)}) {
        const float scale = sdl::TextureCache::rasterScale(1.0f, claimed);
        const glm::ivec2 size = sdl::TextureCache::rasterSize(claimed, scale);
        EXPECT_LE(std::max(size.x, size.y), sdl::TextureCache::kMaxRasterSide) << claimed.x << "x" << claimed.y;
        EXPECT_GE(std::min(size.x, size.y), 1);
        EXPECT_LE(
            std::max(sdl::TextureCache::rasterSize(claimed, 4.0f).x, sdl::TextureCache::rasterSize(claimed, 4.0f).y),
            sdl::TextureCache::kMaxRasterSide);
    }
    std::string error;
    auto target = sdl::OffscreenTarget::create({64, 64}, error);
    ASSERT_TRUE(target) << error;
    const fs::path svg = spriteDir() / "wide.svg";
    std::ofstream(svg)
        << R"(<svg xmlns="http://www.w3.org/2000/svg" width="200000" height="100" viewBox="0 0 200000 100">
<rect width="200000" height="100" fill="#FF0000"/></svg>)";
    LogCapture cap;
    sdl::TextureCache textures(target->renderer());
    SDL_Texture* t = textures.get({"wide", svg.string(), {200000, 100}, 100, {0.5f, 0.5f}, {}}, 1.0f).texture;
    ASSERT_TRUE(t);
    int w = 0, h = 0;
    SDL_QueryTexture(t, nullptr, nullptr, &w, &h);
    EXPECT_LE(w, sdl::TextureCache::kMaxRasterSide);
    EXPECT_GE(h, 1);
    ASSERT_EQ(cap.lines().size(), 1u);
    EXPECT_NE(cap.lines()[0].text.find("200000x100"), std::string::npos) << cap.lines()[0].text;
}

TEST(SpriteCache, APictureIsOpaqueOnlyWhenEveryPixelCovers) {
    std::string error;
    auto target = sdl::OffscreenTarget::create({64, 64}, error);
    ASSERT_TRUE(target) << error;
    sdl::TextureCache textures(target->renderer());
    const struct {
        const char* file;
        glm::vec2 size;
        bool opaque;
    } cases[] = {{"half.svg", {100, 50}, true}, {"plain.svg", {1000, 600}, true}, {"disc.svg", {100, 100}, false}};
    for (const auto& c : cases) {
        const sdl::SpriteTexture t =
            textures.get({c.file, (spriteDir() / c.file).string(), c.size, 100, {0.5f, 0.5f}, {}}, 1.0f);
        ASSERT_TRUE(t) << c.file;
        EXPECT_EQ(t.opaque, c.opaque) << c.file;
    }
}

TEST(Screenshot, WrittenWholeInPlaceOfALinkAndNeverMakesFolders) {
    std::string error;
    auto target = sdl::OffscreenTarget::create({16, 8}, error);
    ASSERT_TRUE(target) << error;
    SDL_SetRenderDrawColor(target->renderer(), 255, 0, 0, 255);
    SDL_RenderClear(target->renderer());
    const fs::path dir = spriteDir() / "shots";
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path notes = dir / "notes.txt", shot = dir / "shot.png";
    std::ofstream(notes) << "mine";
    fs::create_symlink(notes, shot);
    LogCapture cap;
    EXPECT_TRUE(sdl::savePng(target->renderer(), shot.string()));
    EXPECT_FALSE(fs::is_symlink(shot));
    std::ifstream in(notes);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "mine");
    SDL_Surface* back = IMG_Load(shot.c_str());
    ASSERT_TRUE(back) << IMG_GetError();
    EXPECT_EQ(back->w, 16);
    SDL_FreeSurface(back);
    // A folder that is not there is an error, not made.
    EXPECT_FALSE(sdl::savePng(target->renderer(), (dir / "new" / "deeper" / "shot.png").string()));
    EXPECT_FALSE(fs::exists(dir / "new"));
    ASSERT_FALSE(cap.lines().empty());
    EXPECT_EQ(cap.lines().back().text.rfind("Cannot write the screenshot " + (dir / "new").string(), 0), 0u)
        << cap.lines().back().text;
    fs::remove_all(dir);
}

}  // namespace
