#pragma once

namespace plat {

// Whether this processor runs AVX2 code, for the pixel loops that keep an AVX2
// form beside their portable one. Asked once, then remembered.
bool ProcessorHasAvx2();

} // namespace plat
