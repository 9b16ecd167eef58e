#pragma once
// The score board: a second count of the run's points, the best score and the experience-point
// purse, the labels the run controller does not drive (best line, experience points, the
// game-over panel's numbers), and the game-over panel itself.
//
// Per frame: the best and the purse in update(); the point in the routine step, after every
// behaviour's update, where the run controller counts its own. The tap that starts a run is heard
// in the course's update, so a keeper counting in update() would start a frame later than the
// controller when the scene updates it before the course: a run that ends in the frame after a
// point would show a point less on the panel than on the heads-up display.
#include "engine/core/behaviour.h"
#include "engine/core/routine.h"
#include "engine/ui/graphic.h"

class Score : public engine::Behaviour {
public:
    static constexpr const char* kBestPrefix = "Best Score : ";

    // The score board created last.
    static engine::Ref<Score> instance;

    // Scene settings.
    engine::Ref<engine::Text> score;
    engine::Ref<engine::Text> xpPontText;
    engine::Ref<engine::Text> gameOverXpPont;
    engine::Ref<engine::Text> gameOver_score;
    engine::Ref<engine::Text> highScore;
    engine::Ref<engine::Text> gameOver_highScore;
    engine::Ref<engine::Object> gameOverPannerl;  // hidden until the game over shows it

    int scoreCount = 0;
    int xpPointCount = 0;
    int highScoreCount = 0;
    float timer = 1.0f;  // seconds until the next point

    void ScoreUploadOnLeaderBord();

protected:
    void awake() override;
    void onEnable() override;
    void start() override;
    void update() override;

private:
    void showBest();
    void countPoint();
    void startCounting();
    engine::Routine Counting(unsigned generation);

    bool started_ = false;
    unsigned countingGeneration_ = 0;
};
