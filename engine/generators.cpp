// The twelve generators as instances of the shared frame, and the choice by pattern number.
#include "engine/generators.h"

#include "engine/pattern_frame.h"
#include "engine/patterns.h"

void Generator1(EngineState& state) {
    RunPattern<patterns::Pattern1>(state);
}
void Generator2(EngineState& state) {
    RunPattern<patterns::Pattern2>(state);
}
void Generator3(EngineState& state) {
    RunPattern<patterns::Pattern3>(state);
}
void Generator4(EngineState& state) {
    RunPattern<patterns::Pattern4>(state);
}
void Generator5(EngineState& state) {
    RunPattern<patterns::Pattern5>(state);
}
void Generator6(EngineState& state) {
    RunPattern<patterns::Pattern6>(state);
}
void Generator7(EngineState& state) {
    RunPattern<patterns::Pattern7>(state);
}
void Generator8(EngineState& state) {
    RunPattern<patterns::Pattern8>(state);
}
void Generator9(EngineState& state) {
    RunPattern<patterns::Pattern9>(state);
}
void Generator10(EngineState& state) {
    RunPattern<patterns::Pattern10>(state);
}
void Generator11(EngineState& state) {
    RunPattern<patterns::Pattern11>(state);
}
void Generator12(EngineState& state) {
    RunPattern<patterns::Pattern12>(state);
}

namespace {

using GeneratorFunction = void (*)(EngineState&);

constexpr GeneratorFunction Generators[12] = {Generator1, Generator2,  Generator3,  Generator4,
                                              Generator5, Generator6,  Generator7,  Generator8,
                                              Generator9, Generator10, Generator11, Generator12};

}  // namespace

void RunGenerator(EngineState& state, int32_t pattern) {
    if (pattern < 1 || pattern > 12 || state.Settings.Segment < 1) {
        return;
    }
    Generators[pattern - 1](state);
}
