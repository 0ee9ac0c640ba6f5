#include "framework/raster/SWTriVectorised.h"

#include "framework/raster/SWTriSpanAvx2.h"
#include "platform/CpuFeatures.h"

#include <atomic>

namespace Nubra {
namespace {

std::atomic<bool> gEnabled{true};

} // namespace

bool SWTri_VectorisedSpans()
{
    return SWTRI_AVX2_SPANS && gEnabled.load(std::memory_order_relaxed) && plat::ProcessorHasAvx2();
}

void SWTri_SetVectorisedSpans(bool enabled) { gEnabled.store(enabled, std::memory_order_relaxed); }

} // namespace Nubra
