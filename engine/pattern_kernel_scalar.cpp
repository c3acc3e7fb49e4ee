// The generators' vector kernel for the scalar instruction set (flags in engine/CMakeLists.txt).
#include "engine/pattern_kernel-inl.h"

constinit const PatternKernels KernelsScalar = kernels::HWY_NAMESPACE::MakeKernels("scalar");
