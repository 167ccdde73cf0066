/* Asks GNU ngettext (glibc's libintl) for the plural entries of a catalog:
 * for each query of QUERIES and each count, prints ngettext's answer and a
 * zero byte. A query is three zero-terminated strings, the context (empty
 * for none), the singular and the plural. The catalog is FOLDER/xx/
 * LC_MESSAGES/entries.mo; answers come in CODESET, the catalog's own
 * charset, so that they are its bytes unconverted.
 *
 *   ngettext_entries LOCALE LOCPATH FOLDER CODESET QUERIES N...
 *
 * LOCALE is the locale to activate (gettext translates nothing in "C");
 * LOCPATH, when not empty, is where that locale was generated. Exits 77 when
 * the locale cannot be activated. */
#define _POSIX_C_SOURCE 200112L
#include <libintl.h>
#include <locale.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

int main(int argc, char** argv) {
    FILE* in;
    char* queries;
    long size;
    long pos = 0;
    if (argc < 7) {
        fprintf(stderr, "usage: ngettext_entries LOCALE LOCPATH FOLDER CODESET QUERIES N...\n");
        return 2;
    }
    if (argv[2][0] != '\0' && setenv("LOCPATH", argv[2], 1) != 0)
        return 2;
    if (setenv("LANGUAGE", "xx", 1) != 0 || !setlocale(LC_ALL, argv[1])) {
        fprintf(stderr, "ngettext_entries: cannot activate the locale %s\n", argv[1]);
        return 77;
    }
    if (!bindtextdomain("entries", argv[3]) || !bind_textdomain_codeset("entries", argv[4]) ||
        !textdomain("entries"))
        return 2;
    in = fopen(argv[5], "rb");
    if (!in || fseek(in, 0, SEEK_END) != 0 || (size = ftell(in)) < 0 || fseek(in, 0, SEEK_SET))
        return 2;
    queries = (char*)malloc((size_t)size + 1);
    if (!queries || fread(queries, 1, (size_t)size, in) != (size_t)size)
        return 2;
    fclose(in);
    queries[size] = '\0';
    while (pos < size) {
        const char* context = queries + pos;
        const char* singular = context + strlen(context) + 1;
        const char* plural = singular + strlen(singular) + 1;
        char* key;
        int i;
        pos = (long)(plural + strlen(plural) + 1 - queries);
        /* The key of an entry with context, as gettext's pgettext forms it. */
        key = (char*)malloc(strlen(context) + strlen(singular) + 2);
        if (!key)
            return 2;
        if (*context)
            sprintf(key, "%s\004%s", context, singular);
        else
            strcpy(key, singular);
        for (i = 6; i < argc; ++i) {
            unsigned long n = strtoul(argv[i], NULL, 10);
            const char* answer = ngettext(key, plural, n);
            if (answer == key)
                answer = singular;
            fwrite(answer, 1, strlen(answer) + 1, stdout);
        }
        free(key);
    }
    free(queries);
    return fflush(stdout) == 0 ? 0 : 2;
}
