/*
 * Shows the intro at creation unless the seen preference is 1, then each frame handles the back
 * key and keeps the finish button and swipe hint in step with the focused page. The preference is
 * written on closing, so an intro cut off by quitting appears again.
 */
#include "game/frontend/FirstStartIntro.h"

#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/prefs/pref_store.h"

void FirstStartIntro::awake() {
    engine::Object* root = intro.get();
    if (!root || prefs().getInt(kSeenKey) == 1) return;
    root->setActive(true);
    engine::Log::info("Intro shown.");
}

bool FirstStartIntro::showing() const {
    const engine::Object* root = intro.get();
    return root && root->activeInHierarchy();
}

void FirstStartIntro::update() {
    if (!showing()) return;
    // The back key closes it; nothing below it sees that press.
    if (input().keyDown(engine::Key::Escape)) {
        input().takeKey(engine::Key::Escape);
        Close();
        return;
    }
    const CreateProfile* p = pager.get();
    if (!p) return;
    // With 4 pages the last has index 3, and 3 + 1 >= 4 holds; before startWelcomeScreen is set no
    // page counts as last.
    const bool last = p->startWelcomeScreen && p->focusIndex() + 1 >= int(p->introImages.size());
    if (engine::Object* done = doneButton.get(); done && done->activeSelf() != last) done->setActive(last);
    if (engine::Object* hint = swipeHint.get(); hint && hint->activeSelf() == last) hint->setActive(!last);
}

void FirstStartIntro::Close() {
    if (!showing()) return;
    prefs().setInt(kSeenKey, 1);
    intro->setActive(false);
    engine::Log::info("Intro closed.");
}
