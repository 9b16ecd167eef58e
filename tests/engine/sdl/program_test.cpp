// The real program's window build on SDL's dummy driver, its headless pictures, and the message
// when there is no display.
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <glm/glm.hpp>
#include <string>

#include "tests/support/shell.h"
#include "tests/support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

using Result = test_support::ShellResult;

struct Program : ::testing::Test {
    test_support::TempFolder folder{"vr-window"};
    const fs::path& dir = folder.path();
    std::string data() const { return " --data-dir " + (dir / "data").string(); }
    Result run(const std::string& env, const std::string& args) const {
        // Sprite pictures the window build keeps go to the test's own folder, not the home folder.
        return test_support::runShell("env " + env + " XDG_CACHE_HOME=" + (dir / "cache").string() + " " +
                                      test_support::programPath() + " " + args + " 2>&1");
    }
};

glm::ivec2 pngSize(const fs::path& file) {
    SDL_Surface* s = IMG_Load(file.c_str());
    if (!s) return {0, 0};
    glm::ivec2 size{s->w, s->h};
    SDL_FreeSurface(s);
    return size;
}

TEST_F(Program, WithoutADisplayItSaysToUseHeadlessAndExits1) {
    Result r = run("-u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER", data());
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find("--headless"), std::string::npos) << r.out;
}

TEST_F(Program, WindowBuildRunsOnTheDummyDriverAndTakesItsPicture) {
    const fs::path shot = dir / "window.png";
    Result r = run("SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy",
                   "--seconds 0.3 --screenshot " + shot.string() + " --screenshot-at 0.05" + data());
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("First frame presented."), std::string::npos) << r.out;
    EXPECT_EQ(pngSize(shot), glm::ivec2(1280, 720)) << r.out;
}

TEST_F(Program, WithoutASoundDeviceTheWindowBuildRunsMutedWithOneLine) {
    Result r = run("SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=no-such-driver", "--seconds 0.2" + data());
    EXPECT_EQ(r.status, 0) << r.out;
    size_t lines = 0;
    for (size_t i = 0; (i = r.out.find("runs muted", i)) != std::string::npos; ++i) ++lines;
    EXPECT_EQ(lines, 1u) << r.out;
}

TEST_F(Program, HeadlessPicturesNeedNoDisplayAndKeepTheRunDeterministic) {
    // No video or sound driver works here: a headless run must not need either.
    const std::string env = "SDL_VIDEODRIVER=no-such-driver SDL_AUDIODRIVER=no-such-driver";
    const fs::path a = dir / "a.png", b = dir / "b.png";
    Result first = run(env, "--headless --screenshot " + a.string() + " --screenshot-at 0.5" + data());
    Result second = run(env, "--headless --screenshot " + b.string() + " --screenshot-at 0.5" + data());
    EXPECT_EQ(first.status, 0) << first.out;  // and it ended by itself once the picture was taken
    EXPECT_EQ(pngSize(a), glm::ivec2(1280, 720)) << first.out;
    auto withoutPath = [](std::string s, const std::string& path) {
        for (size_t i; (i = s.find(path)) != std::string::npos;) s.erase(i, path.size());
        return s;
    };
    EXPECT_EQ(withoutPath(first.out, a.string()), withoutPath(second.out, b.string()));
    Result plain = run(env, "--headless --frames 30" + data());
    EXPECT_EQ(plain.status, 0) << plain.out;
}

}  // namespace
