// The two score keepers: best score stored and posted, and the purse that reaches the save file.
#include <sys/stat.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <tuple>
#include <vector>

#include "game/progress/DataEncriptionDecription.h"
#include "game/run/GameOverStory.h"
#include "tests/game/run/run_fixture.h"

namespace run_test {
namespace {

TEST_F(RunTest, FirstStartCreatesTheBestScoreKeyWithZero) {
    makeCourse();
    makeController();
    Score& board = makeBoard();
    step();
    EXPECT_TRUE(prefs.hasKey("Vantor Run"));
    EXPECT_EQ(prefs.getInt("Vantor Run", -1), 0);
    EXPECT_EQ(text(board.highScore), "Best Score : 0");
    EXPECT_EQ(text(board.gameOver_highScore), "0");
    EXPECT_TRUE(games->reported.empty());
}

TEST_F(RunTest, ControllerStoresAndPostsOncePerNewBestPoint) {
    prefs.setInt("Vantor Run", 5);
    makeCourse();
    GameController& gc = makeController();
    step();
    EXPECT_EQ(gc.highScoreCount, 5);
    press();

    ASSERT_TRUE(stepUntil([&] { return gc.scoreCount == 5; }));
    step(3);
    EXPECT_TRUE(games->reported.empty());  // equalling the best is not a new one

    ASSERT_TRUE(stepUntil([&] { return gc.scoreCount == 6; }));
    step();
    EXPECT_EQ(prefs.getInt("Vantor Run"), 6);
    ASSERT_EQ(games->reported.size(), 1u);
    EXPECT_EQ(games->reported[0].first, 6);

    ASSERT_TRUE(stepUntil([&] { return gc.scoreCount == 7; }));
    step(3);
    EXPECT_EQ(prefs.getInt("Vantor Run"), 7);
    ASSERT_EQ(games->reported.size(), 2u);
    EXPECT_EQ(games->reported[1].first, 7);
}

TEST_F(RunTest, BoardShowsStoresAndPostsANewBest) {
    prefs.setInt("Vantor Run", 12);
    makeCourse();
    Score& board = makeBoard();
    step();
    EXPECT_EQ(text(board.highScore), "Best Score : 12");
    EXPECT_EQ(text(board.gameOver_highScore), "12");
    press();

    ASSERT_TRUE(stepUntil([&] { return board.scoreCount == 13; }));
    EXPECT_EQ(text(board.score), "13");
    EXPECT_EQ(text(board.gameOver_score), "13");
    EXPECT_EQ(text(board.highScore), "Best Score : 12");  // changes in the frame after the point
    step();
    EXPECT_EQ(text(board.highScore), "Best Score : 13");
    EXPECT_EQ(text(board.gameOver_highScore), "13");
    EXPECT_EQ(prefs.getInt("Vantor Run"), 13);
    ASSERT_EQ(games->reported.size(), 1u);
    EXPECT_EQ(games->reported[0].first, 13);
}

// The two keepers count the same run: in every frame they hold the same points, and the panel, the
// heads-up display, the stored best and the "new best" line agree when the run ends, at any moment
// of a second and at any frame rate, whichever keeper the scene updates before the course (the
// course hears the tap that starts the run).
// Parameters: frames per second; whether the board is created (and updated) before the course, as
// the game-play scene makes it; when the spike is met, counted from the controller's second point.
enum class Moment { NextFrame, HalfASecond, FrameBeforeASecond, ASecond };

class KeepersAgreeTest : public RunTest, public ::testing::WithParamInterface<std::tuple<int, bool, Moment>> {
protected:
    KeepersAgreeTest() : RunTest(1.0f / static_cast<float>(std::get<0>(GetParam()))) {}

