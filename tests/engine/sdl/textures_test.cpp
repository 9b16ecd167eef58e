// Sprite pictures made away from the frame thread: the atlas places, the worker's jobs (done,
// waited for, dropped at shutdown), a bigger picture replacing the drawn one only once it is
// made, atlas padding against bleeding, pictures made at exactly their drawn size (stretched or
// 9-slice; only once a size holds, freed when no longer drawn), opaque pictures in a software
// window's own format, and the old picture cache removed.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <vector>

#include "engine/sdl/atlas.h"
#include "engine/sdl/raster_worker.h"
#include "engine/sdl/screenshot.h"
#include "engine/sdl/textures.h"
#include "tests/support/temp_folder.h"

namespace fs = std::filesystem;
using namespace engine;
using namespace engine::sdl;

namespace {

bool overlap(const AtlasRect& a, const AtlasRect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

TEST(AtlasPacker, PlacesDoNotOverlapAndFreedPlacesAreTakenAgain) {
    AtlasPacker page(256);
    std::vector<AtlasRect> placed;
    // Mixed sizes until the page is full.
    const glm::ivec2 sizes[] = {{100, 60}, {50, 60}, {30, 20}, {120, 100}, {64, 64}, {200, 30}, {16, 16}};
    for (int round = 0; round < 20; ++round) {
        const glm::ivec2 s = sizes[size_t(round) % std::size(sizes)];
        if (auto r = page.allocate(s.x, s.y)) {
            EXPECT_EQ(r->w, s.x);
            EXPECT_EQ(r->h, s.y);
            EXPECT_GE(r->x, 0);
            EXPECT_GE(r->y, 0);
            EXPECT_LE(r->x + r->w, 256);
            EXPECT_LE(r->y + r->h, 256);
            for (const AtlasRect& other : placed) EXPECT_FALSE(overlap(*r, other)) << round;
            placed.push_back(*r);
        }
    }
    ASSERT_GE(placed.size(), 8u);
    EXPECT_FALSE(page.allocate(257, 10));
    EXPECT_FALSE(page.allocate(0, 10));
    // A freed place fits a picture of its size again, where nothing else had room.
    const AtlasRect big = placed[3];  // 120 x 100
    while (page.allocate(120, 100)) {}
    page.release(big);
    const auto again = page.allocate(120, 100);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->x, big.x);
    EXPECT_EQ(again->y, big.y);
    // Everything given back: the page is empty and takes a picture of its full size.
    AtlasPacker small(64);
    const auto a = small.allocate(64, 20), b = small.allocate(64, 20);
    ASSERT_TRUE(a && b);
    EXPECT_FALSE(small.allocate(64, 40));
    small.release(*b);
    small.release(*a);
    EXPECT_TRUE(small.empty());
    EXPECT_TRUE(small.allocate(64, 64));
}

struct Files {
    test_support::TempFolder folder{"vr-textures"};
    fs::path svg(const std::string& name, const std::string& body, int w = 40, int h = 20) {
        const fs::path p = folder.path() / (name + ".svg");
        std::ofstream(p) << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << w << "\" height=\"" << h
                         << "\" viewBox=\"0 0 " << w << " " << h << "\">" << body << "</svg>";
        return p;
    }
};

TEST(RasterWorker, PicturesAreTakenOrWaitedForAndShutdownDropsTheRest) {
    Files files;
    const std::string red = files.svg("red", R"(<rect width="40" height="20" fill="#FF0000"/>)").string();
    {
        RasterWorker worker(2);
        const uint64_t a = worker.submit({red, {40, 20}, 0});
        const uint64_t b = worker.submit({red, {80, 40}, 2});
        const uint64_t broken = worker.submit({(files.folder.path() / "none.svg").string(), {10, 10}, 0});
        RasterResult r = worker.wait(b);
        ASSERT_TRUE(r.surface) << r.error;
        EXPECT_EQ(r.id, b);
        EXPECT_EQ(r.surface->w, 84);  // two pixels of padding around it
        EXPECT_EQ(r.surface->h, 44);
        EXPECT_TRUE(r.opaque);
        const RasterResult gone = worker.wait(broken);
        EXPECT_FALSE(gone.surface);
        EXPECT_FALSE(gone.error.empty());
        RasterResult first = worker.wait(a);
        ASSERT_TRUE(first.surface);
        EXPECT_EQ(first.surface->w, 40);
        EXPECT_EQ(worker.unfinished(), 0u);
        EXPECT_FALSE(worker.wait(a).error.empty());  // taken already
    }
    {
        // Stopped with a long queue: the jobs not started are dropped, the running ones end.
        RasterWorker worker(1);
        for (int i = 0; i < 200; ++i) worker.submit({red, {400, 200}, 0});
    }
    // Without threads nothing happens until work() or wait(); a job hurried goes first.
    RasterWorker none(0);
    const uint64_t later = none.submit({red, {20, 10}, 0});
    const uint64_t id = none.submit({red, {40, 20}, 0});
    none.hurry(id);
    bool ran = false;
    none.post([&] { ran = true; });
    RasterResult r;
    EXPECT_FALSE(none.take(r));
    EXPECT_FALSE(none.work(10.0));
    EXPECT_TRUE(ran);
    ASSERT_TRUE(none.take(r));
    EXPECT_EQ(r.id, id);
    EXPECT_TRUE(r.surface);
    ASSERT_TRUE(none.take(r));
    EXPECT_EQ(r.id, later);
}

SDL_Color pixel(SDL_Surface* s, int x, int y) {
    SDL_Color c;
    SDL_GetRGBA(static_cast<const Uint32*>(s->pixels)[y * (s->pitch / 4) + x], s->format, &c.r, &c.g, &c.b, &c.a);
    return c;
}

Knots knots(std::initializer_list<int> at, std::initializer_list<float> t) {
    Knots k;
    k.n = int(at.size());
    std::copy(at.begin(), at.end(), k.at);
    std::copy(t.begin(), t.end(), k.t);
    return k;
}

TEST(RasterWorker, ExactPicturesAreStretchedToTheirSizeWithTheirBordersOneForOne) {
    // Red, green and blue thirds of 30 x 10 art, with (or without) a view box and attributes on
    // the root that must not be taken for its size.
    Files files;
    const std::string thirds = R"(<rect width="10" height="10" fill="#FF0000"/><rect x="10" width="10" height="10" )"
                               R"(fill="#00FF00"/><rect x="20" width="10" height="10" fill="#0000FF"/>)";
    const std::string boxed = files.svg("boxed", thirds, 30, 10).string();
    const fs::path bare = files.folder.path() / "bare.svg";
    std::ofstream(bare) << "<?xml version=\"1.0\"?>\n<!-- <svg in a comment> -->\n"
                        << "<svg xmlns=\"http://www.w3.org/2000/svg\" stroke-width='3' width='30' height='10'>"
                        << thirds << "</svg>";
    struct Case {
        const char* what;
        std::string path;
        glm::ivec2 size, art;
        Knots cols, rows;
        // Columns and their colour: whole pixels of one third.
        std::vector<std::pair<int, SDL_Color>> expect;
    };
    const SDL_Color red{255, 0, 0, 255}, green{0, 255, 0, 255}, blue{0, 0, 255, 255};
    const Case cases[] = {
        {"stretched whole, its shape not kept",
         boxed,
         {90, 40},
         {90, 40},
         knots({0, 90}, {0, 1}),
         knots({0, 40}, {0, 1}),
         {{0, red}, {28, red}, {31, green}, {58, green}, {61, blue}, {89, blue}}},
        {"stretched whole, no view box",
         bare.string(),
         {60, 5},
         {60, 5},
         knots({0, 60}, {0, 1}),
         knots({0, 5}, {0, 1}),
         {{0, red}, {18, red}, {21, green}, {38, green}, {41, blue}, {59, blue}}},
        {"9-slice: borders one for one, the middle stretched",
         boxed,
         {100, 20},
         {30, 20},
         knots({0, 10, 90, 100}, {0, 1.0f / 3, 2.0f / 3, 1}),
         knots({0, 20}, {0, 1}),
         {{0, red}, {9, red}, {16, green}, {50, green}, {84, green}, {90, blue}, {99, blue}}},
    };
    RasterWorker worker(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RasterJob job{c.path, c.size, 0};
        job.exact = true;
        job.art = c.art;
        job.cols = c.cols;
        job.rows = c.rows;
        const RasterResult r = worker.wait(worker.submit(job));
        ASSERT_TRUE(r.surface) << r.error;
        EXPECT_EQ(r.surface->w, c.size.x);
        EXPECT_EQ(r.surface->h, c.size.y);
        EXPECT_TRUE(r.opaque);
        for (const auto& [x, colour] : c.expect)
            for (int y : {0, c.size.y / 2, c.size.y - 1}) {
                const SDL_Color p = pixel(r.surface.get(), x, y);
                EXPECT_TRUE(p.r == colour.r && p.g == colour.g && p.b == colour.b)
                    << "at " << x << "," << y << ": " << int(p.r) << " " << int(p.g) << " " << int(p.b);
            }
    }
    // A file with no root to stretch is an error, not a crash.
    const fs::path none = files.folder.path() / "none.svg";
    std::ofstream(none) << "<svgx width='10' height='10'/>";
    RasterJob job{none.string(), {10, 10}, 0};
    job.exact = true;
    job.art = {10, 10};
    job.cols = knots({0, 10}, {0, 1});
    job.rows = knots({0, 10}, {0, 1});
    const RasterResult r = worker.wait(worker.submit(job));
    EXPECT_FALSE(r.surface);
    EXPECT_FALSE(r.error.empty());
}

TEST(SpriteCache, WithWorkersABiggerPictureTakesOverOnlyOnceMade) {
    Files files;
    std::string error;
    auto target = OffscreenTarget::create({64, 64}, error);
    ASSERT_TRUE(target) << error;
    auto info = [&](const char* name, int w, int h, const char* fill) {
        const std::string body = std::string("<rect width=\"") + std::to_string(w) + "\" height=\"" +
                                 std::to_string(h) + "\" fill=\"" + fill + "\"/>";
        return SpriteInfo{name, files.svg(name, body, w, h).string(), {w, h}, 100, {0.5f, 0.5f}, {}};
    };
    const SpriteInfo red = info("red", 40, 20, "#FF0000"), big = info("big", 600, 600, "#0000FF");
    auto width = [](const SpriteTexture& t) { return t.uv.w * float(TextureCache::kAtlasSide); };

    for (int threads : {0, 2}) {
        SCOPED_TRACE(threads);
        TextureCache textures(target->renderer());
        textures.startWorkers(threads);
        // Nothing to draw yet: left out while worker threads make it, made on the spot without.
        SpriteTexture first = textures.get(red, 1.0f);
        EXPECT_EQ(first.pending, threads > 0);
        if (first.pending) {
            EXPECT_FALSE(first);
            EXPECT_TRUE(textures.finishAll());
            first = textures.get(red, 1.0f);
        }
        ASSERT_TRUE(first);
        EXPECT_FLOAT_EQ(width(first), 40.0f);
        // Drawn twice as big: the small one draws until the big one is uploaded.
        EXPECT_EQ(textures.get(red, 2.0f).uv.w, first.uv.w);
        EXPECT_EQ(textures.making(), 1u);
        EXPECT_TRUE(textures.finishAll());
        const SpriteTexture second = textures.get(red, 2.0f);
        EXPECT_FLOAT_EQ(width(second), 80.0f);
        EXPECT_EQ(second.texture, first.texture);  // both on the one atlas page
        // The smaller picture's place was given back: the next picture of its size takes it.
        const SpriteInfo blue = info("blue", 40, 20, "#0000FF");
        textures.get(blue, 1.0f);
        textures.finishAll();
        const SpriteTexture third = textures.get(blue, 1.0f);
        EXPECT_EQ(third.texture, first.texture);
        EXPECT_EQ(third.uv.x, first.uv.x);
        EXPECT_EQ(third.uv.y, first.uv.y);
        EXPECT_FALSE(textures.finishAll());
        // A big picture has a texture of its own, all of it.
        textures.get(big, 1.0f);
        textures.finishAll();
        const SpriteTexture own = textures.get(big, 1.0f);
        ASSERT_TRUE(own);
        EXPECT_NE(own.texture, first.texture);
        EXPECT_EQ(own.uv.w, 1.0f);
        EXPECT_TRUE(own.opaque);
        // Warmed up: made without being drawn, uploaded by pump (a big picture in strips, one a
        // call with no time to spare).
        SpriteLibrary library;
        library.add(info("later", 40, 20, "#00FF00\" fill-opacity=\"0.5"));
        library.add(info("wide", 900, 500, "#00FF00"));
        textures.warmUp(library, 1.5f);
        EXPECT_EQ(textures.making(), 2u);
        int calls = 0;
        for (; textures.making() > 0; ++calls) textures.pump(0.0);
        EXPECT_GT(calls, 2);
        const SpriteTexture later = textures.get(*library.find("later"), 1.5f);
        EXPECT_FLOAT_EQ(width(later), 60.0f);
        EXPECT_FALSE(later.opaque);
        int w = 0, h = 0;
        SDL_QueryTexture(textures.get(*library.find("wide"), 1.5f).texture, nullptr, nullptr, &w, &h);
        EXPECT_EQ(w, 1350);
        EXPECT_EQ(h, 750);
        if (threads == 0) {
            // Drawn while its upload has only begun, with nothing older: finished there and then.
            SpriteLibrary one;
            one.add(info("tall", 500, 900, "#00FF00"));
            textures.warmUp(one, 2.0f);
            textures.pump(0.0);
            SDL_QueryTexture(textures.get(*one.find("tall"), 2.0f).texture, nullptr, nullptr, &w, &h);
            EXPECT_EQ(h, 1800);
            EXPECT_EQ(textures.making(), 0u);
        }
    }
    // Without workers (headless pictures) the bigger picture is there on the frame it is asked for.
    TextureCache sync(target->renderer());
    sync.get(red, 1.0f);
    EXPECT_FLOAT_EQ(width(sync.get(red, 2.0f)), 80.0f);
    EXPECT_EQ(sync.making(), 0u);
}

TEST(SpriteCache, ExactPicturesComeOnceTheirSizeHoldsAndGoWhenNoLongerDrawn) {
    Files files;
    std::string error;
    auto target = OffscreenTarget::create({64, 64}, error);
    ASSERT_TRUE(target) << error;
    const SpriteInfo disc{
        "disc",       files.svg("disc", R"(<ellipse cx="20" cy="10" rx="20" ry="10" fill="#FF0000"/>)").string(),
        {40, 20},     100,
        {0.5f, 0.5f}, {}};
    auto stretched = [](int w, int h) {
        ExactShape s;
        s.size = {w, h};
        s.cols = knots({0, w}, {0, 1});
        s.rows = knots({0, h}, {0, 1});
        return s;
    };
    auto side = [](const SpriteTexture& t) {
        return glm::ivec2(glm::round(glm::vec2(t.uv.w, t.uv.h) * float(TextureCache::kAtlasSide)));
    };
    for (int threads : {0, 2}) {
        SCOPED_TRACE(threads);
        TextureCache textures(target->renderer());
        textures.startWorkers(threads);
        textures.get(disc, 1.0f);
        textures.finishAll();
        // The picture drawn has that size already: it is the exact one.
        textures.beginDraw();
        const SpriteTexture own = textures.exact(disc, stretched(40, 20));
        EXPECT_TRUE(own.exact);
        EXPECT_EQ(own.texture, textures.get(disc, 1.0f).texture);
        // A still screen: asked for on one draw, then frames with nothing drawn; made only once
        // the size has held for kHoldFrames of them.
        EXPECT_FALSE(textures.exact(disc, stretched(70, 50)));
        for (int f = 1; f < TextureCache::kHoldFrames; ++f) textures.pump(0.0);
        textures.finishAll();
        EXPECT_FALSE(textures.exact(disc, stretched(70, 50)));
        textures.pump(0.0);
        textures.finishAll();
        const SpriteTexture made = textures.exact(disc, stretched(70, 50));
        ASSERT_TRUE(made);
        EXPECT_TRUE(made.exact);
        EXPECT_EQ(side(made), glm::ivec2(70, 50));
        // A size that changes every frame (an animation) makes none, and keeps no record of them.
        for (int f = 0; f < 3 * TextureCache::kHoldFrames; ++f) {
            textures.beginDraw();
            EXPECT_FALSE(textures.exact(disc, stretched(80 + f, 50)));
            EXPECT_TRUE(textures.exact(disc, stretched(70, 50)));
            textures.pump(0.0);
            textures.finishAll();
        }
        EXPECT_LE(textures.exactCount(), 3u);  // the one made, the sizes of this draw and the last
        // Not drawn for a while: freed.
        for (uint64_t d = 0; d <= TextureCache::kForgetDraws + 1; ++d) textures.beginDraw();
        EXPECT_EQ(textures.exactCount(), 0u);
    }
    // Without workers (headless pictures) on the frame that asks; within the budget, the pictures
    // least lately drawn give way.
    TextureCache sync(target->renderer());
    sync.beginDraw();
    EXPECT_EQ(side(sync.exact(disc, stretched(70, 50))), glm::ivec2(70, 50));
    const ExactShape big[] = {stretched(2000, 1500), stretched(1500, 2000), stretched(1999, 1500)};
    static_assert(3L * 2000 * 1500 > TextureCache::kExactBudget && 2L * 2000 * 1500 <= TextureCache::kExactBudget);
    for (int round = 0; round < 4; ++round) {
        sync.beginDraw();
        const SpriteTexture t = sync.exact(disc, big[round % 3]);
        ASSERT_TRUE(t) << round;
        int w = 0;
        SDL_QueryTexture(t.texture, nullptr, nullptr, &w, nullptr);
        EXPECT_EQ(w, big[round % 3].size.x);
        EXPECT_LE(sync.exactPixels(), TextureCache::kExactBudget);
        if (round > 0) {
            EXPECT_GE(sync.exactPixels(), 2L * 1500 * 1999);  // the last two kept
        }
    }
}

TEST(SpriteCache, AtlasNeighboursDoNotBleedIntoEachOther) {
    // Two sprites side by side on a page, each drawn magnified over the whole target: the edges
    // show only the sprite's own colour.
    Files files;
    std::string error;
    auto target = OffscreenTarget::create({64, 64}, error);
    ASSERT_TRUE(target) << error;
    TextureCache textures(target->renderer());
    const SpriteInfo red{
        "red",        files.svg("red", R"(<rect width="8" height="8" fill="#FF0000"/>)", 8, 8).string(),
        {8, 8},       100,
        {0.5f, 0.5f}, {}};
    const SpriteInfo blue{
        "blue",       files.svg("blue", R"(<rect width="8" height="8" fill="#0000FF"/>)", 8, 8).string(),
        {8, 8},       100,
        {0.5f, 0.5f}, {}};
    const SpriteTexture r = textures.get(red, 1.0f), b = textures.get(blue, 1.0f);
    ASSERT_EQ(r.texture, b.texture);
    for (const auto& [t, colour] : {std::pair{r, SDL_Color{255, 0, 0, 255}}, std::pair{b, SDL_Color{0, 0, 255, 255}}}) {
        const SDL_Vertex v[4] = {{{0, 0}, {255, 255, 255, 255}, t.map(0, 0)},
                                 {{64, 0}, {255, 255, 255, 255}, t.map(1, 0)},
                                 {{64, 64}, {255, 255, 255, 255}, t.map(1, 1)},
                                 {{0, 64}, {255, 255, 255, 255}, t.map(0, 1)}};
        const int idx[6] = {0, 1, 2, 0, 2, 3};
        SDL_SetRenderDrawColor(target->renderer(), 0, 0, 0, 255);
        SDL_RenderClear(target->renderer());
        ASSERT_EQ(SDL_RenderGeometry(target->renderer(), t.texture, v, 4, idx, 6), 0) << SDL_GetError();
        for (const glm::ivec2 p : {glm::ivec2(0, 0), glm::ivec2(63, 0), glm::ivec2(0, 63), glm::ivec2(63, 63),
                                   glm::ivec2(32, 32), glm::ivec2(63, 32)}) {
            const SDL_Color c = pixel(target->surface(), p.x, p.y);
            EXPECT_EQ(c.r, colour.r) << p.x << "," << p.y;
            EXPECT_EQ(c.b, colour.b) << p.x << "," << p.y;
        }
    }
}

TEST(SpriteCache, OnASoftwareWindowOpaquePicturesOfTheirOwnAreInItsFormatAndDrawTheSame) {
    // SDL's software renderer copies a picture of its window's format row by row: opaque pictures,
    // small ones too (off the atlas pages), go in it, the rest stay ARGB, and every one draws as on
    // an ARGB target.
    Files files;
    auto info = [&](const char* name, int w, int h, const std::string& body) {
        return SpriteInfo{name, files.svg(name, body, w, h).string(), {w, h}, 100, {0.5f, 0.5f}, {}};
    };
    const std::string ramp = R"svg(<defs><linearGradient id="g"><stop offset="0" stop-color="#123456"/>
        <stop offset="1" stop-color="#FEDCBA"/></linearGradient></defs>)svg";
    const SpriteInfo opaque =
        info("opaque", 400, 300, ramp + R"svg(<rect width="400" height="300" fill="url(#g)"/>)svg");
    const SpriteInfo clear =
        info("clear", 400, 300, ramp + R"svg(<rect width="400" height="300" fill="url(#g)" opacity="0.6"/>)svg");
    const SpriteInfo small = info("small", 40, 20, R"svg(<rect width="40" height="20" fill="#336699"/>)svg");
    const SpriteInfo smallClear =
        info("smallClear", 40, 20, R"svg(<rect width="40" height="20" fill="#336699" opacity="0.6"/>)svg");
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_Window* window = SDL_CreateWindow("textures", 0, 0, 400, 300, SDL_WINDOW_HIDDEN);
    SDL_Renderer* software = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE) : nullptr;
    std::string error;
    auto target = OffscreenTarget::create({400, 300}, error);
    ASSERT_TRUE(software && target) << SDL_GetError() << error;
    const bool xrgb = SDL_GetWindowPixelFormat(window) == SDL_PIXELFORMAT_RGB888;
    // Each sprite drawn over a grey background, read back as ARGB.
    auto draw = [](SDL_Renderer* r, TextureCache& textures, const SpriteInfo& sprite, Uint32& format) {
        SpriteTexture t = textures.get(sprite, 1.0f);
        if (t.pending || textures.making() > 0) {
            textures.finishAll();
            t = textures.get(sprite, 1.0f);
        }
        std::vector<Uint32> out(400 * 300);
        if (!t) return out;
        int tw = 0, th = 0;
        SDL_QueryTexture(t.texture, &format, nullptr, &tw, &th);
        SDL_SetRenderDrawColor(r, 90, 90, 90, 255);
        SDL_RenderClear(r);
        SDL_SetTextureBlendMode(t.texture, t.opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        // One for one, at (30, 40).
        const SDL_Rect src{int(std::lround(t.uv.x * float(tw))), int(std::lround(t.uv.y * float(th))),
                           int(std::lround(t.uv.w * float(tw))), int(std::lround(t.uv.h * float(th)))};
        const SDL_Rect dst{30, 40, src.w, src.h};
        SDL_RenderCopy(r, t.texture, &src, &dst);
        SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_ARGB8888, out.data(), 400 * 4);
        return out;
    };
    for (int threads : {-1, 0, 2}) {  // without workers (made whole) and with (uploaded in strips)
        SCOPED_TRACE(threads);
        TextureCache onWindow(software), onTarget(target->renderer());
        if (threads >= 0) onWindow.startWorkers(threads);
        for (const auto& [sprite, format] :
             {std::pair{&opaque, xrgb ? SDL_PIXELFORMAT_RGB888 : SDL_PIXELFORMAT_ARGB8888},
              std::pair{&clear, SDL_PIXELFORMAT_ARGB8888},
              std::pair{&small, xrgb ? SDL_PIXELFORMAT_RGB888 : SDL_PIXELFORMAT_ARGB8888},
              std::pair{&smallClear, SDL_PIXELFORMAT_ARGB8888}}) {
            SCOPED_TRACE(sprite->name);
            Uint32 made = 0, reference = 0;
            const std::vector<Uint32> a = draw(software, onWindow, *sprite, made);
            const std::vector<Uint32> b = draw(target->renderer(), onTarget, *sprite, reference);
            EXPECT_EQ(made, Uint32(format));
            EXPECT_EQ(reference, Uint32(SDL_PIXELFORMAT_ARGB8888));
            long differ = 0;
            for (size_t i = 0; i < a.size(); ++i) differ += (a[i] & 0xFFFFFFu) != (b[i] & 0xFFFFFFu);
            EXPECT_EQ(differ, 0);
            EXPECT_NE(a[size_t(45 * 400 + 50)] & 0xFFFFFFu, 0x5A5A5Au);  // the picture is there
        }
    }
    SDL_DestroyRenderer(software);
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_ResetHint(SDL_HINT_VIDEODRIVER);
}

TEST(SpriteCache, ASpriteIsFoundByItsNameWhereverItIsKept) {
    // Lookups remember the sprite that asked; one kept in the same place under another name (a
    // library replaced) gets that name's picture.
    Files files;
    std::string error;
    auto target = OffscreenTarget::create({64, 64}, error);
    ASSERT_TRUE(target) << error;
    TextureCache textures(target->renderer());
    SpriteInfo sprite{"wide",       files.svg("wide", R"(<rect width="40" height="20" fill="#FF0000"/>)").string(),
                      {40, 20},     100,
                      {0.5f, 0.5f}, {}};
    const SpriteTexture wide = textures.get(sprite, 1.0f);
    ASSERT_TRUE(wide);
    EXPECT_EQ(textures.drawnTexels(sprite, {40, 20}, {0, 0, 1, 1}), glm::vec2(40, 20));
    sprite = {"tall",       files.svg("tall", R"(<rect width="10" height="30" fill="#0000FF"/>)", 10, 30).string(),
              {10, 30},     100,
              {0.5f, 0.5f}, {}};
    EXPECT_EQ(textures.drawnTexels(sprite, {10, 30}, {0, 0, 1, 1}), glm::vec2(0.0f));  // none made yet
    const SpriteTexture tall = textures.get(sprite, 1.0f);
    ASSERT_TRUE(tall);
    EXPECT_NE(tall.uv.x * 1e4f + tall.uv.y, wide.uv.x * 1e4f + wide.uv.y);
    EXPECT_EQ(textures.drawnTexels(sprite, {10, 30}, {0, 0, 1, 1}), glm::vec2(10, 30));
    EXPECT_EQ(textures.loadedCount(), 2u);
}

TEST(SpriteCache, TheOldPictureCacheIsRemovedAndNothingElse) {
    Files files;
    const fs::path cache = files.folder.path() / "sprites";
    const fs::path victim = files.folder.path() / "victim.bmp";
    std::ofstream(victim) << "the player's";
    fs::create_directories(cache);
    std::ofstream(cache / "0123456789abcdef.bmp") << "BM";
    std::ofstream(cache / "fedcba9876543210.bmp") << "BM";
    fs::create_symlink(victim, cache / "00000000000000aa.bmp");
    std::ofstream(cache / "notes.txt") << "not ours";
    const fs::path other = files.folder.path() / "other";
    fs::create_directories(other);
    std::ofstream(other / "0123456789abcdef.bmp") << "BM";
    fs::create_symlink(other, files.folder.path() / "linked");

    std::string error;
    auto target = OffscreenTarget::create({8, 8}, error);
    ASSERT_TRUE(target) << error;
    TextureCache textures(target->renderer());
    textures.startWorkers(0);
    textures.removeOldCache((files.folder.path() / "linked").string());  // never through a link
    textures.pump(1.0);
    EXPECT_TRUE(fs::exists(other / "0123456789abcdef.bmp"));
    textures.removeOldCache(cache.string());
    textures.removeOldCache(other.string());
    textures.removeOldCache((files.folder.path() / "missing").string());
    textures.pump(1.0);
    EXPECT_TRUE(fs::exists(cache / "notes.txt"));
    EXPECT_FALSE(fs::exists(cache / "0123456789abcdef.bmp"));
    EXPECT_FALSE(fs::is_symlink(cache / "00000000000000aa.bmp"));
    EXPECT_TRUE(fs::exists(victim));
    EXPECT_FALSE(fs::exists(other));
}

}  // namespace
