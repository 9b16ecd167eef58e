#include "game/run/RunRecord.h"

#include <limits>
#include <optional>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/prefs/pref_store.h"
#include "game/progress/ChcekObjectLockOrUnlock.h"
#include "game/progress/DataEncriptionDecription.h"
#include "game/progress/GameData.h"

namespace {
bool complained = false;

void complainOnce(const char* why) {
    if (!complained) engine::Log::error(why);
    complained = true;
}

// Writes the record at the end of a frame in which a keeper saved; during a run, the purse and the
// held preferences at most once a period, and at once when the run ends or pauses or the
// application pauses or ends.
class PurseSaveAtFrameEnd : public engine::System {
public:
    static PurseSaveAtFrameEnd& of(engine::World& w) {
        if (auto* s = w.system<PurseSaveAtFrameEnd>()) return *s;
        return w.addSystem<PurseSaveAtFrameEnd>();
    }
    void endFrame(engine::World& w) override {
        const double now = w.time().realtimeSinceStartup;
        const bool held = w.time().timeScale <= 0.0f;  // the run paused: its coins are written at once
        // The preferences are held for the run; its end hands them over at once.
        engine::PrefStore* prefs = w.hasPrefs() ? &w.prefs() : nullptr;
        if (prefs && prefs->holding() != inRun) prefs->holdChanges(inRun);
        const bool prefsWait = prefs && inRun && prefs->changesHeld();
        if (pending || (!inRun && running)) {
            save(now, true);
        } else if ((running || prefsWait) && (held || now - lastSave >= RunRecord::kRunningSavePeriod)) {
            if (prefsWait) prefs->flush();
            if (running) save(now, !held);
            lastSave = now;
        }
        inRun = false;
    }
    void applicationPaused(engine::World& w, bool paused) override {
        if (paused) flush(w);
    }
    void applicationQuitting(engine::World& w) override { flush(w); }

    bool pending = false;  // saved at the end of this frame
    bool running = false;  // a run's coins wait for the period
    bool inRun = false;    // a run went on in this frame

private:
    // Everything on the device before the application goes: the frame thread waits.
    void flush(engine::World& w) {
        pending = running = false;
        lastSave = w.time().realtimeSinceStartup;
        if (w.hasPrefs()) w.prefs().save();
        DataEncriptionDecription* saver = ChcekObjectLockOrUnlock::instanceData.get();
        if (saver && GameData::gameInfo) saver->DataEncription(*GameData::gameInfo);
    }
    void save(double now, bool paced) {
        pending = running = false;
        lastSave = now;
        DataEncriptionDecription* saver = ChcekObjectLockOrUnlock::instanceData.get();
        if (!saver || !GameData::gameInfo) return;
        saver->DataEncriptionInBackground(*GameData::gameInfo, paced ? std::optional(now) : std::nullopt);
    }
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
    PurseSaveAtFrameEnd& saves = PurseSaveAtFrameEnd::of(world);
    saves.inRun = true;
    if (GameData::gameInfo && GameData::gameInfo->Coins() == coins) return;  // nothing new to save
    if (intoRecord(coins)) saves.running = true;
}
