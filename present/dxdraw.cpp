// The drawing surface's shared settings.
#include "present/dxdraw.h"

#include <stdexcept>

void TDXDrawDisplay::SetBitCount(int32_t bitCount) {
    if (bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32) {
        throw std::runtime_error("It should be either of 8 or 16 or 24 or 32");
    }
    bitCount_ = bitCount;
}
