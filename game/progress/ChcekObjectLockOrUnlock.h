#pragma once
// Coins buy runners. The component owns a record and the saver, loads the save file before its first
// frame (or creates it), and buys or chooses a runner by index: an owned runner becomes the chosen
// one; a locked one the purse can pay for is bought and chosen; anything else changes nothing. Every
// change is handed to the saver's writer thread at once (the frame never waits for the sync).
//
// The most recently created component is `instance`. Its saver stays usable after the component
// and its scene are gone: `instanceData` keeps it, and anyone may hold on to `data`.
#include <memory>

#include "engine/core/behaviour.h"
#include "engine/core/handle.h"
#include "game/progress/DataEncriptionDecription.h"
#include "game/progress/GameData.h"

class ChcekObjectLockOrUnlock : public engine::Behaviour {
public:
    static engine::Ref<ChcekObjectLockOrUnlock> instance;
    // The saver of the most recently created component, kept after that component is gone.
    static std::shared_ptr<DataEncriptionDecription> instanceData;

    // The component's own record: it becomes gameInfo when it is the first record constructed, or
    // when there is no save file yet.
    GameData gameDataInstance;
    const std::shared_ptr<DataEncriptionDecription> data = std::make_shared<DataEncriptionDecription>();

    // Buys or chooses runner index (0 to 9; others are ignored). Callers pass the current record's
    // price of index. A negative price charges nothing.
    void CheckPlayerAvatarUnlock(int index, int prizeOfPlayerAvatar);

protected:
    void awake() override;
    void start() override;

private:
    void ChangeAvatar(int index, int xpCount, bool unloackedAvatar);
};
