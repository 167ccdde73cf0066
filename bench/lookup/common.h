/* What the two lookup benchmarks share: a clock, a list of message IDs read
 * from a file where each ends in a zero byte, and the counts of plural
 * lookups. */
#ifndef MKT_BENCH_COMMON_H
#define MKT_BENCH_COMMON_H

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include "../bench_timing.h"

/* The count of a plural lookup: spread over the forms of every rule, the
 * same sequence in both programs. */
static unsigned long pluralCount(size_t i, long round) {
    return (unsigned long)((i * 7 + (size_t)round * 13) % 230);
}

/* The message IDs of path; exits on failure. The memory lives until exit. */
static const char** readList(const char* path, size_t* count) {
    FILE* file = fopen(path, "rb");
    char* data;
    long size;
    const char** ids;
    size_t n = 0;
    long i;
    if (!file || fseek(file, 0, SEEK_END) != 0 || (size = ftell(file)) < 0 ||
        fseek(file, 0, SEEK_SET) != 0) {
        fprintf(stderr, "cannot read %s\n", path);
        exit(2);
    }
    data = malloc((size_t)size + 1);
    ids = malloc(((size_t)size + 1) * sizeof *ids);
    if (!data || !ids || fread(data, 1, (size_t)size, file) != (size_t)size) {
        fprintf(stderr, "cannot read %s\n", path);
        exit(2);
    }
    fclose(file);
    for (i = 0; i < size; ++i) {
        if (i == 0 || data[i - 1] == '\0')
            ids[n++] = data + i;
    }
    *count = n;
    return ids;
}

#endif
