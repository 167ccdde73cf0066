/* The facts of the "translations.dat" format that every reader and writer
 * shares: the loader's C core, the compiler, the companions, and (mirrored
 * in python/mktranslations/format.py, held equal by a test) the Python
 * package. C99 and C++, macros only, so that both languages include it.
 * docs/archive-format.md is the same in prose.
 *
 * All numbers are unsigned big-endian; nothing is aligned or padded.
 *   string record : u16 length (bytes + 1, 0 when absent), bytes, one zero byte
 *   header        : "TRANSLATIONS", u8 version 3, u16 languages L,
 *                   u16 codepage maps M, u16 language-names size,
 *                   u16 codepage-names size, u16 message block size,
 *                   L x u16 language block size
 *   language names: L x (code record, display name record)
 *   codepage names: M x name record
 *   message block : u16 N, N x message ID record (sorted; index = position)
 *   language block: u16 E, charset record,
 *                   E x (u16 message index, translation record, context record)
 *   codepage block: M x 256 x u32 mapping word
 * The file ends with the last codepage block. */
#ifndef MKT_FORMAT_H
#define MKT_FORMAT_H

#define MKT_FORMAT_MAGIC "TRANSLATIONS"
#define MKT_FORMAT_MAGIC_SIZE 12u
#define MKT_FORMAT_VERSION 3u

/* The sizes of the numbers. */
#define MKT_FORMAT_U8_SIZE 1u
#define MKT_FORMAT_U16_SIZE 2u
#define MKT_FORMAT_U32_SIZE 4u

/* Every count, size, message index and string length field is a u16. */
#define MKT_FORMAT_FIELD_LIMIT 65535u

/* The fixed header, field by field. */
#define MKT_FORMAT_VERSION_OFFSET 12u
#define MKT_FORMAT_LANGUAGE_COUNT_OFFSET 13u
#define MKT_FORMAT_CODEPAGE_COUNT_OFFSET 15u
#define MKT_FORMAT_LANGUAGE_NAMES_SIZE_OFFSET 17u
#define MKT_FORMAT_CODEPAGE_NAMES_SIZE_OFFSET 19u
#define MKT_FORMAT_MESSAGE_BLOCK_SIZE_OFFSET 21u
#define MKT_FORMAT_HEADER_SIZE 23u
/* The directory of language block sizes, one u16 per language, follows. */
#define MKT_FORMAT_DIRECTORY_OFFSET MKT_FORMAT_HEADER_SIZE

/* A string record starts with its u16 length field; an absent string is
 * that field alone (0). */
#define MKT_FORMAT_STRING_LENGTH_SIZE 2u
/* The message block starts with its u16 count, a language block with its
 * u16 entry count, and an entry with its u16 message index. */
#define MKT_FORMAT_MESSAGE_COUNT_SIZE 2u
#define MKT_FORMAT_ENTRY_COUNT_SIZE 2u
#define MKT_FORMAT_MESSAGE_INDEX_SIZE 2u
/* The smallest entry: its message index and two absent strings. */
#define MKT_FORMAT_SMALLEST_ENTRY_SIZE 6u

/* A codepage block: one u32 mapping word per byte value. */
#define MKT_FORMAT_CODEPAGE_WORDS 256u
#define MKT_FORMAT_CODEPAGE_BLOCK_SIZE 1024u

/* A mapping word: bits 0-30 are the value the map's author gave the byte
 * (normally a Unicode code point); bit 31 is the author's flag (a second
 * number other than 0 in the mapping file), which the compiler carries and
 * gives no meaning. */
#define MKT_FORMAT_MAPPING_FLAG 0x80000000u
#define MKT_FORMAT_MAPPING_VALUE 0x7FFFFFFFu

/* The plural convention: form i of the plural message with singular S and
 * context C is S's entry with the context MARK i MARK C (i in decimal); a
 * language's rule is the translation of the message ID "Plural-Forms" with
 * the context MARK alone. */
#define MKT_FORMAT_PLURAL_MARK '\x04'
#define MKT_FORMAT_PLURAL_RULE_CONTEXT "\x04"
#define MKT_FORMAT_PLURAL_RULE_MSGID "Plural-Forms"

#endif
