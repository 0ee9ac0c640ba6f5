#include "framework/raster/SWTriVectorised.h"

#include "framework/raster/SWTriSpanAvx2.h"
#include "platform/CpuFeatures.h"

#include <atomic>

namespace Nubra {
namespace {

std::atomic<int> gVectorBits{512};

} // namespace

bool SWTri_VectorisedSpans()
{
    return SWTRI_AVX2_SPANS && gVectorBits.load(std::memory_order_relaxed) >= 256 && plat::ProcessorHasAvx2();
}

bool SWTri_WideVectorSpans()
{
    return SWTri_VectorisedSpans() && gVectorBits.load(std::memory_order_relaxed) >= 512 && plat::ProcessorHasAvx512();
}

void SWTri_LimitVectors(int bits) { gVectorBits.store(bits, std::memory_order_relaxed); }

void SWTri_SetVectorisedSpans(bool enabled) { SWTri_LimitVectors(enabled ? 512 : 0); }

} // namespace Nubra
