// The generators' vector kernel for the avx512 instruction set (flags in engine/CMakeLists.txt).
#include "engine/pattern_kernel-inl.h"

constinit const PatternKernels KernelsAvx512 = kernels::HWY_NAMESPACE::MakeKernels("avx512");
