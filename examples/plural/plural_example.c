/* A plural message from C: the form for each count by the language's
 * Plural-Forms rule, and ngettext's answer when there is no translation.
 *   plural_example ARCHIVE LANGUAGE */
#include "loader/mkt_loader.h"

#include <stdio.h>

int main(int argc, char** argv) {
    static const unsigned long counts[] = {1, 2, 5, 22};
    mkt_archive* archive;
    size_t i;
    if (argc != 3) {
        fprintf(stderr, "usage: plural_example ARCHIVE LANGUAGE\n");
        return 2;
    }
    archive = mkt_open(argv[1]);
    if (!mkt_is_loaded(archive)) {
        fprintf(stderr, "%s: %s\n", argv[1], mkt_error(archive));
        mkt_close(archive);
        return 1;
    }
    for (i = 0; i < sizeof counts / sizeof counts[0]; ++i) {
        unsigned long n = counts[i];
        const char* text = mkt_lookup_plural_code(archive, argv[2], "file", "files", n, NULL, NULL);
        /* Without a translation, the singular for 1 and the plural otherwise. */
        if (!text)
            text = n == 1 ? "file" : "files";
        printf("%lu %s\n", n, text);
    }
    mkt_close(archive);
    return 0;
}
