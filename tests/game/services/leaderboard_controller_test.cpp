/*
 * Checks how LeaderbordController posts the stored best score and opens the leaderboard, using
 * scripted clients that record each request. The forms that take a world work without a
 * controller, while those without arguments need a live one. Opening while signed out goes through
 * a sign-in, then a post, then the leaderboard. A single controller is kept across scene loads and
 * posts again after later ones.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "fixture.h"
#include "game/services/LeaderbordController.h"

using services::SignInStatus;

namespace {

class LeaderboardTest : public ServicesTest {
protected:
    const std::string board = testSettings().playService.leaderboard_vantor_run;
    // Runs no frame: the static instance is set as the component is added, while the service is
    // activated in the first frame after that.
    LeaderbordController& controller() { return world.createObject("Leaderboard").add<LeaderbordController>(); }
};

// Posting is silent about a missing sign-in except for the log line. Only opening the leaderboard
// may ask the player to sign in.
TEST_F(LeaderboardTest, PostingWhileSignedOutSendsNothingAndStartsNoSignIn) {
    prefs.setInt("Vantor Run", 50);
    LeaderbordController::PostScore(world);
    frames(1);
    EXPECT_TRUE(log.has("User not authenticated. Cannot post score."));
    EXPECT_TRUE(games->reported.empty());
    EXPECT_EQ(games->signInRequests, 0);
}

// When stored is false the preference is left unset and best is ignored.
struct PostCase {
    const char* name;
    bool stored;
    int best;
    bool accepted;
    int64_t posted;
    const char* line;
};
// GoogleTest prints the case through this, by name instead of as raw bytes.
void PrintTo(const PostCase& c, std::ostream* os) { *os << c.name; }

class PostTable : public LeaderboardTest, public ::testing::WithParamInterface<PostCase> {};

TEST_P(PostTable, PostsTheStoredBest) {
    const PostCase& c = GetParam();
    games->signedIn = true;
    // Scripted before the post, since the client takes its answer from this list.
    games->reportAnswers = {c.accepted};
    if (c.stored) prefs.setInt("Vantor Run", c.best);
    LeaderbordController::PostScore(world);
    EXPECT_FALSE(log.has(c.line));  // only once the service has answered
    frames(1);
    ASSERT_EQ(games->reported.size(), 1u);
    // A recorded report is a pair: the score first, then the board id.
    EXPECT_EQ(games->reported[0].first, c.posted);
    EXPECT_EQ(games->reported[0].second, board);
    EXPECT_TRUE(log.has(c.line));
}

// NothingStored expects 0, so a missing best is still posted and not skipped. Rejected sends its 7
// like the others and differs only in the line logged afterwards.
INSTANTIATE_TEST_SUITE_P(Posts, PostTable,
                         ::testing::Values(PostCase{"NothingStored", false, 0, true, 0, "Score posted successfully!"},
                                           PostCase{"Accepted", true, 42, true, 42, "Score posted successfully!"},
                                           PostCase{"Rejected", true, 7, false, 7, "Failed to post score"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A post reads the best stored at the time of the call (a run's own score never reaches it).
TEST_F(LeaderboardTest, EachPostReadsTheBestStoredThen) {
    games->signedIn = true;
    prefs.setInt("Vantor Run", 90);
    LeaderbordController::PostScore(world);
    prefs.setInt("Vantor Run", 95);  // a new best stored later is the next post's
    // Both posts are made before any frame runs. If the score were read at delivery, both would
    // carry 95.
    LeaderbordController::PostScore(world);
    frames(1);
    ASSERT_EQ(games->reported.size(), 2u);
    EXPECT_EQ(games->reported[0].first, 90);
    EXPECT_EQ(games->reported[1].first, 95);
}

TEST_F(LeaderboardTest, SignedInOpensAtOnce) {
    games->signedIn = true;
    LeaderbordController::OpenLeaderBordScore(world);
    EXPECT_EQ(games->leaderboardsShown, std::vector<std::string>{board});
    EXPECT_EQ(games->signInRequests, 0);
}

TEST_F(LeaderboardTest, SignedOutSignsInPostsTheStoredBestAndOpens) {
    prefs.setInt("Vantor Run", 30);
    LeaderbordController::OpenLeaderBordScore(world);
    // No answer is scripted yet, so the request stays open and the test can see that nothing is
    // posted or shown in the meantime.
    EXPECT_EQ(games->signInRequests, 1);
    EXPECT_TRUE(games->leaderboardsShown.empty());
    EXPECT_TRUE(games->reported.empty());
    games->signInAnswers = {SignInStatus::Success};
    // Answers the waiting request with the status set just above.
    games->answerPending();
    frames(1);
    // The board opens with the player on it: the best went up right after the sign-in.
    EXPECT_EQ(games->leaderboardsShown, std::vector<std::string>{board});
    ASSERT_EQ(games->reported.size(), 1u);
    EXPECT_EQ(games->reported[0].first, 30);
}

TEST_F(LeaderboardTest, FailedSignInShowsNothingAndLogsTheStatus) {
    // The answers are used up in order, one for each of the two requests.
    games->signInAnswers = {SignInStatus::Canceled, SignInStatus::InternalError};
    LeaderbordController::OpenLeaderBordScore(world);
    LeaderbordController::OpenLeaderBordScore(world);
    frames(1);
    const int canceled = at("Authentication failed: Canceled");
    // at() gives -1 for a missing line, so this must hold before the order is compared. A missing
    // second line then fails the comparison as well.
    ASSERT_GE(canceled, 0);
    EXPECT_GT(at("Authentication failed: InternalError"), canceled);
    EXPECT_TRUE(games->leaderboardsShown.empty());
    EXPECT_FALSE(games->signedIn);
}

TEST_F(LeaderboardTest, OneControllerForTheWholeRunPostingAfterEveryLaterSceneLoad) {
    games->signedIn = true;
    prefs.setInt("Vantor Run", 5);
    // Home brings its own controller each time it loads, so loading it again creates a duplicate
    // that has to remove itself. GamePlay has none and relies on the one that was kept.
    world.addScene(1, "Home", [](engine::World& w) { w.createObject("Leaderboard").add<LeaderbordController>(); });
    world.addScene(2, "GamePlay", [](engine::World& w) { w.createObject("Run"); });
    world.loadScene(1);
    frames(1);
    LeaderbordController* first = LeaderbordController::instance.get();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(games->activations, 1);
    EXPECT_TRUE(games->reported.empty());  // not for the scene it came with

    // Five loads, three of them of Home and the last a reload of the scene already running. Each
    // must give exactly one post, so the total is 5.
    const int loads[] = {2, 1, 2, 1, 1};
    for (int scene : loads) {
        world.loadScene(scene);
        frames(1);
    }
    EXPECT_EQ(LeaderbordController::instance.get(), first);
    EXPECT_EQ(world.findAll<LeaderbordController>(true).size(), 1u);
    EXPECT_EQ(games->activations, 1);
    EXPECT_EQ(games->reported.size(), std::size(loads));
    // The last post needs one more frame before its answer is logged.
    frames(1);
    EXPECT_EQ(std::count_if(log.lines().begin(), log.lines().end(),
                            [](const engine::LogLine& l) { return l.text == "Score posted successfully!"; }),
              static_cast<long>(std::size(loads)));
}

TEST_F(LeaderboardTest, ASecondControllerDestroysItsOwnObject) {
    auto& first = controller();
    auto& dup = world.createObject("Leaderboard copy");
    dup.add<LeaderbordController>();
    // The duplicate is gone as soon as it is added, before any frame, so it never gets to activate
    // the service a second time.
    EXPECT_FALSE(dup.alive());
    EXPECT_EQ(LeaderbordController::instance.get(), &first);
    frames(1);
    EXPECT_EQ(games->activations, 1);
    // The surviving object is marked to outlive scene loads, which lets the instance stay valid
    // from scene to scene.
    EXPECT_TRUE(first.object().keepAlive());
}

TEST_F(LeaderboardTest, StaticFormsWithoutAControllerSayWhy) {
    // With no controller there is no world to work on, so these forms log an error and return.
    LeaderbordController::PostScore();
    LeaderbordController::OpenLeaderBordScore();
    EXPECT_TRUE(log.hasError("No leaderboard controller is live; the score is not posted."));
    EXPECT_TRUE(log.hasError("No leaderboard controller is live; the leaderboard is not shown."));
    auto& c = controller();
    (void)c;
    games->signedIn = true;
    // The same call works as soon as a controller has been added, without a frame in between.
    LeaderbordController::OpenLeaderBordScore();
    EXPECT_EQ(games->leaderboardsShown.size(), 1u);
}

}  // namespace
