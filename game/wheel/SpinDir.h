#pragma once
// Which way the reel turns: Counter is a positive turn about the reel's z axis.

namespace ZemkoFW {

enum class SpinDir { Counter = 0, ClockWise = 1 };

}  // namespace ZemkoFW
