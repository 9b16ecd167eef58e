/*
 * On awake, picks a random index into the background list and activates that object; an empty list
 * or a dead reference is only logged.
 */
#include "game/run/BG_Change.h"

#include "engine/core/log.h"
#include "engine/core/random.h"

void BG_Change::awake() {
    if (bgImage.empty()) {
        engine::Log::error("BG_Change has no backgrounds to choose from.");
        return;
    }
    const int pick = random().range(0, static_cast<int>(bgImage.size()));
    if (engine::Object* bg = bgImage[static_cast<size_t>(pick)].get())
        bg->setActive(true);
    else
        engine::Log::error("BG_Change: the chosen background is missing.");
}
