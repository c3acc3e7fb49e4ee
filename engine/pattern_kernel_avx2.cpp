// The generators' vector kernel for the avx2 instruction set (flags in engine/CMakeLists.txt).
#include "engine/pattern_kernel-inl.h"

constinit const PatternKernels KernelsAvx2 = kernels::HWY_NAMESPACE::MakeKernels("avx2");
