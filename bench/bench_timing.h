/* The clock and the median of the C benchmarks (bench/ and bench/lookup/). REQUIRES
 * _POSIX_C_SOURCE 200809L (clock_gettime) before the first include. */
#ifndef MKT_BENCH_TIMING_H
#define MKT_BENCH_TIMING_H

#include <stdlib.h>
#include <time.h>

static inline double now_ns(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec * 1e9 + (double)t.tv_nsec;
}

static inline int by_value(const void* a, const void* b) {
    double x = *(const double*)a;
    double y = *(const double*)b;
    return x < y ? -1 : x > y ? 1 : 0;
}

/* The median of count values, which it sorts. */
static inline double median(double* values, size_t count) {
    qsort(values, count, sizeof values[0], by_value);
    return values[count / 2];
}

#endif
