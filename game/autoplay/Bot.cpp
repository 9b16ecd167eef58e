#include "game/autoplay/Bot.h"

#include <cstdio>
#include <optional>
#include <string>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/render/render_system.h"
#include "engine/ui/locate.h"
#include "game/content/content.h"
#include "game/content/gameplay_scene.h"
#include "game/run/Collectoranddestroyer.h"
#include "game/run/GameController.h"
#include "game/run/Obstical.h"
#include "game/run/Pipe.h"
#include "game/run/RunPause.h"

namespace autoplay {
namespace {

// What the service stand-ins put over the game, and the button that closes each. An advertisement
// card shows its close button only after a moment.
constexpr const char* kCloseButtons[] = {"AdClose", "SignInCancel", "LeaderboardClose", "IntroSkip"};
constexpr const char* kAdCard = "AdCardPanel";
constexpr const char* kHomePlay = "HomeCanvas/Play";
constexpr int kLookAroundFrames = 12;
constexpr double kButtonPatience = 0.5;  // seconds to let a pressed button act before pressing again
constexpr double kRevealWait = 1.2;      // a player looks at the scene before the first tap
constexpr double kPanelWait = 1.0;       // and at the game-over panel before playing again
constexpr float kSafety = 0.04f;         // world units kept from a spike beyond the next frame's move
// A player flips when the spike comes near: this long before it, at least this far from it.
constexpr float kLookTime = 0.45f;
constexpr float kLookMin = 0.6f;

// Where a finger taps to start and to flip: the middle of the lower half, clear of every button.
glm::vec2 tapSpot(engine::World& world) {
    const glm::vec2 size = engine::RenderSystem::of(world).screen().size();
    return {size.x * 0.5f, size.y * 0.75f};
}

std::string seconds(float s) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", double(s));
    return buf;
}

}  // namespace

void Bot::beforeFrame(engine::World& world) {
    // A tap is a press in one frame and the release in the next.
    if (pressed_) {
        world.input().pointerRelease(pressedAt_);
        pressed_ = false;
        return;
    }
    const double now = world.time().time;
    const int scene = world.activeScene().buildIndex;
    // A scene loaded again is a new one too (play again loads the game play anew).
    if (scene != scene_ || GameController::instance.get() != controller_.get()) {
        scene_ = scene;
        controller_ = GameController::instance;
        sceneSince_ = now;
        quietUntil_ = 0.0;
        runStarted_ = false;
        deathCounted_ = false;
        runTime_ = 0.0f;
    }
    if (now < quietUntil_) return;
    // What the services put over the game: a glance now and then while running, every frame
    // otherwise.
    const bool running = scene == content::kGamePlayScene && Obstical::tabToStart && !Collectoranddestroyer::isGameOver;
    if (!running || --lookAround_ <= 0) {
        lookAround_ = kLookAroundFrames;
        for (const char* close : kCloseButtons)
            if (pressButton(world, close)) return;
        if (engine::locateOnScreen(world, kAdCard)) return;  // its close button comes later
    }

    if (scene == content::kHomeScene) {
        pressButton(world, kHomePlay);
    } else if (scene == content::kGamePlayScene) {
        playRun(world);
    }
}

void Bot::playRun(engine::World& world) {
    GameController* gc = GameController::instance.get();
    Obstical* course = Obstical::instance.get();
    if (!gc || !course) return;
    // Paused (the window lost the focus): resume, then wait out the count.
    if (RunPause::Holding()) {
        pressButton(world, content::gameplay::kResumeButton);
        return;
    }

    if (Collectoranddestroyer::isGameOver) {
        if (!deathCounted_) {
            deathCounted_ = true;
            overSince_ = world.time().time;
            ++stats_.deaths;
            engine::Log::info("Autoplay: run " + std::to_string(stats_.runs) + " over after " + seconds(course->timer) +
                              " s at speed " + seconds(course->cameraMoveSpeed) + ", score " +
                              std::to_string(gc->scoreCount) + ".");
        }
        if (world.time().time - overSince_ >= kPanelWait) pressButton(world, content::gameplay::kPlayAgainButton);
        return;
    }
    if (!Obstical::tabToStart) {
        const engine::UIRect* reveal = gc->imgShowScene.get();
        const bool revealed = !reveal || !reveal->object().activeInHierarchy();
        if (revealed && world.time().time - sceneSince_ >= kRevealWait && !runStarted_) {
            press(world, tapSpot(world));
            runStarted_ = true;
            ++stats_.runs;
            engine::Log::info("Autoplay: run " + std::to_string(stats_.runs) + " started.");
        }
        return;
    }

    runTime_ = course->timer;
    if (runTime_ > stats_.longestRun) stats_.longestRun = runTime_;
    const engine::Object* runner = gc->currentPlayer.get();
    const engine::Collider* body = runner ? runner->get<engine::Collider>() : nullptr;
    if (!body || gc->index != 1) return;  // flips work once the walk has started

    // The spike ahead that the runner has not passed yet: if it is on the runner's side and near,
    // flip. The check of the course keeps the other side free up to it and a flip's distance beyond.
    const float speed = course->cameraMoveSpeed;
    const float reach = speed * world.time().deltaTime + kSafety;
    const float near = speed * kLookTime + kLookMin;
    const engine::Bounds me = body->bounds();
    if (learnt_.get() != course) learnCourse(*course);
    const content::run::Side mySide = gc->switchDirection ? content::run::Side::Bottom : content::run::Side::Top;
    const Spike* next = nullptr;
    float nextX = 0.0f;
    for (const Spike& s : spikes_) {
        const engine::Collider* c = s.collider.get();
        if (!c || !c->object().activeInHierarchy()) continue;
        const engine::Bounds b = c->bounds();
        if (b.max.x + reach < me.min.x) continue;  // behind
        if (!next || b.min.x < nextX) {
            next = &s;
            nextX = b.min.x;
        }
    }
    if (next && next->side == mySide && nextX - me.max.x < near) {
        press(world, tapSpot(world));
        ++stats_.flips;
    }
}

void Bot::learnCourse(Obstical& course) {
    learnt_ = &course;
    spikes_.clear();
    for (const auto& ref : course.spikes) {
        const engine::Object* segment = ref.get();
        if (!segment) continue;
        for (const engine::Transform* child : segment->transform().children())
            if (engine::Collider* c = child->object().get<engine::Collider>(); c && child->object().get<Pipe>()) {
                const engine::Bounds b = c->bounds();
                spikes_.push_back({c, b.center().y > content::run::kTrackMiddle ? content::run::Side::Top
                                                                                : content::run::Side::Bottom});
            }
    }
}

bool Bot::pressButton(engine::World& world, const char* name) {
    const std::optional<glm::vec2> at = engine::locateOnScreen(world, name);
    if (!at) return false;
    press(world, *at);
    quietUntil_ = world.time().time + kButtonPatience;
    return true;
}

void Bot::press(engine::World& world, glm::vec2 at) {
    world.input().pointerMove(at);
    world.input().pointerPress(at);
    pressed_ = true;
    pressedAt_ = at;
}

}  // namespace autoplay
