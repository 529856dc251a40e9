// What the sound and picture generators share: a smooth step and a seeded random source that give
// the same numbers on every system.
#pragma once

#include <algorithm>
#include <cstdint>

namespace assets {

inline double Smoothstep(double e0, double e1, double x) {
    const double t = std::clamp((x - e0) / (e1 - e0), 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

// splitmix64: small, good enough, and the same everywhere (the standard distributions differ
// between libraries).
class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed) {}
    std::uint64_t Next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    double Unit() { return static_cast<double>(Next() >> 11) * 0x1.0p-53; }  // [0, 1)
    double Signed() { return 2 * Unit() - 1; }                               // [-1, 1)

private:
    std::uint64_t state_;
};

}  // namespace assets
