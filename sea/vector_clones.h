// Functions whose loops the compiler vectorises are built for three instruction sets, AVX-512,
// AVX2 and the baseline, and the widest the processor has is chosen when the program is loaded.
// The clones compute every value with the same operations in the same order (no fused
// multiply-add is formed), so the results do not depend on which one runs. The sanitizers' builds
// take the baseline alone.
#pragma once

#if defined(__x86_64__) && !defined(ZARNIA_SANITIZE)
#define ZARNIA_TARGET_CLONES __attribute__((target_clones("avx512f", "avx2", "default")))
#else
#define ZARNIA_TARGET_CLONES
#endif
