#pragma once

namespace plat {

// True when the processor runs AVX2 code: the vector forms of the drawing loops check this
// before they take over from the plain ones.
bool ProcessorHasAvx2();

} // namespace plat
