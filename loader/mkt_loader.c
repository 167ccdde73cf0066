/* The loader in C99 with nothing but the C library (and, on POSIX systems,
 * open/fstat/read): validation of the archive's bytes in one pass, the
 * hashed index, lookups, maps, UTF-8 and language negotiation.
 *
 * Messages are built only when a check fails. docs/loader.md describes the
 * interface, docs/archive-format.md the bytes.
 *
 * Names in the C core (this file and plural/mkt_plural.c): the public
 * functions and types are mkt_ snake_case (the library's ABI); internal
 * functions, variables, constants and struct tags are snake_case too, and
 * macros and enumerators MKT_-prefixed UPPER_SNAKE_CASE. The files also
 * build as one translation unit, so no two of their statics share a name. */
#if !defined(_WIN32) && !defined(_POSIX_C_SOURCE)
#define _POSIX_C_SOURCE 200809L
#endif

#include "mkt_format.h"
#include "mkt_loader_core.h"
#include "plural/mkt_plural.h"

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#if defined(__unix__) || defined(__APPLE__)
#define MKT_LOADER_POSIX 1
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

static const char null_handle_text[] = "no archive: the handle is null (out of memory)";
static const char out_of_memory_text[] = "out of memory";

/* Big-endian, put together byte by byte, so offset needs no alignment: 0x01 0x02 gives 258. The
   caller must already know that offset + 1 lies inside the bytes; nothing is checked here. */
static size_t u16_at(const unsigned char* bytes, size_t offset) {
    return (size_t)bytes[offset] << 8 | (size_t)bytes[offset + 1];
}

/* Where the directory gives the size of a language's block, and where the
 * directory of count languages ends. */
static size_t language_size_field(size_t language) {
    return MKT_FORMAT_DIRECTORY_OFFSET + MKT_FORMAT_U16_SIZE * language;
}

static size_t directory_end_at(size_t count) {
    return language_size_field(count);
}

/* The casts come before the shifts because a plain byte would be promoted to int, and a first byte
   of 0x80 or more shifted by 24 would not fit a signed 32-bit int. */
static uint32_t u32_at(const unsigned char* bytes) {
    return (uint32_t)bytes[0] << 24 | (uint32_t)bytes[1] << 16 | (uint32_t)bytes[2] << 8 |
           (uint32_t)bytes[3];
}

/* Folds A to Z without asking the C locale, so names match alike in every process; bytes from 0x80
   up stay as they are. */
static unsigned char lower_ascii(unsigned char c) {
    return c >= 'A' && c <= 'Z' ? (unsigned char)(c - 'A' + 'a') : c;
}

static int equal_no_case(const char* a, size_t a_length, const char* b, size_t b_length) {
    size_t i;
    if (a_length != b_length)
        return 0;
    for (i = 0; i < a_length; ++i)
        if (lower_ascii((unsigned char)a[i]) != lower_ascii((unsigned char)b[i]))
            return 0;
    return 1;
}

/* Bytes compared as unsigned values, a prefix first: <0, 0, >0. */
static int compare_bytes(const char* a, size_t a_length, const char* b, size_t b_length) {
    /* With no common bytes memcmp is skipped, since either pointer may be null for an empty text.
       Otherwise a tie over the common part is decided by length: "ab" against "abc" compares two
       equal bytes, then 2 < 3 gives -1. */
    size_t common = a_length < b_length ? a_length : b_length;
    int order = common ? memcmp(a, b, common) : 0;
    if (order != 0)
        return order;
    return a_length < b_length ? -1 : a_length > b_length ? 1 : 0;
}

/* ---- The refusal's message ---------------------------------------------- */

static void set_error_text(mkt_archive* archive, const char* text) {
    archive->loaded = 0;
    archive->error = text;
    archive->layer_length = 0;
    archive->what_start = 0;
}

/* Sets the error to "LAYER: at byte OFFSET: WHAT", without "LAYER: " when
 * layer is empty and without "at byte OFFSET: " when offset < 0. */
static int vfail_in(mkt_archive* archive, const char* layer, int64_t offset, const char* format,
                    va_list args) {
    char prefix[48] = "";
    int prefix_length = 0;
    size_t layer_length = strlen(layer);
    size_t layer_part = layer_length ? layer_length + 2 : 0;
    int what_length;
    va_list again;
    char* text;
    if (offset >= 0) {
        offset += (int64_t)archive->origin;
        prefix_length = snprintf(prefix, sizeof prefix, "at byte %lld: ", (long long)offset);
    }
    va_copy(again, args);
    what_length = vsnprintf(NULL, 0, format, again);
    va_end(again);
    archive->error_offset = offset;
    if (prefix_length < 0 || what_length < 0) {
        set_error_text(archive, out_of_memory_text);
        return 0;
    }
    text = (char*)malloc(layer_part + (size_t)prefix_length + (size_t)what_length + 1);
    if (!text) {
        set_error_text(archive, out_of_memory_text);
        return 0;
    }
    if (layer_length) {
        memcpy(text, layer, layer_length);
        memcpy(text + layer_length, ": ", 2);
    }
    memcpy(text + layer_part, prefix, (size_t)prefix_length);
    vsnprintf(text + layer_part + (size_t)prefix_length, (size_t)what_length + 1, format, args);
    free(archive->owned_error);
    archive->owned_error = text;
    archive->error = text;
    archive->layer_length = layer_length;
    archive->what_start = layer_part + (size_t)prefix_length;
    archive->loaded = 0;
    return 0;
}

/* Sets the error to "at byte OFFSET: WHAT" (offset >= 0) or WHAT. */
static int fail_at(mkt_archive* archive, int64_t offset, const char* format, ...) {
    va_list args;
    va_start(args, format);
    vfail_in(archive, "", offset, format, args);
    va_end(args);
    return 0;
}

/* The same after "LAYER: ", for a fault in one of several layers. */
static int fail_in(mkt_archive* archive, const char* layer, int64_t offset, const char* format,
                   ...) {
    va_list args;
    va_start(args, format);
    vfail_in(archive, layer, offset, format, args);
    va_end(args);
    return 0;
}

/* ---- Validation ----------------------------------------------------------- */

/* What a field or block is called in messages: format with up to two
 * numbers, after a fixed prefix. */
struct name {
    /* Empty in names made by named(); read_string sets it to "length field of the " when the two
       length bytes themselves do not fit. */
    const char* prefix;
    /* May use neither, one or both of the numbers as %zu, in the order a, b. render passes both
       each time, and printf ignores surplus arguments. */
    const char* format;
    size_t a;
    size_t b;
};

/* A stretch of the file whose byte count stands in the header or directory and not at its own
   start. That is why error messages can point to a size field far away from the failing byte. */
struct block {
    struct name name;
    size_t size_field; /* offset of its size field in the header */
    /* Offset just past the block's last byte. Once open_block succeeds it is at most the file's
       size, so a read that stays below end also stays inside the file. */
    size_t end;
};

struct parser {
    mkt_archive* archive;
    const unsigned char* bytes;
    size_t size;
    size_t pos;
};

#define MKT_LOADER_NAME_CAPACITY 96

static const char* render(const struct name* name, char out[MKT_LOADER_NAME_CAPACITY]) {
    size_t used = strlen(name->prefix);
    memcpy(out, name->prefix, used);
    snprintf(out + used, MKT_LOADER_NAME_CAPACITY - used, name->format, name->a, name->b);
    return out;
}

static struct name named(const char* format, size_t a, size_t b) {
    struct name name;
    name.prefix = "";
    name.format = format;
    name.a = a;
    name.b = b;
    return name;
}

static int fail(struct parser* p, size_t offset, const char* format, ...) {
    /* The text is formatted here and then passed on through "%s", so a percent sign in it is not
       read as a format again. Anything beyond 511 characters is cut. */
    char what[512];
    va_list args;
    va_start(args, format);
    vsnprintf(what, sizeof what, format, args);
    va_end(args);
    return fail_at(p->archive, (int64_t)offset, "%s", what);
}

static int ends_inside_block(mkt_archive* archive, uint64_t at, const struct name* name,
                             size_t size, uint64_t start, size_t size_field) {
    char block_name[MKT_LOADER_NAME_CAPACITY];
    return fail_at(archive, (int64_t)at,
                   "the file ends inside %s, which holds %zu bytes from byte %llu (its size field "
                   "at byte %zu)",
                   render(name, block_name), size, (unsigned long long)(start + archive->origin),
                   size_field + archive->origin);
}

static int ends_inside_codepage_blocks(mkt_archive* archive, uint64_t at, size_t count,
                                       uint64_t start) {
    return fail_at(archive, (int64_t)at,
                   "the file ends inside the %zu codepage blocks of %u bytes from byte %llu", count,
                   MKT_FORMAT_CODEPAGE_BLOCK_SIZE, (unsigned long long)(start + archive->origin));
}

static int goes_on(mkt_archive* archive, uint64_t at, uint64_t extra) {
    /* at is the first surplus byte, that is, the offset at which the file should have ended. */
    return fail_at(archive, (int64_t)at, "the file goes on after its last block: %llu %s too many",
                   (unsigned long long)extra, extra == 1 ? "byte" : "bytes");
}

/* Magic, version, the fixed header and the directory of bytes[0..size). */
static int read_header(mkt_archive* archive, const unsigned char* bytes, size_t size,
                       size_t* directory_end) {
    size_t i;
    size_t language_count;
    for (i = 0; i < MKT_FORMAT_MAGIC_SIZE; ++i) {
        if (i == size)
            return fail_at(archive, (int64_t)i,
                           "the file ends inside the magic \"" MKT_FORMAT_MAGIC "\"");
        if (bytes[i] != (unsigned char)MKT_FORMAT_MAGIC[i])
            return fail_at(archive, (int64_t)i,
                           "bad magic: the file does not begin with \"" MKT_FORMAT_MAGIC "\"");
    }
    if (size <= MKT_FORMAT_VERSION_OFFSET)
        return fail_at(archive, (int64_t)size, "the file ends before the version byte");
    if (bytes[MKT_FORMAT_VERSION_OFFSET] != MKT_FORMAT_VERSION)
        return fail_at(archive, MKT_FORMAT_VERSION_OFFSET, "unsupported version %u, expected %u",
                       (unsigned)bytes[MKT_FORMAT_VERSION_OFFSET], MKT_FORMAT_VERSION);
    if (size < MKT_FORMAT_HEADER_SIZE)
        return fail_at(archive, (int64_t)size, "the file ends inside the %u-byte header",
                       MKT_FORMAT_HEADER_SIZE);
    language_count = u16_at(bytes, MKT_FORMAT_LANGUAGE_COUNT_OFFSET);
    *directory_end = directory_end_at(language_count);
    if (size < *directory_end)
        return fail_at(archive, (int64_t)size,
                       "the file ends inside the directory of %zu language block sizes, which "
                       "ends at byte %zu",
                       language_count, *directory_end + archive->origin);
    return 1;
}

static int open_block(struct parser* p, struct name name, size_t size_field, struct block* block) {
    size_t size = u16_at(p->bytes, size_field);
    block->name = name;
    block->size_field = size_field;
    /* The block starts wherever the previous one ended, so blocks must be opened in file order. A
       size of 0 passes here; a block that needs a count is then refused when read_u16 finds no
       room for it. */
    block->end = p->pos + size;
    if (block->end > p->size)
        return ends_inside_block(p->archive, p->size, &block->name, size, p->pos, size_field);
    return 1;
}

static int close_block(struct parser* p, const struct block* block) {
    char block_name[MKT_LOADER_NAME_CAPACITY];
    if (p->pos == block->end)
        return 1;
    return fail(p, p->pos, "%s ends here, but its size field at byte %zu says it ends at byte %zu",
                render(&block->name, block_name), block->size_field + p->archive->origin,
                block->end + p->archive->origin);
}

static int read_u16(struct parser* p, const struct block* block, const struct name* what,
                    size_t* value) {
    char what_name[MKT_LOADER_NAME_CAPACITY];
    char block_name[MKT_LOADER_NAME_CAPACITY];
    if (block->end - p->pos < 2)
        return fail(p, p->pos,
                    "the %s runs past the end of %s at byte %zu (its size field at "
                    "byte %zu)",
                    render(what, what_name), render(&block->name, block_name),
                    block->end + p->archive->origin, block->size_field + p->archive->origin);
    *value = u16_at(p->bytes, p->pos);
    p->pos += 2;
    return 1;
}

/* Checks the string record at pos and moves past it; *record is its offset. */
static int read_string(struct parser* p, const struct block* block, const struct name* what,
                       size_t* record) {
    char what_name[MKT_LOADER_NAME_CAPACITY];
    char block_name[MKT_LOADER_NAME_CAPACITY];
    size_t length;
    const unsigned char* zero;
    unsigned char last;
    *record = p->pos;
    if (block->end - p->pos < 2) {
        struct name length_field = *what;
        length_field.prefix = "length field of the ";
        return read_u16(p, block, &length_field, &length);
    }
    length = u16_at(p->bytes, p->pos);
    p->pos += 2;
    if (length == 0)
        return 1;
    if (block->end - p->pos < length)
        return fail(p, *record,
                    "the %s of length %zu runs past the end of %s at byte %zu (its size field at "
                    "byte %zu)",
                    render(what, what_name), length, render(&block->name, block_name),
                    block->end + p->archive->origin, block->size_field + p->archive->origin);
    zero = length > 1 ? (const unsigned char*)memchr(p->bytes + p->pos, 0, length - 1) : NULL;
    if (zero)
        return fail(p, (size_t)(zero - p->bytes),
                    "the %s at byte %zu holds a zero byte before its end", render(what, what_name),
                    *record + p->archive->origin);
    last = p->bytes[p->pos + length - 1];
    if (last != 0)
        return fail(p, p->pos + length - 1,
                    "the %s at byte %zu does not end in a zero byte (found 0x%02X)",
                    render(what, what_name), *record + p->archive->origin, (unsigned)last);
    p->pos += length;
    return 1;
}

const char* mkt_core_text(const mkt_archive* archive, size_t offset, size_t* length) {
    /* Offset 0, the magic, is no record: a language that was not opened has
     * it for its charset. */
    size_t field = offset ? u16_at(archive->bytes, offset) : 0;
    if (field == 0) {
        if (length)
            *length = 0;
        return NULL;
    }
    if (length)
        *length = field - 1;
    return (const char*)archive->bytes + offset + MKT_FORMAT_STRING_LENGTH_SIZE;
}

/* An entry's message index and context (null when absent or empty: both
 * mean no context). */
struct entry_key {
    size_t message;
    const char* context;
    size_t context_length;
};

size_t mkt_core_entry_message(const mkt_archive* archive, size_t position) {
    if (archive->entry_messages)
        return archive->entry_messages[position];
    return u16_at(archive->bytes, archive->entries[position]);
}

