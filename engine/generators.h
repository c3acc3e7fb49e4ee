// The twelve pattern generators: each refills rings 1 .. RingCount of the three pattern tables
// from the phases, most of them feeding each ring from the ring inside it.
#pragma once

#include <cstdint>

struct EngineState;
struct TableSet;
class RenderProgress;

/// Generator1 .. Generator12 read RingCount, Segment and the phases as they are at the call and
/// write cells [p][0 .. nearest(6p / Segment)] of the three tables for p = 1 .. RingCount, each
/// cell at its flat position p * TableColumns + k. Cells at or past TableCapacity are neither
/// written nor read. Nothing is written when RingCount <= 0 or Segment < 1. The points of a
/// ring are shared out over state.Workers; the tables come out the same as in point order.
/// Point angles and envelopes, which depend on RingCount and Segment only, are kept in
/// state.Envelopes for the next call. Sines and cosines are evaluated as state.Evaluation says
/// (see TrigEvaluation), with state.Kernels. A call allocates nothing; it uses about 300 KB of
/// stack.
/// It first sets the calling thread's x87 unit to extended precision (UseExtendedPrecision).
void Generator1(EngineState& state);
void Generator2(EngineState& state);
void Generator3(EngineState& state);
void Generator4(EngineState& state);
void Generator5(EngineState& state);
void Generator6(EngineState& state);
void Generator7(EngineState& state);
void Generator8(EngineState& state);
void Generator9(EngineState& state);
void Generator10(EngineState& state);
void Generator11(EngineState& state);
void Generator12(EngineState& state);

/// Runs the generator numbered `pattern`; a pattern outside 1..12, or Segment < 1 (only a
/// hand-edited setting gives it), runs none and leaves the tables as they are.
void RunGenerator(EngineState& state, int32_t pattern);

/// The same on `tables` instead of the record's own: the same cells by the same rules, cut at
/// tables.Capacity instead of TableCapacity. Per-ring buffers larger than the record's tables
/// need are allocated for the call. `progress`, when given, hears of each ring done.
void RunGenerator(EngineState& state, int32_t pattern, const TableSet& tables,
                  RenderProgress* progress = nullptr);
