/* The loader side of the libintl comparison in bench.py.
 *   loader_bench ARCHIVE CODE first MSGID    open + first lookup, in ns
 *   loader_bench ARCHIVE CODE open           mkt_open alone, in ns
 *   loader_bench ARCHIVE CODE first-one MSGID, once-one MSGID, open-one
 *                                            the same with mkt_open_languages
 *                                            asked for CODE alone
 *   loader_bench ARCHIVE CODE lookups LIST ROUNDS
 *                                            ns per lookup over LIST, and hits
 *   loader_bench ARCHIVE CODE plurals LIST ROUNDS
 *                                            ns per plural lookup over LIST's pairs
 *                                            of singular and plural, and hits
 *   loader_bench ARCHIVE CODE once MSGID     a whole run: open, look up, print */
#include "loader/mkt_loader.h"

#include "common.h"

int main(int argc, char** argv) {
    double start = now_ns();
    mkt_archive* archive;
    long language;
    const char* mode;
    if (argc < 4) {
        fprintf(stderr, "usage: loader_bench ARCHIVE CODE MODE ...\n");
        return 2;
    }
    mode = argv[3];
    if (strlen(mode) > 4 && strcmp(mode + strlen(mode) - 4, "-one") == 0) {
        static char plain[16];
        archive = mkt_open_languages(argv[1], argv[2]);
        snprintf(plain, sizeof plain, "%.*s", (int)(strlen(mode) - 4), mode);
        mode = plain;
    } else {
        archive = mkt_open(argv[1]);
    }
    if (strcmp(mode, "open") == 0) {
        printf("%.0f\n", now_ns() - start);
        mkt_close(archive);
        return 0;
    }
    language = mkt_find_language(archive, argv[2]);
    if (language < 0) {
        fprintf(stderr, "%s: no language %s (%s)\n", argv[1], argv[2], mkt_error(archive));
        return 1;
    }
    if ((strcmp(mode, "first") == 0 || strcmp(mode, "once") == 0) && argc == 5) {
        size_t length = 0;
        const char* text = mkt_lookup(archive, (size_t)language, argv[4], NULL, &length);
        if (mode[0] == 'f')
            printf("%.0f %d\n", now_ns() - start, text != NULL);
        else
            fwrite(text ? text : argv[4], 1, text ? length : strlen(argv[4]), stdout);
        mkt_close(archive);
        return 0;
    }
    if (strcmp(mode, "lookups") == 0 && argc == 6) {
        size_t count = 0;
        const char** ids = readList(argv[4], &count);
        long rounds = atol(argv[5]);
        long r;
        size_t i;
        size_t hits = 0;
        double t0;
        for (i = 0; i < count; ++i) /* warm-up */
            hits += mkt_lookup(archive, (size_t)language, ids[i], NULL, NULL) != NULL;
        hits = 0;
        t0 = now_ns();
        for (r = 0; r < rounds; ++r)
            for (i = 0; i < count; ++i)
                hits += mkt_lookup(archive, (size_t)language, ids[i], NULL, NULL) != NULL;
        printf("%.3f %lu\n", (now_ns() - t0) / ((double)rounds * (double)count),
               (unsigned long)(hits / (size_t)rounds));
        mkt_close(archive);
        return 0;
    }
    if (strcmp(mode, "plurals") == 0 && argc == 6) {
        size_t count = 0;
        const char** ids = readList(argv[4], &count);
        long rounds = atol(argv[5]);
        long r;
        size_t i;
        size_t hits = 0;
        double t0;
        for (i = 0; i + 1 < count; i += 2) /* warm-up */
            hits += mkt_lookup_plural(archive, (size_t)language, ids[i], ids[i + 1],
                                      pluralCount(i, 0), NULL, NULL) != NULL;
        hits = 0;
        t0 = now_ns();
        for (r = 0; r < rounds; ++r)
            for (i = 0; i + 1 < count; i += 2)
                hits += mkt_lookup_plural(archive, (size_t)language, ids[i], ids[i + 1],
                                          pluralCount(i, r), NULL, NULL) != NULL;
        printf("%.3f %lu\n", (now_ns() - t0) / ((double)rounds * (double)(count / 2)),
               (unsigned long)(hits / (size_t)rounds));
        mkt_close(archive);
        return 0;
    }
    fprintf(stderr, "unknown mode %s\n", mode);
    return 2;
}
