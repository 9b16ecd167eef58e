/*
 * Carries one run from spawn to death. start() creates the runner and loads the best score and the
 * purse, update() turns taps into flips, and a routine does the scoring after the updates.
 * Obstical::tabToStart and Collectoranddestroyer::isGameOver together say whether a run is going,
 * while index allows flips once the walk has been asked for. Spikes and coins reach the controller
 * through instance, calling PlayerDied or raising coinCount. Death changes both flags, waits a
 * second, destroys the runner and raises PlayerDeadDelegateEvent.
 */
#include "game/run/GameController.h"

#include <string>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/prefs/pref_store.h"
#include "engine/ui/ui_system.h"
#include "game/progress/GameData.h"
#include "game/run/Collectoranddestroyer.h"
#include "game/run/Obstical.h"
#include "game/run/RunPause.h"
#include "game/run/RunRecord.h"
#include "game/services/LeaderbordController.h"

engine::Ref<GameController> GameController::instance;
engine::Event<> GameController::PlayerDeadDelegateEvent;

namespace {
constexpr const char* kRevealTimer = "GameStartSceneTransition";
constexpr float kRevealFirst = 0.35f;
constexpr float kRevealPeriod = 0.015f;
constexpr float kRevealEnd = 3000.0f;
constexpr float kDeathWait = 1.0f;

bool running() { return Obstical::tabToStart && !Collectoranddestroyer::isGameOver; }
}  // namespace

// A press that went to a button of the heads-up display (pause) is that button's, not a flip.
bool GameController::pressOnButton() const {
    const engine::UISystem* ui = world().system<engine::UISystem>();
    return ui && ui->pressed() && input().pointerDown() && !input().pointerVirtual();
}

void GameController::awake() { MakeSingleton(); }

void GameController::MakeSingleton() {
    if (!instance) instance = this;
}

void GameController::onEnable() {
    // Until start() has loaded the best score there is nothing to compare with, so an earlier
    // enable starts no step and start() does it instead.
    if (started_) startLateStep();
}

void GameController::start() {
    // The runner has to exist first: UpdateScoreOnStart looks for its animator.
    Spawnplayer();
    UpdateScoreOnStart();
    started_ = true;
    startLateStep();
}

void GameController::update() { FlipPlayer(); }

void GameController::startLateStep() { startRoutine(LateStep(++lateStepGeneration_)); }

// Runs in the routine step, after every behaviour's update: first in the frame it was started,
// then once in every frame. A newer one (the controller enabled again) replaces it.
engine::Routine GameController::LateStep(unsigned generation) {
    co_await engine::WaitSeconds{0.0f};
    // Each start raises lateStepGeneration_, so an older loop finds a number that no longer
    // matches and ends. Two live loops would take deltaTime off the timer twice a frame.
    while (generation == lateStepGeneration_) {
        if (enabled()) UpdateScore();
        co_await engine::WaitNextFrame{};
    }
}

void GameController::Spawnplayer() {
    const int avatar = GameData::gameInfo ? GameData::gameInfo->savedSelectedPlayer() : 0;
    if (avatar < 0 || avatar >= kAvatarCount) {
        engine::Log::error("There is no runner for avatar " + std::to_string(avatar) + ".");
        return;
    }
    const engine::Template t = world().findTemplate(kAvatarTemplate + std::to_string(avatar));
    if (!t) return;  // findTemplate has logged it
    engine::Object* holder = playerParent.get();
    if (!holder) engine::Log::error("GameController has no player holder; the runner is placed at the root.");
    engine::Object* copy = world().instantiate(t, holder, transform().position(), transform().eulerAngles());
    if (!copy) return;
    // Replaces the position passed to instantiate: the runner sits at its holder's origin, and
    // flips then move and mirror the holder.
    copy->transform().setLocalPosition({0.0f, 0.0f, 0.0f});
    copy->setActive(true);
    currentPlayer = copy;
}

void GameController::UpdateScoreOnStart() {
    // With both counts still 0 this posts nothing; it only makes sure the best score key exists
    // before the read.
    ScoreUploadOnLeaderBord();
    if (prefs().hasKey(kBestScoreKey)) highScoreCount = prefs().getInt(kBestScoreKey);
    coinCount = RunRecord::Coins();
    if (engine::Text* t = coinsTxt.get()) t->setText(std::to_string(coinCount));
    // The animator is looked up on the runner's first child. Without it anim stays empty, index is
    // never set to 1 and no tap flips.
    if (engine::Object* runner = currentPlayer.get())
        if (engine::Transform* body = runner->transform().child(0)) anim = body->object().get<engine::Animator>();
    invokeRepeating(kRevealTimer, kRevealFirst, kRevealPeriod, [this] { GameStartSceneTransition(); });
}

