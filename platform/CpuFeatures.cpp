/*
 * Reports whether the running x86-64 processor supports AVX2, or the AVX-512 F, BW and VBMI
 * subsets; any other target or compiler always reports false. Each answer is worked out once, by a
 * static local's initializer, which C++ runs a single time even across threads.
 */
#include "platform/CpuFeatures.h"

namespace plat {

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))

bool ProcessorHasAvx2()
{
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return has;
}

bool ProcessorHasAvx512()
{
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw")
               && __builtin_cpu_supports("avx512vbmi");
    }();
    return has;
}

#else

bool ProcessorHasAvx2() { return false; }
bool ProcessorHasAvx512() { return false; }

#endif

} // namespace plat
