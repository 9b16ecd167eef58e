#pragma once
// Small game-play fixtures built in code: a run controller with its holder, labels and runner
// templates, a course, a score board with its panel, catchers, spikes and coins. Services are the
// scripted clients (signed in, so every post is counted), the preference store lives in memory and
// the save file goes to a fresh temporary folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/device.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/moving_body.h"
#include "engine/prefs/pref_store.h"
#include "engine/render/animation.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect.h"
#include "game/frontend/ManuContoller.h"
#include "game/frontend/SoundManager.h"
#include "game/progress/ChcekObjectLockOrUnlock.h"
#include "game/progress/DataEncriptionDecription.h"
#include "game/progress/GameData.h"
#include "game/run/Collectoranddestroyer.h"
#include "game/run/GameController.h"
#include "game/run/Obstcialsmove.h"
#include "game/run/Obstical.h"
#include "game/run/Pipe.h"
#include "game/run/Player.h"
#include "game/run/Score.h"
#include "game/services/GoogleAdMobController.h"
#include "game/services/ServiceClients.h"
#include "tests/support/game_world.h"
#include "tests/support/scripted_clients.h"

namespace run_test {

inline std::string text(const engine::Ref<engine::Text>& label) { return label ? label->text() : "<no label>"; }

inline std::shared_ptr<const engine::AnimatorController> runnerAnimations() {
    static const auto controller = [] {
        auto c = std::make_shared<engine::AnimatorController>("Runner");
        c->addState("PlayerIdle", "").addState("PlayerWalk", "").addState("PlayerDead", "");
        c->addBool("IsWalk").addBool("IsDead");
        c->addTransition({"PlayerIdle", "PlayerWalk", {{"IsWalk", true}}});
        c->addTransition({"", "PlayerDead", {{"IsDead", true}}});
        return c;
    }();
    return controller;
}

class RunTest : public ::testing::Test, public test_support::GameWorld {
protected:
    static constexpr float kDt = 0.125f;  // exact in binary, so timers land where the tests say
    static constexpr int kStartCoins = 40;
    static constexpr glm::vec3 kFarAway{-100.0f, 50.0f, 0.0f};

    explicit RunTest(float dt = kDt)
        : GameWorld({.dt = dt, .folderPrefix = "vr-run-test", .scriptedServices = services::ServiceSettings{}}) {
        w.time().maxDeltaTime = 0.25f;  // frames of kDt are not capped
        games->signedIn = true;

        // The avatar-unlock component makes the save file and the current record, and holds the saver.
        w.createObject("Unlock").add<ChcekObjectLockOrUnlock>();
        step();
        GameData::gameInfo->Coins(kStartCoins);
    }

    // The runner template of one avatar: tagged "Player", a collider, the coin collector and the
    // animator on its first child.
    void addRunnerTemplate(int avatar) {
        w.registerTemplate(GameController::kAvatarTemplate + std::to_string(avatar),
                           [avatar](engine::World& world) -> engine::Object& {
                               engine::Object& root = world.createObject("Runner" + std::to_string(avatar));
                               root.setTag("Player");
                               root.add<engine::BoxCollider>(glm::vec2(0.4f, 0.4f));
                               root.add<engine::MovingBody>();
                               root.add<Player>();
                               engine::Object& body = world.createObject("Body", &root);
                               body.add<engine::Animator>().setController(runnerAnimations());
                               return root;
                           });
    }

    engine::Text& label(const std::string& name, engine::Object* parent = nullptr) {
        return w.createObject(name, parent).add<engine::Text>();
    }

    // With the runner templates of every avatar but missingRunner.
    GameController& makeController() {
        if (!runnersAdded_)
            for (int i = 0; i < GameController::kAvatarCount; ++i)
                if (i != missingRunner) addRunnerTemplate(i);
        runnersAdded_ = true;
        engine::BuildScope scope(w);
        engine::Object& o = w.createObject("GameController");
        GameController& gc = o.add<GameController>();
        engine::Object& holder = w.createObject("PlayerHolder");
        holder.transform().setPosition({0.0f, GameController::kUpperY, 0.0f});
        gc.playerParent = &holder;
        gc.scoreTxt = &label("ScoreTxt");
        gc.coinsTxt = &label("CoinsTxt");
        engine::Object& reveal = w.createObject("Reveal");
        gc.imgShowScene = &reveal.add<engine::UIRect>();
        gc.transitionSpeed = 1000.0f;
        return gc;
    }

