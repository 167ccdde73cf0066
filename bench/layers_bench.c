/* Timings of archives read as one, in C: lookups per call in the first
 * language of one archive, of a joined file or of layers, and the open of
 * files one by one. Medians of repeated runs, in nanoseconds.
 *   layers_bench lookups ROUNDS IDS ARCHIVE...   (IDS: one message ID a line;
 *                                                 two or more archives: layers)
 *   layers_bench open ROUNDS ARCHIVE...          (each opened alone)
 * bench/layers_bench.py builds the archives and compares the figures. */
#define _POSIX_C_SOURCE 200809L

#include "loader/mkt_loader.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include "bench/bench_timing.h"

/* The lines of the file at path, each zero-terminated in one block. */
static char** read_lines(const char* path, size_t* count) {
    FILE* in = fopen(path, "rb");
    char* text;
    char** lines;
    long end;
    size_t size;
    size_t i;
    size_t n = 0;
    if (!in)
        return NULL;
    fseek(in, 0, SEEK_END);
    end = ftell(in);
    fseek(in, 0, SEEK_SET);
    size = end > 0 ? (size_t)end : 0;
    text = (char*)malloc(size + 1);
    lines = (char**)malloc(sizeof(char*) * (size + 1));
    if (!text || !lines || fread(text, 1, size, in) != size) {
        fclose(in);
        return NULL;
    }
    fclose(in);
    text[size] = '\0';
    for (i = 0; i < size; ++i) {
        if (i == 0 || text[i - 1] == '\0')
            lines[n++] = text + i;
        if (text[i] == '\n')
            text[i] = '\0';
    }
    *count = n;
    return lines;
}

static int lookups(int rounds, const char* ids_path, const char* const* paths, size_t count) {
    size_t id_count = 0;
    char** ids = read_lines(ids_path, &id_count);
    mkt_archive* archive = count == 1 ? mkt_open(paths[0]) : mkt_open_layers(paths, count);
    double* times = (double*)malloc(sizeof(double) * (size_t)rounds);
    size_t found = 0;
    int r;
    if (!ids || id_count == 0 || !times || !mkt_is_loaded(archive)) {
        fprintf(stderr, "layers_bench: %s\n", archive ? mkt_error(archive) : "no IDs");
        return 1;
    }
    for (r = 0; r < rounds; ++r) {
        double start = now_ns();
        size_t i;
        for (i = 0; i < id_count; ++i)
            found += mkt_lookup(archive, 0, ids[i], NULL, NULL) != NULL;
        times[r] = (now_ns() - start) / (double)id_count;
    }
    printf("%.2f %zu\n", median(times, (size_t)rounds), found / (size_t)rounds);
    mkt_close(archive);
    return 0;
}

static int opens(int rounds, const char* const* paths, size_t count) {
    double* times = (double*)malloc(sizeof(double) * (size_t)rounds);
    size_t p;
    if (!times)
        return 1;
    for (p = 0; p < count; ++p) {
        int r;
        for (r = 0; r < rounds; ++r) {
            double start = now_ns();
            mkt_archive* archive = mkt_open(paths[p]);
            times[r] = now_ns() - start;
            if (!mkt_is_loaded(archive)) {
                fprintf(stderr, "layers_bench: %s: %s\n", paths[p], mkt_error(archive));
                return 1;
            }
            mkt_close(archive);
        }
        printf("%s%.0f", p ? " " : "", median(times, (size_t)rounds));
    }
    printf("\n");
    return 0;
}

int main(int argc, char** argv) {
    if (argc >= 5 && strcmp(argv[1], "lookups") == 0)
        return lookups(atoi(argv[2]), argv[3], (const char* const*)argv + 4, (size_t)(argc - 4));
    if (argc >= 4 && strcmp(argv[1], "open") == 0)
        return opens(atoi(argv[2]), (const char* const*)argv + 3, (size_t)(argc - 3));
    fprintf(stderr, "usage: layers_bench lookups ROUNDS IDS ARCHIVE...\n"
                    "       layers_bench open ROUNDS ARCHIVE...\n");
    return 2;
}
