#include "game/run/RunRecord.h"

#include <limits>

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

// Writes the record at the end of a frame in which a keeper saved, and the purse of a run at most
// once a period, and at once when the application pauses or ends.
class PurseSaveAtFrameEnd : public engine::System {
public:
    static PurseSaveAtFrameEnd& of(engine::World& w) {
        if (auto* s = w.system<PurseSaveAtFrameEnd>()) return *s;
        return w.addSystem<PurseSaveAtFrameEnd>();
    }
    void endFrame(engine::World& w) override {
        const double now = w.time().realtimeSinceStartup;
        const bool held = w.time().timeScale <= 0.0f;  // the run paused: its coins are written at once
        // A pause of the run tries at once; the saves of every frame do not retry a failure at once.
        if (pending || (running && (held || now - lastSave >= RunRecord::kRunningSavePeriod)))
            save(now, !(running && held));
    }
    void applicationPaused(engine::World& w, bool paused) override {
        if (paused) flush(w);
    }
    void applicationQuitting(engine::World& w) override { flush(w); }

    bool pending = false;  // saved at the end of this frame
    bool running = false;  // a run's coins wait for the period

private:
    void flush(engine::World& w) {
        if (pending || running || failed) save(w.time().realtimeSinceStartup, false);
    }
    void save(double now, bool paced) {
        pending = running = false;
        lastSave = now;
        DataEncriptionDecription* saver = ChcekObjectLockOrUnlock::instanceData.get();
        if (!saver || !GameData::gameInfo) return;
        failed = paced ? !saver->DataEncription(*GameData::gameInfo, now) : !saver->DataEncription(*GameData::gameInfo);
    }
    bool failed = false;  // the latest save failed: a pause or the end tries again
    double lastSave = -std::numeric_limits<double>::infinity();
};

// Puts coins into the current record; false (and one error line) when it cannot be saved.
bool intoRecord(int coins) {
    if (!GameData::gameInfo) {
        complainOnce("There is no saved game record to keep the coins in.");
        return false;
    }
    GameData::gameInfo->Coins(coins);
    if (!ChcekObjectLockOrUnlock::instanceData) {
        complainOnce("No avatar-unlock component has been created; the coins are not saved.");
        return false;
    }
    complained = false;
    return true;
}
}  // namespace

int RunRecord::Coins() { return GameData::gameInfo ? GameData::gameInfo->Coins() : 0; }

void RunRecord::SavePurse(engine::World& world, int coins) {
    if (intoRecord(coins)) PurseSaveAtFrameEnd::of(world).pending = true;
}

void RunRecord::KeepPurse(engine::World& world, int coins) {
    if (GameData::gameInfo && GameData::gameInfo->Coins() == coins) return;  // nothing new to save
    if (intoRecord(coins)) PurseSaveAtFrameEnd::of(world).running = true;
}
