#pragma once

namespace plat {

// True when the processor runs AVX2 code: the vector forms of the drawing loops check this
// before they take over from the plain ones.
bool ProcessorHasAvx2();
// True when it runs the AVX-512 foundation, byte and word, and byte permute instructions.
bool ProcessorHasAvx512();

} // namespace plat
