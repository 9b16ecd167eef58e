#pragma once
// The rim lamps' patterns.

namespace ZemkoFW {

enum class LampsFlash {
    Random = 0,        // single lamps light up at random, at most five at a time
    All = 1,           // every lamp flashes together
    Sequence = 2,      // a light runs round the rim
    NoneEnabled = 3,   // all lamps lit steadily
    NoneDisabled = 4,  // all lamps dark
};

}  // namespace ZemkoFW
