/* The C loader's answers in a fixed text form, for the tests that hold the
 * Python package's answers equal to them. Reads commands from standard input,
 * one per line, and writes one answer line per command (two or more for
 * "languages"). A string is "x" followed by its bytes in hexadecimal ("x" alone
 * for the empty string) or "-" for none.
 *   open STRING            mkt_open: "loaded" or "refused OFFSET MESSAGE"
 *   memory STRING          the file read whole, then mkt_open_memory; as open
 *   languages              "languages N", then "language I CODE NAME CHARSET ENTRIES"
 *   find STRING            "found INDEX" (-1 when none)
 *   lookup I STRING STRING "text STRING": language I, message ID, context
 *   lookupcode STRING STRING STRING
 *                          "text STRING": code, message ID, context
 *   map STRING             "map -" or "map" and the 256 words in hexadecimal
 *   features               "features" and the names of the optional commands
 * With MKT_ANSWERS_LAYERS_API (the loader declares mkt_open_layers):
 *   layers STRING...       mkt_open_layers on the paths, base first; as open
 *   layersmemory STRING... each file read whole, then mkt_open_layers_memory
 *   parts                  "parts N": mkt_part_count
 * With MKT_ANSWERS_UTF8_API (the loader declares mkt_lookup_utf8 and the rest):
 *   utf8 I STRING STRING   "utf8 LENGTH STRING": mkt_lookup_utf8, length and bytes
 *   utf8code STRING STRING STRING
 *                          the same by code (mkt_lookup_code_utf8)
 *   negotiate STRING       "negotiate COUNT I...": mkt_negotiate on the list
 *   chain STRING STRING STRING
 *                          "chain STRING INDEX": mkt_lookup_chain over the
 *                          languages that mkt_negotiate gives for the list
 * Plural forms:
 *   plural I STRING STRING N STRING
 *                          "text STRING": mkt_lookup_plural, language I,
 *                          msgid, msgid_plural, count, context
 *   pluralcode STRING STRING STRING N STRING
 *                          the same by code (mkt_lookup_plural_code)
 *   plural8 I ... / plural8code STRING ...
 *                          "utf8 LENGTH STRING": mkt_lookup_plural_utf8 and
 *                          mkt_lookup_plural_code_utf8
 *   rule I                 "rule HAS COLUMN STRING": mkt_language_has_plural_rule
 *                          and mkt_language_plural_error (the message, or -)
 *   forms STRING N...      the rule text compiled with mkt_plural_compile:
 *                          "forms error COLUMN MESSAGE", or "forms NPLURALS
 *                          SIZE" and for each count " FORM/VALUE" (VALUE "-"
 *                          when the evaluation divides by zero) */
#include "loader/mkt_loader.h"
#include "loader/plural/mkt_plural.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

enum { kLineLimit = 1 << 20 };

static int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

/* Decodes the string at *cursor in place and moves past it and its space.
 * Returns null for "-" (or a malformed field). */
static char* nextString(char** cursor) {
    char* field = *cursor;
    char* end = strchr(field, ' ');
    char* out = field;
    char* in;
    if (end) {
        *end = '\0';
        *cursor = end + 1;
    } else {
        *cursor = field + strlen(field);
    }
    if (field[0] != 'x')
        return NULL;
    for (in = field + 1; in[0] && in[1]; in += 2) {
        int high = hexValue(in[0]);
        int low = hexValue(in[1]);
        if (high < 0 || low < 0)
            return NULL;
        *out++ = (char)(high * 16 + low);
    }
    *out = '\0';
    return field;
}

static void printString(const char* text, size_t length) {
    size_t i;
    if (!text) {
        fputs("-", stdout);
        return;
    }
    putchar('x');
    for (i = 0; i < length; ++i)
        printf("%02x", (unsigned)(unsigned char)text[i]);
}

#ifdef MKT_ANSWERS_UTF8_API
enum { kMaxLanguages = 1024 };

/* Prints "utf8 LENGTH STRING" for the answer, asking once for the length and
 * once for the bytes, as a caller does. */
