#pragma once
// The highlight of the home screen's bottom menu: the chosen entry shows its highlight image and
// grows a little, the others drop theirs and return to full size. An entry that opened a popup
// (spin wheel, characters) hands the highlight back to home once that popup is closed.
#include <functional>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/handle.h"

class HomeUIAnimations : public engine::Behaviour {
public:
    // The first one created; one destroyed with its scene counts as absent, and the next replaces it.
    static engine::Ref<HomeUIAnimations> instance;

    // Scene setting: one entry per bottom-menu button, in the menu's order; the image on each entry's
    // object is its highlight.
    std::vector<engine::Ref<engine::Object>> bottomMenu;

    // Highlights entry `index` (none when it is outside the menu) and calls IsAnimationDone(true)
    // right after the tweens have started, in the same frame.
    void OnClickBottomMenuOptions(int index, const std::function<void(bool)>& IsAnimationDone);

    static constexpr int kHomeEntry = 2;

protected:
    void awake() override;
    void update() override;

private:
    int highlighted_ = -1;
    bool popupSeen_ = false;  // the popup that the highlighted entry opened has been up
};
