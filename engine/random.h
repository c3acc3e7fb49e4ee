// The program's uniform random integers: a 32-bit linear congruential generator.
#pragma once

#include <cstdint>

struct Settings;

/// One generator serves the whole process; every draw advances it, so the order of draws
/// is part of the behaviour.
struct RandomGenerator {
    uint32_t Seed = 0;
};

/// A uniform integer in 0 .. n - 1: seed := seed * 134775813 + 1 (mod 2^32), then the high
/// half of the 64-bit product seed * n.
inline int32_t Random(RandomGenerator& generator, int32_t n) {
    generator.Seed = generator.Seed * 134775813u + 1u;
    return static_cast<int32_t>((uint64_t{generator.Seed} * static_cast<uint32_t>(n)) >> 32);
}

/// Seeds the generator with the milliseconds since midnight of the system's UTC time.
void Randomize(RandomGenerator& generator);

/// With Rands 1 draws Vennora := Random(11) + 1, then Segment := Random(11) + 1 (never 12).
/// Call after the generator has been seeded. Nothing is written.
void ApplyRandomChoice(Settings& settings, RandomGenerator& generator);