void GameController::FlipPlayer() {
    engine::Object* holder = playerParent.get();
    // index is set further down, so it is still 0 on the tap that starts the run, and that tap
    // does not flip the runner as well.
    if (running() && index == 1 && input().pointerDown() && holder && !RunPause::Holding() && !pressOnButton()) {
        engine::Transform& tr = holder->transform();
        switchDirection = !switchDirection;
        tr.setLocalScale({1.0f, switchDirection ? -1.0f : 1.0f, 0.0f});
        tr.setPositionY(switchDirection ? kLowerY : kUpperY);
    }
    if (engine::Animator* a = anim.get()) {
        if (!Obstical::tabToStart) {
            a->play("PlayerIdle");
        } else if (!Collectoranddestroyer::isGameOver) {
            index = 1;
            a->setBool("IsWalk", true);
        }
    }
}

void GameController::UpdateScore() {
    // Stands before the running test, so a point gained in the last running frame is still stored.
    // The upload must come before the assignment: it compares the same two counts and would post
    // nothing once they were equal.
    if (scoreCount > highScoreCount) {
        ScoreUploadOnLeaderBord();
        highScoreCount = scoreCount;
        prefs().setInt(kBestScoreKey, highScoreCount);
    }
    if (!running()) {
        RunRecord::SavePurse(world(), coinCount);
        return;
    }
    timer -= time().deltaTime;
    // Exactly 0 is not enough and the remainder is dropped: with frames of 0.25 s the timer goes
    // 0.75, 0.5, 0.25, 0, -0.25, so the point comes on the fifth frame.
    if (timer < 0.0f) {
        ++scoreCount;
        if (engine::Text* t = scoreTxt.get()) t->setText(std::to_string(scoreCount));
        timer = 1.0f;
    }
    if (engine::Text* t = coinsTxt.get()) t->setText(std::to_string(coinCount));
    RunRecord::KeepPurse(world(), coinCount);  // the run's coins survive a kill or a closed window
}

void GameController::ScoreUploadOnLeaderBord() {
    engine::PrefStore& p = prefs();
    if (!p.hasKey(kBestScoreKey)) {
        p.setInt(kBestScoreKey, 0);
        return;
    }
    if (scoreCount > highScoreCount) {
        p.setInt(kBestScoreKey, scoreCount);
        LeaderbordController::PostScore(world());
    }
}

void GameController::PlayerDied() { startRoutine(PlayerDiedAnimation()); }

engine::Routine GameController::PlayerDiedAnimation() {
    Obstical::tabToStart = false;
    index = 0;
    Collectoranddestroyer::isGameOver = true;
    transform().setLocalScale({1.0f, 1.0f, 0.0f});
    // Undoes the mirroring of a runner that died on the lower side; the holder's height is left as
    // it is.
    if (engine::Object* holder = playerParent.get()) holder->transform().setLocalScale({1.0f, 1.0f, 0.0f});
    if (engine::Animator* a = anim.get()) a->setBool("IsDead", true);

    co_await engine::WaitSeconds{kDeathWait};

    // Cleared before the runner goes, so FlipPlayer stops driving its animator.
    anim = nullptr;
    if (engine::Object* runner = currentPlayer.get())
        runner->destroy();
    else
        engine::Log::error("The runner to destroy is already gone.");
    if (!PlayerDeadDelegateEvent.empty()) PlayerDeadDelegateEvent.invoke();
}

void GameController::GameStartSceneTransition() {
    engine::UIRect* image = imgShowScene.get();
    // The size is applied before it grows. At a transitionSpeed of 6000 and a deltaTime of 0.02 s
    // each call adds 120; 3000 is still shown, and the call that finds 3120 hides the image and
    // stops the timer. The speed must be above 0, or the timer never ends.
    if (transWidth <= kRevealEnd && transHeight <= kRevealEnd) {
        if (image) image->setSize({transWidth, transHeight});
        transWidth += transitionSpeed * time().deltaTime;
        transHeight += transitionSpeed * time().deltaTime;
        return;
    }
    if (image) image->object().setActive(false);
    cancelInvoke(kRevealTimer);
}
