/* The loader's C interface, compiled as C: the examples' archive opened from
 * a file and from memory, its languages, lookups with and without context
 * and through the fallback, a carried and a built-in map, the refusal of a
 * truncated archive with its offset, and null handles.
 *   CInterfaceTest ARCHIVE SCRATCH-FILE */
#include "loader/mkt_loader.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Counts failed checks instead of stopping at the first, so one run reports them all and main
   turns the count into the exit status. main opens the same archive by path, from copied bytes and
   as a view, and passes each handle to checkArchive, the first and the last also to
   checkUtf8AndNegotiation. After that it goes through cut bytes, a path that cannot be opened and
   null handles. The expected texts, counts and offsets belong to one archive with de, fr and pl at
   indices 0, 1 and 2, so changing the examples means changing them here too. */
static int failures = 0;

static void expect(int condition, const char* what, int line) {
    if (!condition) {
        fprintf(stderr, "CInterfaceTest.c:%d: failed: %s\n", line, what);
        ++failures;
    }
}
/* The comparison with 0 happens before the conversion to int, so a pointer or a wide integer
   cannot lose its upper bits and pass for false. */
#define EXPECT(condition) expect((condition) != 0, #condition, __LINE__)

/* text of length length equals the zero-terminated expected; null expected
 * means no text. */
static int same(const char* text, size_t length, const char* expected) {
    /* The length must be 0 as well, which is why callers preset it to 99: a call that leaves it
       alone fails here. */
    if (!expected)
        return text == NULL && length == 0;
    /* The order matters: memcmp runs only once the text is there and the lengths agree. The last
       test reads one byte past the length, since the interface's texts must also work as C
       strings. */
    return text != NULL && length == strlen(expected) && memcmp(text, expected, length) == 0 &&
           text[length] == '\0';
}

/* The C-only calls on the examples' archive: UTF-8 into buffers of every
 * size, negotiation into a short array, and a chained lookup. */
static void checkUtf8AndNegotiation(const mkt_archive* archive) {
    /* pl's "Otw\xF3rz" in ISO-8859-2 is "Otw\xC3\xB3rz" in UTF-8: 7 bytes. */
    static const char otworz[] = "Otw\xC3\xB3rz";
    char buffer[16];
    size_t languages[2];
    /* 99 is no valid index among three languages, so it shows whether a call wrote the value. */
    size_t answered = 99;
    size_t length = 99;
    const char* text;
    long pl = mkt_find_language(archive, "pl");

    /* The fill leaves no zero byte behind, so a terminator found later was written by the call. */
    memset(buffer, 'x', sizeof buffer);
    /* pl has no "menu" entry, so the text without context answers. Its six bytes grow to seven
       because F3 becomes C3 B3; the result leaves out the terminator. */
    EXPECT(mkt_lookup_code_utf8(archive, "pl", "Open", "menu", buffer, sizeof buffer) == 7);
    EXPECT(strcmp(buffer, otworz) == 0);
    memset(buffer, 'x', sizeof buffer);
    /* Room for four bytes and the terminator: the cut falls between C3 and B3, and the result is
       still the full length of 7. */
    EXPECT(mkt_lookup_utf8(archive, (size_t)pl, "Open", NULL, buffer, 5) == 7);
    EXPECT(memcmp(buffer, "Otw\xC3\0", 5) == 0); /* cut as snprintf cuts */
    /* 8 is the smallest size that holds the whole text, 7 bytes and the terminator. */
    EXPECT(mkt_lookup_utf8(archive, (size_t)pl, "Open", NULL, buffer, 8) == 7);
    EXPECT(strcmp(buffer, otworz) == 0);
    buffer[0] = 'x';
    /* With size 0 not even a terminator is written, so a caller can ask for the length first, as
       the next check does with a null buffer. */
    EXPECT(mkt_lookup_utf8(archive, (size_t)pl, "Open", NULL, buffer, 0) == 7 && buffer[0] == 'x');
    EXPECT(mkt_lookup_utf8(archive, (size_t)pl, "Open", NULL, NULL, 0) == 7);
    /* Not found: 0 and an empty string. */
    memset(buffer, 'x', sizeof buffer);
    EXPECT(mkt_lookup_utf8(archive, (size_t)pl, "Quit", NULL, buffer, sizeof buffer) == 0 &&
           buffer[0] == '\0');
    memset(buffer, 'x', sizeof buffer);
    EXPECT(mkt_lookup_code_utf8(archive, "xx", "Open", NULL, buffer, sizeof buffer) == 0 &&
           buffer[0] == '\0');
    EXPECT(mkt_lookup_utf8(archive, 3, "Open", NULL, buffer, sizeof buffer) == 0);
    /* de is ISO-8859-1, the built-in identity map. */
    EXPECT(mkt_lookup_code_utf8(archive, "de", "Open", "door", buffer, sizeof buffer) == 5 &&
           strcmp(buffer, "Offen") == 0);

    /* The count of all matches, the first two written. */
    languages[0] = languages[1] = 99;
    /* Territory and charset are dropped and FR matches fr, whereas mkt_find_language takes "DE"
       for unknown. The result is 3 although the array has room for two. */
    EXPECT(mkt_negotiate(archive, "pl_PL.ISO-8859-2:FR:de", languages, 2) == 3);
    EXPECT(languages[0] == 2 && languages[1] == 1);
    /* A language named twice counts once. */
    EXPECT(mkt_negotiate(archive, "pl:pl", NULL, 0) == 1);
    EXPECT(mkt_negotiate(archive, NULL, languages, 2) == 0);
    EXPECT(mkt_negotiate(archive, "it:C", languages, 2) == 0);

    languages[0] = 1; /* fr has only entries with a context for "Open" */
    languages[1] = 2;
    /* fr has no "Open" without context, so the chain moves on to pl, and answered receives the
       language index 2, not the position 1 in the array. */
    text = mkt_lookup_chain(archive, languages, 2, "Open", NULL, &length, &answered);
    EXPECT(same(text, length, "Otw\xF3rz") && answered == 2);
    text = mkt_lookup_chain(archive, languages, 2, "Open", "menu", &length, &answered);
    EXPECT(same(text, length, "Ouvrir") && answered == 1);
    answered = 99;
    text = mkt_lookup_chain(archive, languages, 2, "Quit", NULL, &length, &answered);
    /* When no language answers, length is reset to 0 but answered keeps its old value. */
    EXPECT(text == NULL && length == 0 && answered == 99);
    EXPECT(mkt_lookup_chain(archive, languages, 0, "Open", NULL, NULL, NULL) == NULL);
}

