#pragma once
// The run's door to the saved game record: the purse is written into the current record and the
// record saved through the saver of the most recently created avatar-unlock component (which
// stays usable after that component's scene is gone). Both score keepers save this way while no
// run is going.
//
// Without a current record or without a saver, nothing is saved (one error line until both exist).
class RunRecord {
public:
    // Coins of the current record, 0 without one.
    static int Coins();
    static void SavePurse(int coins);
};