/* The key of the entry at that position in entries. */
static struct entry_key entry_key_at(const mkt_archive* archive, size_t position) {
    struct entry_key key;
    size_t offset = archive->entries[position];
    size_t translation = u16_at(archive->bytes, offset + MKT_FORMAT_MESSAGE_INDEX_SIZE);
    size_t context =
        offset + MKT_FORMAT_MESSAGE_INDEX_SIZE + MKT_FORMAT_STRING_LENGTH_SIZE + translation;
    key.message = mkt_core_entry_message(archive, position);
    key.context = mkt_core_text(archive, context, &key.context_length);
    if (key.context_length == 0)
        key.context = NULL;
    return key;
}

/* Entry order: by message index, then the entry without context, then by
 * context bytes. */
static int compare_keys(const struct entry_key* a, const struct entry_key* b) {
    if (a->message != b->message)
        return a->message < b->message ? -1 : 1;
    /* At least one side has no context here. The difference of the two truth values gives 0 when
       both lack it and -1 when only a does, which puts the entry without context first among its
       message's entries. */
    if (!a->context || !b->context)
        return (a->context != NULL) - (b->context != NULL);
    return compare_bytes(a->context, a->context_length, b->context, b->context_length);
}

/* ---- The hashed index, built while the records are read ---------------- */

static uint64_t hash_bytes(const char* text, size_t length) {
    const uint64_t k = 0x9E3779B97F4A7C15u;
    /* Starting from the length keeps texts apart that look the same once the last partial word is
       filled with zeros. */
    uint64_t h = (uint64_t)length * k;
    uint64_t word;
    while (length >= 8) {
        /* memcpy reads the eight bytes at any alignment. The word's value depends on the machine's
           byte order, which does no harm: hashes live only in memory, and building and searching
           the index both use this function. */
        memcpy(&word, text, 8);
        h = (h ^ word) * k;
        h ^= h >> 32;
        text += 8;
        length -= 8;
    }
    /* The last 0 to 7 bytes go into a zeroed word, so no byte beyond the text is read and the rest
       of the word has a fixed value. */
    word = 0;
    if (length)
        memcpy(&word, text, length);
    h = (h ^ word) * k;
    h ^= h >> 29;
    return h;
}

/* Room for the slots of count message IDs: a power of two, at least twice
 * the count. */
static int reserve_slots(mkt_archive* a, size_t count) {
    size_t slots = 1;
#ifdef MKT_LOADER_BENCH_NO_INDEX
    /* The benchmark's build that measures open without the index. */
    (void)count;
    return 1;
#endif
    if (a->part_only)
        return 1;
    while (slots < 2 * count)
        slots *= 2;
    a->slots = (uint64_t*)calloc(slots, sizeof(uint64_t));
    if (!a->slots)
        return fail_at(a, -1, "%s", out_of_memory_text);
    a->slot_mask = slots - 1;
    return 1;
}

static void insert_message(mkt_archive* a, const char* id, size_t length, size_t index) {
    uint64_t h;
    size_t slot;
    if (!a->slots)
        return;
    /* The IDs arrive in strictly ascending order, so none comes twice and no search for a
       duplicate is needed before inserting. */
    h = hash_bytes(id, length);
    slot = (size_t)h & a->slot_mask;
    while (a->slots[slot] != 0)
        slot = (slot + 1) & a->slot_mask;
    /* The upper half keeps the hash's upper 32 bits as a tag, the lower half the index plus one.
       Adding one keeps the slot of message 0 from looking empty. The slot's position comes from
       the low bits, so the tag still tells neighbours apart. */
    a->slots[slot] = (h >> 32) << 32 | (uint64_t)(index + 1);
}

/* The rows of first take 2 bytes per language and message ID: made when
 * that stays within a few times the archive's length, which it does unless
 * nearly every language leaves nearly every message out. Else a lookup
 * searches the language's entries by binary search. */
static int reserve_first(mkt_archive* a) {
#ifdef MKT_LOADER_BENCH_NO_INDEX
    return 1;
#endif
    if (a->part_only ||
        (uint64_t)a->language_count * a->message_count * 2 > 4 * (uint64_t)a->size + 65536)
        return 1;
    a->first = (uint16_t*)calloc(a->language_count * a->message_count + 1, sizeof(uint16_t));
    if (!a->first)
        return fail_at(a, -1, "%s", out_of_memory_text);
    return 1;
}

static int read_language_names(struct parser* p) {
    mkt_archive* a = p->archive;
    struct block block;
    size_t i;
    struct name code = named("code of language %zu", 0, 0);
    struct name display = named("display name of language %zu", 0, 0);
    if (!open_block(p, named("the language-names block", 0, 0),
                    MKT_FORMAT_LANGUAGE_NAMES_SIZE_OFFSET, &block))
        return 0;
    for (i = 0; i < a->language_count; ++i) {
        struct mkt_core_language* language = &a->languages[i];
        code.a = display.a = i;
        if (!read_string(p, &block, &code, &language->code) ||
            !read_string(p, &block, &display, &language->name))
            return 0;
    }
    return close_block(p, &block);
}

static int read_codepage_names(struct parser* p) {
    mkt_archive* a = p->archive;
    struct block block;
    size_t i;
    if (!open_block(p, named("the codepage-names block", 0, 0),
                    MKT_FORMAT_CODEPAGE_NAMES_SIZE_OFFSET, &block))
        return 0;
    for (i = 0; i < a->codepage_count; ++i) {
        struct name name = named("name of codepage map %zu", i, 0);
        if (!read_string(p, &block, &name, &a->codepages[i].name))
            return 0;
    }
    return close_block(p, &block);
}

static int read_messages(struct parser* p) {
    mkt_archive* a = p->archive;
    struct block block;
    struct name count_name = named("message count", 0, 0);
    struct name id_name = named("message ID %zu", 0, 0);
    size_t count = 0;
    size_t i;
    const char* previous = NULL;
    size_t previous_length = 0;
    size_t count_bound;
    if (!open_block(p, named("the message block", 0, 0), MKT_FORMAT_MESSAGE_BLOCK_SIZE_OFFSET,
                    &block) ||
        !read_u16(p, &block, &count_name, &count))
        return 0;
    count_bound = count;
    /* Each record takes at least 2 bytes: a count the block cannot hold
     * fails below before it could need more room than this. */
    if (count > (block.end - p->pos) / 2)
        count_bound = (block.end - p->pos) / 2;
    a->message_ids = (size_t*)malloc(sizeof(size_t) * (count_bound + 1));
    if (!a->message_ids)
        return fail_at(a, -1, "%s", out_of_memory_text);
    /* A present record takes at least 3 bytes. */
    if (count_bound > 0 &&
        !reserve_slots(a, count_bound < (block.end - p->pos) / 3 ? count_bound
                                                                 : (block.end - p->pos) / 3))
        return 0;
    for (i = 0; i < count; ++i) {
        size_t record = 0;
        size_t length = 0;
        const char* id;
        id_name.a = i;
        if (!read_string(p, &block, &id_name, &record))
            return 0;
        id = mkt_core_text(a, record, &length);
        if (!id)
            return fail(p, record, "message ID %zu is absent (length 0)", i);
        if (i > 0 && compare_bytes(previous, previous_length, id, length) >= 0)
            return fail(p, record,
                        "message ID %zu does not sort after message ID %zu: message IDs must "
                        "ascend strictly, byte by byte",
                        i, i - 1);
        a->message_ids[i] = record;
        a->message_count = i + 1;
        insert_message(a, id, length, i);
        previous = id;
        previous_length = length;
    }
    return close_block(p, &block);
}

/* Room for the entries of every language: the entry counts at the starts of
 * the language blocks, each bounded by what its block can hold. */
static int reserve_entries(struct parser* p, size_t* capacity) {
    mkt_archive* a = p->archive;
    size_t start = p->pos;
    size_t total = 0;
    size_t i;
    for (i = 0; i < a->language_count; ++i) {
        size_t size = u16_at(p->bytes, language_size_field(i));
        if (a->languages[i].opened && start + 2 <= p->size && size >= 2) {
            size_t count = u16_at(p->bytes, start);
            size_t room = size / MKT_FORMAT_SMALLEST_ENTRY_SIZE;
            total += count < room ? count : room;
        }
        start += size;
    }
    a->entries = (size_t*)malloc(sizeof(size_t) * (total + 1));
    if (!a->entries)
        return fail_at(a, -1, "%s", out_of_memory_text);
    *capacity = total;
    return 1;
}

static int read_language_block(struct parser* p, size_t index, size_t capacity) {
    mkt_archive* a = p->archive;
    struct mkt_core_language* language = &a->languages[index];
    struct block block;
    struct name count_name = named("entry count of language %zu", index, 0);
    struct name charset_name = named("charset of language %zu", index, 0);
    struct name index_name = named("message index of entry %zu of language %zu", 0, index);
    struct name translation_name = named("translation of entry %zu of language %zu", 0, index);
    struct name context_name = named("context of entry %zu of language %zu", 0, index);
    struct entry_key before;
    uint16_t* first = a->first ? a->first + index * a->message_count : NULL;
    size_t count = 0;
    size_t i;
    before.message = 0;
    before.context = NULL;
    before.context_length = 0;
    if (!open_block(p, named("the block of language %zu", index, 0), language_size_field(index),
                    &block) ||
        !read_u16(p, &block, &count_name, &count) ||
        !read_string(p, &block, &charset_name, &language->charset))
        return 0;
    language->first_entry = a->entry_total;
    language->entry_count = count;
    for (i = 0; i < count; ++i) {
        size_t start = p->pos;
        size_t translation = 0;
        size_t context = 0;
        struct entry_key key;
        index_name.a = translation_name.a = context_name.a = i;
        if (!read_u16(p, &block, &index_name, &key.message))
            return 0;
        if (key.message >= a->message_count)
            return fail(p, start,
                        "entry %zu of language %zu has the message index %zu, but there are only "
                        "%zu message IDs",
                        i, index, key.message, a->message_count);
        if (!read_string(p, &block, &translation_name, &translation) ||
            !read_string(p, &block, &context_name, &context))
            return 0;
        key.context = mkt_core_text(a, context, &key.context_length);
        if (key.context_length == 0)
            key.context = NULL;
        if (i > 0) {
            int order = compare_keys(&before, &key);
            if (order == 0)
                return fail(p, start,
                            "entry %zu of language %zu has the same message and context as entry "
                            "%zu",
                            i, index, i - 1);
            if (order > 0)
                return fail(p, start,
                            "entry %zu of language %zu is out of order: it sorts before entry %zu "
                            "(entries ascend by message index, the entry without context first, "
                            "then by context)",
                            i, index, i - 1);
        }
        if (first && first[key.message] == 0)
            first[key.message] = (uint16_t)(i + 1);
        before = key;
        /* Entries within a block are at least MKT_FORMAT_SMALLEST_ENTRY_SIZE bytes, which
         * reserve_entries counted on. */
        if (a->entry_total >= capacity)
            return fail_at(a, -1, "%s", out_of_memory_text);
        a->entries[a->entry_total++] = start;
    }
    return close_block(p, &block);
}

static int read_codepage_blocks(struct parser* p) {
    mkt_archive* a = p->archive;
    size_t size = MKT_FORMAT_CODEPAGE_BLOCK_SIZE * a->codepage_count;
    size_t i;
    if (p->size - p->pos < size)
        return ends_inside_codepage_blocks(a, p->size, a->codepage_count, p->pos);
    for (i = 0; i < a->codepage_count; ++i) {
        a->codepages[i].words = p->pos;
        p->pos += MKT_FORMAT_CODEPAGE_BLOCK_SIZE;
    }
    if (p->pos != p->size)
        return goes_on(a, p->pos, p->size - p->pos);
    return 1;
}

/* ---- Maps ----------------------------------------------------------------- */

static const char utf8_charset[] = "utf-8";
static const char* const builtin_maps[] = {"ascii", "iso-8859-1"};

/* The first carried map of that name, or MKT_CORE_NONE. */
static size_t find_carried_map(const mkt_archive* archive, const char* name, size_t length) {
    size_t i;
    /* Names are compared without regard to ASCII case and the first match wins, so of two maps
       with the same name the later one is not reached. A map whose name is absent matches nothing. */
    for (i = 0; i < archive->codepage_count; ++i) {
        size_t map_length = 0;
        const char* map = mkt_core_text(archive, archive->codepages[i].name, &map_length);
        if (map && equal_no_case(map, map_length, name, length))
            return i;
    }
    return MKT_CORE_NONE;
}

static int is_builtin_map(const char* name, size_t length) {
    size_t i;
    for (i = 0; i < sizeof builtin_maps / sizeof builtin_maps[0]; ++i)
        if (equal_no_case(builtin_maps[i], strlen(builtin_maps[i]), name, length))
            return 1;
    return 0;
}

/* How each language's texts become UTF-8. */
static int resolve_maps(mkt_archive* a) {
    size_t l;
    for (l = 0; l < a->language_count; ++l) {
        struct mkt_core_language* language = &a->languages[l];
        size_t length = 0;
        const char* charset = mkt_core_text(a, language->charset, &length);
        size_t map = MKT_CORE_NONE;
        language->words = NULL;
        if (charset && equal_no_case(charset, length, utf8_charset, sizeof utf8_charset - 1))
            language->map_kind = MKT_CORE_MAP_UTF8;
        else if (charset && (map = find_carried_map(a, charset, length)) != MKT_CORE_NONE) {
            language->map_kind = MKT_CORE_MAP_CARRIED;
            language->words = a->bytes + a->codepages[map].words;
        } else if (charset && is_builtin_map(charset, length))
            language->map_kind = MKT_CORE_MAP_IDENTITY;
        else
            language->map_kind = MKT_CORE_MAP_NONE;
    }
    return 1;
}

/* ---- Plural forms --------------------------------------------------------- */

/* The convention of docs/archive-format.md ("Plural forms"), as mkt_format.h
 * names it: form i of the plural message with singular S and context C is
 * S's entry with the context MARK i MARK C (MARK the byte 0x04, i in
 * decimal); a language's rule is the entry of the message ID "Plural-Forms"
 * with the context MARK alone. */

/* Whether the archive has the index of each message's first entry. */
static int has_first(const mkt_archive* a) {
    return a->first != NULL || a->first32 != NULL;
}

/* 0 when the language has no entry of message, else the position + 1 of the
 * first one within the language. REQUIRES has_first(a). */
static size_t first_of(const mkt_archive* a, size_t language, size_t message) {
    size_t at = language * a->message_count + message;
    return a->first32 ? a->first32[at] : a->first[at];
}

