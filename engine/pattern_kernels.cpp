// The choice of the vector kernels: what the processor and the system support, asked once.
#include "engine/pattern_kernels.h"

namespace {

/// AVX-512 F, VL, DQ and BW, with the system saving their registers (GCC's check asks XGETBV).
bool RunsAvx512() {
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl") &&
           __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("avx512bw") &&
           __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma") &&
           __builtin_cpu_supports("bmi2");
}

bool RunsAvx2() {
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma") &&
           __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2") &&
           __builtin_cpu_supports("f16c") && __builtin_cpu_supports("pclmul") &&
           __builtin_cpu_supports("aes");
}

}  // namespace

std::vector<const PatternKernels*> SupportedKernels() {
    __builtin_cpu_init();
    std::vector<const PatternKernels*> kernels;
    if (RunsAvx512() && RunsAvx2()) {
        kernels.push_back(&KernelsAvx512);
    }
    if (RunsAvx2()) {
        kernels.push_back(&KernelsAvx2);
    }
    kernels.push_back(&KernelsScalar);
    return kernels;
}

const PatternKernels* FastestKernels() {
    return SupportedKernels().front();
}
