// The twelve generators as instances of the shared frame, and the choice by pattern number.
#include "engine/generators.h"

#include "engine/patterns.h"
#include "engine/ring_pipeline.h"

// Each numbered generator calls RunPattern directly on the record's own tables with no progress,
// bypassing RunGenerator's checks on the pattern number and Segment.
void Generator1(EngineState& state) {
    RunPattern<patterns::Pattern1>(state, EngineTables(state), nullptr);
}
void Generator2(EngineState& state) {
    RunPattern<patterns::Pattern2>(state, EngineTables(state), nullptr);
}
void Generator3(EngineState& state) {
    RunPattern<patterns::Pattern3>(state, EngineTables(state), nullptr);
}
void Generator4(EngineState& state) {
    RunPattern<patterns::Pattern4>(state, EngineTables(state), nullptr);
}
void Generator5(EngineState& state) {
    RunPattern<patterns::Pattern5>(state, EngineTables(state), nullptr);
}
void Generator6(EngineState& state) {
    RunPattern<patterns::Pattern6>(state, EngineTables(state), nullptr);
}
void Generator7(EngineState& state) {
    RunPattern<patterns::Pattern7>(state, EngineTables(state), nullptr);
}
void Generator8(EngineState& state) {
    RunPattern<patterns::Pattern8>(state, EngineTables(state), nullptr);
}
void Generator9(EngineState& state) {
    RunPattern<patterns::Pattern9>(state, EngineTables(state), nullptr);
}
void Generator10(EngineState& state) {
    RunPattern<patterns::Pattern10>(state, EngineTables(state), nullptr);
}
void Generator11(EngineState& state) {
    RunPattern<patterns::Pattern11>(state, EngineTables(state), nullptr);
}
void Generator12(EngineState& state) {
    RunPattern<patterns::Pattern12>(state, EngineTables(state), nullptr);
}

namespace {

using PatternRun = void (*)(EngineState&, const TableSet&, RenderProgress*);

// Entry i runs pattern i + 1, so the order must follow the pattern numbering; RunGenerator indexes
// it with pattern - 1.
constexpr PatternRun Patterns[12] = {
    RunPattern<patterns::Pattern1>,  RunPattern<patterns::Pattern2>,
    RunPattern<patterns::Pattern3>,  RunPattern<patterns::Pattern4>,
    RunPattern<patterns::Pattern5>,  RunPattern<patterns::Pattern6>,
    RunPattern<patterns::Pattern7>,  RunPattern<patterns::Pattern8>,
    RunPattern<patterns::Pattern9>,  RunPattern<patterns::Pattern10>,
    RunPattern<patterns::Pattern11>, RunPattern<patterns::Pattern12>};

}  // namespace

// Uses the record's own tables, and the default null progress, so no ring reports are made.
void RunGenerator(EngineState& state, int32_t pattern) {
    RunGenerator(state, pattern, EngineTables(state));
}

void RunGenerator(EngineState& state, int32_t pattern, const TableSet& tables,
                  RenderProgress* progress) {
    // The range check runs before indexing, so pattern 0 or 13 never reads outside Patterns; any
    // rejected call returns with the tables untouched.
    if (pattern < 1 || pattern > 12 || state.Settings.Segment < 1) {
        return;
    }
    // For example, pattern 3 selects Patterns[2], which is RunPattern<patterns::Pattern3>, run on
    // the given tables.
    Patterns[pattern - 1](state, tables, progress);
}
