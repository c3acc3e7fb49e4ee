// The frame image written as a PNG file: 8-bit RGB, the same pixels as its bitmap file.
#pragma once

#include <string>

class TDIB;

/// Writes `image` as a PNG file (8 bits per channel, RGB, not interlaced; each row filtered
/// with whichever of the five filters gives the smallest sum of magnitudes, then deflated).
/// The file is replaced only once complete. Throws "Cannot create file <name>" or "Stream write
/// error", and std::invalid_argument for an empty image, which has no PNG form.
void SaveAsPng(const TDIB& image, const std::string& fileName);