/* The positions [*low, *high) of message's entries within the language. */
static void message_entries(const mkt_archive* a, size_t language, size_t message, size_t* low,
                            size_t* high) {
    const struct mkt_core_language* record = &a->languages[language];
    size_t end = record->first_entry + record->entry_count;
    size_t l = record->first_entry;
    size_t h = end;
    if (has_first(a)) {
        size_t first = first_of(a, language, message);
        l = first ? record->first_entry + first - 1 : end;
    } else {
        while (l < h) {
            size_t middle = l + (h - l) / 2;
            if (mkt_core_entry_message(a, middle) < message)
                l = middle + 1;
            else
                h = middle;
        }
    }
    h = l;
    while (h < end && mkt_core_entry_message(a, h) == message)
        ++h;
    *low = l;
    *high = h;
}

/* An entry's context against the bytes prefix followed by context: <0, 0,
 * >0, as entry order compares contexts; an absent context sorts first. */
static int compare_form_context(const struct entry_key* key, const char* prefix,
                                size_t prefix_length, const char* context, size_t context_length) {
    size_t common;
    int order;
    if (!key->context)
        return -1;
    /* Compares with the joined text of prefix and context without building it. If the key agrees
       but is shorter than the prefix, it is a prefix of the joined text and sorts before it;
       otherwise its remainder is compared with context. */
    common = key->context_length < prefix_length ? key->context_length : prefix_length;
    order = memcmp(key->context, prefix, common);
    if (order != 0)
        return order;
    if (key->context_length < prefix_length)
        return -1;
    return compare_bytes(key->context + prefix_length, key->context_length - prefix_length, context,
                         context_length);
}

/* The entry of message in [low, high) whose context is exactly prefix and
 * context, with no fallback, or MKT_CORE_NONE. */
static size_t find_exact(const mkt_archive* a, size_t low, size_t high, const char* prefix,
                         size_t prefix_length, const char* context, size_t context_length) {
    while (low < high) {
        size_t middle = low + (high - low) / 2;
        struct entry_key here = entry_key_at(a, middle);
        int order = compare_form_context(&here, prefix, prefix_length, context, context_length);
        if (order == 0)
            return middle;
        if (order < 0)
            low = middle + 1;
        else
            high = middle;
    }
    return MKT_CORE_NONE;
}

/* MARK form MARK into prefix (room for 23 bytes); returns its length. */
static size_t form_prefix(unsigned long form, char prefix[24]) {
    char digits[21];
    size_t count = 0;
    size_t i;
    do {
        digits[count++] = (char)('0' + form % 10);
        form /= 10;
    } while (form > 0);
    prefix[0] = MKT_FORMAT_PLURAL_MARK;
    for (i = 0; i < count; ++i)
        prefix[1 + i] = digits[count - 1 - i];
    prefix[1 + count] = MKT_FORMAT_PLURAL_MARK;
    return count + 2;
}

/* Whether an entry in [low, high) holds some form of the plural message in
 * context: its context is MARK, decimal digits, MARK and context. */
static int has_forms(const mkt_archive* a, size_t low, size_t high, const char* context,
                     size_t context_length) {
    for (; low < high; ++low) {
        struct entry_key here = entry_key_at(a, low);
        size_t digits = 1;
        if (!here.context || here.context_length < 3 || here.context[0] != MKT_FORMAT_PLURAL_MARK)
            continue;
        while (digits < here.context_length && here.context[digits] >= '0' &&
               here.context[digits] <= '9')
            ++digits;
        if (digits == 1 || digits == here.context_length ||
            here.context[digits] != MKT_FORMAT_PLURAL_MARK)
            continue;
        if (compare_bytes(here.context + digits + 1, here.context_length - digits - 1, context,
                          context_length) == 0)
            return 1;
    }
    return 0;
}

/* Each language's rule, compiled once into one block: sizes first, then the
 * code. A rule that does not parse leaves its language without one. */
static int compile_rules(mkt_archive* a) {
    size_t message = mkt_core_find_message(a, MKT_FORMAT_PLURAL_RULE_MSGID,
                                           sizeof MKT_FORMAT_PLURAL_RULE_MSGID - 1, 1);
    size_t total = 0;
    size_t pass;
    size_t l;
    if (message == MKT_CORE_NONE)
        return 1;
    for (pass = 0; pass < 2; ++pass) {
        for (l = 0; l < a->language_count; ++l) {
            struct mkt_core_language* language = &a->languages[l];
            size_t low;
            size_t high;
            size_t found;
            size_t length = 0;
            const char* rule;
            mkt_plural_error error;
            message_entries(a, l, message, &low, &high);
            found = find_exact(a, low, high, MKT_FORMAT_PLURAL_RULE_CONTEXT,
                               sizeof MKT_FORMAT_PLURAL_RULE_CONTEXT - 1, NULL, 0);
            if (found == MKT_CORE_NONE)
                continue;
            rule = mkt_core_text(a, a->entries[found] + MKT_FORMAT_MESSAGE_INDEX_SIZE, &length);
            if (pass == 0) {
                language->plural_size =
                    mkt_plural_compile(rule ? rule : "", length, NULL, 0, &error);
                language->plural_code = total;
                total += language->plural_size;
                if (language->plural_size == 0) {
                    language->plural_error = error.message;
                    language->plural_error_column = error.column;
                }
            } else if (language->plural_size > 0) {
                mkt_plural_compile(rule, length, a->plural_codes + language->plural_code,
                                   language->plural_size, &error);
            }
        }
        if (pass == 0) {
            if (total == 0)
                return 1;
            a->plural_codes = (unsigned char*)malloc(total);
            if (!a->plural_codes)
                return fail_at(a, -1, "%s", out_of_memory_text);
        }
    }
    return 1;
}

/* The entry of form of the plural message in [low, high) in context, by
 * the per-form entries; MKT_CORE_NONE when the message has none in that
 * context. */
static size_t find_form(const mkt_archive* a, size_t low, size_t high, unsigned long form,
                        const char* context, size_t context_length) {
    char prefix[24];
    size_t found =
        find_exact(a, low, high, prefix, form_prefix(form, prefix), context, context_length);
    if (found != MKT_CORE_NONE || !has_forms(a, low, high, context, context_length))
        return found;
    /* The forms are there but this one is not: the compiler left it out
     * since it repeats the message's entry without context, or the entry has
     * fewer forms than the rule gives, where ngettext takes form 0. */
    if (low < high && !entry_key_at(a, low).context)
        return low;
    return find_exact(a, low, high, prefix, form_prefix(0, prefix), context, context_length);
}

/* Works on positions in entries, and language must be in range, which callers check. The order is:
   the form chosen by the rule in the context, that form without context, the plural ID's entry,
   the singular's entry. The last two are reached when the language has no usable rule or the
   message has no forms. */
size_t mkt_core_find_plural(const mkt_archive* archive, size_t language, const char* msgid,
                            size_t length, const char* plural, size_t plural_length,
                            unsigned long n, const char* context, size_t context_length) {
    const struct mkt_core_language* record = &archive->languages[language];
    size_t found;
    /* An empty ID is none, so that C's null and C++'s empty view agree. */
    if (length == 0)
        msgid = NULL;
    if (plural_length == 0)
        plural = NULL;
    if (!context)
        context_length = 0;
    if (record->plural_size > 0 && msgid) {
        /* Forms are filed under the singular, so without msgid this part is skipped and only the
           plural ID's own entry can answer. */
        size_t message = mkt_core_find_message(archive, msgid, length, 1);
        if (message != MKT_CORE_NONE) {
            size_t low;
            size_t high;
            unsigned long form = mkt_plural_form(archive->plural_codes + record->plural_code,
                                                 record->plural_size, n);
            message_entries(archive, language, message, &low, &high);
            /* The forms in the context, else those without context, as
             * mkt_lookup falls back. */
            found = find_form(archive, low, high, form, context, context_length);
            if (found == MKT_CORE_NONE && context_length > 0)
                found = find_form(archive, low, high, form, NULL, 0);
            if (found != MKT_CORE_NONE)
                return found;
        }
    }
    /* No forms: the entry the compiler makes of a plural entry (its plural
     * ID), else one of the singular. */
    if (plural) {
        /* mkt_core_find_entry itself falls back to the entry without context, so a plural ID found
           without context is preferred to a singular that has the wanted context. */
        found = mkt_core_find_entry(archive, language, plural, plural_length, context,
                                    context_length, 1);
        if (found != MKT_CORE_NONE)
            return found;
    }
    if (!msgid)
        return MKT_CORE_NONE;
    return mkt_core_find_entry(archive, language, msgid, length, context, context_length, 1);
}

/* ---- Opening ------------------------------------------------------------- */

static mkt_archive* new_handle(void) {
    /* Zeroed memory is a valid refused archive: not loaded, no records, null pointers.
       drop_records and mkt_close therefore work on it at whatever point opening stops. */
    mkt_archive* archive = (mkt_archive*)calloc(1, sizeof(mkt_archive));
    if (!archive)
        return NULL;
    /* Never null, so mkt_error can be printed without a test; the offset -1 stands for no position
       in the file. */
    archive->error = "";
    archive->error_offset = -1;
    return archive;
}

static size_t negotiate(const mkt_archive* archive, const char* const* lists, const size_t* lengths,
                        size_t count, size_t* languages, size_t capacity);

/* Marks the languages to read: all, or those that the preference lists of
 * an open of some languages negotiate. */
static int choose_languages(mkt_archive* a) {
    size_t l;
    size_t* chosen;
    size_t count;
    if (!a->selecting) {
        for (l = 0; l < a->language_count; ++l)
            a->languages[l].opened = 1;
        return 1;
    }
    chosen = (size_t*)malloc(sizeof(size_t) * (a->language_count + 1));
    if (!chosen)
        return fail_at(a, -1, "%s", out_of_memory_text);
    count = negotiate(a, a->wanted_lists, a->wanted_lengths, a->wanted_count, chosen,
                      a->language_count);
    for (l = 0; l < count && l < a->language_count; ++l)
        a->languages[chosen[l]].opened = 1;
    free(chosen);
    return 1;
}

static void validate(mkt_archive* a) {
    struct parser p;
    size_t capacity = 0;
    size_t l;
    p.archive = a;
    p.bytes = a->bytes;
    p.size = a->size;
    p.pos = 0;
    if (!read_header(a, a->bytes, a->size, &p.pos))
        return;
    a->language_count = u16_at(a->bytes, MKT_FORMAT_LANGUAGE_COUNT_OFFSET);
    a->codepage_count = u16_at(a->bytes, MKT_FORMAT_CODEPAGE_COUNT_OFFSET);
    a->languages =
        (struct mkt_core_language*)calloc(a->language_count + 1, sizeof(struct mkt_core_language));
    a->codepages =
        (struct mkt_core_codepage*)calloc(a->codepage_count + 1, sizeof(struct mkt_core_codepage));
    if (!a->languages || !a->codepages) {
        fail_at(a, -1, "%s", out_of_memory_text);
        return;
    }
    if (!read_language_names(&p) || !read_codepage_names(&p) || !read_messages(&p) ||
        !choose_languages(a))
        return;
    /* A file read in part: the blocks of the languages chosen now. */
    if (a->fill) {
        size_t start = p.pos;
        for (l = 0; l < a->language_count; ++l) {
            size_t size = u16_at(a->bytes, language_size_field(l));
            if (a->languages[l].opened && size > 0 && !a->fill(a, start, start + size))
                return;
            start += size;
        }
    }
    if (!reserve_entries(&p, &capacity) || !reserve_first(a))
        return;
    for (l = 0; l < a->language_count; ++l) {
        struct block block;
        if (a->languages[l].opened) {
            if (!read_language_block(&p, l, capacity))
                return;
            continue;
        }
        /* A language not asked for: its block must lie inside the file,
         * and nothing in it is read. */
        if (!open_block(&p, named("the block of language %zu", l, 0), language_size_field(l),
                        &block))
            return;
        a->languages[l].first_entry = a->entry_total;
        p.pos = block.end;
    }
    if (!read_codepage_blocks(&p))
        return;
    if (!a->part_only && (!resolve_maps(a) || !compile_rules(a)))
        return;
    a->part_count = 1;
    a->loaded = 1;
}

/* A refused archive keeps no records: it behaves like one without languages. */
static void drop_records(mkt_archive* a) {
    free(a->languages);
    free(a->codepages);
    free(a->message_ids);
    free(a->entries);
    free(a->slots);
    free(a->first);
    free(a->entry_messages);
    free(a->first32);
    free(a->plural_codes);
    a->plural_codes = NULL;
    a->languages = NULL;
    a->codepages = NULL;
    a->message_ids = NULL;
    a->entries = NULL;
    a->slots = NULL;
    a->first = NULL;
    a->entry_messages = NULL;
    a->first32 = NULL;
    a->part_count = 0;
    a->language_count = a->codepage_count = a->message_count = a->entry_total = 0;
}

/* The lists an open of some languages negotiates with. */
struct wanted {
    int selecting;
    const char* const* lists;
    const size_t* lengths;
    size_t count;
};

/* ---- Several archives read as one ----------------------------------------
 *
 * A joined file is archives one after another; layers are archives (each
 * maybe joined) over a base. Each part is validated as an archive of its
 * own; the handle then holds the merged view: languages matched by code,
 * maps by name, the union of the message IDs, and for each language and
 * (message ID, context) the entry of the topmost part that has it. */

/* The length of the archive that the header at bytes implies. REQUIRES the
 * header and directory there. */
static uint64_t implied_length(const unsigned char* header) {
    size_t language_count = u16_at(header, MKT_FORMAT_LANGUAGE_COUNT_OFFSET);
    uint64_t sum = directory_end_at(language_count);
    size_t i;
    sum += u16_at(header, MKT_FORMAT_LANGUAGE_NAMES_SIZE_OFFSET);
    sum += u16_at(header, MKT_FORMAT_CODEPAGE_NAMES_SIZE_OFFSET);
    sum += u16_at(header, MKT_FORMAT_MESSAGE_BLOCK_SIZE_OFFSET);
    for (i = 0; i < language_count; ++i)
        sum += u16_at(header, language_size_field(i));
    return sum + (uint64_t)MKT_FORMAT_CODEPAGE_BLOCK_SIZE *
                     u16_at(header, MKT_FORMAT_CODEPAGE_COUNT_OFFSET);
}

static int is_magic_at(const unsigned char* bytes, size_t pos, size_t end) {
    return end - pos >= MKT_FORMAT_MAGIC_SIZE &&
           memcmp(bytes + pos, MKT_FORMAT_MAGIC, MKT_FORMAT_MAGIC_SIZE) == 0;
}

/* The length of the part at pos when another part follows it before end
 * (the bytes after it begin with the magic), else 0: the part then runs to
 * end, and its own validation tells what is wrong with any rest. */
static size_t joined_part_length(const unsigned char* bytes, size_t pos, size_t end) {
    size_t rest = end - pos;
    uint64_t length;
    if (rest < MKT_FORMAT_HEADER_SIZE || !is_magic_at(bytes, pos, end) ||
        bytes[pos + MKT_FORMAT_VERSION_OFFSET] != MKT_FORMAT_VERSION ||
        rest < directory_end_at(u16_at(bytes + pos, MKT_FORMAT_LANGUAGE_COUNT_OFFSET)))
        return 0;
    length = implied_length(bytes + pos);
    if (length >= rest || !is_magic_at(bytes, pos + (size_t)length, end))
        return 0;
    return (size_t)length;
}

