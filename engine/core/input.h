#pragma once
// Pointer, touch and key state of the current frame. The back end (or a headless script) pushes
// events between frames; beginFrame() folds them into this frame's state; behaviours only read.
//
// The primary pointer is the mouse or the first finger. A key tap (Space/Up/Down on the desktop)
// counts as a pointer press that UI widgets ignore (virtualPress), so it never clicks what the
// mouse is over.
#include <glm/glm.hpp>
#include <vector>

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    glm::vec2 position{0.0f};  // screen pixels, origin top-left
    glm::vec2 deltaPosition{0.0f};
    TouchPhase phase = TouchPhase::Began;
};

enum class Key { Space, Up, Down, Left, Right, Escape, Enter, F11, Count };

// The keys that also stand for a tap (a virtual press) wherever keys come from.
inline bool isTapKey(Key k) { return k == Key::Space || k == Key::Up || k == Key::Down; }

class Input {
public:
    // Fed between frames.
    void pointerMove(glm::vec2 p);
    void pointerPress(glm::vec2 p);
    void pointerRelease(glm::vec2 p);
    void virtualPress();  // a key that stands for a tap
    void virtualRelease();
    void touchBegin(int finger, glm::vec2 p);
    void touchMove(int finger, glm::vec2 p);
    void touchEnd(int finger, glm::vec2 p);
    void touchCancel(int finger);
    void keyPress(Key k);
    void keyRelease(Key k);

    // Frame loop.
    void beginFrame();

    // Read by behaviours.
    bool pointerDown() const { return down_; }  // pressed in this frame
    bool pointerHeld() const { return held_; }
    bool pointerUp() const { return up_; }            // released in this frame
    bool pointerVirtual() const { return virtual_; }  // the press came from a key
    glm::vec2 pointerPosition() const { return position_; }
    int touchCount() const { return static_cast<int>(touches_.size()); }
    const Touch& touch(int i) const { return touches_[static_cast<size_t>(i)]; }
    const std::vector<Touch>& touches() const { return touches_; }
    bool keyDown(Key k) const { return keys_[static_cast<int>(k)] == 1 && !(taken_ & bit(k)); }
    bool keyHeld(Key k) const { return keys_[static_cast<int>(k)] >= 1; }

    // A screen that acts on a key press takes it, so screens below it see no press this frame.
    bool takeKey(Key k) {  // true when k was pressed in this frame and not taken before
        const bool down = keyDown(k);
        taken_ |= bit(k);
        return down;
    }
    void takeKeys() { taken_ = ~0u; }  // every key press of this frame

private:
    static unsigned bit(Key k) { return 1u << static_cast<unsigned>(k); }

    struct PendingTouch {
        int finger;
        glm::vec2 position;
        int kind;  // 0 begin, 1 move, 2 end, 3 cancel
    };
    struct PendingPointer {
        glm::vec2 position;
        int kind;  // 0 move, 1 press, 2 release
        bool isVirtual;
    };
    std::vector<PendingPointer> pointerQueue_;
    std::vector<PendingTouch> touchQueue_;
    std::vector<int> keyQueue_;  // +1+k press, -(1+k) release

    bool down_ = false, held_ = false, up_ = false, virtual_ = false;
    bool releaseNext_ = false;
    glm::vec2 position_{0.0f};
    std::vector<Touch> touches_;
    int keys_[static_cast<int>(Key::Count)] = {};             // 0 up, 1 pressed this frame, 2 held
    bool keyReleaseNext_[static_cast<int>(Key::Count)] = {};  // released in the batch that pressed it
    unsigned taken_ = 0;                                      // presses of this frame already acted on
};

}  // namespace engine