static void printUtf8(const mkt_archive* archive, const char* code, size_t language,
                      const char* msgid, const char* context) {
    char probe[1];
    size_t length = code ? mkt_lookup_code_utf8(archive, code, msgid, context, probe, 0)
                         : mkt_lookup_utf8(archive, language, msgid, context, probe, 0);
    char* buffer = malloc(length + 1);
    if (!buffer) {
        printf("utf8 no memory\n");
        return;
    }
    if (code)
        mkt_lookup_code_utf8(archive, code, msgid, context, buffer, length + 1);
    else
        mkt_lookup_utf8(archive, language, msgid, context, buffer, length + 1);
    printf("utf8 %lu ", (unsigned long)length);
    printString(buffer, length);
    putchar('\n');
    free(buffer);
}
#endif

/* Prints "utf8 LENGTH STRING" for a plural lookup, asking for the length
 * first as printUtf8 does. */
static void printPluralUtf8(const mkt_archive* archive, const char* code, size_t language,
                            const char* msgid, const char* plural, unsigned long n,
                            const char* context) {
    char probe[1];
    size_t length =
        code ? mkt_lookup_plural_code_utf8(archive, code, msgid, plural, n, context, probe, 0)
             : mkt_lookup_plural_utf8(archive, language, msgid, plural, n, context, probe, 0);
    char* buffer = malloc(length + 1);
    if (!buffer) {
        printf("utf8 no memory\n");
        return;
    }
    if (code)
        mkt_lookup_plural_code_utf8(archive, code, msgid, plural, n, context, buffer, length + 1);
    else
        mkt_lookup_plural_utf8(archive, language, msgid, plural, n, context, buffer, length + 1);
    printf("utf8 %lu ", (unsigned long)length);
    printString(buffer, length);
    putchar('\n');
    free(buffer);
}

/* "plural" and "plural8" with their "code" forms: the arguments after the
 * language (index or code) are msgid, msgid_plural, n and context. */
static void answerPlural(const mkt_archive* archive, const char* command, char* cursor) {
    int byCode = strstr(command, "code") != NULL;
    size_t language = 0;
    const char* code = NULL;
    const char* msgid;
    const char* plural;
    const char* context;
    unsigned long n;
    size_t length;
    if (byCode) {
        code = nextString(&cursor);
    } else {
        language = (size_t)strtoul(cursor, &cursor, 10);
        if (*cursor == ' ')
            ++cursor;
    }
    msgid = nextString(&cursor);
    plural = nextString(&cursor);
    n = strtoul(cursor, &cursor, 10);
    if (*cursor == ' ')
        ++cursor;
    context = nextString(&cursor);
    if (command[6] == '8') {
        printPluralUtf8(archive, byCode ? (code ? code : "") : NULL, language, msgid, plural, n,
                        context);
        return;
    }
    {
        const char* text =
            byCode ? mkt_lookup_plural_code(archive, code ? code : "", msgid, plural, n, context,
                                            &length)
                   : mkt_lookup_plural(archive, language, msgid, plural, n, context, &length);
        fputs("text ", stdout);
        printString(text, length);
        putchar('\n');
    }
}

static void answerForms(char* cursor) {
    unsigned char code[MKT_PLURAL_CODE_CAPACITY];
    mkt_plural_error error;
    const char* rule = nextString(&cursor);
    size_t ruleLength = rule ? strlen(rule) : 0;
    size_t size = mkt_plural_compile(rule ? rule : "", ruleLength, code, sizeof code, &error);
    if (size == 0) {
        printf("forms error %lu %s\n", (unsigned long)error.column, error.message);
        return;
    }
    printf("forms %lu %lu", mkt_plural_count(code, size), (unsigned long)size);
    while (*cursor) {
        unsigned long n = strtoul(cursor, &cursor, 10);
        unsigned long value;
        int ok = mkt_plural_value(code, size, n, &value);
        printf(" %lu/", mkt_plural_form(code, size, n));
        if (ok)
            printf("%lu", value);
        else
            putchar('-');
        if (*cursor == ' ')
            ++cursor;
    }
    putchar('\n');
}