/* A layer: its bytes in the handle's block, and what names it in messages. */
struct layer_source {
    size_t start;
    size_t size;
    const char* path; /* null for bytes from memory */
};

struct part {
    size_t start;  /* in the handle's bytes */
    size_t layer;  /* which layer holds it */
    size_t number; /* its place within the layer, from 0 */
    mkt_archive* handle;
    size_t* languages; /* merged index of each of its languages */
    size_t* messages;  /* merged index of each of its message IDs */
    size_t* merged;    /* its language of each merged language, or MKT_CORE_NONE */
    /* While IDs merge: the next one; while entries merge: the next entry of
     * the language and its key. */
    size_t next;
    size_t end;
    const char* head;
    size_t head_length;
    struct entry_key key;
};

struct joined {
    mkt_archive* archive;
    const struct layer_source* layers;
    size_t layer_count;
    int named; /* layers name themselves in messages */
    struct part* parts;
    size_t part_count;
    int in_order; /* each part's message IDs sort after those before it */
};

/* "layer 2 (\"mod.dat\")" for a fault in a layer of several, else "". */
static const char* layer_name(const struct joined* j, size_t layer, char* out, size_t capacity) {
    const char* path = j->layers[layer].path;
    out[0] = '\0';
    if (!j->named)
        return out;
    if (path)
        snprintf(out, capacity, "layer %zu (\"%s\")", layer, path);
    else
        snprintf(out, capacity, "layer %zu", layer);
    return out;
}

/* The offset within its layer of an offset within a part. */
static int64_t layer_offset(const struct joined* j, const struct part* part, size_t offset) {
    return (int64_t)(part->start - j->layers[part->layer].start + offset);
}

static int find_parts(struct joined* j) {
    size_t capacity = 0;
    size_t l;
    for (l = 0; l < j->layer_count; ++l) {
        size_t pos = j->layers[l].start;
        size_t end = pos + j->layers[l].size;
        size_t number = 0;
        for (;;) {
            size_t length = joined_part_length(j->archive->bytes, pos, end);
            struct part* part;
            if (j->part_count == capacity) {
                struct part* grown;
                capacity = capacity ? 2 * capacity : 4;
                grown = (struct part*)realloc(j->parts, capacity * sizeof(struct part));
                if (!grown)
                    return fail_at(j->archive, -1, "%s", out_of_memory_text);
                j->parts = grown;
            }
            part = &j->parts[j->part_count++];
            memset(part, 0, sizeof *part);
            part->start = pos;
            part->layer = l;
            part->number = number++;
            part->end = length ? pos + length : end; /* the part's end until merging */
            if (!length)
                break;
            pos += length;
        }
    }
    return 1;
}

/* Validates each part as an archive of its own, every language: which
 * languages an open of some keeps is decided on the merged languages. */
static int open_parts(struct joined* j) {
    size_t p;
    for (p = 0; p < j->part_count; ++p) {
        struct part* part = &j->parts[p];
        mkt_archive* h = new_handle();
        char layer[64 + 4096];
        if (!h)
            return fail_at(j->archive, -1, "%s", out_of_memory_text);
        part->handle = h;
        h->bytes = j->archive->bytes + part->start;
        h->size = part->end - part->start;
        h->part_only = 1;
        h->origin = part->start - j->layers[part->layer].start;
        validate(h);
        if (h->loaded)
            continue;
        layer_name(j, part->layer, layer, sizeof layer);
        return fail_in(j->archive, layer, h->error_offset, "%s", h->error + h->what_start);
    }
    return 1;
}

static int same_text(const char* a, size_t a_length, const char* b, size_t b_length) {
    return a_length == b_length && (a_length == 0 || memcmp(a, b, a_length) == 0);
}

/* A language whose charset differs between two parts refuses them. */
static int charsets_differ(struct joined* j, const struct part* part, size_t language,
                           const struct part* origin, size_t origin_language) {
    const mkt_archive* h = part->handle;
    size_t code_length = 0;
    size_t length = 0;
    size_t origin_length = 0;
    const char* code = mkt_core_text(h, h->languages[language].code, &code_length);
    const char* charset = mkt_core_text(h, h->languages[language].charset, &length);
    const char* first = mkt_core_text(
        origin->handle, origin->handle->languages[origin_language].charset, &origin_length);
    int64_t at = layer_offset(j, part, h->languages[language].charset);
    char layer[64 + 4096];
    layer_name(j, part->layer, layer, sizeof layer);
    if (part->layer == origin->layer)
        return fail_in(j->archive, layer, at,
                       "part %zu gives language \"%.*s\" the charset \"%.*s\", but part %zu gives "
                       "it \"%.*s\"",
                       part->number, (int)code_length, code, (int)length, charset, origin->number,
                       (int)origin_length, first);
    return fail_in(j->archive, layer, at,
                   "language \"%.*s\" has the charset \"%.*s\", but layer %zu gives it \"%.*s\"",
                   (int)code_length, code, (int)length, charset, origin->layer, (int)origin_length,
                   first);
}

/* Languages matched by code: the n-th language of a code in a part is the
 * n-th merged language of that code, else a new one after the others. */
static int merge_languages(struct joined* j) {
    mkt_archive* a = j->archive;
    size_t total = 0;
    size_t* origin;
    size_t p;
    for (p = 0; p < j->part_count; ++p)
        total += j->parts[p].handle->language_count;
    a->languages = (struct mkt_core_language*)calloc(total + 1, sizeof(struct mkt_core_language));
    origin = (size_t*)malloc(sizeof(size_t) * 2 * (total + 1));
    if (!a->languages || !origin) {
        free(origin);
        return fail_at(a, -1, "%s", out_of_memory_text);
    }
    for (p = 0; p < j->part_count; ++p) {
        struct part* part = &j->parts[p];
        const mkt_archive* h = part->handle;
        size_t l;
        part->languages = (size_t*)malloc(sizeof(size_t) * (h->language_count + 1));
        if (!part->languages) {
            free(origin);
            return fail_at(a, -1, "%s", out_of_memory_text);
        }
        for (l = 0; l < h->language_count; ++l) {
            const struct mkt_core_language* own = &h->languages[l];
            size_t length = 0;
            const char* code = mkt_core_text(h, own->code, &length);
            size_t occurrence = 0;
            size_t m;
            size_t e;
            for (e = 0; e < l; ++e) {
                size_t n = 0;
                const char* other = mkt_core_text(h, h->languages[e].code, &n);
                if (same_text(other, n, code, length))
                    ++occurrence;
            }
            for (m = 0; m < a->language_count; ++m) {
                size_t n = 0;
                const char* other = mkt_core_text(a, a->languages[m].code, &n);
                if (same_text(other, n, code, length) && occurrence-- == 0)
                    break;
            }
            part->languages[l] = m;
            if (m < a->language_count) {
                const struct part* first = &j->parts[origin[2 * m]];
                size_t first_language = origin[2 * m + 1];
                size_t n = 0;
                size_t first_n = 0;
                const char* charset = mkt_core_text(h, own->charset, &n);
                const char* first_charset = mkt_core_text(
                    first->handle, first->handle->languages[first_language].charset, &first_n);
                if (own->opened && first->handle->languages[first_language].opened &&
                    !equal_no_case(charset, n, first_charset, first_n)) {
                    free(origin);
                    return charsets_differ(j, part, l, first, first_language);
                }
                continue;
            }
            a->languages[m].code = own->code + part->start;
            a->languages[m].name = own->name + part->start;
            a->languages[m].charset = own->charset ? own->charset + part->start : 0;
            a->languages[m].opened = own->opened;
            origin[2 * m] = p;
            origin[2 * m + 1] = l;
            a->language_count = m + 1;
        }
    }
    free(origin);
    for (p = 0; p < j->part_count; ++p) {
        struct part* part = &j->parts[p];
        size_t l;
        part->merged = (size_t*)malloc(sizeof(size_t) * (a->language_count + 1));
        if (!part->merged)
            return fail_at(a, -1, "%s", out_of_memory_text);
        for (l = 0; l < a->language_count; ++l)
            part->merged[l] = MKT_CORE_NONE;
        for (l = 0; l < part->handle->language_count; ++l)
            part->merged[part->languages[l]] = l;
    }
    return 1;
}

/* The maps of every part in order, the first of each name kept. */
static int merge_codepages(struct joined* j) {
    mkt_archive* a = j->archive;
    size_t total = 0;
    size_t p;
    for (p = 0; p < j->part_count; ++p)
        total += j->parts[p].handle->codepage_count;
    a->codepages = (struct mkt_core_codepage*)calloc(total + 1, sizeof(struct mkt_core_codepage));
    if (!a->codepages)
        return fail_at(a, -1, "%s", out_of_memory_text);
    for (p = 0; p < j->part_count; ++p) {
        const struct part* part = &j->parts[p];
        const mkt_archive* h = part->handle;
        size_t i;
        for (i = 0; i < h->codepage_count; ++i) {
            size_t length = 0;
            const char* name = mkt_core_text(h, h->codepages[i].name, &length);
            if (find_carried_map(a, name, length) != MKT_CORE_NONE)
                continue;
            a->codepages[a->codepage_count].name = h->codepages[i].name + part->start;
            a->codepages[a->codepage_count].words = h->codepages[i].words + part->start;
            ++a->codepage_count;
        }
    }
    return 1;
}

/* The next message ID of a part as its head, or none when it has no more. */
static void load_id(struct part* part) {
    if (part->next < part->handle->message_count)
        part->head =
            mkt_core_text(part->handle, part->handle->message_ids[part->next], &part->head_length);
    else
        part->head = NULL;
}

/* Whether every part's first message ID sorts after the last one of the
 * parts before it, as in the parts of a split set. */
static int parts_in_order(const struct joined* j) {
    const char* last = NULL;
    size_t last_length = 0;
    size_t p;
    for (p = 0; p < j->part_count; ++p) {
        const mkt_archive* h = j->parts[p].handle;
        size_t length = 0;
        const char* id;
        if (h->message_count == 0)
            continue;
        id = mkt_core_text(h, h->message_ids[0], &length);
        if (last && compare_bytes(last, last_length, id, length) >= 0)
            return 0;
        last = mkt_core_text(h, h->message_ids[h->message_count - 1], &last_length);
    }
    return 1;
}

/* The union of the message IDs in byte order, by merging the sorted lists
 * of the parts; each part learns the merged index of each of its IDs. */
static int merge_messages(struct joined* j) {
    mkt_archive* a = j->archive;
    size_t total = 0;
    size_t p;
    size_t* ties = (size_t*)malloc(sizeof(size_t) * (j->part_count + 1));
    if (!ties)
        return fail_at(a, -1, "%s", out_of_memory_text);
    for (p = 0; p < j->part_count; ++p) {
        struct part* part = &j->parts[p];
        total += part->handle->message_count;
        part->next = 0;
        load_id(part);
        part->messages = (size_t*)malloc(sizeof(size_t) * (part->handle->message_count + 1));
        if (!part->messages) {
            free(ties);
            return fail_at(a, -1, "%s", out_of_memory_text);
        }
    }
    a->message_ids = (size_t*)malloc(sizeof(size_t) * (total + 1));
    if (!a->message_ids || (total > 0 && !reserve_slots(a, total))) {
        free(ties);
        return fail_at(a, -1, "%s", out_of_memory_text);
    }
    if (parts_in_order(j)) {
        /* Each part's IDs sort after the part's before: the union is the
         * parts' lists one after another. */
        j->in_order = 1;
        for (p = 0; p < j->part_count; ++p) {
            struct part* part = &j->parts[p];
            const mkt_archive* h = part->handle;
            size_t i;
            for (i = 0; i < h->message_count; ++i) {
                size_t length = 0;
                const char* id = mkt_core_text(h, h->message_ids[i], &length);
                size_t index = a->message_count++;
                a->message_ids[index] = h->message_ids[i] + part->start;
                insert_message(a, id, length, index);
                part->messages[i] = index;
            }
        }
        free(ties);
        return 1;
    }
    for (;;) {
        size_t best = MKT_CORE_NONE;
        size_t tie_count = 0;
        size_t index;
        size_t t;
        /* The smallest head, and the other parts whose head equals it. */
        for (p = 0; p < j->part_count; ++p) {
            const struct part* part = &j->parts[p];
            int order;
            if (!part->head)
                continue;
            if (best == MKT_CORE_NONE) {
                best = p;
                continue;
            }
            order = compare_bytes(part->head, part->head_length, j->parts[best].head,
                                  j->parts[best].head_length);
            if (order < 0) {
                best = p;
                tie_count = 0;
            } else if (order == 0) {
                ties[tie_count++] = p;
            }
        }
        if (best == MKT_CORE_NONE)
            break;
        index = a->message_count++;
        a->message_ids[index] =
            j->parts[best].handle->message_ids[j->parts[best].next] + j->parts[best].start;
        insert_message(a, j->parts[best].head, j->parts[best].head_length, index);
        ties[tie_count++] = best;
        for (t = 0; t < tie_count; ++t) {
            struct part* part = &j->parts[ties[t]];
            part->messages[part->next++] = index;
            load_id(part);
        }
    }
    free(ties);
    return 1;
}

/* The key of a part's next entry, in merged message indexes. */
static void load_key(struct part* part) {
    part->key = entry_key_at(part->handle, part->next);
    part->key.message = part->messages[part->key.message];
}