/* Returns null and leaves *size alone if the file cannot be opened. Otherwise the caller owns the
   buffer and must free it; *size is the count that fread delivered. */
static char* readAll(const char* path, size_t* size) {
    FILE* in = fopen(path, "rb");
    char* bytes;
    long end;
    if (!in)
        return NULL;
    fseek(in, 0, SEEK_END);
    end = ftell(in);
    fseek(in, 0, SEEK_SET);
    bytes = (char*)malloc((size_t)end);
    *size = fread(bytes, 1, (size_t)end, in);
    fclose(in);
    return bytes;
}

/* A null context asks for the entry without one; a null expected means that the lookup must find
   nothing. */
struct LookupCase {
    const char* code;
    const char* msgid;
    const char* context;
    const char* expected;
};

static void checkArchive(const mkt_archive* archive) {
    static const char* const codes[] = {"de", "fr", "pl"};
    /* The octal escape ends after three digits. Written as \xE7, the escape would take in the
       following "a", which is a hex digit too. */
    static const char* const names[] = {"Deutsch", "Fran\347ais", "Polski"};
    static const char* const charsets[] = {"ISO-8859-1", "ISO-8859-1", "ISO-8859-2"};
    static const struct LookupCase cases[] = {
        {"de", "New game", NULL, "Neues Spiel"},
        {"de", "New game", "", "Neues Spiel"},
        {"de", "Open", "door", "Offen"},
        {"fr", "Open", "menu", "Ouvrir"},
        {"fr", "Open", NULL, NULL}, /* only entries with a context */
        {"pl", "Open", "door", "Otwarte"},
        {"pl", "Open", "menu", "Otw\xF3rz"}, /* no entry of its own: the one without */
        {"pl", "Open", NULL, "Otw\xF3rz"},
        {"pl", "Quit", NULL, NULL},
        {"pl", "Open ", NULL, NULL},
        {"xx", "Open", NULL, NULL},
    };
    uint32_t words[256];
    size_t i;
    size_t length = 99;

    EXPECT(mkt_is_loaded(archive));
    EXPECT(strcmp(mkt_error(archive), "") == 0);
    EXPECT(mkt_error_offset(archive) == -1);
    EXPECT(mkt_language_count(archive) == 3);
    for (i = 0; i < 3; ++i) {
        const char* text = mkt_language_code(archive, i, &length);
        EXPECT(same(text, length, codes[i]));
        text = mkt_language_name(archive, i, &length);
        EXPECT(same(text, length, names[i]));
        text = mkt_language_charset(archive, i, &length);
        EXPECT(same(text, length, charsets[i]));
        EXPECT(mkt_language_entry_count(archive, i) == 6);
        /* Finding a code must lead back to the index it was read from. */
        EXPECT(mkt_find_language(archive, codes[i]) == (long)i);
    }
    /* 3 is the first index past the end: no text, length 0, and no entries in the next check. */
    EXPECT(mkt_language_code(archive, 3, &length) == NULL && length == 0);
    EXPECT(mkt_language_entry_count(archive, 3) == 0);
    EXPECT(mkt_find_language(archive, "DE") == -1);

    for (i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const struct LookupCase* c = &cases[i];
        const char* text = mkt_lookup_code(archive, c->code, c->msgid, c->context, &length);
        /* -1 for "xx", which therefore skips the lookup by index below; for the other codes both
           ways must give the same text. */
        long language = mkt_find_language(archive, c->code);
        /* EXPECT prints only the condition's source text, which is the same for each case, so the
           failing case is named here. */
        if (!same(text, length, c->expected))
            fprintf(stderr, "lookup case %u: %s \"%s\" \"%s\"\n", (unsigned)i, c->code, c->msgid,
                    c->context ? c->context : "(null)");
        EXPECT(same(text, length, c->expected));
        if (language >= 0) {
            text = mkt_lookup(archive, (size_t)language, c->msgid, c->context, &length);
            EXPECT(same(text, length, c->expected));
        }
    }
    EXPECT(mkt_lookup(archive, 3, "Open", NULL, &length) == NULL && length == 0);
    EXPECT(mkt_lookup(archive, 0, NULL, NULL, NULL) == NULL);

    /* The carried map: ISO-8859-2 puts U+0119 at 0xEA; names fold A to Z. */
    memset(words, 0, sizeof words);
    EXPECT(mkt_codepage_map(archive, "iso-8859-2", words) == 1);
    EXPECT(words[0x41] == 0x41 && words[0xEA] == 0x119);
    EXPECT(mkt_codepage_map(archive, "ISO-8859-2", words) == 1);
    /* The built-in identity maps. */
    EXPECT(mkt_codepage_map(archive, "ISO-8859-1", words) == 1);
    EXPECT(words[0xEA] == 0xEA && words[0] == 0 && words[255] == 255);
    EXPECT(mkt_codepage_map(archive, "ascii", words) == 1);
    /* The ascii map has just filled the array. The marker shows that an unknown name leaves the
       caller's words as they were. */
    words[7] = 12345;
    EXPECT(mkt_codepage_map(archive, "koi8-r", words) == 0);
    EXPECT(words[7] == 12345);
}

