#pragma once
// The run's door to the saved game record: the purse is written into the current record and the
// record saved to the save file. Both score keepers save this way while no run is going.
//
// Without a current record, nothing is written (one error line until a record exists).
class RunRecord {
public:
    // Coins of the current record, 0 without one.
    static int Coins();
    static void SavePurse(int coins);
};
