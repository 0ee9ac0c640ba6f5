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

int SWTri_VectorBits()
{
    const int bits = gVectorBits.load(std::memory_order_relaxed);
    if (!SWTRI_AVX2_SPANS || bits < 256 || !plat::ProcessorHasAvx2())
        return 0;
    return bits >= 512 && plat::ProcessorHasAvx512() ? 512 : 256;
}

void SWTri_LimitVectors(int bits) { gVectorBits.store(bits, std::memory_order_relaxed); }

void SWTri_SetVectorisedSpans(bool enabled) { SWTri_LimitVectors(enabled ? 512 : 0); }

} // namespace Nubra