int main(int argc, char** argv) {
    mkt_archive* archive;
    char* bytes;
    size_t size = 0;
    FILE* out;
    size_t length = 99;
    uint32_t words[256];

    if (argc != 3) {
        fprintf(stderr, "usage: CInterfaceTest ARCHIVE SCRATCH-FILE\n");
        return 2;
    }
    archive = mkt_open(argv[1]);
    checkArchive(archive);
    checkUtf8AndNegotiation(archive);
    mkt_close(archive);

    bytes = readAll(argv[1], &size);
    /* The later cuts at byte 500 need a file longer than that. */
    EXPECT(bytes != NULL && size > 600);
    if (!bytes)
        return 1;
    archive = mkt_open_memory(bytes, size);
    /* The bytes were copied: changing them changes nothing. */
    memset(bytes, 0, size);
    checkArchive(archive);
    mkt_close(archive);

    /* A view uses the caller's bytes, which must stay. */
    free(bytes);
    /* Read again because the buffer was zeroed above, and a view needs the real bytes. */
    bytes = readAll(argv[1], &size);
    if (!bytes)
        return 1;
    archive = mkt_open_view(bytes, size);
    checkArchive(archive);
    checkUtf8AndNegotiation(archive);
    {
        /* A pointer into the caller's buffer proves that the view made no copy. Hence the handle
           is closed before the buffer is freed. */
        const char* code = mkt_language_code(archive, 0, &length);
        EXPECT(code > bytes && code < bytes + size);
    }
    mkt_close(archive);
    /* The buffer holds more than 500 bytes, but the loader must go by the size it is given. The
       block of language 1 runs from 397 to 397 + 155 = 552, so the data ends inside it and the
       offset is 500. */
    archive = mkt_open_view(bytes, 500);
    EXPECT(!mkt_is_loaded(archive) && mkt_error_offset(archive) == 500);
    mkt_close(archive);

    /* Cut inside the block of language 1, from a file and from memory. */
    free(bytes);
    bytes = readAll(argv[1], &size);
    out = fopen(argv[2], "wb");
    EXPECT(out != NULL && bytes != NULL);
    if (!out || !bytes)
        return 1;
    fwrite(bytes, 1, 500, out);
    fclose(out);
    archive = mkt_open(argv[2]);
    EXPECT(!mkt_is_loaded(archive));
    EXPECT(mkt_error_offset(archive) == 500);
    /* The size field's place follows from the layout: 23 fixed bytes plus 2 for language 0 give
       byte 25. */
    EXPECT(strcmp(mkt_error(archive),
                  "at byte 500: the file ends inside the block of language 1, which holds 155 "
                  "bytes from byte 397 (its size field at byte 25)") == 0);
    EXPECT(mkt_language_count(archive) == 0);
    EXPECT(mkt_lookup_code(archive, "de", "Open", "door", &length) == NULL && length == 0);
    /* A refused archive behaves like one without languages: the built-in
     * maps remain. */
    words[65] = 0;
    EXPECT(mkt_codepage_map(archive, "ascii", words) == 1 && words[65] == 65);
    EXPECT(mkt_codepage_map(archive, "iso-8859-2", words) == 0);
    mkt_close(archive);
    archive = mkt_open_memory(bytes, 500);
    EXPECT(mkt_error_offset(archive) == 500);
    mkt_close(archive);
    free(bytes);

    archive = mkt_open("/nonexistent/translations.dat");
    EXPECT(!mkt_is_loaded(archive));
    /* -1 means that the error has no place in the data. The handle still carries the message and
       is closed like the others. */
    EXPECT(mkt_error_offset(archive) == -1);
    EXPECT(strcmp(mkt_error(archive), "cannot open \"/nonexistent/translations.dat\"") == 0);
    mkt_close(archive);

    /* Every function takes a null handle. */
    EXPECT(!mkt_is_loaded(NULL));
    EXPECT(strlen(mkt_error(NULL)) > 0);
    EXPECT(mkt_error_offset(NULL) == -1);
    EXPECT(mkt_language_count(NULL) == 0);
    EXPECT(mkt_language_code(NULL, 0, &length) == NULL && length == 0);
    EXPECT(mkt_language_name(NULL, 0, NULL) == NULL);
    EXPECT(mkt_language_charset(NULL, 0, NULL) == NULL);
    EXPECT(mkt_language_entry_count(NULL, 0) == 0);
    EXPECT(mkt_find_language(NULL, "de") == -1);
    EXPECT(mkt_lookup(NULL, 0, "Open", NULL, NULL) == NULL);
    EXPECT(mkt_lookup_code(NULL, "de", "Open", "door", NULL) == NULL);
    words[200] = 0;
    EXPECT(mkt_codepage_map(NULL, "ISO-8859-1", words) == 1 && words[200] == 200);
    EXPECT(mkt_codepage_map(NULL, "koi8-r", words) == 0);
    EXPECT(mkt_lookup_utf8(NULL, 0, "Open", NULL, NULL, 0) == 0);
    EXPECT(mkt_lookup_code_utf8(NULL, "de", "Open", NULL, NULL, 0) == 0);
    EXPECT(mkt_negotiate(NULL, "de", NULL, 0) == 0);
    EXPECT(mkt_negotiate_environment(NULL, NULL, 0) == 0);
    /* The count of 3 goes with a null array, so the null handle must be noticed before the array
       is read. */
    EXPECT(mkt_lookup_chain(NULL, NULL, 3, "Open", NULL, &length, NULL) == NULL && length == 0);
    mkt_close(NULL);
    archive = mkt_open_view(NULL, 10);
    /* Null bytes with a size of 10 are refused at offset 0, not with the -1 of a file that could
       not be opened. */
    EXPECT(mkt_error_offset(archive) == 0);
    mkt_close(archive);
    archive = mkt_open_memory(NULL, 10);
    EXPECT(mkt_error_offset(archive) == 0);
    mkt_close(archive);

    if (failures)
        fprintf(stderr, "%d failures\n", failures);
    /* 1 stands for failed checks, apart from the 2 that wrong arguments give. */
    return failures ? 1 : 0;
}
