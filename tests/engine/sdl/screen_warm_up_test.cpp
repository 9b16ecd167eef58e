// The screen after the preloader made ready under it: its record written and read back bit for
// bit, anything else refused; and over launches, what that screen laid out and drew in its first
// frames made while the preloader shows, unless the window's size changed or the record broke.
#include "engine/sdl/screen_warm_up.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>

#include "engine/core/file_io.h"
#include "engine/core/log.h"
#include "engine/sdl/screenshot.h"
#include "tests/support/temp_folder.h"

namespace fs = std::filesystem;
using namespace engine;
using namespace engine::sdl;

namespace {

// The knot count comes from the pixel positions alone, so the art positions must be given in the
// same number and order. {0, 70} with {0.0f, 1.0f} gives n = 2, at[0] = 0, at[1] = 70, t[0] = 0
// and t[1] = 1.
Knots knots(std::initializer_list<int> at, std::initializer_list<float> t) {
    Knots k;
    for (int v : at) k.at[k.n++] = v;
    int i = 0;
    for (float v : t) k.t[i++] = v;
    return k;
}

// Two knots a side make one piece: the art's whole 0 to 1 range is spread over the full width and
// the full height, with no border kept at its own size.
ExactShape stretched(int w, int h) { return {{w, h}, knots({0, w}, {0.0f, 1.0f}), knots({0, h}, {0.0f, 1.0f})}; }

// Looks in the build folder first, or under the current folder when VR_BUILD_DIR is unset, then in
// the system's font folder. An empty result means neither has the font, and the caller skips its
// test.
std::string fontFile() {
    const char* build = std::getenv("VR_BUILD_DIR");
    for (fs::path p : {fs::path(build ? build : ".") / "assets" / "fonts" / "DejaVuSans.ttf",
                       fs::path("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")})
        if (fs::exists(p)) return p.string();
    return {};
}

TEST(ScreenRecord, IsReadBackBitForBitAndAnythingElseIsRefused) {
    ScreenRecord r;
    r.screen = {1280, 720};
    // Spaces and newlines separate words and lines in the record, and % begins an escape, so this
    // text and this font path come back whole only if all of them are escaped. The last letter is
    // two bytes in UTF-8.
    r.texts.push_back(
        {"Two words\nand 100% \xC3\xA9", "/fonts/a b.ttf", 30, {302.5f, 44.125f}, TextAnchor::LowerRight, true, 1.25f});
    // An empty text must still be kept as a word of its own. The box holds the smallest float
    // above zero and a negative zero, which rounding or a plain decimal number could lose.
    r.texts.push_back(
        {"", "/f.ttf", 12, {std::numeric_limits<float>::denorm_min(), -0.0f}, TextAnchor::UpperLeft, false, 1.0f});
    r.texts.push_back({"no font", "", 12, {10.0f, 10.0f}, TextAnchor::UpperLeft, false, 1.0f});
    r.sprites.push_back({"run/runner", 2.25f});
    // Four column knots cut the 250 pixels into ends of 32 and a middle of 186, since 218 is 250 -
    // 32. The rows have two knots, so the two counts in one picture differ.
    r.pictures.push_back(
        {"ui/pill", {{250, 64}, knots({0, 32, 218, 250}, {0.0f, 0.145f, 0.854f, 1.0f}), knots({0, 64}, {0.0f, 1.0f})}});
    const std::string bytes = r.write();
    const std::optional<ScreenRecord> back = ScreenRecord::read(bytes);
    ASSERT_TRUE(back);
    // Comparing the bytes of a second write covers every field that is written, including those
    // not checked one by one below.
    EXPECT_EQ(back->write(), bytes);  // the text with no font left out
    EXPECT_EQ(back->screen, r.screen);
    ASSERT_EQ(back->texts.size(), 2u);
    EXPECT_EQ(back->texts[0].text, r.texts[0].text);
    EXPECT_EQ(back->texts[0].font, r.texts[0].font);
    EXPECT_EQ(back->texts[0].box, r.texts[0].box);
    EXPECT_TRUE(back->texts[0].wrap);
    EXPECT_EQ(back->texts[0].alignment, TextAnchor::LowerRight);
    EXPECT_EQ(back->texts[1].text, "");
    // Negative zero equals zero under ==, so the sign has to be asked for by itself.
    EXPECT_TRUE(std::signbit(back->texts[1].box.y));
    ASSERT_EQ(back->pictures.size(), 1u);
    EXPECT_EQ(back->pictures[0].shape.cols.at[2], 218);
    EXPECT_EQ(back->pictures[0].shape.rows.at[1], 64);
    EXPECT_EQ(back->sprites.at(0).scale, 2.25f);

    const std::string head = "screen-warm-up 1\nscreen 1280 720\n";
    // After the name and the size come the columns, then the rows: a count, four positions and
    // four floats as the hex of their bits, with unused slots zero. Here the columns are 2 knots
    // at 0 and 70, with art from 00000000 (0.0) to 3f800000 (1.0).
    const std::string good =
        "picture ui/pill 70 50 2 0 70 0 0 00000000 3f800000 00000000 00000000 2 0 50 0 0 "
        "00000000 3f800000 00000000 00000000\n";
    // The picture cases below are this line with one thing changed, so it must be accepted first;
    // otherwise their refusal would show nothing about the change.
    ASSERT_TRUE(ScreenRecord::read(head + good));
    const struct {
        const char* what;
        std::string bytes;
    } broken[] = {
        {"empty", ""},
        {"another version", "screen-warm-up 2\nscreen 1280 720\n"},
        {"no screen", "screen-warm-up 1\n"},
        {"cut short", head + good.substr(0, good.size() - 1)},
        {"unknown line", head + "sound x\n"},
        {"a word too many", head + "sprite a 40000000 x\n"},
        {"no scale", head + "sprite a 00000000\n"},
        {"a number not a number", head + "sprite a 7fc00000\n"},
        {"short hex", head + "sprite a 4000000\n"},
        {"bad escape", head + "sprite a%2 40000000\n"},
        {"two spaces", head + "sprite  a 40000000\n"},
        {"zero screen", "screen-warm-up 1\nscreen 0 720\n"},
        {"no font", head + "text 30 43d20000 42300000 4 0 3f800000 % SKIP\n"},
        {"alignment out of range", head + "text 30 43d20000 42300000 9 0 3f800000 /f.ttf SKIP\n"},
        {"knots past the side", head + "picture p 70 50 2 0 71 0 0 00000000 3f800000 00000000 00000000 2 0 50 0 0 "
                                       "00000000 3f800000 00000000 00000000\n"},
        {"knots not from 0", head + "picture p 70 50 2 -1 70 0 0 00000000 3f800000 00000000 00000000 2 0 50 0 0 "
                                    "00000000 3f800000 00000000 00000000\n"},
        {"knots falling", head + "picture p 70 50 3 0 40 30 70 00000000 3f000000 3f400000 3f800000 2 0 50 0 0 "
                                 "00000000 3f800000 00000000 00000000\n"},
        {"art not from 0 to 1", head + "picture p 70 50 2 0 70 0 0 00000000 3f000000 00000000 00000000 2 0 50 0 0 "
                                       "00000000 3f800000 00000000 00000000\n"},
        {"too big", head + std::string(ScreenRecord::kMaxBytes, '\n')},
    };
    for (const auto& b : broken) EXPECT_FALSE(ScreenRecord::read(b.bytes)) << b.what;
}

// One launch of the desktop's sprite and text caches, with the preloader's scene 0 and the
// screen after it, scene 1.
struct Launch {
    // Members are built in the order they are declared, so fonts has to stay above texts, which is
    // constructed from it. The library is held by reference and must outlive the launch.
    Launch(SDL_Renderer* r, const std::string& font, const std::string& file, SpriteLibrary& library)
        : pictures(r), fonts(font), texts(r, fonts), warm(file), sprites(library) {
        pictures.startWorkers(2);
        pictures.warmUp(sprites, 1.0f);
    }
    // The warm-up steps before the pictures are pumped and before anything is drawn, so the
    // scene's change is known to it by the time draw asks whether the scene is arriving.
    void frame(int scene, glm::ivec2 screen, const std::function<void()>& draw) {
        warm.step(scene, screen, texts, pictures, sprites, 1.0);
        pictures.pump(0.0);
        pictures.beginDraw();
        draw();
        texts.endFrame();
    }
    TextureCache pictures;
    FontCache fonts;
    TextCache texts;
    ScreenWarmUp warm;
    SpriteLibrary& sprites;
};

TEST(ScreenWarmUp, TheNextScreensTextsAndPicturesAreMadeUnderThePreloaderAtTheSameWindowSize) {
    const std::string font = fontFile();
    if (font.empty()) GTEST_SKIP() << "DejaVu Sans is not installed";
    ASSERT_EQ(TTF_Init(), 0);
    test_support::TempFolder folder("vr-screen-warm-up");
    std::string error;
    auto target = OffscreenTarget::create({64, 64}, error);
    ASSERT_TRUE(target) << error;
    SpriteLibrary library;
    for (const char* name : {"pill", "icon"}) {
        const fs::path p = folder / (std::string(name) + ".svg");
        // The stream is a temporary, closed at the end of this statement, so the whole picture is
        // on disk before the library is told of it.
        std::ofstream(p) << R"(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="20" viewBox="0 0 40 20">)"
                         << R"(<rect width="40" height="20" fill="#FF0000"/></svg>)";
        library.add({name, p.string(), {40, 20}, 100, {0.5f, 0.5f}, {}});
    }
    // The cache folder is not made here, so finding the file after the first launch also shows
    // that the folder was created for it.
    const std::string file = (folder / "cache" / "first-screen").string();
    const TextCache::Params label{"PLAY", font, 30, {200.0f, 40.0f}, TextAnchor::MiddleCenter, false, 1.0f};
    const SpriteInfo &pill = *library.find("pill"), &icon = *library.find("icon");
    // What scene 1 draws: a UI picture stretched to 70 x 50, a sprite at twice the warm-up's scale, a text.
    auto drawHome = [&](Launch& l) {
        l.pictures.exact(pill, stretched(70, 50));
        l.pictures.get(icon, 2.0f);
        l.texts.layout(label);
    };
    // A launch up to scene 1's first frame: what that frame found made, and what it had to make.
    struct Found {
        bool exact = false, sharp = false, laidOut = false;
        int arriving = 0;  // frames in which scene 1 was said to be arriving: its first alone
    };
    // Each call builds its own caches and drops them on return, so what one launch made reaches
    // the next through the record file alone.
    auto launch = [&](glm::ivec2 screen) {
        Found found;
        Launch l(target->renderer(), font, file, library);
        l.warm.start(0, screen, l.pictures, l.sprites);
        for (int f = 0; f < 5; ++f) {
            // A preloader frame counts 100, not 1, so that a wrong frame cannot stand in for the
            // right one: arriving here and not in scene 1's first frame gives 100, where a plain
            // count would give the expected 1.
            l.frame(0, screen, [&] { found.arriving += l.warm.arriving() ? 100 : 0; });
            // Waiting for the workers after each frame keeps the outcome from depending on how
            // fast their threads run.
            l.pictures.finishAll();
        }
        // Taken after the preloader's last frame and before scene 1 draws, so it includes any text
        // laid out ahead.
        const size_t lines = l.texts.size();
        l.frame(1, screen, [&] {
            found.arriving += l.warm.arriving();
            // This is the launch's first request for the picture by a draw, so a result already
            // there was made under the preloader.
            found.exact = bool(l.pictures.exact(pill, stretched(70, 50)));
            const SpriteTexture t = l.pictures.get(icon, 2.0f);
            // The width in the atlas tells which scale was handed back: the 40 wide icon takes 80
            // pixels at scale 2, while a copy at scale 1 would take 40 and not count.
            found.sharp = t && t.uv.w * float(TextureCache::kAtlasSide) == 80.0f;
            l.texts.layout(label);
            // Asking for a text already in the cache adds no entry, so an unchanged size means the
            // label was laid out before this frame.
            found.laidOut = l.texts.size() == lines;
        });
        // Scene 1's first frame has already run, so this adds kPictureFrames more, after which the
        // warm-up must be over.
        for (int f = 1; f <= ScreenWarmUp::kPictureFrames; ++f) {
            l.frame(1, screen, [&] {
                found.arriving += l.warm.arriving() ? 100 : 0;
                drawHome(l);
            });
            l.pictures.finishAll();
        }
        EXPECT_FALSE(l.warm.active());
        return found;
    };

    // First launch: nothing recorded yet. The second finds it all made.
    const Found first = launch({1280, 720});
    // Had anything been ready without a record, the second launch's results would prove nothing
    // about the record.
    EXPECT_FALSE(first.exact || first.sharp || first.laidOut);
    EXPECT_EQ(first.arriving, 1);
    ASSERT_TRUE(fs::exists(file));
    const Found second = launch({1280, 720});
    EXPECT_TRUE(second.exact);
    EXPECT_TRUE(second.sharp);
    EXPECT_TRUE(second.laidOut);
    EXPECT_EQ(second.arriving, 1);
    // Another window size: the sizes recorded are not this one's.
    const Found resized = launch({1920, 1080});
    EXPECT_FALSE(resized.exact);
    EXPECT_FALSE(resized.laidOut);
    // A broken record says so, makes nothing ahead, and is written anew.
    std::ofstream(file) << "screen-warm-up 1\nscreen 1920 1080\nsprite icon\n";
    {
        // The broken file names this launch's own window size, so it is the sprite line without a
        // scale that gets it refused, not a change of size.
        LogCapture log;
        const Found broken = launch({1920, 1080});
        EXPECT_FALSE(broken.exact || broken.laidOut);
        EXPECT_TRUE(log.has("The screen record " + file + " is broken; nothing of it made ahead."));
    }
    // Finding the picture made ahead at 1920 x 1080 shows that the launch before this one replaced
    // the broken record with a readable one for that size.
    EXPECT_TRUE(launch({1920, 1080}).exact);
}

}  // namespace
