/*
 * Checks DesktopGamesClient and the LeaderboardStore that keeps its scores, first directly and
 * then through LeaderbordController. The client has to be activated before it can sign anyone in,
 * and a player has to be signed in before scores are taken or the leaderboard opens. Prompts and
 * screens change at once, while answers to callbacks arrive with a later frame. The store tests
 * cover ranking, reopening a file, and falling back to memory when the file cannot be used.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/prefs/pref_store.h"
#include "fixture.h"
#include "game/services/DesktopGamesClient.h"
#include "game/services/LeaderboardStore.h"
#include "game/services/LeaderbordController.h"
#include "tests/support/game_statics.h"
#include "tests/support/temp_folder.h"

using services::DesktopGamesClient;
using services::LeaderboardStore;
using services::SignInStatus;
using Row = LeaderboardStore::Row;

namespace fs = std::filesystem;

namespace {

// Reads in binary mode so that the bytes can be compared exactly. A file that cannot be opened
// gives an empty string.
std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class DesktopGamesTest : public ::testing::Test {
protected:
    DesktopGamesTest() {
        test_support::resetGameStatics();
        // The world gets a pointer only; prefs is declared before world below and so outlives it.
        world.setPrefs(&prefs);
    }
    // Replaces any rivals passed in, so the ranks in these tests are measured against 240, 50 and
    // 40. A test may install again to act as a new launch; it must then use the new reference and
    // drop the earlier one.
    DesktopGamesClient& install(services::DesktopGamesSettings s = {}, std::string db = "") {
        s.rivals = {{"Mira", 240}, {"Tomas", 50}, {"Ines", 40}};
        auto settings = testSettings();
        settings.desktopGames = s;
        auto g = std::make_unique<DesktopGamesClient>(world.dispatch(), s, std::move(db),
                                                      std::make_unique<services::ImmediateCourier>());
        auto* client = g.get();
        services::ServiceClients::install(world, settings,
                                          std::make_unique<services::ScriptedAdClient>(world.dispatch()), std::move(g));
        return *client;
    }
    void frames(int n = 1) {
        for (int i = 0; i < n; ++i) world.step(0.1f);
    }
    // The key is held for one whole frame, as input is looked at while the world steps.
    void key(engine::Key k) {
        world.input().keyPress(k);
        frames(1);
        world.input().keyRelease(k);
    }
    std::function<void(SignInStatus)> recordSignIn() {
        return [this](SignInStatus s) { signIns.push_back(s); };
    }
    std::function<void(bool)> recordReport() {
        return [this](bool ok) { reports.push_back(ok); };
    }

    engine::LogCapture log;
    engine::PrefStore prefs;
    engine::World world;
    std::vector<SignInStatus> signIns;
    std::vector<bool> reports;
    // The same id that install() puts into the settings, so direct reports and those made by the
    // controller land on one board.
    const std::string board = testSettings().playService.leaderboard_vantor_run;
};

TEST_F(DesktopGamesTest, SignInPromptAnswersWhatThePlayerPresses) {
    auto& g = install();
    // Before activation a sign-in fails with InternalError and opens no prompt. Even this refusal
    // is delivered a frame later.
    g.signIn(recordSignIn());
    frames(1);
    EXPECT_EQ(signIns, std::vector<SignInStatus>{SignInStatus::InternalError});  // not activated yet
    EXPECT_FALSE(g.signInPromptShown());

    g.activate();
    g.signIn(recordSignIn());
    EXPECT_TRUE(g.signInPromptShown());
    key(engine::Key::Escape);
    EXPECT_FALSE(g.signInPromptShown());
    // The prompt closes in the frame of the key press; the answer needs this further frame.
    frames(1);
    EXPECT_EQ(signIns.back(), SignInStatus::Canceled);
    EXPECT_FALSE(g.isSignedIn());

    g.signIn(recordSignIn());
    g.signIn(recordSignIn());  // one prompt answers both
    // With no leaderboard open there is nothing to close, so the press is refused and the prompt
    // stays up for Enter.
    EXPECT_FALSE(g.pressCloseLeaderboard());
    key(engine::Key::Enter);
    frames(1);
    EXPECT_EQ(signIns, (std::vector<SignInStatus>{SignInStatus::InternalError, SignInStatus::Canceled,
                                                  SignInStatus::Success, SignInStatus::Success}));
    EXPECT_TRUE(g.isSignedIn());
}

TEST_F(DesktopGamesTest, SettingsCanAnswerWithoutAPrompt) {
    services::DesktopGamesSettings s;
    // A fixed answer skips the prompt but not the delay: the callback still waits for a frame.
    s.signIn = services::SignInAnswer::Canceled;
    auto& g = install(s);
    g.activate();
    g.signIn(recordSignIn());
    EXPECT_FALSE(g.signInPromptShown());
    frames(1);
    EXPECT_EQ(signIns, std::vector<SignInStatus>{SignInStatus::Canceled});

    services::DesktopGamesSettings silent;
    silent.signedInAtStart = true;
    auto& h = install(silent);
    // The setting takes effect on activation, not on installation.
    EXPECT_FALSE(h.isSignedIn());
    h.activate();
    EXPECT_TRUE(h.isSignedIn());
}

TEST_F(DesktopGamesTest, ReportsKeepTheBestAndTheScreenShowsTheRank) {
    auto& g = install();
    g.reportScore(10, board, recordReport());  // signed out: refused
    g.showLeaderboard(board);
    EXPECT_TRUE(log.hasError("The leaderboard screen needs a signed-in player."));
    EXPECT_FALSE(g.leaderboardScreen());

    services::DesktopGamesSettings s;
    s.signedInAtStart = true;
    auto& h = install(s);
    h.activate();
    h.reportScore(70, board, recordReport());
    h.reportScore(30, board, recordReport());
    h.reportScore(5, "", recordReport());
    frames(1);
    // Answers come in the order of the calls. The 30 is accepted although 70 is already stored:
    // true means the report was taken, not that it was a new best.
    EXPECT_EQ(reports, (std::vector<bool>{false, true, true, false}));

    h.showLeaderboard(board);
    ASSERT_TRUE(h.leaderboardScreen());
    // The screen opens at once in a loading state, and the rows are filled in by the next frame.
    EXPECT_TRUE(h.leaderboardScreen()->loading);
    frames(1);
    // A copy, so the rows can still be examined whatever happens to the client's own screen.
    auto screen = *h.leaderboardScreen();
    EXPECT_FALSE(screen.loading);
    // The 70 survived the later 30 and ranks second, between 240 and 50.
    EXPECT_EQ(screen.top, (std::vector<Row>{{1, "Mira", 240}, {2, "You", 70}, {3, "Tomas", 50}, {4, "Ines", 40}}));
    ASSERT_TRUE(screen.own);
    EXPECT_EQ(*screen.own, (Row{2, "You", 70}));
    key(engine::Key::Escape);
    EXPECT_FALSE(h.leaderboardScreen());
}

TEST(LeaderboardStore, TiesShareARankAndTheBestIsKeptInTheFile) {
    engine::LogCapture log;
    const test_support::TempFolder dir("vr-board");
    const std::string path = (dir / "board.db").string();
    {
        LeaderboardStore s(path, {{"A", 50}, {"B", 50}, {"C", 10}});
        EXPECT_TRUE(s.submit("b", "Me", 20));
        // A lower score is accepted but does not replace the 20.
        EXPECT_TRUE(s.submit("b", "Me", 5));
        EXPECT_TRUE(s.persistent());
        auto p = s.page("b", "Me", 3);
        // A and B share rank 1, so rank 2 is skipped and Me, with 20, gets rank 3. C has 10 and
        // falls off a page of three.
        EXPECT_EQ(p.top, (std::vector<Row>{{1, "A", 50}, {1, "B", 50}, {3, "Me", 20}}));
        // Rivals appear on a board nobody has played, but the player has no row there until a
        // score is submitted.
        EXPECT_TRUE(s.page("other", "Me", 3).top.size() == 3 && !s.page("other", "Me", 3).player);
    }
    {
        // The first store was closed at the end of its block, so this one has to read the 20 back
        // from the file.
        LeaderboardStore s(path, {});
        auto p = s.page("b", "Me", 10);
        ASSERT_TRUE(p.player);
        EXPECT_EQ(p.player->score, 20);
        // Quotes and the like are data, never SQL.
        EXPECT_TRUE(s.submit("b", "x'); DROP TABLE scores; --", 1));
        // Five rows: A, B and C, still in the file although this store was given no rivals, then
        // Me and the name full of quotes.
        EXPECT_EQ(s.page("b", "Me", 10).top.size(), 5u);
    }
    for (const auto& l : log.lines()) EXPECT_NE(l.level, engine::LogLevel::Error) << l.text;
    // SQLite can leave the two files beside the database. Removing one that is not there just
    // returns false.
    fs::remove(path);
    fs::remove(path + "-wal");
    fs::remove(path + "-shm");
}

// A FIFO at the file or at one of SQLite's files beside it would hold the opening for ever: it is
// left alone and the scores stay in memory.
TEST(LeaderboardStore, AFifoInPlaceOfItsFilesIsLeftAloneAndScoresStayInMemory) {
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
        SCOPED_TRACE(suffix);
        engine::LogCapture log;
        const test_support::TempFolder dir("vr-board");
        const std::string path = (dir / "board.db").string(), fifo = path + suffix;
        // Asserted, because without the FIFO in place the rest of the round would prove nothing.
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        LeaderboardStore s(path, {{"A", 50}});
        EXPECT_TRUE(s.submit("b", "Me", 20));
        EXPECT_FALSE(s.persistent());
        EXPECT_EQ(s.page("b", "Me", 3).top, (std::vector<Row>{{1, "A", 50}, {2, "Me", 20}}));
        // The message names the leaderboard file and also the path that blocked it, which differ
        // when the FIFO stands at one of the side files.
        EXPECT_TRUE(log.hasError("The leaderboard file " + path + " cannot be used (" + fifo +
                                 " is not a regular file); scores are kept in memory for this session."));
        EXPECT_TRUE(fs::is_fifo(fifo));
        // When the FIFO is at a side file, the main file must not have been created either: the
        // side files are checked before the database is opened.
        if (*suffix) {
            EXPECT_FALSE(fs::exists(path));
        }
    }
}

TEST_F(DesktopGamesTest, ABrokenLeaderboardFileIsLeftAloneAndScoresStayInMemory) {
    const test_support::TempFolder dir("vr-services");
    const std::string path = (dir / "leaderboard.sqlite3").string();
    const std::string junk = "this is not a database, it is the player's file";
    // The temporary stream closes at the end of this statement, so the bytes are on disk before
    // the store opens the file.
    std::ofstream(path, std::ios::binary) << junk;
    services::DesktopGamesSettings s;
    s.signedInAtStart = true;
    auto& g = install(s, path);
    g.activate();
    g.reportScore(12, board, recordReport());
    frames(1);
    // The fallback is invisible to the caller: the score is accepted and can be read back below.
    EXPECT_EQ(reports, std::vector<bool>{true});
    EXPECT_TRUE(log.hasError("The leaderboard file " + path +
                             " cannot be used (file is not a database); scores are kept in memory for this session."));
    // The file must come through byte for byte, since it may hold something the player wants to
    // keep.
    EXPECT_EQ(readAll(path), junk);
    g.showLeaderboard(board);
    frames(1);
    ASSERT_TRUE(g.leaderboardScreen() && g.leaderboardScreen()->own);
    EXPECT_EQ(g.leaderboardScreen()->own->score, 12);
}

TEST_F(DesktopGamesTest, AnUnwritableFolderKeepsScoresInMemory) {
    services::DesktopGamesSettings s;
    s.signedInAtStart = true;
    auto& g = install(s, "/nonexistent-folder/leaderboard.sqlite3");
    g.activate();
    g.reportScore(3, board, recordReport());
    frames(1);
    EXPECT_EQ(reports, std::vector<bool>{true});
    // One error for the whole session and nothing else: the report that follows the failed opening
    // does not log it again.
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].level, engine::LogLevel::Error);
}

// The leaderboard entry pressed while signed out: the prompt, then the leaderboard screen.
TEST_F(DesktopGamesTest, LeaderboardButtonThroughThePromptToTheScreenWithThePlayerOnIt) {
    auto& g = install();
    // Stored before the sign-in, because the controller posts the stored best as soon as the
    // sign-in succeeds.
    prefs.setInt("Vantor Run", 64);
    world.createObject("Leaderboard").add<LeaderbordController>();
    frames(1);
    ASSERT_TRUE(g.activated());
    LeaderbordController::OpenLeaderBordScore();
    ASSERT_TRUE(g.signInPromptShown());
    EXPECT_TRUE(g.pressSignIn());
    // Leaves room for the sign-in answer, the post that follows it and the rows of the screen.
    frames(3);
    ASSERT_TRUE(g.leaderboardScreen());
    EXPECT_TRUE(log.has("Score posted successfully!"));
    ASSERT_TRUE(g.leaderboardScreen()->own) << "the stored best goes up right after the sign-in";
    // 64 lies between the rivals' 240 and 50, hence rank 2.
    EXPECT_EQ(*g.leaderboardScreen()->own, (Row{2, "You", 64}));
}

TEST_F(DesktopGamesTest, ASignInIsRememberedBetweenLaunchesUntilSignOut) {
    const test_support::TempFolder dir("vr-services");
    const std::string db = (dir / "board.sqlite3").string();
    {
        auto& g = install({}, db);
        g.activate();
        // Gives a remembered sign-in a frame to show up, so the check below really proves there
        // was none.
        frames(1);
        EXPECT_FALSE(g.isSignedIn());  // never signed in here
        g.signIn(recordSignIn());
        g.pressSignIn();
        frames(1);
        EXPECT_TRUE(g.isSignedIn());
    }
    auto& next = install({}, db);  // the next launch
    EXPECT_FALSE(next.isSignedIn());
    // The remembered sign-in is restored by activation, silently: no prompt appears.
    next.activate();
    frames(1);
    EXPECT_TRUE(next.isSignedIn());
    EXPECT_FALSE(next.signInPromptShown());
    EXPECT_FALSE(next.pressSignOut()) << "signing out is a button of the leaderboard screen";
    next.showLeaderboard(board);
    // Signing out closes the screen and takes effect at once, without a frame.
    EXPECT_TRUE(next.pressSignOut());
    EXPECT_FALSE(next.leaderboardScreen());
    EXPECT_FALSE(next.isSignedIn());
    frames(1);
    // A third launch on the same file shows that the sign-out was remembered as well, not just
    // applied to the running client.
    auto& third = install({}, db);
    third.activate();
    frames(1);
    EXPECT_FALSE(third.isSignedIn());
}

}  // namespace
