/*
 * Turns the current record into the look of one runner's button, and clicks into requests to the
 * unlock component. start() hooks up the click and draws the first look; from then on update()
 * compares the record with the snapshot in shown_ and redraws only when they differ. A click sets
 * no look directly: it redraws from whatever the record holds after the request.
 */
#include "game/progress/SelectPlayerOnClick.h"

#include <string>

#include "engine/core/log.h"
#include "game/progress/ChcekObjectLockOrUnlock.h"
#include "game/progress/GameData.h"

namespace {

constexpr const char* kOwnedCaption = "Select";
constexpr const char* kSelectedCaption = "Selected";
constexpr const char* kAffordableCaption = "Unlock";

bool isRunner(int index) { return index >= 0 && index < GameData::kPriceCount; }

// As every price on the screens reads: 1500 -> "1,500".
std::string grouped(int value) {
    std::string digits = std::to_string(value < 0 ? -value : value);
    // Works from the right, so an insertion does not shift the positions still to come: 1234567
    // has 7 digits, so commas go in at 4 and then at 1, giving "1,234,567". Stopping above 0 keeps
    // 500 from becoming ",500".
    for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3) digits.insert(static_cast<size_t>(i), ",");
    return (value < 0 ? "-" : "") + digits;
}

}  // namespace

void SelectPlayerOnClick::start() {
    if (engine::Button* b = button.get()) {
        // A Ref, not this: the button may outlive this component.
        clickListener_ = b->onClick().addListener([self = engine::Ref<SelectPlayerOnClick>(this)] {
            if (SelectPlayerOnClick* s = self.get()) s->SelectPlayerAvatar();
        });
        // The listener id belongs to this button. The public button setting may point elsewhere by
        // the time onDestroy() runs, so removal goes through this reference.
        listenedTo_ = b;
    } else {
        engine::Log::error("The button of runner " + std::to_string(buttonID) + " has no button to click.");
    }
    CheckPlayerLockedUnlocked();
}

void SelectPlayerOnClick::onDestroy() {
    if (engine::Button* b = listenedTo_.get()) b->onClick().removeListener(clickListener_);
}

void SelectPlayerOnClick::SelectPlayerAvatar() {
    ChcekObjectLockOrUnlock* unlock = ChcekObjectLockOrUnlock::instance.get();
    if (!unlock) {
        engine::Log::error("There is no avatar-unlock component; runner " + std::to_string(buttonID) +
                           " was neither bought nor chosen.");
    } else if (GameData::gameInfo) {
        unlock->CheckPlayerAvatarUnlock(buttonID, GameData::gameInfo->GetPlayeraAvaterIndexPrice(buttonID));
    }
    CheckPlayerLockedUnlocked();
}

void SelectPlayerOnClick::CheckPlayerLockedUnlocked() {
    if (!GameData::gameInfo) {
        engine::Log::error("There is no saved game record to show runner " + std::to_string(buttonID) + " from.");
        showLook(true, "", false);
        return;
    }
    GameData& record = *GameData::gameInfo;
    // Corrects the record itself, not just the display, so the shortfall computed below cannot
    // exceed the price.
    if (record.Coins() < 0) record.Coins(0);
    if (!isRunner(buttonID)) {
        engine::Log::error("A runner button stands for runner " + std::to_string(buttonID) +
                           ", which does not exist (runners are 0 to 9).");
        showLook(true, "", false);
        return;
    }
    const int price = record.GetPlayeraAvaterIndexPrice(buttonID);
    engine::Log::info("Player Avatar Price " + std::to_string(price));
    // Taken after the purse is corrected, so update() compares against the values this look was
    // made from; a snapshot of a negative purse would differ on the next frame and force another
    // redraw.
    shown_ = {record.Coins(), record.savedSelectedPlayer(), record.CheckIsCharacterAlreadyUnlocked(buttonID)};
    // Ownership is tested before price, so an owned runner never shows a shortfall. For a locked
    // runner priced at 650, a purse of 300 gives "Need 350 more" and no click, while exactly 650
    // gives "Unlock".
    if (record.CheckIsCharacterAlreadyUnlocked(buttonID) && record.savedSelectedPlayer() == buttonID)
        showLook(false, kSelectedCaption, false);
    else if (record.CheckIsCharacterAlreadyUnlocked(buttonID))
        showLook(false, kOwnedCaption, true);
    else if (record.Coins() < price)
        showLook(true, "Need " + grouped(price - record.Coins()) + " more", false);
    else
        showLook(true, kAffordableCaption, true);
}

void SelectPlayerOnClick::update() {
    // The purse and the chosen runner change elsewhere too (another runner bought, a prize won).
    const GameData* record = GameData::gameInfo ? &*GameData::gameInfo : nullptr;
    // Leaving here also keeps the errors for a missing record or a bad index from being logged on
    // every frame.
    if (!record || !isRunner(buttonID)) return;
    const Shown now{record->Coins(), record->savedSelectedPlayer(), record->CheckIsCharacterAlreadyUnlocked(buttonID)};
    if (now != shown_) CheckPlayerLockedUnlocked();
}

// An empty caption leaves the label as it is.
void SelectPlayerOnClick::showLook(bool locked, const std::string& caption, bool clickable) {
    if (engine::Image* m = money.get()) m->setEnabled(locked);
    if (engine::Object* l = lockIcon.get()) l->setActive(locked);
    if (engine::Text* t = selectedPlayerButtonText.get(); t && !caption.empty()) t->setText(caption);
    if (engine::Button* b = button.get()) b->setInteractable(clickable);
}