/* Each language's entries: of each (message ID, context), the topmost. */
static int merge_entries(struct joined* j) {
    mkt_archive* a = j->archive;
    size_t total = 0;
    size_t p;
    size_t m;
    size_t* ties = (size_t*)malloc(sizeof(size_t) * (j->part_count + 1));
    if (!ties)
        return fail_at(a, -1, "%s", out_of_memory_text);
    for (p = 0; p < j->part_count; ++p)
        total += j->parts[p].handle->entry_total;
    a->entries = (size_t*)malloc(sizeof(size_t) * (total + 1));
    a->entry_messages = (uint32_t*)malloc(sizeof(uint32_t) * (total + 1));
    /* As for first: only while it stays within a few times the bytes. */
    if ((uint64_t)a->language_count * a->message_count * 4 <= 4 * (uint64_t)a->size + 65536) {
        a->first32 = (uint32_t*)calloc(a->language_count * a->message_count + 1, sizeof(uint32_t));
        if (!a->first32) {
            free(ties);
            return fail_at(a, -1, "%s", out_of_memory_text);
        }
    }
    if (!a->entries || !a->entry_messages) {
        free(ties);
        return fail_at(a, -1, "%s", out_of_memory_text);
    }
    for (m = 0; m < a->language_count; ++m) {
        struct mkt_core_language* language = &a->languages[m];
        uint32_t* first = a->first32 ? a->first32 + m * a->message_count : NULL;
        language->first_entry = a->entry_total;
        if (j->in_order) {
            /* No message ID is in two parts: the entries are the parts' in
             * their order. */
            for (p = 0; p < j->part_count; ++p) {
                const struct part* part = &j->parts[p];
                const mkt_archive* h = part->handle;
                size_t own = part->merged[m];
                size_t e;
                size_t end;
                if (own == MKT_CORE_NONE)
                    continue;
                e = h->languages[own].first_entry;
                end = e + h->languages[own].entry_count;
                for (; e < end; ++e) {
                    size_t message = part->messages[u16_at(h->bytes, h->entries[e])];
                    a->entries[a->entry_total] = h->entries[e] + part->start;
                    a->entry_messages[a->entry_total] = (uint32_t)message;
                    ++a->entry_total;
                    if (first && first[message] == 0)
                        first[message] = (uint32_t)(a->entry_total - language->first_entry);
                }
            }
            language->entry_count = a->entry_total - language->first_entry;
            continue;
        }
        for (p = 0; p < j->part_count; ++p) {
            struct part* part = &j->parts[p];
            size_t own = part->merged[m];
            part->next = part->end = 0;
            if (own == MKT_CORE_NONE)
                continue;
            part->next = part->handle->languages[own].first_entry;
            part->end = part->next + part->handle->languages[own].entry_count;
            if (part->next < part->end)
                load_key(part);
        }
        for (;;) {
            size_t best = MKT_CORE_NONE;
            size_t tie_count = 0;
            size_t t;
            /* The smallest key; of equal keys the topmost, the later part. */
            for (p = 0; p < j->part_count; ++p) {
                const struct part* part = &j->parts[p];
                int order;
                if (part->next == part->end)
                    continue;
                if (best == MKT_CORE_NONE) {
                    best = p;
                    continue;
                }
                order = compare_keys(&part->key, &j->parts[best].key);
                if (order < 0) {
                    best = p;
                    tie_count = 0;
                } else if (order == 0) {
                    ties[tie_count++] = best;
                    best = p;
                }
            }
            if (best == MKT_CORE_NONE)
                break;
            {
                struct part* top = &j->parts[best];
                size_t message = top->key.message;
                a->entries[a->entry_total] = top->handle->entries[top->next] + top->start;
                a->entry_messages[a->entry_total] = (uint32_t)message;
                ++a->entry_total;
                if (first && first[message] == 0)
                    first[message] = (uint32_t)(a->entry_total - language->first_entry);
            }
            ties[tie_count++] = best;
            for (t = 0; t < tie_count; ++t) {
                struct part* part = &j->parts[ties[t]];
                if (++part->next < part->end)
                    load_key(part);
            }
        }
        language->entry_count = a->entry_total - language->first_entry;
    }
    free(ties);
    return 1;
}

/* An open of some languages: those the merged languages negotiate stay
 * open, the others keep their code and name only. */
static int keep_wanted(mkt_archive* a, const struct wanted* wanted) {
    size_t* chosen;
    size_t count;
    size_t l;
    if (!wanted->selecting)
        return 1;
    chosen = (size_t*)malloc(sizeof(size_t) * (a->language_count + 1));
    if (!chosen)
        return fail_at(a, -1, "%s", out_of_memory_text);
    count = negotiate(a, wanted->lists, wanted->lengths, wanted->count, chosen, a->language_count);
    for (l = 0; l < a->language_count; ++l)
        a->languages[l].opened = 0;
    for (l = 0; l < count && l < a->language_count; ++l)
        a->languages[chosen[l]].opened = 1;
    free(chosen);
    for (l = 0; l < a->language_count; ++l) {
        struct mkt_core_language* language = &a->languages[l];
        if (language->opened)
            continue;
        language->entry_count = 0;
        language->charset = 0;
        if (a->first32)
            memset(a->first32 + l * a->message_count, 0, a->message_count * sizeof(uint32_t));
    }
    return 1;
}

static void close_parts(struct joined* j) {
    size_t p;
    for (p = 0; p < j->part_count; ++p) {
        mkt_close(j->parts[p].handle);
        free(j->parts[p].languages);
        free(j->parts[p].messages);
        free(j->parts[p].merged);
    }
    free(j->parts);
}

/* Opens the layers of the block data (owned, or a view when owned is null)
 * as one archive. */
static mkt_archive* open_layered(const unsigned char* data, size_t size, unsigned char* owned,
                                 const struct layer_source* layers, size_t layer_count, int named,
                                 const struct wanted* wanted) {
    struct joined j;
    mkt_archive* a = new_handle();
    if (!a) {
        free(owned);
        return NULL;
    }
    a->bytes = data;
    a->size = size;
    a->owned = owned;
    memset(&j, 0, sizeof j);
    j.archive = a;
    j.layers = layers;
    j.layer_count = layer_count;
    j.named = named;
    if (find_parts(&j) && open_parts(&j) && merge_languages(&j) && merge_codepages(&j) &&
        merge_messages(&j) && merge_entries(&j) && keep_wanted(a, wanted) && resolve_maps(a) &&
        compile_rules(a)) {
        a->part_count = j.part_count;
        a->loaded = 1;
    }
    close_parts(&j);
    if (!a->loaded)
        drop_records(a);
    return a;
}

static mkt_archive* open_bytes_filling(const unsigned char* data, size_t size, unsigned char* owned,
                                       int selecting, const char* const* lists,
                                       const size_t* lengths, size_t count,
                                       int (*fill)(mkt_archive*, size_t, size_t),
                                       void* fill_context) {
    mkt_archive* archive;
    if (!fill && data && joined_part_length(data, 0, size) != 0) {
        struct layer_source whole;
        struct wanted wanted;
        whole.start = 0;
        whole.size = size;
        whole.path = NULL;
        wanted.selecting = selecting;
        wanted.lists = lists;
        wanted.lengths = lengths;
        wanted.count = count;
        return open_layered(data, size, owned, &whole, 1, 0, &wanted);
    }
    archive = new_handle();
    if (!archive) {
        free(owned);
        return NULL;
    }
    archive->bytes = data ? data : (const unsigned char*)"";
    archive->size = data ? size : 0;
    archive->owned = owned;
    archive->selecting = selecting;
    archive->wanted_lists = lists;
    archive->wanted_lengths = lengths;
    archive->wanted_count = count;
    archive->fill = fill;
    archive->fill_context = fill_context;
    validate(archive);
    archive->wanted_lists = NULL;
    archive->wanted_lengths = NULL;
    archive->fill = NULL;
    archive->fill_context = NULL;
    if (!archive->loaded)
        drop_records(archive);
    return archive;
}

static mkt_archive* open_bytes(const unsigned char* data, size_t size, unsigned char* owned,
                               int selecting, const char* const* lists, const size_t* lengths,
                               size_t count) {
    return open_bytes_filling(data, size, owned, selecting, lists, lengths, count, NULL, NULL);
}

mkt_archive* mkt_core_open_bytes(const unsigned char* data, size_t size, unsigned char* owned) {
    return open_bytes(data, size, owned, 0, NULL, NULL, 0);
}

mkt_archive* mkt_core_open_some(const unsigned char* data, size_t size, unsigned char* owned,
                                const char* const* lists, const size_t* lengths, size_t count) {
    return open_bytes(data, size, owned, 1, lists, lengths, count);
}

mkt_archive* mkt_open_view(const void* data, size_t size) {
    /* Nothing is copied, and lookups return pointers into these bytes, so the caller must keep
       them in place and unchanged until mkt_close. */
    return mkt_core_open_bytes((const unsigned char*)data, size, NULL);
}

mkt_archive* mkt_open_memory(const void* data, size_t size) {
    unsigned char* copy;
    if (!data)
        size = 0;
    /* At least one byte is requested, so that a null result means a lack of memory and not an
       empty input. Null is then returned, for which mkt_error has its own text. */
    copy = (unsigned char*)malloc(size ? size : 1);
    if (!copy)
        return NULL;
    if (size)
        memcpy(copy, data, size);
    /* The copy is passed twice, as the bytes to read and as the block to free with the archive. */
    return mkt_core_open_bytes(copy, size, copy);
}

/* The length check of a file: its length against the exact one that its
 * header (already checked) implies, naming the first block that a shorter
 * file cuts or the surplus of a longer one, in the words the parser uses for
 * the same bytes. extra_known is 0 when only one byte past the end was read. */
static int check_length(mkt_archive* archive, const unsigned char* header, uint64_t length,
                        int extra_known) {
    static const char* const block_names[] = {"the language-names block",
                                              "the codepage-names block", "the message block"};
    static const size_t size_fields[] = {MKT_FORMAT_LANGUAGE_NAMES_SIZE_OFFSET,
                                         MKT_FORMAT_CODEPAGE_NAMES_SIZE_OFFSET,
                                         MKT_FORMAT_MESSAGE_BLOCK_SIZE_OFFSET};
    size_t language_count = u16_at(header, MKT_FORMAT_LANGUAGE_COUNT_OFFSET);
    size_t codepage_count = u16_at(header, MKT_FORMAT_CODEPAGE_COUNT_OFFSET);
    uint64_t pos = directory_end_at(language_count);
    uint64_t maps = (uint64_t)MKT_FORMAT_CODEPAGE_BLOCK_SIZE * codepage_count;
    size_t i;
    for (i = 0; i < 3 + language_count; ++i) {
        struct name name =
            i < 3 ? named(block_names[i], 0, 0) : named("the block of language %zu", i - 3, 0);
        size_t field = i < 3 ? size_fields[i] : language_size_field(i - 3);
        size_t size = u16_at(header, field);
        if (pos + size > length)
            return ends_inside_block(archive, length, &name, size, pos, field);
        pos += size;
    }
    if (length - pos < maps)
        return ends_inside_codepage_blocks(archive, length, codepage_count, pos);
    pos += maps;
    if (length == pos)
        return 1;
    if (!extra_known)
        return fail_at(archive, (int64_t)pos, "the file goes on after its last block");
    return goes_on(archive, pos, length - pos);
}

/* The file being read: its bytes so far, and a read error. */
struct reader {
#if MKT_LOADER_POSIX
    int fd;
#else
    FILE* file;
#endif
    /* Held by the reader until open_path hands it to mkt_core_open_bytes or frees it. read_up_to
       may move it when it grows, so no pointer into it should be kept across a call. */
    unsigned char* data;
    size_t size;
    size_t capacity;
    int failed;
    /* Separates the two reasons for a result of 0, so that open_path can choose between "out of
       memory" and "cannot read". */
    int out_of_memory;
    /* Set when the end was seen; later calls then return at once instead of reading again. */
    int ended;
};

/* Reads until the buffer holds total bytes or the file ends; 0 on a read
 * error or without memory. Grows the buffer with what arrives, in pieces
 * of at most 64 KiB beyond what it holds, and never past total. */
static int read_up_to(struct reader* r, size_t total) {
    while (r->size < total && !r->ended) {
        size_t want = total - r->size;
        if (r->capacity < total) {
            size_t grow = r->capacity < 65536 ? 65536 : r->capacity;
            size_t capacity = total - r->capacity < grow ? total : r->capacity + grow;
            unsigned char* grown = (unsigned char*)realloc(r->data, capacity);
            if (!grown) {
                r->out_of_memory = 1;
                return 0;
            }
            r->data = grown;
            r->capacity = capacity;
        }
        if (want > r->capacity - r->size)
            want = r->capacity - r->size;
        {
#if MKT_LOADER_POSIX
            ssize_t n = read(r->fd, r->data + r->size, want);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                r->failed = 1;
                return 0;
            }
            if (n == 0)
                r->ended = 1;
            r->size += (size_t)n;
#else
            size_t n = fread(r->data + r->size, 1, want, r->file);
            r->size += n;
            if (n < want) {
                if (ferror(r->file)) {
                    r->failed = 1;
                    return 0;
                }
                r->ended = 1;
            }
#endif
        }
    }
    return 1;
}

/* Reads the header and the directory first, then only as many bytes as
 * they imply: a regular file of another length is refused by its size, after
 * at most its first 256 KiB; any other file is read up to one byte past that
 * length. So no file, however long or endless, is read or held beyond the
 * archive it claims to be. A regular file of the right length takes one
 * fstat and one read (and the read that sees its end). */

#if MKT_LOADER_POSIX
/* Reads [start, end) of the file at offset start into bytes; 0 on a read
 * error or a file that ends before. */
static int read_at(int fd, unsigned char* bytes, size_t start, size_t end) {
    while (start < end) {
        ssize_t n = pread(fd, bytes + start, end - start, (off_t)start);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return 0;
        start += (size_t)n;
    }
    return 1;
}

struct part_reader {
    int fd;
    const char* path;
};

/* Reads the block [start, end) of the file into the handle's own bytes. */
static int fill_part(mkt_archive* archive, size_t start, size_t end) {
    const struct part_reader* reader = (const struct part_reader*)archive->fill_context;
    if (read_at(reader->fd, archive->owned, start, end))
        return 1;
    return fail_at(archive, -1, "cannot read \"%s\"", reader->path);
}

/* An open of some languages of a regular file of the right length: the
 * header, names, message block and codepage blocks are read, then the
 * blocks of the languages chosen; the bytes of the others stay zeros that
 * no page of memory holds until touched. */
static mkt_archive* open_in_part(struct reader* r, size_t length, const char* path,
                                 const struct wanted* wanted) {
    const unsigned char* header = r->data;
    size_t prefix = directory_end_at(u16_at(header, MKT_FORMAT_LANGUAGE_COUNT_OFFSET)) +
                    u16_at(header, MKT_FORMAT_LANGUAGE_NAMES_SIZE_OFFSET) +
                    u16_at(header, MKT_FORMAT_CODEPAGE_NAMES_SIZE_OFFSET) +
                    u16_at(header, MKT_FORMAT_MESSAGE_BLOCK_SIZE_OFFSET);
    size_t maps =
        (size_t)MKT_FORMAT_CODEPAGE_BLOCK_SIZE * u16_at(header, MKT_FORMAT_CODEPAGE_COUNT_OFFSET);
    unsigned char* bytes = (unsigned char*)calloc(length ? length : 1, 1);
    unsigned char extra;
    struct part_reader reader;
    mkt_archive* archive;
    if (!bytes) {
        archive = new_handle();
        if (archive)
            fail_at(archive, -1, "%s", out_of_memory_text);
        return archive;
    }
    memcpy(bytes, r->data, r->size < length ? r->size : length);
    if (!read_at(r->fd, bytes, r->size, prefix) || !read_at(r->fd, bytes, length - maps, length)) {
        free(bytes);
        archive = new_handle();
        if (archive)
            fail_at(archive, -1, "cannot read \"%s\"", path);
        return archive;
    }
    /* A file that grew since its size was taken shows it here. */
    if (pread(r->fd, &extra, 1, (off_t)length) == 1) {
        archive = new_handle();
        if (archive)
            check_length(archive, bytes, length + 1, 0);
        free(bytes);
        return archive;
    }
    reader.fd = r->fd;
    reader.path = path;
    return open_bytes_filling(bytes, length, bytes, wanted->selecting, wanted->lists,
                              wanted->lengths, wanted->count, fill_part, &reader);
}
#endif

