// Worker threads for the points of a ring (sequential until the pool lands).
#include "engine/point_workers.h"

PointWorkers::PointWorkers(int) {}
PointWorkers::~PointWorkers() = default;

void PointWorkers::Run(int32_t count, Body body, void* context) {
    if (count > 0) {
        body(context, 0, count);
    }
}
