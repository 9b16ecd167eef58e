/*
 * Moves between three states: Off, Paused and Counting. Pause() sets the time scale to 0, Resume()
 * only starts the count, and update() restores the scale when the count runs out. show() derives
 * overlay, button and counter from the state, and Holding() lets the run's input ask for it.
 */
#include "game/run/RunPause.h"

#include <cmath>
#include <string>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "game/run/Collectoranddestroyer.h"
#include "game/run/Obstical.h"

engine::Ref<RunPause> RunPause::instance;

namespace {
bool running() { return Obstical::tabToStart && !Collectoranddestroyer::isGameOver; }

void setShown(const engine::Ref<engine::Object>& o, bool on) {
    if (engine::Object* p = o.get(); p && p->activeSelf() != on) p->setActive(on);
}
}  // namespace

bool RunPause::Holding() {
    const RunPause* p = instance.get();
    return p && p->isActiveAndEnabled() && p->state_ != State::Off;
}

void RunPause::awake() { instance = this; }

void RunPause::onEnable() {
    // Reported between frames (the window's events): the overlay is up in the next frame shown.
    pauseHandler_ = world().applicationPause().add([self = engine::Ref<RunPause>(this)](bool paused) {
        // Only the loss of focus acts; coming back leaves the overlay up until the player resumes.
        if (RunPause* p = self.get(); p && paused) p->Pause();
    });
    show();
}

void RunPause::onDisable() {
    world().applicationPause().remove(pauseHandler_);
    pauseHandler_ = 0;
    hold(false);  // a scene left from the overlay (home) leaves nothing held
    state_ = State::Off;
}

void RunPause::Pause() {
    // A pause during the count is accepted and returns to the overlay; the next Resume() starts
    // again from 3.
    if (state_ == State::Paused || (state_ == State::Off && !running())) return;
    state_ = State::Paused;
    hold(true);
    engine::Log::info("Run paused.");
    show();
}

void RunPause::Resume() {
    if (state_ != State::Paused) return;
    state_ = State::Counting;
    left_ = kCountdown;
    show();
}

bool RunPause::OnBack() {
    if (state_ == State::Paused) {
        Resume();
        return true;
    }
    if (running()) {
        Pause();
        return true;
    }
    return false;
}

void RunPause::update() {
    if (state_ == State::Counting) {
        // Needs unscaled time: the time scale is still 0 here, so a scaled delta would never
        // finish the count.
        left_ -= time().unscaledDeltaTime;
        if (left_ <= 0.0f) {
            state_ = State::Off;
            hold(false);
            engine::Log::info("Run resumed.");
        }
    }
    show();
}

// The scale belongs to the whole world, which is why onDisable has to set it back to 1.
void RunPause::hold(bool on) { world().time().timeScale = on ? 0.0f : 1.0f; }

void RunPause::show() {
    setShown(overlay, state_ == State::Paused);
    setShown(pauseButton, state_ == State::Off && running());
    const bool counting = state_ == State::Counting;
    setShown(counter, counting);
    if (engine::Text* t = countdown.get(); t && counting) {
        // Rounds up, so 2.4 s left reads "3" and the last second reads "1".
        const std::string n = std::to_string(static_cast<int>(std::ceil(std::max(left_, 0.0f))));
        if (t->text() != n) t->setText(n);
    }
}
