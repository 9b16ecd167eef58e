#pragma once
// The score board: a second count of the run's points, the best score and the experience-point
// purse, the labels the run controller does not drive (best line, experience points, the
// game-over panel's numbers), and the game-over panel itself.
#include "engine/core/behaviour.h"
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
    void start() override;
    void update() override;

private:
    void showBest();
};
