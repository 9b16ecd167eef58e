#pragma once
// The how-to-play intro over the home screen at the first start: shown when the home screen is
// built until the player skips it, finishes it or presses back (Escape), and never again after that (the
// preference "IsIntroSeen"). Its finish button shows only while the last page is in focus, the
// swipe hint on the others.
#include "engine/core/behaviour.h"
#include "engine/core/handle.h"
#include "engine/core/object.h"
#include "game/progress/CreateProfile.h"

class FirstStartIntro : public engine::Behaviour {
public:
    static constexpr const char* kSeenKey = "IsIntroSeen";

    // Scene settings.
    engine::Ref<engine::Object> intro;       // the intro's root, built hidden
    engine::Ref<CreateProfile> pager;        // its pages
    engine::Ref<engine::Object> doneButton;  // shown on the last page
    engine::Ref<engine::Object> swipeHint;   // shown on the others

    bool showing() const;
    // Closes the intro for good (skip, finish).
    void Close();

protected:
    void awake() override;
    void update() override;
};
