// Allocation of the engine record's buffers.
#include "engine/engine_state.h"

#include <cstdlib>
#include <new>

#include "engine/envelope_cache.h"
#include "engine/pattern_kernels.h"
#include "engine/point_workers.h"

// std::calloc hands back int32_t cells already set to zero, so every plane, table, map and scatter
// buffer starts at zero without a separate fill; a null result throws std::bad_alloc, so a
// constructed ZeroBuffer never holds a null pointer.
ZeroBuffer::ZeroBuffer(size_t size)
    : data_(static_cast<int32_t*>(std::calloc(size, sizeof(int32_t)))), size_(size) {
    if (data_ == nullptr) {
        throw std::bad_alloc();
    }
}

ZeroBuffer::~ZeroBuffer() {
    // Copying is deleted, so each calloc block has exactly one owner and is released once, with
    // the matching std::free.
    std::free(data_);
}

// Entries gets two cells per plane cell because there is at most one entry per cell; LastPosition
// gets one cell per plane cell.
ScatterList::ScatterList() : Entries(2 * PlaneCells), LastPosition(PlaneCells) {}

EngineState::EngineState()
    : ColorPlanes{ZeroBuffer(PlaneCells), ZeroBuffer(PlaneCells), ZeroBuffer(PlaneCells)},
      PatternTables{ZeroBuffer(TableCapacity), ZeroBuffer(TableCapacity),
                    ZeroBuffer(TableCapacity)},
      MapX(MapCapacity),
      MapY(MapCapacity),
      Workers(std::make_unique<PointWorkers>()),
      Envelopes(std::make_unique<EnvelopeCache>()),
      Kernels(FastestKernels()) {}

EngineState::~EngineState() = default;