/* The file's bytes in *data (to free; null when empty or unreadable). */
static size_t readWhole(const char* path, char** data) {
    FILE* file = fopen(path, "rb");
    size_t size = 0;
    size_t capacity = 0;
    *data = NULL;
    if (file) {
        for (;;) {
            size_t got;
            if (size == capacity) {
                char* grown;
                capacity = capacity ? 2 * capacity : 65536;
                grown = realloc(*data, capacity);
                if (!grown)
                    break;
                *data = grown;
            }
            got = fread(*data + size, 1, capacity - size, file);
            size += got;
            if (got == 0)
                break;
        }
        fclose(file);
    }
    return size;
}

static mkt_archive* openFromMemory(const char* path) {
    char* data;
    size_t size = readWhole(path, &data);
    mkt_archive* archive = mkt_open_memory(data, size);
    free(data);
    return archive;
}

#ifdef MKT_ANSWERS_LAYERS_API
enum { kMaxLayers = 64 };

/* "layers" and "layersmemory": the strings after the command are the paths. */
static mkt_archive* openLayers(const char* command, char* cursor) {
    const char* paths[kMaxLayers];
    char* data[kMaxLayers];
    const void* bytes[kMaxLayers];
    size_t sizes[kMaxLayers];
    size_t count = 0;
    size_t i;
    mkt_archive* archive;
    while (*cursor && count < kMaxLayers) {
        const char* path = nextString(&cursor);
        paths[count++] = path ? path : "";
    }
    if (strcmp(command, "layers") == 0)
        return mkt_open_layers(paths, count);
    for (i = 0; i < count; ++i) {
        sizes[i] = readWhole(paths[i], &data[i]);
        bytes[i] = data[i];
    }
    archive = mkt_open_layers_memory(bytes, sizes, count);
    for (i = 0; i < count; ++i)
        free(data[i]);
    return archive;
}
#endif

static void printOpened(const mkt_archive* archive) {
    if (mkt_is_loaded(archive))
        printf("loaded\n");
    else
        printf("refused %lld %s\n", (long long)mkt_error_offset(archive), mkt_error(archive));
}

