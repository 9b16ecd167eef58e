#pragma once
// The one seeded source of random numbers. Same seed, same sequence, on every machine.
#include <cstdint>

namespace engine {

class Random {
public:
    explicit Random(uint64_t seed = 1) { setSeed(seed); }
    void setSeed(uint64_t seed);
    // Whole number uniform in [a, b); a when b <= a.
    int range(int a, int b);
    // Float uniform in [a, b], both ends included.
    float range(float a, float b);
    uint64_t next();  // raw 64 bits

private:
    uint64_t s_[4];
};

}  // namespace engine
