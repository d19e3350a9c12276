#pragma once
// The hearing filters' hot loops get a second, AVX2 build that the program picks
// at run time on processors that have it. Each element goes through the same
// operations in the same order (no fused multiply-add, no reordered sums), so
// both builds give the same bits; the wider registers only do more at once.

//
// GCC only: clang (14) emits the clones' resolver only where the function is
// called in its own file, so calls from other files do not link.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define VELMORA_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define VELMORA_VECTOR_CLONES
#endif
