// The real program's window build on SDL's dummy driver, its headless pictures, and the message
// when there is no display.
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <glm/glm.hpp>
#include <string>

namespace fs = std::filesystem;

namespace {

struct Result {
    int status;
    std::string out;
};

Result run(const std::string& env, const std::string& args) {
    const char* dir = std::getenv("VR_BUILD_DIR");
    // Sprite pictures the window build keeps go to the test's own folder, not the home folder.
    const std::string cache = (fs::temp_directory_path() / ("vr-window-cache-" + std::to_string(getpid()))).string();
    const std::string cmd = "env " + env + " XDG_CACHE_HOME=" + cache + " " + std::string(dir ? dir : ".") +
                            "/app/vantor-run " + args + " 2>&1";
    Result r{-1, {}};
    FILE* p = popen(cmd.c_str(), "r");
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    const int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

struct Program : ::testing::Test {
    fs::path dir = fs::temp_directory_path() / ("vr-window-" + std::to_string(getpid()));
    void SetUp() override { fs::create_directories(dir); }
    void TearDown() override {
        fs::remove_all(dir);
        fs::remove_all(fs::temp_directory_path() / ("vr-window-cache-" + std::to_string(getpid())));
    }
    std::string data() const { return " --data-dir " + (dir / "data").string(); }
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
