#pragma once

namespace Nubra {

// Whether the span fillers that have a vector form use it: by default whenever the processor
// can (AVX2 on x86-64, and AVX-512 for the fillers that have a 512-bit form). Every form writes
// the same pixels; holding the fillers to narrower vectors or plain code is for tests and
// benchmarks.
bool SWTri_VectorisedSpans();
// The widest vectors the fillers use now, in bits: 512, 256, or 0 for plain code.
int SWTri_VectorBits();
// Holds the fillers to vectors of at most this many bits: 512, 256, or 0 for plain code.
void SWTri_LimitVectors(int bits);
// On: as wide as the processor goes; off: plain code.
void SWTri_SetVectorisedSpans(bool enabled);

} // namespace Nubra
