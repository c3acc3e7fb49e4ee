// Seeding of the random generator.
#include "engine/random.h"

#include "platform/clock.h"

void Randomize(RandomGenerator& generator) {
    generator.Seed = MillisecondsSinceMidnightUtc();
}
