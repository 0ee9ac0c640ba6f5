/*
 * Picks the vector width for the span fillers: the lesser of a run-time limit, 512 by default, and
 * what the processor offers, rounded down to 512, 256 or 0.
 */
#include "framework/raster/SWTriVectorised.h"

#include "framework/raster/SWTriSpanAvx2.h"
#include "platform/CpuFeatures.h"

#include <algorithm>
#include <atomic>

namespace Nubra {
namespace {

std::atomic<int> gVectorBits{512};

} // namespace

// Asked once: small triangles ask for every batch.
const int kProcessorBits = !SWTRI_AVX2_SPANS || !plat::ProcessorHasAvx2() ? 0 : plat::ProcessorHasAvx512() ? 512 : 256;

int SWTri_VectorBits()
{
    const int bits = std::min(gVectorBits.load(std::memory_order_relaxed), kProcessorBits);
    // A limit of 300 on an AVX-512 processor gives 256.
    return bits >= 512 ? 512 : bits >= 256 ? 256 : 0;
}

bool SWTri_VectorisedSpans() { return SWTri_VectorBits() >= 256; }

void SWTri_LimitVectors(int bits) { gVectorBits.store(bits, std::memory_order_relaxed); }

void SWTri_SetVectorisedSpans(bool enabled) { SWTri_LimitVectors(enabled ? 512 : 0); }

} // namespace Nubra
