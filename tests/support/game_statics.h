#pragma once
// The game's process-wide state put back as the program starts with it: the live-instance
// references, the current saved record and its saver, the run's flags and counters, the death
// event's listeners, the tween pool and the save folder. Every game fixture calls it before it
// builds its world, so one test's leftovers never reach the next.
namespace test_support {

void resetGameStatics();

}  // namespace test_support
