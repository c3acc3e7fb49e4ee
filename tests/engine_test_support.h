// What the engine tests share: a frame image as the forms create it.
#pragma once

#include "present/frame_image.h"

/// A new frame image with its bit count set, as a form makes it before the first Seg.
inline TDIB FreshImage() {
    TDIB image;
    image.SetBitCount(24);
    return image;
}