/* The rest of a joined file read from a stream: pos is the start of a part
 * whose magic has been read. Reads each part and the magic of the next, and
 * sets *end to where the last part ends; 0 on a read error. */
static int read_joined_rest(struct reader* r, size_t pos, size_t* end) {
    for (;;) {
        uint64_t length;
        size_t directory = 0;
        if (!read_up_to(r, pos + MKT_FORMAT_HEADER_SIZE))
            return 0;
        if (r->size >= pos + MKT_FORMAT_HEADER_SIZE &&
            r->data[pos + MKT_FORMAT_VERSION_OFFSET] == MKT_FORMAT_VERSION) {
            directory = directory_end_at(u16_at(r->data + pos, MKT_FORMAT_LANGUAGE_COUNT_OFFSET));
            if (!read_up_to(r, pos + directory))
                return 0;
        }
        /* A part whose header the open will refuse: all that is read goes to
         * it, so that the open reports the part's own fault. */
        *end = r->size;
        if (directory == 0 || r->size < pos + directory)
            return 1;
        length = implied_length(r->data + pos);
        if (length > (uint64_t)((size_t)-1 - pos - MKT_FORMAT_MAGIC_SIZE))
            return 1;
        if (!read_up_to(r, pos + (size_t)length + MKT_FORMAT_MAGIC_SIZE))
            return 0;
        *end = pos + (size_t)length;
        if (r->size <= *end) {
            *end = r->size;
            return 1;
        }
        if (!is_magic_at(r->data, pos + (size_t)length, r->size))
            return 1;
        pos += (size_t)length;
    }
}

/* The bytes of a file that open_path hands over instead of opening them. */
struct taken {
    unsigned char* data;
    size_t size;
};

static mkt_archive* open_path_taking(const char* path, const struct wanted* wanted,
                                     struct taken* take);

static mkt_archive* open_path(const char* path, const struct wanted* wanted) {
    return open_path_taking(path, wanted, NULL);
}

/* Reads and opens the archive at path; with take, only reads it: on
 * success take->data holds the bytes (the caller frees them) and the handle
 * returned is empty, else the handle tells why. */
static mkt_archive* open_path_taking(const char* path, const struct wanted* wanted,
                                     struct taken* take) {
    mkt_archive* archive = new_handle();
    struct reader r;
    uint64_t regular_size = 0;
    int regular = 0;
    size_t directory_end = 0;
    uint64_t length;
    if (!archive)
        return NULL;
    memset(&r, 0, sizeof r);
#if MKT_LOADER_POSIX
    {
        struct stat status;
        int flags = O_RDONLY;
#ifdef O_CLOEXEC
        flags |= O_CLOEXEC;
#endif
        do
            r.fd = open(path, flags);
        while (r.fd < 0 && errno == EINTR);
        if (r.fd < 0) {
            fail_at(archive, -1, "cannot open \"%s\"", path);
            return archive;
        }
        if (fstat(r.fd, &status) == 0 && S_ISREG(status.st_mode)) {
            regular = 1;
            regular_size = (uint64_t)status.st_size;
        }
    }
#else
    r.file = fopen(path, "rb");
    if (!r.file) {
        fail_at(archive, -1, "cannot open \"%s\"", path);
        return archive;
    }
#endif
    {
        size_t first = MKT_FORMAT_HEADER_SIZE;
        if (regular && !wanted->selecting) {
            /* Room for the byte that would show a file that grew. */
            first = regular_size < 262144 ? (size_t)regular_size : 262144;
            r.data = (unsigned char*)malloc(first + 1);
            r.out_of_memory = r.data == NULL;
            if (!r.data)
                goto read_error;
            r.capacity = first + 1;
        }
        if (!read_up_to(&r, first))
            goto read_error;
    }
    if (r.size >= MKT_FORMAT_HEADER_SIZE &&
        !read_up_to(&r, directory_end_at(u16_at(r.data, MKT_FORMAT_LANGUAGE_COUNT_OFFSET))))
        goto read_error;
    if (!read_header(archive, r.data ? r.data : (const unsigned char*)"", r.size, &directory_end))
        goto done;
    length = implied_length(r.data);
    /* A longer file whose bytes after the archive begin with the magic is
     * joined: it is read whole, and each part validated. */
    if (regular && regular_size > length && regular_size < (uint64_t)(size_t)-1) {
        if (!read_up_to(&r, (size_t)length + MKT_FORMAT_MAGIC_SIZE))
            goto read_error;
        if (is_magic_at(r.data, (size_t)length, r.size)) {
            if (!read_up_to(&r, (size_t)regular_size + 1))
                goto read_error;
            goto whole;
        }
    }
    if (regular && regular_size != length && !check_length(archive, r.data, regular_size, 1))
        goto done;
    if (length >= (uint64_t)(size_t)-1)
        goto read_error;
#if MKT_LOADER_POSIX
    if (wanted->selecting && regular) {
        free(archive);
        archive = open_in_part(&r, (size_t)length, path, wanted);
        close(r.fd);
        free(r.data);
        return archive;
    }
#endif
    /* One byte more than the archive: a file that goes on shows it here. */
    if (!read_up_to(&r, (size_t)length + 1))
        goto read_error;
    {
        /* The length checks need the header while the bytes are still
         * partial; it lies at the start of the buffer either way. */
        if (r.size > length) {
            size_t end = 0;
            if (!read_up_to(&r, (size_t)length + MKT_FORMAT_MAGIC_SIZE))
                goto read_error;
            if (!is_magic_at(r.data, (size_t)length, r.size)) {
                check_length(archive, r.data, length + 1, 0);
                goto done;
            }
            if (!read_joined_rest(&r, (size_t)length, &end))
                goto read_error;
            if (r.size > end) {
                fail_at(archive, (int64_t)end, "the file goes on after its last block");
                goto done;
            }
            goto whole;
        }
        if (r.size < length) {
            check_length(archive, r.data, r.size, 1);
            goto done;
        }
    }
whole:
#if MKT_LOADER_POSIX
    close(r.fd);
#else
    fclose(r.file);
#endif
    if (take) {
        take->data = r.data ? r.data : (unsigned char*)malloc(1);
        take->size = r.size;
        if (!take->data)
            fail_at(archive, -1, "%s", out_of_memory_text);
        return archive;
    }
    free(archive);
    return open_bytes(r.data, r.size, r.data, wanted->selecting, wanted->lists, wanted->lengths,
                      wanted->count);

read_error:
    if (r.out_of_memory)
        fail_at(archive, -1, "%s", out_of_memory_text);
    else
        fail_at(archive, -1, "cannot read \"%s\"", path);
done:
#if MKT_LOADER_POSIX
    close(r.fd);
#else
    fclose(r.file);
#endif
    free(r.data);
    return archive;
}

mkt_archive* mkt_open(const char* path) {
    struct wanted all = {0, NULL, NULL, 0};
    return open_path(path ? path : "", &all);
}

/* Copies the layers into one block and opens them; sizes[i] bytes at
 * data[i] (freed when free_each), named by paths when not null. */
static mkt_archive* open_layer_block(unsigned char* const* data, const size_t* sizes,
                                     const char* const* paths, size_t count, int free_each) {
    struct wanted all = {0, NULL, NULL, 0};
    struct layer_source* sources =
        (struct layer_source*)malloc(sizeof(struct layer_source) * (count + 1));
    size_t total = 0;
    size_t i;
    unsigned char* block;
    mkt_archive* archive = NULL;
    for (i = 0; i < count; ++i)
        total += data[i] ? sizes[i] : 0;
    block = (unsigned char*)malloc(total ? total : 1);
    if (sources && block) {
        for (i = 0, total = 0; i < count; ++i) {
            size_t size = data[i] ? sizes[i] : 0;
            if (size)
                memcpy(block + total, data[i], size);
            sources[i].start = total;
            sources[i].size = size;
            sources[i].path = paths ? paths[i] : NULL;
            total += size;
        }
        archive = open_layered(block, total, block, sources, count, 1, &all);
        block = NULL;
    }
    free(block);
    free(sources);
    if (free_each)
        for (i = 0; i < count; ++i)
            free(data[i]);
    return archive;
}

static mkt_archive* refused_without_layers(void) {
    mkt_archive* archive = new_handle();
    if (archive)
        fail_at(archive, -1, "no archive to open: the list of layers is empty");
    return archive;
}

mkt_archive* mkt_open_layers(const char* const* paths, size_t count) {
    struct wanted all = {0, NULL, NULL, 0};
    unsigned char** data;
    size_t* sizes;
    mkt_archive* archive = NULL;
    size_t i;
    if (!paths || count == 0)
        return refused_without_layers();
    if (count == 1)
        return mkt_open(paths[0]);
    data = (unsigned char**)calloc(count, sizeof(unsigned char*));
    sizes = (size_t*)calloc(count, sizeof(size_t));
    for (i = 0; data && sizes && i < count; ++i) {
        struct taken take = {NULL, 0};
        mkt_archive* read = open_path_taking(paths[i] ? paths[i] : "", &all, &take);
        if (!read)
            break;
        if (!take.data) {
            char layer[64 + 4096];
            snprintf(layer, sizeof layer, "layer %zu (\"%s\")", i, paths[i] ? paths[i] : "");
            archive = new_handle();
            if (archive)
                fail_in(archive, layer, read->error_offset, "%s", read->error + read->what_start);
            mkt_close(read);
            break;
        }
        mkt_close(read);
        data[i] = take.data;
        sizes[i] = take.size;
    }
    if (data && sizes && i == count) {
        archive = open_layer_block(data, sizes, paths, count, 1);
        free(data);
        free(sizes);
        return archive;
    }
    for (i = 0; data && i < count; ++i)
        free(data[i]);
    free(data);
    free(sizes);
    return archive;
}

mkt_archive* mkt_open_layers_memory(const void* const* data, const size_t* sizes, size_t count) {
    if (!data || !sizes || count == 0)
        return refused_without_layers();
    if (count == 1)
        return mkt_open_memory(data[0], sizes[0]);
    return open_layer_block((unsigned char* const*)data, sizes, NULL, count, 0);
}

size_t mkt_part_count(const mkt_archive* archive) {
    return archive && archive->loaded ? archive->part_count : 0;
}

/* The preference lists gettext builds from the environment: LANGUAGE when
 * set and not empty, then the first set and non-empty of LC_ALL,
 * LC_MESSAGES and LANG. Returns how many (at most 2). */
