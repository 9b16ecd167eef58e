// Sound through SDL2_mixer (dummy driver), the muted fallback without a device, device services
// and the renderer choice.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/core/log.h"
#include "engine/sdl/audio.h"
#include "engine/sdl/device.h"
#include "engine/sdl/window.h"
#include "tests/support/temp_folder.h"

namespace fs = std::filesystem;
using namespace engine;

namespace {

// A short PCM WAV: a quarter second of a quiet square wave.
void writeWav(const fs::path& file, float seconds) {
    const uint32_t rate = 22050, n = uint32_t(float(rate) * seconds);
    std::ofstream f(file, std::ios::binary);
    auto u32 = [&](uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
    f << "RIFF";
    u32(36 + n * 2);
    f << "WAVEfmt ";
    u32(16), u16(1), u16(1), u32(rate), u32(rate * 2), u16(2), u16(16);
    f << "data";
    u32(n * 2);
    for (uint32_t i = 0; i < n; ++i) u16(uint16_t((i / 50) % 2 ? 2000 : -2000));
}

struct Sound : ::testing::Test {
    test_support::TempFolder folder{"vr-sound"};
    fs::path dir = folder.path();
    void SetUp() override {
        writeWav(dir / "click.wav", 0.25f);
        writeWav(dir / "music.wav", 0.5f);
        std::ofstream(dir / "broken.wav") << "RIFF and then nothing useful";
    }
    AudioClip clip(const std::string& name) { return {name, -1.0f, (dir / (name + ".wav")).string()}; }
};

TEST_F(Sound, MixerPlaysLoopsAndEffectsAndPausesThemAll) {
    SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
    LogCapture cap;
    auto out = std::make_unique<sdl::MixerAudio>();
    const AudioClip music = clip("music"), click = clip("click");
    // Before the device is open the music waits for it and an effect is not heard.
    const VoiceId m = out->start({music, true, false, 0.6f});
    EXPECT_EQ(out->start({click, false, true, 1.0f}), 0u);
    EXPECT_TRUE(out->isPlaying(m));
    ASSERT_TRUE(out->openDevice());
    EXPECT_TRUE(out->isPlaying(m));
    // The effect starts while everything is paused, so no load on the machine can play it out
    // before the checks: paused, it is still there however long the wait.
    out->pauseAll();
    const VoiceId c = out->start({click, false, true, 1.0f});
    ASSERT_NE(m, 0u);
    ASSERT_NE(c, 0u);
    EXPECT_NE(m, c);
    EXPECT_TRUE(out->isPlaying(m));  // paused voices still count as playing
    EXPECT_TRUE(out->isPlaying(c));
    SDL_Delay(400);
    EXPECT_TRUE(out->isPlaying(c));  // and do not run out while paused
    out->resumeAll();
    out->setVolume(m, 0.2f);
    out->stop(m);
    EXPECT_FALSE(out->isPlaying(m));
    // A quarter second of sound, waited for as long as a slow machine needs.
    for (int i = 0; i < 1000 && out->isPlaying(c); ++i) SDL_Delay(20);
    EXPECT_FALSE(out->isPlaying(c));  // the effect ended by itself
    out->stop(m);                     // stopping again, or a voice never started, is harmless
    out->stop(12345);
    EXPECT_FALSE(out->isPlaying(0));
    EXPECT_TRUE(cap.lines().empty());
}

TEST_F(Sound, MissingAndBrokenSoundsLogOnceAndPlayNothing) {
    SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
    LogCapture cap;
    auto out = std::make_unique<sdl::MixerAudio>();
    ASSERT_TRUE(out->openDevice());
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(out->start({clip("absent"), false, true, 1.0f}), 0u);
        EXPECT_EQ(out->start({clip("broken"), true, false, 1.0f}), 0u);
        EXPECT_EQ(out->start({AudioClip{"made in code"}, false, false, 1.0f}), 0u);
    }
    int errors = 0;
    for (const LogLine& l : cap.lines()) errors += l.level == LogLevel::Error;
    EXPECT_EQ(errors, 3);
    EXPECT_NE(out->start({clip("click"), false, true, 1.0f}), 0u);  // the rest still plays
}

TEST_F(Sound, ClipsDecodedAheadPlayWhenAskedAndTheirFailuresAreToldOnFirstUse) {
    SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
    LogCapture cap;
    {
        auto out = std::make_unique<sdl::MixerAudio>();
        const VoiceId m = out->start({clip("music"), true, false, 0.6f});
        ASSERT_TRUE(out->openDevice({clip("click").path, clip("absent").path, clip("broken").path}));
        out->pauseAll();  // so no load on the machine plays the effect out before the checks
        // Asked for at once, the effect waits for its clip rather than being dropped or decoded twice.
        EXPECT_NE(out->start({clip("click"), false, true, 1.0f}), 0u);
        // The waiting music starts on a frame once its clip is in.
        for (int i = 0; i < 500 && Mix_Playing(-1) < 2; ++i) {
            out->advance(0.016f);
            SDL_Delay(2);
        }
        EXPECT_EQ(Mix_Playing(-1), 2);
        EXPECT_TRUE(out->isPlaying(m));
        EXPECT_TRUE(cap.lines().empty());  // failures decoded ahead are not told yet
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(out->start({clip("absent"), false, true, 1.0f}), 0u);
            EXPECT_EQ(out->start({clip("broken"), true, false, 1.0f}), 0u);
        }
        ASSERT_EQ(cap.lines().size(), 2u);
        EXPECT_NE(cap.lines()[0].text.find("absent"), std::string::npos);
        EXPECT_NE(cap.lines()[1].text.find("broken"), std::string::npos);
    }
    // Closed while still decoding ahead: nothing is left running.
    sdl::MixerAudio out;
    ASSERT_TRUE(out.openDevice({clip("music").path, clip("click").path}));
}

