#pragma once
// The run's door to the saved game record: the purse is written into the current record and the
// record saved through the saver of the most recently created avatar-unlock component (which
// stays usable after that component's scene is gone). Both score keepers save this way while no
// run is going.
//
// Both keepers save every frame while no run is going, each from its own counter, so within one
// frame the record can change twice. The purse goes into the record at once, but the file is
// written once, at the end of the frame, with the record as the frame left it: the bytes the last
// save of the frame would have written, with one durable write instead of two.
//
// Without a current record or without a saver, nothing is saved (one error line until both exist).
namespace engine {
class World;
}

class RunRecord {
public:
    // Coins of the current record, 0 without one.
    static int Coins();
    static void SavePurse(engine::World& world, int coins);
};
