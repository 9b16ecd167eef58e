#include "game/run/RunRecord.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "game/progress/ChcekObjectLockOrUnlock.h"
#include "game/progress/DataEncriptionDecription.h"
#include "game/progress/GameData.h"

namespace {
bool complained = false;

void complainOnce(const char* why) {
    if (!complained) engine::Log::error(why);
    complained = true;
}

// Writes the record once at the end of a frame in which a keeper saved.
class PurseSaveAtFrameEnd : public engine::System {
public:
    static PurseSaveAtFrameEnd& of(engine::World& w) {
        if (auto* s = w.system<PurseSaveAtFrameEnd>()) return *s;
        return w.addSystem<PurseSaveAtFrameEnd>();
    }
    void endFrame(engine::World&) override {
        if (!pending) return;
        pending = false;
        DataEncriptionDecription* saver = ChcekObjectLockOrUnlock::instanceData.get();
        if (saver && GameData::gameInfo) saver->DataEncription(*GameData::gameInfo);
    }
    bool pending = false;
};
}  // namespace

int RunRecord::Coins() { return GameData::gameInfo ? GameData::gameInfo->Coins() : 0; }

void RunRecord::SavePurse(engine::World& world, int coins) {
    if (!GameData::gameInfo) return complainOnce("There is no saved game record to keep the coins in.");
    GameData::gameInfo->Coins(coins);
    if (!ChcekObjectLockOrUnlock::instanceData)
        return complainOnce("No avatar-unlock component has been created; the coins are not saved.");
    complained = false;
    PurseSaveAtFrameEnd::of(world).pending = true;
}
