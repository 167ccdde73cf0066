/* The loader's state behind the opaque handle, for mkt_loader.c and for the
 * C++ wrapper TranslationArchive, which reads the records directly. Not part
 * of the public interface: the records may change with any release.
 *
 * Everything here is built at open and read-only afterwards, so a handle may
 * be read from several threads at once. */
#ifndef MKT_LOADER_CORE_H
#define MKT_LOADER_CORE_H

#include "mkt_loader.h"

#if defined(__GNUC__)
#define MKT_CORE_HIDDEN __attribute__((visibility("hidden")))
#else
#define MKT_CORE_HIDDEN
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* How a language's texts become UTF-8. */
enum mkt_core_map_kind {
    MKT_CORE_MAP_NONE = 0, /* no map serves the charset: bytes pass through */
    MKT_CORE_MAP_UTF8,     /* the charset is utf-8: bytes pass through */
    MKT_CORE_MAP_IDENTITY, /* a built-in identity map: byte b is U+00bb */
    MKT_CORE_MAP_CARRIED   /* a map of the archive */
};

/* Offsets are those of string records in the archive's bytes. */
struct mkt_core_language {
    size_t code;
    size_t name;
    size_t charset;
    size_t first_entry; /* position in entries */
    size_t entry_count;
    int map_kind;               /* enum mkt_core_map_kind */
    const unsigned char* words; /* the carried map's 1024 bytes, or null */
    /* The language's Plural-Forms rule (docs/archive-format.md, "Plural
     * forms"): its code at plural_codes + plural_code, plural_size bytes; 0
     * without a usable rule. A rule that does not parse leaves plural_error
     * (the evaluator's fixed sentence) and its 1-based column. */
    size_t plural_code;
    size_t plural_size;
    const char* plural_error;
    size_t plural_error_column;
    /* Whether its block was read and indexed: every language of a full
     * open, those asked for of mkt_open_languages. */
    int opened;
};

struct mkt_core_codepage {
    size_t name;  /* offset of the name's string record */
    size_t words; /* offset of the 1024-byte block */
};

struct mkt_archive {
    const unsigned char* bytes; /* the archive: owned or the caller's view */
    size_t size;
    unsigned char* owned; /* what mkt_close frees; null for a view */

    int loaded;
    const char* error;    /* "" when loaded */
    char* owned_error;    /* error when it was built, else null */
    size_t what_start;    /* where the sentence starts after "at byte N: " */
    size_t layer_length;  /* a fault in a layer: error starts with that many
                           * bytes naming it ("layer 2 (\"mod.dat\")"), then ": " */
    int64_t error_offset; /* -1 when none */

    size_t language_count;
    size_t codepage_count;
    size_t message_count;
    size_t entry_total;
    struct mkt_core_language* languages;
    struct mkt_core_codepage* codepages;
    size_t* message_ids; /* offsets of the message ID records, in order */
    size_t* entries;     /* offsets of the entries (message index first) */

    /* The hashed index. slots: a power of two of them, each 0 or the
     * message ID's 32-bit hash above its index + 1; first[language *
     * message_count + message]: 0 or the position + 1 of the message's first
     * entry within the language. */
    uint64_t* slots;
    size_t slot_mask;
    uint16_t* first;

    /* Several archives read as one (the parts of a joined file, layers):
     * part_count of them, bytes holding them all. entry_messages[position]
     * is then each entry's message index in the merged message IDs (the
     * bytes hold the index within its own part), and first32 takes the place
     * of first, as merged languages may hold more than 65,535 entries. A
     * single archive has part_count 1 and neither. */
    size_t part_count;
    uint32_t* entry_messages;
    uint32_t* first32;
    /* Set while a part of several is validated: the merged handle builds the
     * index, maps and rules, so the part leaves them out. */
    int part_only;

    /* The compiled Plural-Forms rules of all languages, one block. */
    unsigned char* plural_codes;

    /* While an open that reads only some languages validates: the
     * preference lists that choose them (see mkt_core_negotiate). */
    int selecting;
    const char* const* wanted_lists;
    const size_t* wanted_lengths;
    size_t wanted_count;
    /* When the bytes come from a file read in part: reads [start, end) of
     * it into bytes, 1 on success; null when all bytes are there. */
    int (*fill)(mkt_archive* archive, size_t start, size_t end);
    void* fill_context;
};

#define MKT_CORE_NONE ((size_t)-1)

/* The bytes of the string record at offset, or null when it is absent or
 * offset is 0 (no record). */
MKT_CORE_HIDDEN const char* mkt_core_text(const mkt_archive* archive, size_t offset,
                                          size_t* length);

/* Opens size bytes at data, not copied; owned (null or data) is freed by
 * mkt_close. Null only without memory for the handle. */
MKT_CORE_HIDDEN mkt_archive* mkt_core_open_bytes(const unsigned char* data, size_t size,
                                                 unsigned char* owned);

/* The same, reading and indexing only the languages that the count
 * preference lists negotiate (all lists empty: none). */
MKT_CORE_HIDDEN mkt_archive* mkt_core_open_some(const unsigned char* data, size_t size,
                                                unsigned char* owned, const char* const* lists,
                                                const size_t* lengths, size_t count);

/* The index of a message ID: by the hashed index, or (hashed 0) by binary
 * search; MKT_CORE_NONE when absent. */
MKT_CORE_HIDDEN size_t mkt_core_find_message(const mkt_archive* archive, const char* msgid,
                                             size_t length, int hashed);

/* The position in entries of msgid's entry in context with mkt_lookup's
 * fallback, or MKT_CORE_NONE; hashed as for mkt_core_find_message. REQUIRES
 * a loaded archive and language < language_count. */
MKT_CORE_HIDDEN size_t mkt_core_find_entry(const mkt_archive* archive, size_t language,
                                           const char* msgid, size_t length, const char* context,
                                           size_t context_length, int hashed);

/* The position in entries of the translation of a plural message for the
 * count n (see mkt_lookup_plural), or MKT_CORE_NONE. msgid or plural may be
 * null or empty (then not looked up). REQUIRES a loaded archive and language < language_count. */
MKT_CORE_HIDDEN size_t mkt_core_find_plural(const mkt_archive* archive, size_t language,
                                            const char* msgid, size_t length, const char* plural,
                                            size_t plural_length, unsigned long n,
                                            const char* context, size_t context_length);

/* The message index of the entry at that position in entries. */
MKT_CORE_HIDDEN size_t mkt_core_entry_message(const mkt_archive* archive, size_t position);

/* The first language whose code is these bytes, or MKT_CORE_NONE. */
MKT_CORE_HIDDEN size_t mkt_core_find_language(const mkt_archive* archive, const char* code,
                                              size_t length);

/* text, in the charset of the language, as UTF-8 into buffer, snprintf-style
 * (see mkt_lookup_utf8). REQUIRES language < language_count. */
MKT_CORE_HIDDEN size_t mkt_core_to_utf8(const mkt_archive* archive, size_t language,
                                        const char* text, size_t length, char* buffer, size_t size);

/* mkt_negotiate over count preference lists, taken one after the other. */
MKT_CORE_HIDDEN size_t mkt_core_negotiate(const mkt_archive* archive, const char* const* lists,
                                          const size_t* lengths, size_t count, size_t* languages,
                                          size_t capacity);

#ifdef __cplusplus
}
#endif

#endif /* MKT_LOADER_CORE_H */