    static int framesAfterPoint(int perSecond, Moment m) {
        switch (m) {
            case Moment::NextFrame:
                return 0;
            case Moment::HalfASecond:
                return perSecond / 2;
            case Moment::FrameBeforeASecond:
                return perSecond - 1;
            case Moment::ASecond:
                return perSecond;
        }
        return 0;
    }
};

TEST_P(KeepersAgreeTest, BothKeepersCountTheSamePointsInEveryFrame) {
    const auto [perSecond, boardFirst, moment] = GetParam();
    Score* board = boardFirst ? &makeBoard() : nullptr;
    makeCourse();
    GameController& gc = makeController();
    if (!board) board = &makeBoard();
    makeCatcher(board);
    engine::Object& badge = w.createObject("NewBest");
    GameOverStory& story = w.createObject("GameOverStory").add<GameOverStory>();
    story.controller = &gc;
    story.board = board;
    story.panel = board->gameOverPannerl;
    story.newBest = &badge;
    Pipe& spike = *makeSpike().get<Pipe>();
    step();

    auto agree = [&](const char* when) -> ::testing::AssertionResult {
        if (gc.scoreCount == board->scoreCount) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << when << ", frame " << w.time().frameCount << ": controller "
                                             << gc.scoreCount << ", board " << board->scoreCount;
    };
    engine::LogCapture cap;
    press();
    ASSERT_TRUE(agree("the run's first frame"));
    int frames = 0;
    for (; gc.scoreCount < 2 && frames < 3 * perSecond; ++frames) {
        step();
        ASSERT_TRUE(agree("running"));
    }
    ASSERT_EQ(gc.scoreCount, 2);
    for (int i = 0; i < framesAfterPoint(perSecond, moment); ++i) {
        step();
        ASSERT_TRUE(agree("running"));
    }

    spike.onTriggerEnter(colliderOf(*gc.currentPlayer));
    for (int i = 0; i < 2 * perSecond; ++i) {
        step();
        ASSERT_TRUE(agree("over"));
    }
    ASSERT_TRUE(board->gameOverPannerl->activeSelf());
    const std::string points = std::to_string(gc.scoreCount);
    EXPECT_EQ(text(gc.scoreTxt), points);
    EXPECT_EQ(text(board->score), points);
    EXPECT_EQ(text(board->gameOver_score), points);
    EXPECT_EQ(text(board->gameOver_highScore), points);
    EXPECT_EQ(prefs.getInt("Vantor Run"), gc.scoreCount);
    EXPECT_EQ(gc.highScoreCount, board->highScoreCount);
    EXPECT_TRUE(cap.has("New best score: " + points + "."));
}

std::string keepersCaseName(const ::testing::TestParamInfo<KeepersAgreeTest::ParamType>& info) {
    static const char* const moments[] = {"NextFrame", "HalfASecond", "FrameBeforeASecond", "ASecond"};
    const auto [perSecond, boardFirst, moment] = info.param;
    return std::to_string(perSecond) + "fps_" + (boardFirst ? "BoardFirst" : "CourseFirst") + "_Death" +
           moments[static_cast<int>(moment)];
}

INSTANTIATE_TEST_SUITE_P(FrameRatesAndMoments, KeepersAgreeTest,
                         ::testing::Combine(::testing::Values(30, 60, 144), ::testing::Bool(),
                                            ::testing::Values(Moment::NextFrame, Moment::HalfASecond,
                                                              Moment::FrameBeforeASecond, Moment::ASecond)),
                         keepersCaseName);

// Both keepers save their own purse while no run goes on. The controller's, with the coins picked
// up, must be the one in the save file, whichever keeper the scene created (and updates) first.
class PurseTest : public RunTest, public ::testing::WithParamInterface<bool> {};

TEST_P(PurseTest, CoinsPickedUpReachTheSaveFile) {
    makeCourse();
    GameController* gc = nullptr;
    Score* board = nullptr;
    if (GetParam()) {
        board = &makeBoard();
        gc = &makeController();
    } else {
        gc = &makeController();
        board = &makeBoard();
    }
    Collectoranddestroyer& xp = makeCatcher(board, "Mike");
    step();
    EXPECT_EQ(savedCoins(), kStartCoins);  // waiting: saved every frame
    press();

    engine::Object& runner = *gc->currentPlayer;
    Player& collector = *runner.get<Player>();
    for (int i = 0; i < 3; ++i) collector.onTriggerEnter(colliderOf(makeCoin()));
    xp.onTriggerEnter(colliderOf(runner));
    EXPECT_EQ(text(board->xpPontText), std::to_string(kStartCoins + 1));  // at once
    step();
    EXPECT_EQ(text(gc->coinsTxt), std::to_string(kStartCoins + 3));  // at the next update
    EXPECT_EQ(savedCoins(), kStartCoins);  // running: not yet, the save of the waiting frame was just now

    gc->PlayerDied();
    step();
    EXPECT_EQ(GameData::gameInfo->Coins(), kStartCoins + 3);
    EXPECT_EQ(savedCoins(), kStartCoins + 3);
    EXPECT_EQ(text(board->gameOverXpPont), std::to_string(kStartCoins + 1));
    stepSeconds(2.0f);
    EXPECT_EQ(savedCoins(), kStartCoins + 3);

    // The keepers disagree every frame; still the file is written at most once a frame, and not at
    // all once it holds the frame's last record (each durable write renames a new file in).
    auto inode = [&] {
        DataEncriptionDecription::Flush();
        struct stat st {};
        ::stat(DataEncriptionDecription::SaveFilePath().c_str(), &st);
        return st.st_ino;
    };
    const auto before = inode();
    step(30);
    EXPECT_EQ(inode(), before);
}

// What the save file holds now, read as it lies on disk: no waiting for the writer thread.
int coinsOnDisk() {
    std::ifstream in(DataEncriptionDecription::SaveFilePath(), std::ios::binary);
    std::vector<char> b((std::istreambuf_iterator<char>(in)), {});
    std::int32_t coins = -1;
    if (b.size() == 288u) std::memcpy(&coins, b.data() + 202, sizeof coins);
    return coins;
}

// A record run's coins and new best scores reach their files together within five seconds, at most
// one durable write of either in five seconds however many coins are picked up and points scored;
// at once when the run pauses or ends; and they are on disk before the application goes to the
// background or ends.
TEST_F(RunTest, ARecordRunWritesItsCoinsAndBestEveryFiveSecondsAndAtOncePausedOverOrQuit) {
    const std::string prefsFile = folder.str() + "/prefs.sqlite3";
    prefs.open(prefsFile);  // the best score goes to a file, as in the game
    makeCourse();
    GameController& gc = makeController();
    makeBoard();
    step();
    press();
    auto inode = [&] {
        DataEncriptionDecription::Flush();
        struct stat st {};
        ::stat(DataEncriptionDecription::SaveFilePath().c_str(), &st);
        return st.st_ino;
    };
    Player& collector = *gc.currentPlayer->get<Player>();
    int writes = 0;
    int lastSaved = kStartCoins;
    double lastWrite = -1.0;
    for (int frame = 0; frame < 160; ++frame) {  // 20 s, a coin every frame, a new best every second
        const auto before = inode();
        const int bestBefore = gc.highScoreCount;
        const bool heldBefore = prefs.changesHeld();
        collector.onTriggerEnter(colliderOf(makeCoin()));
        step();
        ASSERT_FALSE(Collectoranddestroyer::isGameOver);
        EXPECT_TRUE(prefs.holding());
        const bool fileWritten = inode() != before;
        const bool bestWritten = (heldBefore || gc.highScoreCount != bestBefore) && !prefs.changesHeld();
        EXPECT_EQ(fileWritten, bestWritten) << frame;
        if (fileWritten) {
            ++writes;
            EXPECT_GT(savedCoins(), lastSaved);
            lastSaved = savedCoins();
            if (lastWrite >= 0.0) {
                EXPECT_GE(w.time().realtimeSinceStartup - lastWrite, 5.0 - 1e-9) << frame;
            }
            lastWrite = w.time().realtimeSinceStartup;
        }
    }
    EXPECT_EQ(writes, 4);  // 5, 10, 15 and 20 s after the last save of the waiting frames
    EXPECT_GE(lastSaved, kStartCoins + 160 - 40);
    EXPECT_GE(gc.highScoreCount, 15);

    collector.onTriggerEnter(colliderOf(makeCoin()));
    ASSERT_TRUE(stepUntil([&] { return prefs.changesHeld(); }));  // the next best
    w.applicationPaused(true);
    EXPECT_EQ(coinsOnDisk(), gc.coinCount);
    EXPECT_FALSE(prefs.changesHeld());
    w.applicationPaused(false);
    // The run's own pause holds the world's time: the frame that holds it writes the coins.
    collector.onTriggerEnter(colliderOf(makeCoin()));
    step();
    EXPECT_NE(savedCoins(), gc.coinCount);
    w.time().timeScale = 0.0f;
    step();
    EXPECT_EQ(savedCoins(), gc.coinCount);
    w.time().timeScale = 1.0f;
    collector.onTriggerEnter(colliderOf(makeCoin()));
    ASSERT_TRUE(stepUntil([&] { return prefs.changesHeld(); }));  // the next best
    const auto beforeQuit = inode();
    w.applicationQuitting();
    EXPECT_EQ(coinsOnDisk(), gc.coinCount);
    const auto afterQuit = inode();
    EXPECT_NE(afterQuit, beforeQuit);
    EXPECT_EQ(engine::PrefStore(prefsFile).getInt("Vantor Run"), gc.highScoreCount);
    // Nothing new: an end or a pause writes nothing.
    w.applicationQuitting();
    w.applicationPaused(true);
    EXPECT_EQ(inode(), afterQuit);

    // Game over: the store stops holding and everything is written in that frame.
    collector.onTriggerEnter(colliderOf(makeCoin()));
    ASSERT_TRUE(stepUntil([&] { return prefs.changesHeld(); }));
    gc.PlayerDied();
    step();
    EXPECT_FALSE(prefs.holding());
    EXPECT_FALSE(prefs.changesHeld());
    EXPECT_EQ(savedCoins(), gc.coinCount);
    EXPECT_FALSE(engine::Log::contains("Exception is detected On Encription...", engine::LogLevel::Error));
}

INSTANTIATE_TEST_SUITE_P(CreationOrder, PurseTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "BoardFirst" : "ControllerFirst"; });

}  // namespace
}  // namespace run_test
