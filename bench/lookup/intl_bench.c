/* The libintl side of the comparison in bench.py: the same work through
 * setlocale, bindtextdomain and gettext (the locale from the environment,
 * the language from LANGUAGE).
 *   intl_bench LOCALEDIR DOMAIN first MSGID   setlocale .. first gettext, in ns
 *   intl_bench LOCALEDIR DOMAIN lookups LIST ROUNDS
 *                                             ns per gettext over LIST, and hits
 *   intl_bench LOCALEDIR DOMAIN plurals LIST ROUNDS
 *                                             ns per ngettext over LIST's pairs of
 *                                             singular and plural, and hits
 *   intl_bench LOCALEDIR DOMAIN filter LIST   the positions of LIST it translates
 *   intl_bench LOCALEDIR DOMAIN once MSGID    a whole run: set up, look up, print */
#include <libintl.h>
#include <locale.h>

#include "common.h"

static void setUp(const char* dir, const char* domain) {
    setlocale(LC_ALL, "");
    bindtextdomain(domain, dir);
    textdomain(domain);
}

int main(int argc, char** argv) {
    double start = now_ns();
    const char* mode;
    if (argc < 5) {
        fprintf(stderr, "usage: intl_bench LOCALEDIR DOMAIN MODE ...\n");
        return 2;
    }
    mode = argv[3];
    setUp(argv[1], argv[2]);
    if (strcmp(mode, "first") == 0 || strcmp(mode, "once") == 0) {
        const char* text = gettext(argv[4]);
        if (mode[0] == 'f')
            printf("%.0f %d\n", now_ns() - start, text != argv[4]);
        else
            fputs(text, stdout);
        return 0;
    }
    if (strcmp(mode, "filter") == 0) {
        size_t count = 0;
        const char** ids = readList(argv[4], &count);
        size_t i;
        for (i = 0; i < count; ++i)
            if (gettext(ids[i]) != ids[i])
                printf("%lu\n", (unsigned long)i);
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
            hits += gettext(ids[i]) != ids[i];
        hits = 0;
        t0 = now_ns();
        for (r = 0; r < rounds; ++r)
            for (i = 0; i < count; ++i)
                hits += gettext(ids[i]) != ids[i];
        printf("%.3f %lu\n", (now_ns() - t0) / ((double)rounds * (double)count),
               (unsigned long)(hits / (size_t)rounds));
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
            hits += ngettext(ids[i], ids[i + 1], pluralCount(i, 0)) != ids[i];
        hits = 0;
        t0 = now_ns();
        for (r = 0; r < rounds; ++r)
            for (i = 0; i + 1 < count; i += 2) {
                const char* text = ngettext(ids[i], ids[i + 1], pluralCount(i, r));
                hits += text != ids[i] && text != ids[i + 1];
            }
        printf("%.3f %lu\n", (now_ns() - t0) / ((double)rounds * (double)(count / 2)),
               (unsigned long)(hits / (size_t)rounds));
        return 0;
    }
    fprintf(stderr, "unknown mode %s\n", mode);
    return 2;
}
