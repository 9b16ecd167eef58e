/*
 * Runs the game's controllers against two client set-ups: none installed, and the desktop clients
 * installed headless. Each case gives the world its preference store before it creates a
 * controller, then steps the world so that requests can be answered. Outcomes are read from the
 * captured log, from a callback and from the database file left on disk.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/prefs/pref_store.h"
#include "game/services/DesktopAdClient.h"
#include "game/services/DesktopGamesClient.h"
#include "game/services/GoogleAdMobController.h"
#include "game/services/LeaderbordController.h"
#include "game/services/ServiceClients.h"
#include "tests/support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

TEST(ServiceClients, WithoutAnInstallTheIdentifierlessStandInsRefuseEverything) {
    engine::LogCapture log;
    engine::World world;
    engine::PrefStore prefs;
    world.setPrefs(&prefs);
    auto& ctl = world.createObject("AdMob").add<GoogleAdMobController>();
    EXPECT_TRUE(log.hasError(
        "No advertising or game-services clients were installed; the headless stand-ins without identifiers are "
        "used."));
    std::vector<bool> results;
    for (int i = 0; i < 3; ++i) world.step(0.1f);
    ctl.LoadIntustialAd([&](bool r) { results.push_back(r); });
    world.step(0.1f);
    // One request must give exactly one answer, false; a second call of the callback would
    // lengthen the vector and fail here.
    EXPECT_EQ(results, std::vector<bool>{false});
    // Four steps and an ad request have run by now, so a count of one shows that the missing
    // installation is reported once and not again on later use.
    size_t errors = 0;
    for (const auto& l : log.lines())
        errors += l.text.starts_with("No advertising or game-services clients were installed");
    EXPECT_EQ(errors, 1u);
}

// What the program does: the desktop stand-ins, headless, with the leaderboard in the data folder.
TEST(ServiceClients, TheProgramsHeadlessStandInsKeepTheLeaderboardInTheDataFolder) {
    const test_support::TempFolder folder("vr-services-install");
    const fs::path& dir = folder.path();
    {
        // The world, its clients and the preferences end with this block, before the database file
        // is looked up and the folder removed.
        engine::LogCapture log;
        engine::World world;
        engine::PrefStore prefs;
        world.setPrefs(&prefs);
        services::ServiceSettings s;
        s.playService.leaderboard_vantor_run = "CgkIaaaaaaaaEAIQAw";
        s.desktopGames.signedInAtStart = true;
        services::installDesktopClients(world, s, dir.string(), true);
        prefs.setInt("Vantor Run", 11);
        world.createObject("Leaderboard").add<LeaderbordController>();
        world.step(0.1f);
        LeaderbordController::PostScore(world);
        world.step(0.1f);
        EXPECT_TRUE(log.has("Score posted successfully!"));
        EXPECT_NE(dynamic_cast<services::DesktopAdClient*>(&services::ServiceClients::of(world).ads()), nullptr);
    }
    EXPECT_TRUE(fs::exists(dir / "leaderboard.sqlite3"));
    fs::remove_all(dir);
}

}  // namespace
