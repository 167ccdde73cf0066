/* The loader's own timings, in C: open of a file and of a view, open plus a
 * first lookup, and lookups per call (hits and misses, hashed and by binary
 * search) in one language. Medians of repeated runs.
 *   loader_bench ARCHIVE LANGUAGE [ROUNDS]
 * Built twice by the tests' CMake list: as mkt_loader_bench with the loader
 * as it is, and as mkt_loader_bench_no_index with the index left out of
 * open, so that the two open times give the index's cost. */
#define _POSIX_C_SOURCE 200809L

#include "loader/mkt_loader_core.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include "bench/bench_timing.h"

static unsigned char* read_file(const char* path, size_t* size) {
    FILE* in = fopen(path, "rb");
    unsigned char* bytes;
    long end;
    if (!in)
        return NULL;
    fseek(in, 0, SEEK_END);
    end = ftell(in);
    fseek(in, 0, SEEK_SET);
    bytes = (unsigned char*)malloc((size_t)end + 1);
    *size = bytes ? fread(bytes, 1, (size_t)end, in) : 0;
    fclose(in);
    return bytes;
}

/* What the timed loops compute, so that the compiler keeps them. */
static volatile size_t sink;

int main(int argc, char** argv) {
    enum { kMaxRounds = 201 };
    double times[kMaxRounds];
    size_t rounds = argc > 3 ? (size_t)atoi(argv[3]) : 51;
    size_t size = 0;
    unsigned char* bytes;
    mkt_archive* archive;
    long language;
    size_t count;
    char** hits;
    char** misses;
    size_t i;
    size_t r;
    int mode;

    if (argc < 3) {
        fprintf(stderr, "usage: loader_bench ARCHIVE LANGUAGE [ROUNDS]\n");
        return 2;
    }
    if (rounds < 1 || rounds > kMaxRounds)
        rounds = kMaxRounds;
    bytes = read_file(argv[1], &size);
    if (!bytes) {
        fprintf(stderr, "%s: cannot read\n", argv[1]);
        return 1;
    }

    for (r = 0; r < rounds; ++r) {
        double start = now_ns();
        archive = mkt_open(argv[1]);
        times[r] = now_ns() - start;
        sink = (size_t)mkt_is_loaded(archive);
        mkt_close(archive);
    }
    printf("open (file, %zu bytes): %.1f us\n", size, median(times, rounds) / 1e3);
    for (r = 0; r < rounds; ++r) {
        double start = now_ns();
        archive = mkt_open_view(bytes, size);
        times[r] = now_ns() - start;
        mkt_close(archive);
    }
    printf("open_view: %.1f us\n", median(times, rounds) / 1e3);

    archive = mkt_open_view(bytes, size);
    if (!mkt_is_loaded(archive)) {
        fprintf(stderr, "%s: %s\n", argv[1], mkt_error(archive));
        return 1;
    }
    language = mkt_find_language(archive, argv[2]);
    if (language < 0) {
        fprintf(stderr, "%s: no language \"%s\"\n", argv[1], argv[2]);
        return 1;
    }
    /* The language's message IDs without context, and the same IDs with one
     * byte more, which no archive of real catalogs holds. */
    {
        const struct mkt_core_language* record = &archive->languages[language];
        hits = (char**)malloc(sizeof(char*) * (record->entry_count + 1));
        misses = (char**)malloc(sizeof(char*) * (record->entry_count + 1));
        count = 0;
        for (i = 0; i < record->entry_count; ++i) {
            size_t entry = archive->entries[record->first_entry + i];
            size_t message = (size_t)archive->bytes[entry] << 8 | archive->bytes[entry + 1];
            size_t length = 0;
            const char* id = mkt_core_text(archive, archive->message_ids[message], &length);
            if (count > 0 && strcmp(hits[count - 1], id) == 0)
                continue;
            hits[count] = (char*)malloc(length + 1);
            misses[count] = (char*)malloc(length + 2);
            memcpy(hits[count], id, length + 1);
            memcpy(misses[count], id, length);
            misses[count][length] = '\x01';
            misses[count][length + 1] = '\0';
            ++count;
        }
    }
    for (r = 0; r < rounds; ++r) {
        double start = now_ns();
        mkt_archive* fresh = mkt_open(argv[1]);
        long found = mkt_find_language(fresh, argv[2]);
        sink = (size_t)mkt_lookup(fresh, (size_t)found, hits[count / 2], NULL, NULL);
        times[r] = now_ns() - start;
        mkt_close(fresh);
    }
    printf("open + first lookup: %.1f us\n", median(times, rounds) / 1e3);

    for (mode = 0; mode < 4; ++mode) {
        char** ids = mode % 2 == 0 ? hits : misses;
        int hashed = mode < 2;
        size_t repeat = 200;
        for (r = 0; r < rounds; ++r) {
            size_t k;
            size_t total = 0;
            double start = now_ns();
            for (k = 0; k < repeat; ++k)
                for (i = 0; i < count; ++i)
                    total += hashed ? (size_t)mkt_lookup(archive, (size_t)language, ids[i], NULL,
                                                         NULL) != 0
                                    : mkt_core_find_entry(archive, (size_t)language, ids[i],
                                                          strlen(ids[i]), NULL, 0, 0);
            times[r] = (now_ns() - start) / (double)(repeat * count);
            sink = total;
        }
        printf("lookup %s, %s: %.1f ns per call (%zu message IDs)\n",
               hashed ? "hashed (mkt_lookup)" : "binary search", mode % 2 == 0 ? "hits" : "misses",
               median(times, rounds), count);
    }
    mkt_close(archive);
    for (i = 0; i < count; ++i) {
        free(hits[i]);
        free(misses[i]);
    }
    free(hits);
    free(misses);
    free(bytes);
    return 0;
}
