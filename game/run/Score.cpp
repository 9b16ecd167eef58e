/*
 * Counts a point for each second of running, keeps the best score in the preferences and fills the
 * board's labels. The points come from the Counting routine, while update() turns a new best into
 * a label and a stored value and, outside a run, hands over the purse to be saved. start() loads
 * the stored best before counting begins, or the first point would pass for a record.
 */
#include "game/run/Score.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <string>
#include <string_view>

#include "engine/core/time.h"
#include "engine/prefs/pref_store.h"
#include "game/run/Collectoranddestroyer.h"
#include "game/run/GameController.h"
#include "game/run/Obstical.h"
#include "game/run/RunRecord.h"
#include "game/services/LeaderbordController.h"

engine::Ref<Score> Score::instance;

namespace {
void show(const engine::Ref<engine::Text>& label, std::string_view text) {
    if (engine::Text* t = label.get()) t->setText(text);
}

// A prefix and a number, composed on the stack (the label keeps its own storage).
void show(const engine::Ref<engine::Text>& label, std::string_view prefix, int number) {
    // The prefix is cut to 48 characters, which leaves 16 for the number; a 32-bit int takes at
    // most 11.
    std::array<char, 64> buf;
    const size_t n = std::min(prefix.size(), buf.size() - 16);
    std::copy_n(prefix.data(), n, buf.data());
    const auto end = std::to_chars(buf.data() + n, buf.data() + buf.size(), number).ptr;
    show(label, std::string_view(buf.data(), size_t(end - buf.data())));
}

bool running() { return Obstical::tabToStart && !Collectoranddestroyer::isGameOver; }
}  // namespace

void Score::awake() { instance = this; }

void Score::onEnable() {
    if (started_) startCounting();
}

void Score::start() {
    // On a first launch this stores a best of 0, so the key exists for the test below and the
    // label shows 0.
    ScoreUploadOnLeaderBord();
    if (prefs().hasKey(GameController::kBestScoreKey)) {
        highScoreCount = prefs().getInt(GameController::kBestScoreKey);
        showBest();
    }
    xpPointCount = RunRecord::Coins();
    show(xpPontText, std::to_string(xpPointCount));
    started_ = true;
    startCounting();
}

void Score::update() {
    if (scoreCount > highScoreCount) {
        // Must come before highScoreCount is raised: it compares the same two numbers and would
        // post nothing once they are equal.
        ScoreUploadOnLeaderBord();
        highScoreCount = scoreCount;
        showBest();
        prefs().setInt(GameController::kBestScoreKey, highScoreCount);
    }
    if (!running()) {
        RunRecord::SavePurse(world(), xpPointCount);
        show(gameOverXpPont, std::to_string(xpPointCount));
    }
}

void Score::startCounting() { startRoutine(Counting(++countingGeneration_)); }

// First in the frame it was started, then once in every frame; a newer one (the board enabled
// again) replaces it.
engine::Routine Score::Counting(unsigned generation) {
    co_await engine::WaitSeconds{0.0f};
    // Each start raises the generation, so an older routine ends at its next wake instead of
    // counting points twice.
    while (generation == countingGeneration_) {
        if (enabled()) countPoint();
        co_await engine::WaitNextFrame{};
    }
}

void Score::countPoint() {
    if (!running()) return;
    timer -= time().deltaTime;
    // Strictly below zero: at 0.25 seconds a frame the timer is 0 after four frames and the point
    // falls in the fifth.
    if (timer < 0.0f) {
        ++scoreCount;
        show(score, std::to_string(scoreCount));
        show(gameOver_score, std::to_string(scoreCount));
        timer = 1.0f;
    }
}

void Score::ScoreUploadOnLeaderBord() {
    engine::PrefStore& p = prefs();
    if (!p.hasKey(GameController::kBestScoreKey)) {
        p.setInt(GameController::kBestScoreKey, 0);
        return;
    }
    if (scoreCount > highScoreCount) {
        p.setInt(GameController::kBestScoreKey, scoreCount);
        LeaderbordController::PostScore(world());
    }
}

void Score::showBest() {
    show(highScore, kBestPrefix, highScoreCount);
    show(gameOver_highScore, {}, highScoreCount);
}