TEST_F(Sound, CompressedMusicLoopsOnTheStreamPausedAndTurnedLikeAChannel) {
    const char* build = std::getenv("VR_BUILD_DIR");
    const AudioClip music{"music_loop", -1.0f,
                          (fs::path(build ? build : ".") / "assets/sounds/music_loop.ogg").string()};
    if (!fs::is_regular_file(music.path)) GTEST_SKIP() << "no sounds in the build folder";
    SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
    LogCapture cap;
    auto out = std::make_unique<sdl::MixerAudio>();
    // Asked for, and everything paused, before the device is there.
    const VoiceId m = out->start({music, true, false, 0.6f});
    out->pauseAll();
    ASSERT_TRUE(out->openDevice({music.path, clip("click").path}));
    for (int i = 0; i < 500 && !Mix_PlayingMusic(); ++i) {
        out->advance(0.016f);
        SDL_Delay(2);
    }
    // On the stream, not decoded whole onto a channel; it starts paused as the rest.
    EXPECT_TRUE(Mix_PlayingMusic());
    EXPECT_EQ(Mix_Playing(-1), 0);
    EXPECT_TRUE(Mix_PausedMusic());
    EXPECT_TRUE(out->isPlaying(m));
    EXPECT_EQ(Mix_VolumeMusic(-1), 77);
    out->resumeAll();
    EXPECT_FALSE(Mix_PausedMusic());
    out->setVolume(m, 0.25f);
    EXPECT_EQ(Mix_VolumeMusic(-1), 32);
    // A second loop of it while the stream is taken plays on a channel.
    const VoiceId second = out->start({music, true, false, 1.0f});
    ASSERT_NE(second, 0u);
    EXPECT_EQ(Mix_Playing(-1), 1);
    out->pauseAll();
    EXPECT_TRUE(Mix_PausedMusic());
    EXPECT_EQ(Mix_Paused(-1), 1);
    out->resumeAll();
    out->stop(m);
    EXPECT_FALSE(out->isPlaying(m));
    EXPECT_FALSE(Mix_PlayingMusic());
    EXPECT_TRUE(out->isPlaying(second));
    // The stream is free again for the next loop.
    const VoiceId again = out->start({music, true, false, 1.0f});
    EXPECT_TRUE(Mix_PlayingMusic());
    EXPECT_TRUE(out->isPlaying(again));
    EXPECT_TRUE(cap.lines().empty());
}

TEST_F(Sound, WithoutASoundDeviceTheGameRunsMutedWithOneLine) {
    SDL_setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    LogCapture cap;
    sdl::MixerAudio out;
    EXPECT_FALSE(out.openDevice());
    ASSERT_EQ(cap.lines().size(), 1u);
    EXPECT_NE(cap.lines()[0].text.find("runs muted"), std::string::npos);
    SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
}

TEST(Device, LinksOnlyWebAndMailAddressesAndVibrationShakesWithoutAController) {
    struct Case {
        const char* url;
        bool opens;
    };
    const Case cases[] = {
        {"https://example.com/vantor", true}, {"http://example.com", true},
        {"mailto:help@example.com", true},    {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},       {"https://a.com/x y", false},
        {"https://a.com/\n--flag", false},    {"", false},
        {"HTTPS://example.com", false},
    };
    sdl::DesktopDevice d("/assets", "/data");
    std::vector<std::string> opened;
    d.setOpener([&](const std::string& u) {
        opened.push_back(u);
        return true;
    });
    LogCapture cap;
    int expected = 0;
    for (const Case& c : cases) {
        d.openUrl(c.url);
        expected += c.opens;
        EXPECT_EQ(sdl::isOpenableUrl(c.url), c.opens) << c.url;
    }
    EXPECT_EQ(int(opened.size()), expected);
    int refusals = 0;
    for (const LogLine& l : cap.lines()) refusals += l.level == LogLevel::Error;
    EXPECT_EQ(refusals, int(std::size(cases)) - expected);

    int shakes = 0;
    d.setShaker([&] { ++shakes; });
    EXPECT_FALSE(d.hasRumble());
    d.vibrate();
    EXPECT_EQ(shakes, 1);
    EXPECT_EQ(d.persistentDataPath(), "/data");
    EXPECT_EQ(d.dataPath(), "/assets");
}

TEST(Device, PreferencePathIsTheGamesOwnFolder) {
    const test_support::TempFolder folder("vr-home");
    const fs::path& home = folder.path();
    SDL_setenv("XDG_DATA_HOME", home.c_str(), 1);
    const std::string p = sdl::prefPath("vantor-run");
    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(p, (home / "vantor-run").string());
    EXPECT_TRUE(fs::is_directory(p));
}

TEST(RendererChoice, ARendererWithoutRenderTargetsIsPassedOver) {
    auto info = [](const char* name, bool targets) {
        SDL_RendererInfo i{};
        i.name = name;
        i.flags = targets ? SDL_RENDERER_TARGETTEXTURE : 0;
        return i;
    };
    const std::vector<SDL_RendererInfo> drivers = {info("opengl", false), info("opengles2", true),
                                                   info("software", true)};
    EXPECT_EQ(sdl::rendererCandidates(drivers, nullptr), (std::vector<std::string>{"opengles2", "software"}));
    EXPECT_EQ(sdl::rendererCandidates(drivers, "software"), (std::vector<std::string>{"software", "opengles2"}));
    EXPECT_EQ(sdl::rendererCandidates(drivers, "opengl"), (std::vector<std::string>{"opengles2", "software"}));
    EXPECT_EQ(sdl::rendererCandidates({info("metal", false)}, nullptr), (std::vector<std::string>{"software"}));
}

}  // namespace
