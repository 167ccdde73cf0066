/* The loader from C: open an archive, look a message up and turn the
 * translation's bytes into code points with its charset's map.
 *   lookup_example_c ARCHIVE LANGUAGE MSGID [CONTEXT] */
#include "loader/mkt_loader.h"

#include <stdio.h>

int main(int argc, char** argv) {
    mkt_archive* archive;
    long language;
    const char* text;
    size_t length;
    size_t i;
    uint32_t words[256];
    const char* charset;

    if (argc < 4 || argc > 5) {
        fprintf(stderr, "usage: lookup_example_c ARCHIVE LANGUAGE MSGID [CONTEXT]\n");
        return 2;
    }
    archive = mkt_open(argv[1]);
    if (!mkt_is_loaded(archive)) {
        fprintf(stderr, "%s: %s\n", argv[1], mkt_error(archive));
        mkt_close(archive);
        return 1;
    }
    language = mkt_find_language(archive, argv[2]);
    if (language < 0) {
        fprintf(stderr, "%s: no language \"%s\"\n", argv[1], argv[2]);
        mkt_close(archive);
        return 1;
    }

    /* A null context asks for the entry without context; a context with no
     * entry of its own falls back to that entry too. */
    text = mkt_lookup(archive, (size_t)language, argv[3], argc == 5 ? argv[4] : NULL, &length);
    /* Without a translation an application shows the message ID itself. */
    if (!text) {
        text = argv[3];
        for (length = 0; text[length] != '\0'; ++length) {
        }
    }
    fwrite(text, 1, length, stdout);
    printf("\n");

    /* The language's charset names its map: one carried by the archive or a
     * built-in identity map ("ascii", "iso-8859-1"). */
    charset = mkt_language_charset(archive, (size_t)language, NULL);
    if (!mkt_codepage_map(archive, charset ? charset : "", words)) {
        fprintf(stderr, "%s: no codepage map for \"%s\"\n", argv[1], charset ? charset : "");
        mkt_close(archive);
        return 1;
    }
    for (i = 0; i < length; ++i) {
        /* Bit 31 is a flag of the map's author; the code point is below it. */
        uint32_t word = words[(unsigned char)text[i]] & 0x7FFFFFFFu;
        printf("U+%04lX ", (unsigned long)word);
    }
    printf("\n");
    mkt_close(archive);
    return 0;
}