    Obstical& makeCourse(std::vector<engine::Template> segments = {}) {
        engine::BuildScope scope(w);
        engine::Object& o = w.createObject("Course");
        Obstical& course = o.add<Obstical>();
        course.spikesPrefabs = std::move(segments);
        course.tabToStartText = &label("TapToStart");
        engine::Object& cam = w.createObject("Main Camera");
        course.mainCamera = &cam.add<engine::Camera>();
        return course;
    }

    Score& makeBoard() {
        engine::BuildScope scope(w);
        engine::Object& o = w.createObject("ScoreBoard");
        Score& board = o.add<Score>();
        board.score = &label("Score");
        board.xpPontText = &label("Xp");
        engine::Object& panel = w.createObject("GameOverPanel");
        panel.setActive(false);
        board.gameOverXpPont = &label("PanelXp", &panel);
        board.gameOver_score = &label("PanelScore", &panel);
        board.highScore = &label("Best");
        board.gameOver_highScore = &label("PanelBest", &panel);
        board.gameOverPannerl = &panel;
        return board;
    }

    // A catcher (or, tagged "Mike", an XP pickup) with a collider, reading the panel of `board`.
    Collectoranddestroyer& makeCatcher(Score* board, const std::string& tag = "Untagged") {
        engine::BuildScope scope(w);
        engine::Object& o = w.createObject(tag == "Mike" ? "XpPickup" : "Catcher");
        o.transform().setPosition(kFarAway);
        o.setTag(tag);
        o.add<engine::BoxCollider>();
        Collectoranddestroyer& c = o.add<Collectoranddestroyer>();
        c.myScore = board;
        return c;
    }

    // Spikes and coins are made far from the runner: the tests say when they touch.
    engine::Object& makeSpike(engine::Object* parent = nullptr) {
        engine::BuildScope scope(w);
        engine::Object& o = w.createObject("Spike", parent);
        o.transform().setPosition(kFarAway);
        o.add<engine::BoxCollider>();
        o.add<Pipe>();
        return o;
    }

    engine::Object& makeCoin(engine::Object* parent = nullptr) {
        engine::BuildScope scope(w);
        engine::Object& o = w.createObject("Coin", parent);
        o.transform().setPosition(kFarAway);
        o.setTag("Coins");
        o.add<engine::BoxCollider>();
        return o;
    }

    SoundManager& makeSoundManager() {
        engine::BuildScope scope(w);
        engine::AudioSystem::of(w).library().add({"music", 30.0f});
        engine::Object& o = w.createObject("SoundManager");
        SoundManager& s = o.add<SoundManager>();
        s.audioSource = &o.add<engine::AudioSource>(engine::AudioClip{"music"}, true);
        return s;
    }

    GoogleAdMobController& makeAdController() {
        engine::BuildScope scope(w);
        engine::Object& o = w.createObject("AdMob");
        o.setKeepAlive();
        return o.add<GoogleAdMobController>();
    }

    static engine::Collider& colliderOf(engine::Object& o) { return *o.get<engine::Collider>(); }

    void step(int n = 1) { frames(n); }
    // Steps until the condition holds (at most `limit` frames); false if it never did.
    template <class F>
    bool stepUntil(F done, int limit = 400) {
        for (int i = 0; i < limit && !done(); ++i) step();
        return done();
    }
    void stepSeconds(float seconds) { step(static_cast<int>(seconds / kDt + 0.5f)); }
    void press() {
        w.input().pointerPress({10.0f, 10.0f});
        step();
    }
    void release() {
        w.input().pointerRelease({10.0f, 10.0f});
        step();
    }
    void tap() {
        press();
        release();
    }

    int missingRunner = -1;

private:
    bool runnersAdded_ = false;
};

}  // namespace run_test
