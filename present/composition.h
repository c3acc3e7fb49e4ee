// Frame composition: the low eight bits of the three colour planes into the 24-bit frame image.
#pragma once

class TDIB;
struct EngineState;

/// Writes every pixel of `image` from the colour planes: blue, green, red bytes are the low
/// 8 bits of planes 2, 1, 0 at the same row and column. Pixels beyond the planes' 1601 x 1201
/// cells are black. One row access per row; the rows' padding bytes are left alone; allocates
/// nothing.
void ComposeFrame(const EngineState& engine, TDIB& image);
