#pragma once
// The button of one runner in the character selection. It shows whether that runner is the chosen
// one ("Selected", nothing to press), owned ("Select"), affordable ("Unlock") or too dear ("Need 350
// more", not clickable; coin and lock shown while locked), and a click asks the runner-unlock
// component to buy or choose it. The look follows the purse and the chosen runner as they change.
#include <string>

#include "engine/core/behaviour.h"
#include "engine/core/handle.h"
#include "engine/core/object.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"

class SelectPlayerOnClick : public engine::Behaviour {
public:
    // Scene settings.
    int buttonID = 0;                                    // the runner, 0 to 9
    engine::Ref<engine::Image> money;                    // coin image, shown while locked
    engine::Ref<engine::Object> lockIcon;                // lock symbol, shown while locked
    engine::Ref<engine::Text> selectedPlayerButtonText;  // the caption
    engine::Ref<engine::Button> button;

    void SelectPlayerAvatar();

protected:
    void start() override;
    void update() override;
    void onDestroy() override;

private:
    void CheckPlayerLockedUnlocked();
    void showLook(bool locked, const std::string& caption, bool clickable);

    struct Shown {
        int coins = -1, chosen = -1;
        bool owned = false;
        bool operator==(const Shown&) const = default;
    };
    Shown shown_;  // what the look was made from
    engine::Ref<engine::Button> listenedTo_;
    engine::UIEvent<>::Id clickListener_ = 0;
};
