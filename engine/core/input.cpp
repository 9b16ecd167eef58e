#include "engine/core/input.h"

#include <algorithm>

namespace engine {

void Input::pointerMove(glm::vec2 p) { pointerQueue_.push_back({p, 0, false}); }
void Input::pointerPress(glm::vec2 p) { pointerQueue_.push_back({p, 1, false}); }
void Input::pointerRelease(glm::vec2 p) { pointerQueue_.push_back({p, 2, false}); }
void Input::virtualPress() { pointerQueue_.push_back({position_, 1, true}); }
void Input::virtualRelease() { pointerQueue_.push_back({position_, 2, true}); }
void Input::touchBegin(int f, glm::vec2 p) { touchQueue_.push_back({f, p, 0}); }
void Input::touchMove(int f, glm::vec2 p) { touchQueue_.push_back({f, p, 1}); }
void Input::touchEnd(int f, glm::vec2 p) { touchQueue_.push_back({f, p, 2}); }
void Input::touchCancel(int f) { touchQueue_.push_back({f, {}, 3}); }
void Input::keyPress(Key k) { keyQueue_.push_back(1 + static_cast<int>(k)); }
void Input::keyRelease(Key k) { keyQueue_.push_back(-(1 + static_cast<int>(k))); }

void Input::beginFrame() {
    // Pointer: a press and its release in the same batch still give one frame of "down"; the
    // release then lands in the next frame so the press is seen as held once.
    down_ = up_ = false;
    if (releaseNext_) {
        releaseNext_ = false;
        held_ = false;
        up_ = true;
    }
    for (const auto& e : pointerQueue_) {
        if (e.kind == 0) {
            if (!virtual_ || !held_) position_ = e.position;
        } else if (e.kind == 1) {
            if (!held_) {
                down_ = true;
                held_ = true;
                virtual_ = e.isVirtual;
                if (!e.isVirtual) position_ = e.position;
            }
        } else if (held_ && e.isVirtual == virtual_) {
            if (!e.isVirtual) position_ = e.position;
            if (down_) {
                releaseNext_ = true;
            } else {
                held_ = false;
                up_ = true;
            }
        }
    }
    pointerQueue_.clear();

    // Touches: ended and cancelled ones leave after the frame that reported them.
    std::erase_if(touches_,
                  [](const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; });
    for (auto& t : touches_) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = {0, 0};
    }
    std::vector<PendingTouch> carry;  // ends of touches that began in this batch
    for (const auto& e : touchQueue_) {
        auto it =
            std::find_if(touches_.begin(), touches_.end(), [&](const Touch& t) { return t.fingerId == e.finger; });
        if (e.kind == 0) {
            if (it == touches_.end()) touches_.push_back({e.finger, e.position, {0, 0}, TouchPhase::Began});
            continue;
        }
        if (it == touches_.end()) continue;
        if (e.kind == 1) {
            it->deltaPosition += e.position - it->position;
            it->position = e.position;
            if (it->phase != TouchPhase::Began) it->phase = TouchPhase::Moved;
        } else if (e.kind == 2) {
            it->deltaPosition += e.position - it->position;
            it->position = e.position;
            // A touch that began and ended in one batch is reported as began; it ends next frame.
            if (it->phase == TouchPhase::Began) {
                carry.push_back({e.finger, e.position, 2});
            } else {
                it->phase = TouchPhase::Ended;
            }
        } else if (e.kind == 3) {
            it->phase = TouchPhase::Canceled;
        }
    }
    touchQueue_.swap(carry);

    // Keys as the pointer: a press released in the same batch is still one frame down; the
    // release lands in the next frame.
    taken_ = 0;
    for (int k = 0; k < static_cast<int>(Key::Count); ++k) {
        if (keys_[k] == 1) keys_[k] = 2;
        if (keyReleaseNext_[k]) {
            keyReleaseNext_[k] = false;
            keys_[k] = 0;
        }
    }
    for (int e : keyQueue_) {
        const int k = (e > 0 ? e : -e) - 1;
        if (e > 0) {
            if (keys_[k] == 0) keys_[k] = 1;
            keyReleaseNext_[k] = false;  // pressed again before the frame: still held
        } else if (keys_[k] == 1) {
            keyReleaseNext_[k] = true;
        } else {
            keys_[k] = 0;
        }
    }
    keyQueue_.clear();
}

}  // namespace engine
