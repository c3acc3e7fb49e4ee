// Seeding of the random generator, and the random choice of pattern and segments at start.
#include "engine/random.h"

#include "platform/clock.h"
#include "settings/settings.h"

void Randomize(RandomGenerator& generator) {
    generator.Seed = MillisecondsSinceMidnightUtc();
}

void ApplyRandomChoice(Settings& settings, RandomGenerator& generator) {
    if (settings.Rands == 1) {
        settings.Vennora = Random(generator, 11) + 1;
        settings.Segment = Random(generator, 11) + 1;
    }
}