int main(void) {
    static char line[kLineLimit];
    mkt_archive* archive = NULL;
    while (fgets(line, sizeof line, stdin)) {
        char* cursor = line;
        char* command;
        size_t length = strlen(line);
        if (length > 0 && line[length - 1] == '\n')
            line[--length] = '\0';
        command = cursor;
        cursor = strchr(line, ' ');
        if (cursor)
            *cursor++ = '\0';
        else
            cursor = line + length;

        if (strcmp(command, "open") == 0 || strcmp(command, "memory") == 0) {
            const char* path = nextString(&cursor);
            mkt_close(archive);
            if (command[0] == 'o')
                archive = mkt_open(path);
            else
                archive = openFromMemory(path ? path : "");
            printOpened(archive);
#ifdef MKT_ANSWERS_LAYERS_API
        } else if (strcmp(command, "layers") == 0 || strcmp(command, "layersmemory") == 0) {
            mkt_close(archive);
            archive = openLayers(command, cursor);
            printOpened(archive);
        } else if (strcmp(command, "parts") == 0) {
            printf("parts %lu\n", (unsigned long)mkt_part_count(archive));
#endif
        } else if (strcmp(command, "languages") == 0) {
            size_t count = mkt_language_count(archive);
            size_t i;
            printf("languages %lu\n", (unsigned long)count);
            for (i = 0; i < count; ++i) {
                const char* text;
                printf("language %lu ", (unsigned long)i);
                text = mkt_language_code(archive, i, &length);
                printString(text, length);
                putchar(' ');
                text = mkt_language_name(archive, i, &length);
                printString(text, length);
                putchar(' ');
                text = mkt_language_charset(archive, i, &length);
                printString(text, length);
                printf(" %lu\n", (unsigned long)mkt_language_entry_count(archive, i));
            }
        } else if (strcmp(command, "find") == 0) {
            const char* code = nextString(&cursor);
            printf("found %ld\n", mkt_find_language(archive, code));
        } else if (strcmp(command, "lookup") == 0) {
            unsigned long language = strtoul(cursor, &cursor, 10);
            const char* msgid;
            const char* context;
            const char* text;
            if (*cursor == ' ')
                ++cursor;
            msgid = nextString(&cursor);
            context = nextString(&cursor);
            text = mkt_lookup(archive, (size_t)language, msgid, context, &length);
            fputs("text ", stdout);
            printString(text, length);
            putchar('\n');
        } else if (strcmp(command, "lookupcode") == 0) {
            const char* code = nextString(&cursor);
            const char* msgid = nextString(&cursor);
            const char* context = nextString(&cursor);
            const char* text = mkt_lookup_code(archive, code, msgid, context, &length);
            fputs("text ", stdout);
            printString(text, length);
            putchar('\n');
        } else if (strcmp(command, "map") == 0) {
            const char* charset = nextString(&cursor);
            uint32_t words[256];
            if (!mkt_codepage_map(archive, charset, words)) {
                printf("map -\n");
            } else {
                int c;
                fputs("map", stdout);
                for (c = 0; c < 256; ++c)
                    printf(" %lx", (unsigned long)words[c]);
                putchar('\n');
            }
        } else if (strcmp(command, "plural") == 0 || strcmp(command, "pluralcode") == 0 ||
                   strcmp(command, "plural8") == 0 || strcmp(command, "plural8code") == 0) {
            answerPlural(archive, command, cursor);
        } else if (strcmp(command, "rule") == 0) {
            size_t language = (size_t)strtoul(cursor, &cursor, 10);
            size_t column = 0;
            const char* error = mkt_language_plural_error(archive, language, &column);
            printf("rule %d %lu ", mkt_language_has_plural_rule(archive, language),
                   (unsigned long)column);
            printString(error, error ? strlen(error) : 0);
            putchar('\n');
        } else if (strcmp(command, "forms") == 0) {
            answerForms(cursor);
        } else if (strcmp(command, "features") == 0) {
#ifdef MKT_ANSWERS_UTF8_API
            fputs("features utf8 negotiate chain plural", stdout);
#else
            fputs("features plural", stdout);
#endif
#ifdef MKT_ANSWERS_LAYERS_API
            fputs(" layers", stdout);
#endif
            putchar('\n');
#ifdef MKT_ANSWERS_UTF8_API
        } else if (strcmp(command, "utf8") == 0) {
            unsigned long language = strtoul(cursor, &cursor, 10);
            const char* msgid;
            const char* context;
            if (*cursor == ' ')
                ++cursor;
            msgid = nextString(&cursor);
            context = nextString(&cursor);
            printUtf8(archive, NULL, (size_t)language, msgid, context);
        } else if (strcmp(command, "utf8code") == 0) {
            const char* code = nextString(&cursor);
            const char* msgid = nextString(&cursor);
            const char* context = nextString(&cursor);
            printUtf8(archive, code ? code : "", 0, msgid, context);
        } else if (strcmp(command, "negotiate") == 0 || strcmp(command, "chain") == 0) {
            static size_t languages[kMaxLanguages];
            const char* preferences = nextString(&cursor);
            size_t count = mkt_negotiate(archive, preferences, languages, kMaxLanguages);
            size_t i;
            if (command[0] == 'n') {
                printf("negotiate %lu", (unsigned long)count);
                for (i = 0; i < count && i < kMaxLanguages; ++i)
                    printf(" %lu", (unsigned long)languages[i]);
                putchar('\n');
            } else {
                const char* msgid = nextString(&cursor);
                const char* context = nextString(&cursor);
                size_t answered = 0;
                const char* text = mkt_lookup_chain(archive, languages,
                                                    count < kMaxLanguages ? count : kMaxLanguages,
                                                    msgid, context, &length, &answered);
                fputs("chain ", stdout);
                printString(text, length);
                if (text)
                    printf(" %lu\n", (unsigned long)answered);
                else
                    printf(" -\n");
            }
#endif
        } else {
            printf("unknown command %s\n", command);
        }
    }
    mkt_close(archive);
    return fflush(stdout) == 0 ? 0 : 1;
}
