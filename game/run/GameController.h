#pragma once
// The run controller of the game-play scene: creates the chosen runner, flips it between the upper
// and the lower side of the track on each new tap, drives its animator, counts a point per second
// of running, keeps and posts the best score, shows the score and the purse on the heads-up
// display, saves the purse (while a run goes on, every few seconds), plays the death sequence and
// the opening reveal.
//
// Per frame: FlipPlayer in update(); UpdateScore after every behaviour's update of the frame, so
// its save of the purse is the frame's last and the coins picked up reach the save file even when
// the score board (which saves its own purse) is updated later.
#include <functional>

#include "engine/core/behaviour.h"
#include "engine/core/event.h"
#include "engine/core/routine.h"
#include "engine/render/animation.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect.h"
#include "game/run/TrackGeometry.h"

class GameController : public engine::Behaviour {
public:
    using PlayerDeadDelegate = std::function<void()>;

    static constexpr const char* kBestScoreKey = "Vantor Run";
    static constexpr const char* kAvatarTemplate = "Prefabes/Marshmellow/CharacterGameplay/Marshmallo_";
    static constexpr int kAvatarCount = 10;  // every runner the shop sells, 0-9
    static constexpr float kUpperY = TrackGeometry::kTop;
    static constexpr float kLowerY = TrackGeometry::kBottom;

    // The live controller of the game-play scene.
    static engine::Ref<GameController> instance;
    // Raised at the end of the death sequence; handlers run in the order they were added.
    static engine::Event<> PlayerDeadDelegateEvent;

    // Scene settings.
    engine::Ref<engine::UIRect> imgShowScene;  // the reveal image
    float transitionSpeed = 0.0f;              // growth of its width and height per second
    engine::Ref<engine::Object> playerParent;  // the runner's holder: flips move and mirror it
    engine::Ref<engine::Text> scoreTxt;        // heads-up score
    engine::Ref<engine::Text> coinsTxt;        // heads-up purse

    float transWidth = 0.0f;
    float transHeight = 0.0f;
    engine::Ref<engine::Object> currentPlayer;
    bool switchDirection = false;  // true while the runner is on the lower side
    engine::Ref<engine::Animator> anim;
    int index = 0;  // walk flag: 1 once the run is going and the walk was asked for; flips need it
    int scoreCount = 0;
    int highScoreCount = 0;
    int coinCount = 0;
    float timer = 1.0f;  // seconds until the next point

    int Score() const { return scoreCount; }
    void Score(int v) { scoreCount = v; }
    int Coins() const { return coinCount; }
    void Coins(int v) { coinCount = v; }

    void MakeSingleton();
    void Spawnplayer();
    void UpdateScoreOnStart();
    void FlipPlayer();
    void UpdateScore();
    void ScoreUploadOnLeaderBord();
    void PlayerDied();
    engine::Routine PlayerDiedAnimation();
    void GameStartSceneTransition();

protected:
    void awake() override;
    void onEnable() override;
    void start() override;
    void update() override;

private:
    void startLateStep();
    bool pressOnButton() const;
    engine::Routine LateStep(unsigned generation);

    bool started_ = false;
    unsigned lateStepGeneration_ = 0;
};
