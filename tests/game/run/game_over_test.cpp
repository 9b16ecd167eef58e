// Contacts and the game over: coins, spikes, the panel, vibration and the interstitial cadence.
#include <algorithm>

#include "engine/physics/physics_system.h"
#include "tests/game/run/run_fixture.h"

namespace run_test {
namespace {

using engine::LogCapture;

// Compares the whole text of each captured line, so a line that merely contains the words is not
// counted. The count is what shows that something was logged once and not twice.
int countLines(const LogCapture& cap, const std::string& line) {
    return static_cast<int>(std::count_if(cap.lines().begin(), cap.lines().end(),
                                          [&](const engine::LogLine& l) { return l.text == line; }));
}

TEST_F(RunTest, RunnerPicksUpEachShownCoinOnce) {
    makeCourse();
    GameController& gc = makeController();
    step();
    press();
    engine::Object& coin = makeCoin();
    // Placed on the runner, so the pickup goes through the real physics contact and not through a
    // direct handler call.
    coin.transform().setPosition(gc.currentPlayer->transform().position());
    step(2);  // the contact is heard at the next physics step
    EXPECT_EQ(gc.coinCount, kStartCoins + 1);
    EXPECT_FALSE(coin.activeSelf());
    // Five more frames at the same spot: the coin went inactive when it was taken, so the count
    // must stay at 41.
    step(5);
    EXPECT_EQ(gc.coinCount, kStartCoins + 1);

    // The pickup lies far from the runner, so its contact is made by calling the handler directly.
    // Its tag is "Mike" and not "Coins", and the collector must neither count it nor hide it.
    engine::Object& xp = makeCatcher(nullptr, "Mike").object();  // not a coin
    gc.currentPlayer->get<Player>()->onTriggerEnter(colliderOf(xp));
    EXPECT_EQ(gc.coinCount, kStartCoins + 1);
    EXPECT_TRUE(xp.activeSelf());
}

TEST_F(RunTest, TwoSpikeContactsInOneDeathGiveOnePanelOneVibrationOneInterstitial) {
    // Starting at 4 makes this one game over due for an interstitial, without playing the runs
    // before it.
    ManuContoller::intertialAdsCounter = 4;
    makeSoundManager();
    makeAdController();
    makeCourse();
    GameController& gc = makeController();
    Score& board = makeBoard();
    makeCatcher(&board);
    makeCatcher(&board, "Mike");  // every catcher hears the dead event
    ads->queueInterstitial(services::ScriptedAdClient::loaded());
    // A second loaded ad is at hand, so a repeated request would find one to show and the ledger
    // would count 2.
    ads->queueInterstitial(services::ScriptedAdClient::loaded());
    step();
    press();

    Pipe& spike = *makeSpike().get<Pipe>();
    Pipe& other = *makeSpike().get<Pipe>();
    spike.onTriggerEnter(colliderOf(makeCoin()));  // only the runner dies
    EXPECT_FALSE(Collectoranddestroyer::isGameOver);

    LogCapture cap;
    engine::Collider& runner = colliderOf(*gc.currentPlayer);
    spike.onTriggerEnter(runner);
    step(2);
    // Two frames of 0.125 s have passed, 0.25 s in all, so the runner and its collider still
    // exist. The first death's wait ends at 1 s and destroys the runner; the second's ends at
    // about 1.25 s and finds it gone. The 1.5 s that follow cover both.
    other.onTriggerEnter(runner);  // within the death's one-second wait
    stepSeconds(1.5f);

    EXPECT_TRUE(board.gameOverPannerl->activeSelf());
    EXPECT_EQ(device.vibrations, 1);
    EXPECT_EQ(ads->ledger().interstitialLoads, 1);
    EXPECT_EQ(ads->ledger().interstitialShows, 1);
    EXPECT_EQ(countLines(cap, "Intustitial Ads Are Done!!!"), 1);
    EXPECT_EQ(ManuContoller::intertialAdsCounter, 0);
    EXPECT_TRUE(cap.hasError("The runner to destroy is already gone."));  // the second sequence
}

TEST_F(RunTest, GameOverWithVibrationOffDoesNotVibrateAndKeepsItOff) {
    // Both keys are stored before the sound manager is created, so the choice is already in place
    // when it starts.
    prefs.setInt("IsGameStartedFirstTime", 1);
    prefs.setInt("IsVibrationOn", 0);
    makeSoundManager();
    GameController& gc = makeController();
    Score& board = makeBoard();
    makeCatcher(&board);
    step();
    gc.PlayerDied();
    stepSeconds(1.5f);
    // Shows that the game over really took place; otherwise zero vibrations would prove nothing.
    EXPECT_TRUE(board.gameOverPannerl->activeSelf());
    EXPECT_EQ(device.vibrations, 0);
    // The default of -1 tells a stored 0 from a key that has gone missing.
    EXPECT_EQ(prefs.getInt("IsVibrationOn", -1), 0);
}

TEST_F(RunTest, DeadEventShowsNothingUnlessOverAndHandlersFollowTheEnabledState) {
    Score& board = makeBoard();
    Collectoranddestroyer& catcher = makeCatcher(&board);
    step();
    GameController::PlayerDeadDelegateEvent.invoke();  // isGameOver is false
    EXPECT_FALSE(board.gameOverPannerl->activeSelf());

    // Set by hand, so from here on only the catcher's enabled state decides whether the event
    // opens the panel.
    Collectoranddestroyer::isGameOver = true;
    catcher.setEnabled(false);
    GameController::PlayerDeadDelegateEvent.invoke();
    EXPECT_FALSE(board.gameOverPannerl->activeSelf());
    // The first pass disables a catcher that is already disabled. If disabling did not remove the
    // handler, each enabling would add one more and a single event would run it several times;
    // with one catcher in the scene the size must stay 1.
    for (int i = 0; i < 3; ++i) {
        catcher.setEnabled(false);
        catcher.setEnabled(true);
    }
    EXPECT_EQ(GameController::PlayerDeadDelegateEvent.size(), 1u);
    GameController::PlayerDeadDelegateEvent.invoke();
    EXPECT_TRUE(board.gameOverPannerl->activeSelf());
}

// Eight runs, each one play action, one death and its game over. Returns the runs that asked for
// an interstitial.
class CadenceTest : public RunTest {
protected:
    std::vector<int> playEightRuns() {
        // The run scene is given as a builder, so the loop below has to look up the controller and
        // the spike again in each run and must not keep them from the run before.
        w.addScene(2, "GamePlay", [this](engine::World&) {
            makeCourse();
            makeController();
            Score& board = makeBoard();
            makeCatcher(&board);
            makeSpike();
        });
        engine::BuildScope scope(w);
        engine::Object& menuObject = w.createObject("Menu");
        // The menu is used in all eight runs, so it has to outlive the scene changes, as the ad
        // object does.
        menuObject.setKeepAlive();
        ManuContoller& menu = menuObject.add<ManuContoller>();
        makeAdController();
        // Closed by hand, because the loop below steps frames while the scope variable still
        // exists.
        scope.end();

        std::vector<int> asked;
        for (int run = 1; run <= 8; ++run) {
            // Loads are compared, not shows, so a run whose ad failed to load still counts as
            // having asked.
            const int before = ads->ledger().interstitialLoads;
            menu.Playbuttonfunc();
            step();
            tap();
            GameController* gc = GameController::instance.get();
            Pipe* spike = w.findFirst<Pipe>();
            // ASSERT macros need a function returning void; this one returns the runs, so it
            // records a failure and leaves the loop before anything null is used.
            if (!gc || !gc->currentPlayer || !spike) {
                ADD_FAILURE() << "run " << run << " has no runner or spike";
                break;
            }
            spike->onTriggerEnter(colliderOf(*gc->currentPlayer));
            // Longer than the one-second death wait, so each game over is complete before the next
            // play action.
            stepSeconds(1.5f);
            if (ads->ledger().interstitialLoads > before) asked.push_back(run);
        }
        return asked;
    }
};

TEST_F(CadenceTest, ShownInterstitialsComeEveryFourthRun) {
    // One ad for each expected show: run 4 takes the first and starts the count again, and run 8
    // takes the second, which leaves the counter at 0.
    for (int i = 0; i < 2; ++i) ads->queueInterstitial(services::ScriptedAdClient::loaded());
    EXPECT_EQ(playEightRuns(), (std::vector<int>{4, 8}));
    EXPECT_EQ(ManuContoller::intertialAdsCounter, 0);
}

TEST_F(CadenceTest, AFailedInterstitialIsTriedAgainAtTheNextGameOver) {
    // The answers are used in the order queued. Run 4 gets the failure, which must not reset the
    // count, so run 5 asks again; its ad is shown and only then does the count restart.
    ads->queueInterstitial(services::ScriptedAdClient::failed());
    ads->queueInterstitial(services::ScriptedAdClient::loaded());
    LogCapture cap;
    EXPECT_EQ(playEightRuns(), (std::vector<int>{4, 5}));
    EXPECT_TRUE(cap.has("Intertiatial Ads is not loaded...."));
    EXPECT_EQ(ManuContoller::intertialAdsCounter, 3);  // runs 6, 7 and 8
}

}  // namespace
}  // namespace run_test
