// Flows a player goes through, played by the real program from a script, checked on its log.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

struct Played {
    int status = -1;
    std::string log;
    // Where text first appears after `from` (npos when it does not).
    size_t at(const std::string& text, size_t from = 0) const { return log.find(text, from); }
    bool has(const std::string& text) const { return at(text) != std::string::npos; }
};

// Runs the program headless on the script, in a fresh data folder (kept for a second run when given).
Played play(const std::string& name, const std::string& script, const std::string& dataDir = "") {
    namespace fs = std::filesystem;
    const fs::path base = fs::temp_directory_path() / ("vr-flows-" + std::to_string(::getpid()));
    fs::create_directories(base);
    const fs::path file = base / (name + ".txt");
    std::ofstream(file) << script;
    fs::path data = dataDir.empty() ? base / name : fs::path(dataDir);
    if (dataDir.empty()) fs::remove_all(data);
    const char* build = std::getenv("VR_BUILD_DIR");
    const std::string cmd = std::string(build ? build : ".") + "/app/vantor-run --headless --script " + file.string() +
                            " --data-dir " + data.string() + " 2>&1";
    Played r;
    FILE* p = popen(cmd.c_str(), "r");
    char buf[4096];
    size_t n;
    while (p && (n = fread(buf, 1, sizeof buf, p)) > 0) r.log.append(buf, n);
    const int st = p ? pclose(p) : -1;
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

// From the start of the program to the home screen, its preloader done.
constexpr const char* kToHome = "wait 3.6\n";
// One run from the home screen or the game-over panel that ends on the first spike.
constexpr const char* kRunToGameOver = "wait 1.5\ntap 640 300\nwait 8\n";

}  // namespace

// One Escape press is for the top-most screen only.
TEST(PlayerFlows, EscapeActsOnTheTopMostScreenOnly) {
    // Over settings, the sign-in prompt takes it: settings stay open.
    Played settings = play("escape-settings", std::string(kToHome) +
                                                  "tap Settings\nwait 0.6\ntap LeaderBoard\nwait 0.3\n"
                                                  "key escape\nwait 0.5\nlog settings-still-open\ntap MusicToggle\n"
                                                  "wait 3f\nquit\n");
    ASSERT_EQ(settings.status, 0) << settings.log;
    EXPECT_LT(settings.at("Authentication failed: Canceled"), settings.at("settings-still-open"));
    EXPECT_FALSE(settings.has("nothing named")) << settings.log;

    // Over the interstitial after the fourth run, Escape closes the ad and leaves the panel up.
    std::string runs = std::string(kToHome) + "tap Play\n" + kRunToGameOver;
    for (int i = 0; i < 3; ++i) runs += std::string("tap PlayAgain\n") + kRunToGameOver;
    Played ad = play("escape-ad", runs + "log ad-up\nkey escape\nwait 1\nlog after\ntap PlayAgain\nwait 3f\nquit\n");
    ASSERT_EQ(ad.status, 0) << ad.log;
    const size_t up = ad.at("ad-up");
    ASSERT_LT(ad.at("Interstitial ad full screen content opened."), up) << ad.log;
    const size_t closed = ad.at("Interstitial ad full screen content closed.", up);
    EXPECT_NE(closed, std::string::npos) << ad.log;
    EXPECT_EQ(ad.at("Destroying banner view.", up), ad.at("Destroying banner view.", ad.at("after")))
        << "the scene changed on the same Escape";
    EXPECT_FALSE(ad.has("nothing named")) << ad.log;
}
