#pragma once
// The run's door to the saved game record: the purse is written into the current record and the
// record saved through the saver of the most recently created avatar-unlock component (which
// stays usable after that component's scene is gone).
//
// While no run is going, both score keepers save every frame, each from its own counter, so within
// one frame the record can change twice. The purse goes into the record at once, but the file is
// written once, at the end of the frame, with the record as the frame left it: the bytes the last
// save of the frame would have written, with one durable write instead of two.
//
// While a run is going, the coins picked up go into the record at once, and the preference store
// (where the best score changes every second of a record run) holds its changes: both reach their
// files together within kRunningSavePeriod seconds, at most one durable write in that time, at the
// end of a frame. They are written at once when the run ends or is paused (the world's time scale at
// 0), when the application goes to the background or is about to end, so neither a closed window nor
// a kill loses more than the last few seconds of a run.
//
// The save file is written by the saver's writer thread, never on the frame thread, but when the
// application goes to the background or ends: then the frame thread waits until the record and the
// preferences are on the device.
//
// A save that failed is not retried by the saves of every frame until the saver's retry period has
// passed (unless the record changed); a pause of the application, or its end, try at once.
//
// Without a current record or without a saver, nothing is saved (one error line until both exist).
namespace engine {
class World;
}

class RunRecord {
public:
    static constexpr double kRunningSavePeriod = 5.0;

    // Coins of the current record, 0 without one.
    static int Coins();
    // Not running: saved at the end of this frame.
    static void SavePurse(engine::World& world, int coins);
    // Running, called in every frame of a run: saved within kRunningSavePeriod, or sooner when the run
    // ends or the application pauses or ends.
    static void KeepPurse(engine::World& world, int coins);
};