static size_t environment_lists(const char* lists[2], size_t lengths[2]) {
    static const char* const locale_variables[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    size_t count = 0;
    size_t i;
    const char* language = getenv("LANGUAGE");
    if (language && *language) {
        lists[count] = language;
        lengths[count++] = strlen(language);
    }
    for (i = 0; i < 3; ++i) {
        const char* value = getenv(locale_variables[i]);
        if (value && *value) {
            lists[count] = value;
            lengths[count++] = strlen(value);
            break;
        }
    }
    return count;
}

/* The lists of preferences, or of the environment when it is null. */
static struct wanted wanted_of(const char* preferences, const char* lists[2], size_t lengths[2]) {
    struct wanted wanted;
    wanted.selecting = 1;
    wanted.lists = lists;
    wanted.lengths = lengths;
    if (preferences) {
        lists[0] = preferences;
        lengths[0] = strlen(preferences);
        wanted.count = 1;
    } else {
        wanted.count = environment_lists(lists, lengths);
    }
    return wanted;
}

mkt_archive* mkt_open_languages(const char* path, const char* preferences) {
    const char* lists[2];
    size_t lengths[2];
    struct wanted wanted = wanted_of(preferences, lists, lengths);
    return open_path(path ? path : "", &wanted);
}

mkt_archive* mkt_open_view_languages(const void* data, size_t size, const char* preferences) {
    const char* lists[2];
    size_t lengths[2];
    struct wanted wanted = wanted_of(preferences, lists, lengths);
    return open_bytes((const unsigned char*)data, size, NULL, 1, wanted.lists, wanted.lengths,
                      wanted.count);
}

int mkt_language_is_open(const mkt_archive* archive, size_t language) {
    return archive && archive->loaded && language < archive->language_count &&
           archive->languages[language].opened;
}

void mkt_close(mkt_archive* archive) {
    if (!archive)
        return;
    /* Texts returned by lookups point into the archive's bytes, and mkt_error's text may belong to
       the handle, so neither may be used after this. For mkt_open_view owned is null and the
       caller's bytes are left alone. */
    drop_records(archive);
    free(archive->owned);
    free(archive->owned_error);
    free(archive);
}

/* ---- Reading -------------------------------------------------------------- */

static const mkt_archive* loaded(const mkt_archive* archive) {
    /* The common test of the public functions: null, refused and still unfinished handles all
       become null, which callers turn into "not found" or 0. */
    return archive && archive->loaded ? archive : NULL;
}

int mkt_is_loaded(const mkt_archive* archive) {
    return loaded(archive) ? 1 : 0;
}

const char* mkt_error(const mkt_archive* archive) {
    return archive ? archive->error : null_handle_text;
}

int64_t mkt_error_offset(const mkt_archive* archive) {
    return archive ? archive->error_offset : -1;
}

size_t mkt_language_count(const mkt_archive* archive) {
    return loaded(archive) ? archive->language_count : 0;
}

static const char* text_out(const char* text, size_t text_length, size_t* length) {
    /* The length may be left out by passing null, since the texts end in a zero byte. When there
       is no text it is set to 0, so a caller does not read an old value. */
    if (length)
        *length = text ? text_length : 0;
    return text;
}

static const struct mkt_core_language* language_at(const mkt_archive* archive, size_t language) {
    /* Checks the handle and the index together. Callers can pass any number and get null instead
       of a read outside the array. */
    if (!loaded(archive) || language >= archive->language_count)
        return NULL;
    return &archive->languages[language];
}

const char* mkt_language_code(const mkt_archive* archive, size_t language, size_t* length) {
    const struct mkt_core_language* found = language_at(archive, language);
    size_t n = 0;
    const char* text = found ? mkt_core_text(archive, found->code, &n) : NULL;
    return text_out(text, n, length);
}

const char* mkt_language_name(const mkt_archive* archive, size_t language, size_t* length) {
    const struct mkt_core_language* found = language_at(archive, language);
    size_t n = 0;
    const char* text = found ? mkt_core_text(archive, found->name, &n) : NULL;
    return text_out(text, n, length);
}

const char* mkt_language_charset(const mkt_archive* archive, size_t language, size_t* length) {
    const struct mkt_core_language* found = language_at(archive, language);
    size_t n = 0;
    const char* text = found ? mkt_core_text(archive, found->charset, &n) : NULL;
    return text_out(text, n, length);
}

size_t mkt_language_entry_count(const mkt_archive* archive, size_t language) {
    const struct mkt_core_language* found = language_at(archive, language);
    return found ? found->entry_count : 0;
}

size_t mkt_core_find_language(const mkt_archive* archive, const char* code, size_t length) {
    size_t i;
    if (!loaded(archive))
        return MKT_CORE_NONE;
    for (i = 0; i < archive->language_count; ++i) {
        size_t n = 0;
        const char* own = mkt_core_text(archive, archive->languages[i].code, &n);
        /* An exact match in which case and separators count, unlike match_language, which serves
           the preference lists. The test for length 0 keeps memcmp away from a null code. */
        if (own && n == length && (length == 0 || memcmp(own, code, length) == 0))
            return i;
    }
    return MKT_CORE_NONE;
}

long mkt_find_language(const mkt_archive* archive, const char* code) {
    size_t found;
    if (!code)
        return -1;
    found = mkt_core_find_language(archive, code, strlen(code));
    /* The number of languages is a 16-bit field, so the index fits a long and -1 remains free for
       "not found". */
    return found == MKT_CORE_NONE ? -1 : (long)found;
}

size_t mkt_core_find_message(const mkt_archive* archive, const char* msgid, size_t length,
                             int hashed) {
    /* Without messages the slots may not exist or may be irrelevant, so this comes first. The
       function does not test loaded, which lets compile_rules use it during opening. */
    if (archive->message_count == 0)
        return MKT_CORE_NONE;
    if (hashed && archive->slots) {
        uint64_t h = hash_bytes(msgid, length);
        uint64_t tag = (h >> 32) << 32;
        size_t slot = (size_t)h & archive->slot_mask;
        /* Follows the same path as insert_message, from the slot given by the low bits onward and
           round the end of the table. Some slots are empty by construction, so an unknown ID ends
           at one of them. */
        for (;; slot = (slot + 1) & archive->slot_mask) {
            uint64_t value = archive->slots[slot];
            if (value == 0)
                return MKT_CORE_NONE;
            /* The tag spares most comparisons of bytes, but different IDs can share it, so the
               text itself still has to be compared before the index is returned. */
            if ((value & 0xFFFFFFFF00000000u) == tag) {
                size_t index = (size_t)(value & 0xFFFFFFFFu) - 1;
                size_t n = 0;
                const char* id = mkt_core_text(archive, archive->message_ids[index], &n);
                if (n == length && (length == 0 || memcmp(id, msgid, length) == 0))
                    return index;
            }
        }
    } else {
        /* Used when hashed is 0 or no slots were built. The strictly ascending order of the IDs
           makes this give the same answers as the slots. */
        size_t low = 0;
        size_t high = archive->message_count;
        while (low < high) {
            size_t middle = low + (high - low) / 2;
            size_t n = 0;
            const char* id = mkt_core_text(archive, archive->message_ids[middle], &n);
            int order = compare_bytes(id, n, msgid, length);
            if (order == 0)
                return middle;
            if (order < 0)
                low = middle + 1;
            else
                high = middle;
        }
        return MKT_CORE_NONE;
    }
}

/* Binary search in entries[low..high) for key. */
static size_t search_entries(const mkt_archive* archive, size_t low, size_t high,
                             const struct entry_key* key) {
    while (low < high) {
        size_t middle = low + (high - low) / 2;
        struct entry_key here = entry_key_at(archive, middle);
        int order = compare_keys(&here, key);
        if (order == 0)
            return middle;
        if (order < 0)
            low = middle + 1;
        else
            high = middle;
    }
    return MKT_CORE_NONE;
}

size_t mkt_core_find_entry(const mkt_archive* archive, size_t language, const char* msgid,
                           size_t length, const char* context, size_t context_length, int hashed) {
    const struct mkt_core_language* record = &archive->languages[language];
    size_t low = record->first_entry;
    size_t high = record->first_entry + record->entry_count;
    struct entry_key key;
    size_t found;
    key.message = mkt_core_find_message(archive, msgid, length, hashed);
    if (key.message == MKT_CORE_NONE)
        return MKT_CORE_NONE;
    if (hashed && has_first(archive)) {
        /* The message's entries start here: the one without context first. */
        size_t first = first_of(archive, language, key.message);
        if (first == 0)
            return MKT_CORE_NONE;
        low += first - 1;
        if (context_length == 0 || !context) {
            struct entry_key here = entry_key_at(archive, low);
            return here.context ? MKT_CORE_NONE : low;
        }
    }
    key.context = context_length ? context : NULL;
    key.context_length = context_length;
    found = search_entries(archive, low, high, &key);
    if (found == MKT_CORE_NONE && key.context) {
        key.context = NULL;
        key.context_length = 0;
        found = search_entries(archive, low, hashed && has_first(archive) ? low + 1 : high, &key);
    }
    return found;
}

static const char* lookup_text(const mkt_archive* archive, size_t language, const char* msgid,
                               const char* context, size_t* length) {
    size_t found;
    size_t entry;
    if (!language_at(archive, language) || !msgid)
        return NULL;
    found = mkt_core_find_entry(archive, language, msgid, strlen(msgid), context,
                                context ? strlen(context) : 0, 1);
    if (found == MKT_CORE_NONE)
        return NULL;
    entry = archive->entries[found];
    return mkt_core_text(archive, entry + MKT_FORMAT_MESSAGE_INDEX_SIZE, length);
}

const char* mkt_lookup(const mkt_archive* archive, size_t language, const char* msgid,
                       const char* context, size_t* length) {
    size_t n = 0;
    const char* text = lookup_text(archive, language, msgid, context, &n);
    return text_out(text, n, length);
}

const char* mkt_lookup_code(const mkt_archive* archive, const char* code, const char* msgid,
                            const char* context, size_t* length) {
    long language = mkt_find_language(archive, code);
    if (language < 0)
        return text_out(NULL, 0, length);
    return mkt_lookup(archive, (size_t)language, msgid, context, length);
}

static const char* plural_text(const mkt_archive* archive, size_t language, const char* msgid,
                               const char* msgid_plural, unsigned long n, const char* context,
                               size_t* length) {
    size_t found;
    *length = 0;
    if (!language_at(archive, language) || (!msgid && !msgid_plural))
        return NULL;
    found = mkt_core_find_plural(archive, language, msgid, msgid ? strlen(msgid) : 0, msgid_plural,
                                 msgid_plural ? strlen(msgid_plural) : 0, n, context,
                                 context ? strlen(context) : 0);
    if (found == MKT_CORE_NONE)
        return NULL;
    return mkt_core_text(archive, archive->entries[found] + MKT_FORMAT_MESSAGE_INDEX_SIZE, length);
}

const char* mkt_lookup_plural(const mkt_archive* archive, size_t language, const char* msgid,
                              const char* msgid_plural, unsigned long n, const char* context,
                              size_t* length) {
    /* Receives the length of the text, not a position; it is kept apart so that the caller's
       length may be null. */
    size_t found = 0;
    const char* text = plural_text(archive, language, msgid, msgid_plural, n, context, &found);
    return text_out(text, found, length);
}

const char* mkt_lookup_plural_code(const mkt_archive* archive, const char* code, const char* msgid,
                                   const char* msgid_plural, unsigned long n, const char* context,
                                   size_t* length) {
    long language = mkt_find_language(archive, code);
    if (language < 0)
        return text_out(NULL, 0, length);
    return mkt_lookup_plural(archive, (size_t)language, msgid, msgid_plural, n, context, length);
}

int mkt_language_has_plural_rule(const mkt_archive* archive, size_t language) {
    const struct mkt_core_language* found = language_at(archive, language);
    /* Says whether a rule compiled. It is 0 both for a language without a rule entry and for one
       whose rule failed; mkt_language_plural_error tells the two apart. */
    return found && found->plural_size > 0 ? 1 : 0;
}

const char* mkt_language_plural_error(const mkt_archive* archive, size_t language, size_t* column) {
    const struct mkt_core_language* found = language_at(archive, language);
    const char* error = found ? found->plural_error : NULL;
    /* The column has a meaning only together with an error, so it is set to 0 when there is none. */
    if (column)
        *column = error ? found->plural_error_column : 0;
    return error;
}

int mkt_codepage_map(const mkt_archive* archive, const char* charset, uint32_t words[256]) {
    size_t length;
    unsigned c;
    if (!charset || !words)
        return 0;
    length = strlen(charset);
    /* A refused archive, or none, still has the built-in maps. */
    if (loaded(archive)) {
        size_t map = find_carried_map(archive, charset, length);
        if (map != MKT_CORE_NONE) {
            const unsigned char* bytes = archive->bytes + archive->codepages[map].words;
            for (c = 0; c < MKT_FORMAT_CODEPAGE_WORDS; ++c)
                words[c] = u32_at(bytes + MKT_FORMAT_U32_SIZE * c);
            return 1;
        }
    }
    if (!is_builtin_map(charset, length))
        return 0;
    for (c = 0; c < MKT_FORMAT_CODEPAGE_WORDS; ++c)
        words[c] = c;
    return 1;
}

/* ---- UTF-8 ---------------------------------------------------------------- */

/* Appends byte to buffer[0..size-1) at *used, counting it either way. */
static void put(char* buffer, size_t size, size_t* used, unsigned byte) {
    /* Keeps one byte for the final zero: a buffer of 4 takes bytes at 0, 1 and 2. The count goes
       on regardless, so the total tells how much room the full text needs. With size 0 nothing is
       written. */
    if (*used + 1 < size)
        buffer[*used] = (char)byte;
    ++*used;
}

static void put_code_point(char* buffer, size_t size, size_t* used, uint32_t c) {
    /* Surrogates and values above the Unicode range have no UTF-8 form, so the replacement
       character U+FFFD takes their place. */
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        c = 0xFFFD;
    if (c < 0x80) {
        put(buffer, size, used, c);
    } else if (c < 0x800) {
        put(buffer, size, used, 0xC0 | c >> 6);
        put(buffer, size, used, 0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        /* U+20AC gives 0xE0 | 0x2, 0x80 | 0x02 and 0x80 | 0x2C, that is E2 82 AC. Each following
           byte carries six bits, the highest first. */
        put(buffer, size, used, 0xE0 | c >> 12);
        put(buffer, size, used, 0x80 | (c >> 6 & 0x3F));
        put(buffer, size, used, 0x80 | (c & 0x3F));
    } else {
        put(buffer, size, used, 0xF0 | c >> 18);
        put(buffer, size, used, 0x80 | (c >> 12 & 0x3F));
        put(buffer, size, used, 0x80 | (c >> 6 & 0x3F));
        put(buffer, size, used, 0x80 | (c & 0x3F));
    }
}

size_t mkt_core_to_utf8(const mkt_archive* archive, size_t language, const char* text,
                        size_t length, char* buffer, size_t size) {
    const struct mkt_core_language* record = &archive->languages[language];
    size_t used = 0;
    size_t i;
    if (!buffer)
        size = 0;
    for (i = 0; i < length; ++i) {
        unsigned char byte = (unsigned char)text[i];
        switch (record->map_kind) {
        case MKT_CORE_MAP_CARRIED:
            put_code_point(buffer, size, &used,
                           u32_at(record->words + MKT_FORMAT_U32_SIZE * byte) &
                               MKT_FORMAT_MAPPING_VALUE);
            break;
        case MKT_CORE_MAP_IDENTITY:
            put_code_point(buffer, size, &used, byte);
            break;
        default:
            put(buffer, size, &used, byte);
            break;
        }
    }
    if (size > 0)
        buffer[used < size ? used : size - 1] = '\0';
    return used;
}

/* The UTF-8 text of a lookup's answer, snprintf-style; not found: 0 and
 * an empty string. */
static size_t utf8_out(const mkt_archive* archive, size_t language, const char* text, size_t length,
                       char* buffer, size_t size) {
    /* Both a missing entry and an empty translation give 0 and an empty string, so the result does
       not tell them apart; mkt_lookup does. */
    if (!text) {
        if (buffer && size > 0)
            buffer[0] = '\0';
        return 0;
    }
    return mkt_core_to_utf8(archive, language, text, length, buffer, size);
}

size_t mkt_lookup_utf8(const mkt_archive* archive, size_t language, const char* msgid,
                       const char* context, char* buffer, size_t size) {
    size_t length = 0;
    const char* text = lookup_text(archive, language, msgid, context, &length);
    return utf8_out(archive, language, text, length, buffer, size);
}

size_t mkt_lookup_code_utf8(const mkt_archive* archive, const char* code, const char* msgid,
                            const char* context, char* buffer, size_t size) {
    long language = mkt_find_language(archive, code);
    /* Language 0 is a mere filler here: with a null text utf8_out returns before it looks at the
       archive or the language. */
    if (language < 0)
        return utf8_out(archive, 0, NULL, 0, buffer, size);
    return mkt_lookup_utf8(archive, (size_t)language, msgid, context, buffer, size);
}

size_t mkt_lookup_plural_utf8(const mkt_archive* archive, size_t language, const char* msgid,
                              const char* msgid_plural, unsigned long n, const char* context,
                              char* buffer, size_t size) {
    size_t length = 0;
    const char* text = plural_text(archive, language, msgid, msgid_plural, n, context, &length);
    return utf8_out(archive, language, text, length, buffer, size);
}

size_t mkt_lookup_plural_code_utf8(const mkt_archive* archive, const char* code, const char* msgid,
                                   const char* msgid_plural, unsigned long n, const char* context,
                                   char* buffer, size_t size) {
    long language = mkt_find_language(archive, code);
    if (language < 0)
        return utf8_out(archive, 0, NULL, 0, buffer, size);
    return mkt_lookup_plural_utf8(archive, (size_t)language, msgid, msgid_plural, n, context,
                                  buffer, size);
}

/* ---- Negotiation ---------------------------------------------------------- */

/* One code a preference entry stands for. */
struct candidate {
    const char* code;
    size_t length;
};

/* Walks the candidates of the lists: each entry without .codeset and
 * @modifier, then its bare language when it has a territory. */
struct candidates {
    const char* const* lists;
    /* The lists are bounded by these lengths and need no final zero. */
    const size_t* lengths;
    size_t count;
    size_t list;
    size_t pos;            /* where the next entry starts in the list */
    struct candidate bare; /* the bare language still to give, if length > 0 */
};

static int next_candidate(struct candidates* w, struct candidate* out) {
    /* The bare language left by the previous call comes out before the next entry is read, so
       "de_AT:fr" yields de_AT, de, fr. */
    if (w->bare.length > 0) {
        *out = w->bare;
        w->bare.length = 0;
        return 1;
    }
    while (w->list < w->count) {
        const char* list = w->lists[w->list];
        size_t end = w->lengths[w->list];
        size_t start = w->pos;
        size_t stop = start;
        size_t code_end;
        size_t i;
        /* pos is set to one past the separator, and past the end for the last entry, so start >
           end marks a finished list. start == end is still an entry, an empty one, and is skipped
           below. */
        if (start > end) {
            ++w->list;
            w->pos = 0;
            continue;
        }
        while (stop < end && list[stop] != ':')
            ++stop;
        w->pos = stop + 1;
        code_end = start;
        /* Cuts at the first dot or @: "de_AT.UTF-8@euro" becomes "de_AT". */
        while (code_end < stop && list[code_end] != '.' && list[code_end] != '@')
            ++code_end;
        out->code = list + start;
        out->length = code_end - start;
        /* Tested after the cut, so "C.UTF-8" is skipped like "C". These names stand for no
           translation language. */
        if (out->length == 0 || (out->length == 1 && out->code[0] == 'C') ||
            (out->length == 5 && memcmp(out->code, "POSIX", 5) == 0))
            continue;
        /* The bare language reaches to the first separator: "zh-Hant-TW" leaves "zh". Starting at
           1 keeps it from being empty, and the check below drops it for a code that begins with a
           separator. */
        for (i = 1; i < out->length; ++i)
            if (out->code[i] == '_' || out->code[i] == '-') {
                w->bare.code = out->code;
                w->bare.length = i;
                break;
            }
        if (out->code[0] == '_' || out->code[0] == '-')
            w->bare.length = 0;
        return 1;
    }
    return 0;
}

static unsigned char language_key(unsigned char c) {
    /* Makes "pt-BR", "pt_br" and "PT_BR" equal when both sides go through it. */
    return c == '-' ? '_' : lower_ascii(c);
}

/* The first language whose code equals the candidate, case and - or _
 * aside, or MKT_CORE_NONE. */
static size_t match_language(const mkt_archive* archive, const struct candidate* c) {
    size_t l;
    for (l = 0; l < archive->language_count; ++l) {
        size_t n = 0;
        const char* code = mkt_core_text(archive, archive->languages[l].code, &n);
        size_t i;
        if (!code || n != c->length)
            continue;
        for (i = 0; i < n; ++i)
            if (language_key((unsigned char)code[i]) != language_key((unsigned char)c->code[i]))
                break;
        if (i == n)
            return l;
    }
    return MKT_CORE_NONE;
}

size_t mkt_core_negotiate(const mkt_archive* archive, const char* const* lists,
                          const size_t* lengths, size_t count, size_t* languages, size_t capacity) {
    if (!loaded(archive))
        return 0;
    return negotiate(archive, lists, lengths, count, languages, capacity);
}

/* mkt_core_negotiate on the language names alone, which an open reads
 * before it chooses the languages to read. */
static size_t negotiate(const mkt_archive* archive, const char* const* lists, const size_t* lengths,
                        size_t count, size_t* languages, size_t capacity) {
    struct candidates walk;
    struct candidate c;
    size_t position = 0;
    size_t matched = 0;
    memset(&walk, 0, sizeof walk);
    walk.lists = lists;
    walk.lengths = lengths;
    walk.count = count;
    while (next_candidate(&walk, &c)) {
        size_t found = match_language(archive, &c);
        size_t k = 0;
        int seen = 0;
        if (found != MKT_CORE_NONE) {
            /* Listed already when an earlier candidate found it. */
            struct candidates again;
            struct candidate earlier;
            memset(&again, 0, sizeof again);
            again.lists = lists;
            again.lengths = lengths;
            again.count = count;
            for (k = 0; k < position && next_candidate(&again, &earlier); ++k)
                if (match_language(archive, &earlier) == found) {
                    seen = 1;
                    break;
                }
            if (!seen) {
                if (matched < capacity && languages)
                    languages[matched] = found;
                ++matched;
            }
        }
        ++position;
    }
    return matched;
}

size_t mkt_negotiate(const mkt_archive* archive, const char* preferences, size_t* languages,
                     size_t capacity) {
    size_t length;
    if (!preferences)
        return 0;
    length = strlen(preferences);
    /* A single list, passed as an array of one through the address of the parameter. */
    return mkt_core_negotiate(archive, &preferences, &length, 1, languages, capacity);
}

size_t mkt_negotiate_environment(const mkt_archive* archive, size_t* languages, size_t capacity) {
    const char* lists[2];
    size_t lengths[2];
    size_t count = environment_lists(lists, lengths);
    return mkt_core_negotiate(archive, lists, lengths, count, languages, capacity);
}

const char* mkt_lookup_chain(const mkt_archive* archive, const size_t* languages, size_t count,
                             const char* msgid, const char* context, size_t* length,
                             size_t* answered) {
    size_t i;
    /* A null array gives no answer instead of being read. An index out of range makes lookup_text
       return null, so that language is passed over. */
    for (i = 0; languages && i < count; ++i) {
        size_t n = 0;
        const char* text = lookup_text(archive, languages[i], msgid, context, &n);
        /* A missing entry or an absent translation moves on to the next language, but an empty
           translation counts as an answer. answered is written only here, so it keeps its old
           value when no language has the text. */
        if (text) {
            if (answered)
                *answered = languages[i];
            return text_out(text, n, length);
        }
    }
    return text_out(NULL, 0, length);
}

const char* mkt_lookup_plural_chain(const mkt_archive* archive, const size_t* languages,
                                    size_t count, const char* msgid, const char* msgid_plural,
                                    unsigned long n, const char* context, size_t* length,
                                    size_t* answered) {
    size_t i;
    for (i = 0; languages && i < count; ++i) {
        size_t found = 0;
        const char* text =
            plural_text(archive, languages[i], msgid, msgid_plural, n, context, &found);
        if (text) {
            if (answered)
                *answered = languages[i];
            return text_out(text, found, length);
        }
    }
    return text_out(NULL, 0, length);
}

/* ---- Catalogs: the one-call path ----------------------------------------- */

struct mkt_catalog {
    mkt_archive* archive;
    size_t* languages; /* the chain, in preference order */
    size_t language_count;
    /* utf8_at[position in entries]: 0, or the offset + 1 in utf8_texts of
     * the entry's translation in UTF-8, made at open for the chain's
     * languages whose texts go through a map. Else the stored bytes are
     * the UTF-8 text as they are. */
    size_t* utf8_at;
    char* utf8_texts;
};

/* The catalog of null handles. */
static mkt_catalog* installed_catalog;

static int language_converts(const struct mkt_core_language* language) {
    return language->map_kind == MKT_CORE_MAP_CARRIED ||
           language->map_kind == MKT_CORE_MAP_IDENTITY;
}

/* The translation of the entry at position in entries, or null when absent. */
static const char* entry_translation(const mkt_archive* archive, size_t position) {
    return mkt_core_text(archive, archive->entries[position] + MKT_FORMAT_MESSAGE_INDEX_SIZE, NULL);
}

/* Converts the translations of the chain's mapped languages into one block,
 * sizes first, then the texts. 0 without memory. */
static int convert_catalog(mkt_catalog* catalog) {
    const mkt_archive* a = catalog->archive;
    size_t total = 0;
    size_t used = 0;
    size_t pass;
    for (pass = 0; pass < 2; ++pass) {
        size_t k;
        for (k = 0; k < catalog->language_count; ++k) {
            size_t language = catalog->languages[k];
            const struct mkt_core_language* record = &a->languages[language];
            size_t e;
            if (!language_converts(record))
                continue;
            for (e = record->first_entry; e < record->first_entry + record->entry_count; ++e) {
                size_t length = 0;
                const char* text =
                    mkt_core_text(a, a->entries[e] + MKT_FORMAT_MESSAGE_INDEX_SIZE, &length);
                size_t size;
                if (!text)
                    continue;
                if (pass == 0) {
                    total += mkt_core_to_utf8(a, language, text, length, NULL, 0) + 1;
                    continue;
                }
                size = mkt_core_to_utf8(a, language, text, length, NULL, 0) + 1;
                mkt_core_to_utf8(a, language, text, length, catalog->utf8_texts + used, size);
                catalog->utf8_at[e] = used + 1;
                used += size;
            }
        }
        if (pass == 0) {
            if (total == 0)
                return 1;
            catalog->utf8_texts = (char*)malloc(total);
            catalog->utf8_at = (size_t*)calloc(a->entry_total + 1, sizeof(size_t));
            if (!catalog->utf8_texts || !catalog->utf8_at)
                return 0;
        }
    }
    return 1;
}

/* The catalog of archive (taken over) with the languages of preferences, or
 * of the environment when it is null; null without memory. */
static mkt_catalog* catalog_of(mkt_archive* archive, const char* preferences) {
    mkt_catalog* catalog;
    size_t count;
    if (!archive)
        return NULL;
    catalog = (mkt_catalog*)calloc(1, sizeof(mkt_catalog));
    if (!catalog) {
        mkt_close(archive);
        return NULL;
    }
    catalog->archive = archive;
    count = preferences ? mkt_negotiate(archive, preferences, NULL, 0)
                        : mkt_negotiate_environment(archive, NULL, 0);
    if (count > 0) {
        size_t written;
        catalog->languages = (size_t*)malloc(count * sizeof(size_t));
        if (!catalog->languages) {
            mkt_catalog_close(catalog);
            return NULL;
        }
        written = preferences ? mkt_negotiate(archive, preferences, catalog->languages, count)
                              : mkt_negotiate_environment(archive, catalog->languages, count);
        /* The environment may have changed in between. */
        catalog->language_count = written < count ? written : count;
    }
    if (!convert_catalog(catalog)) {
        mkt_catalog_close(catalog);
        return NULL;
    }
    return catalog;
}

mkt_catalog* mkt_catalog_open(const char* path, const char* preferences) {
    return catalog_of(mkt_open(path), preferences);
}

mkt_catalog* mkt_catalog_open_view(const void* data, size_t size, const char* preferences) {
    return catalog_of(mkt_open_view(data, size), preferences);
}

mkt_catalog* mkt_catalog_open_layers(const char* const* paths, size_t count,
                                     const char* preferences) {
    return catalog_of(mkt_open_layers(paths, count), preferences);
}

void mkt_catalog_close(mkt_catalog* catalog) {
    if (!catalog)
        return;
    mkt_close(catalog->archive);
    free(catalog->languages);
    free(catalog->utf8_at);
    free(catalog->utf8_texts);
    free(catalog);
}

void mkt_catalog_install(mkt_catalog* catalog) {
    mkt_catalog* before = installed_catalog;
    installed_catalog = catalog;
    if (before != catalog)
        mkt_catalog_close(before);
}

static const mkt_catalog* catalog_or_installed(const mkt_catalog* catalog) {
    return catalog ? catalog : installed_catalog;
}

const mkt_archive* mkt_catalog_archive(const mkt_catalog* catalog) {
    catalog = catalog_or_installed(catalog);
    return catalog ? catalog->archive : NULL;
}

const size_t* mkt_catalog_languages(const mkt_catalog* catalog, size_t* count) {
    catalog = catalog_or_installed(catalog);
    if (count)
        *count = catalog ? catalog->language_count : 0;
    return catalog && catalog->language_count > 0 ? catalog->languages : NULL;
}

/* The position in entries of the translation found along the chain (a
 * plural message when plural is 1), or MKT_CORE_NONE. */
static size_t catalog_find(const mkt_catalog* catalog, const char* context, const char* msgid,
                           const char* msgid_plural, unsigned long n, int plural) {
    const mkt_archive* a = catalog ? catalog->archive : NULL;
    size_t length = msgid ? strlen(msgid) : 0;
    size_t plural_length = msgid_plural ? strlen(msgid_plural) : 0;
    size_t context_length = context ? strlen(context) : 0;
    size_t k;
    if (!loaded(a) || (!msgid && !(plural && msgid_plural)))
        return MKT_CORE_NONE;
    for (k = 0; k < catalog->language_count; ++k) {
        size_t language = catalog->languages[k];
        size_t found =
            plural ? mkt_core_find_plural(a, language, msgid, length, msgid_plural, plural_length,
                                          n, context, context_length)
                   : mkt_core_find_entry(a, language, msgid, length, context, context_length, 1);
        if (found != MKT_CORE_NONE && entry_translation(a, found))
            return found;
    }
    return MKT_CORE_NONE;
}

/* The answer of a catalog lookup: the translation at found (in UTF-8 when
 * utf8 is 1), else fallback. */
static const char* catalog_answer(const mkt_catalog* catalog, size_t found, int utf8,
                                  const char* fallback) {
    if (found == MKT_CORE_NONE)
        return fallback;
    if (utf8 && catalog->utf8_at && catalog->utf8_at[found])
        return catalog->utf8_texts + catalog->utf8_at[found] - 1;
    return entry_translation(catalog->archive, found);
}

static const char* catalog_text(const mkt_catalog* catalog, const char* context, const char* msgid,
                                int utf8) {
    catalog = catalog_or_installed(catalog);
    return catalog_answer(catalog, catalog_find(catalog, context, msgid, NULL, 0, 0), utf8, msgid);
}

static const char* catalog_plural(const mkt_catalog* catalog, const char* context,
                                  const char* msgid, const char* msgid_plural, unsigned long n,
                                  int utf8) {
    catalog = catalog_or_installed(catalog);
    return catalog_answer(catalog, catalog_find(catalog, context, msgid, msgid_plural, n, 1), utf8,
                          n == 1 ? msgid : msgid_plural);
}

const char* mkt_gettext(const mkt_catalog* catalog, const char* msgid) {
    return catalog_text(catalog, NULL, msgid, 0);
}

const char* mkt_pgettext(const mkt_catalog* catalog, const char* context, const char* msgid) {
    return catalog_text(catalog, context, msgid, 0);
}

const char* mkt_ngettext(const mkt_catalog* catalog, const char* msgid, const char* msgid_plural,
                         unsigned long n) {
    return catalog_plural(catalog, NULL, msgid, msgid_plural, n, 0);
}

const char* mkt_npgettext(const mkt_catalog* catalog, const char* context, const char* msgid,
                          const char* msgid_plural, unsigned long n) {
    return catalog_plural(catalog, context, msgid, msgid_plural, n, 0);
}

const char* mkt_gettext_utf8(const mkt_catalog* catalog, const char* msgid) {
    return catalog_text(catalog, NULL, msgid, 1);
}

const char* mkt_pgettext_utf8(const mkt_catalog* catalog, const char* context, const char* msgid) {
    return catalog_text(catalog, context, msgid, 1);
}

const char* mkt_ngettext_utf8(const mkt_catalog* catalog, const char* msgid,
                              const char* msgid_plural, unsigned long n) {
    return catalog_plural(catalog, NULL, msgid, msgid_plural, n, 1);
}

const char* mkt_npgettext_utf8(const mkt_catalog* catalog, const char* context, const char* msgid,
                               const char* msgid_plural, unsigned long n) {
    return catalog_plural(catalog, context, msgid, msgid_plural, n, 1);
}
