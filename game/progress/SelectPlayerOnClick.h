#pragma once
// The button of one runner in the character selection. It shows whether that runner is owned
// ("Select"), affordable ("Unlock") or too dear (its price, not clickable; coin and lock shown while
// locked), and a click asks the runner-unlock component to buy or choose it. The look is refreshed
// before the first frame and after each of its own clicks only.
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
    void onDestroy() override;

private:
    void CheckPlayerLockedUnlocked();
    void showLook(bool locked, const std::string& caption, bool clickable);

    engine::Ref<engine::Button> listenedTo_;
    engine::UIEvent<>::Id clickListener_ = 0;
};
