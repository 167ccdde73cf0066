"""The facts of the "translations.dat" format, as loader/mkt_format.h gives
them to C and C++: each name here is a macro there without its MKT_FORMAT_
prefix, with the same value (a test holds the two equal). Strings and the
plural mark are bytes. docs/archive-format.md is the same in prose.
"""

MAGIC = b"TRANSLATIONS"
MAGIC_SIZE = 12
VERSION = 3

# The sizes of the numbers; all are unsigned and big-endian.
U8_SIZE = 1
U16_SIZE = 2
U32_SIZE = 4

# Every count, size, message index and string length field is a u16.
FIELD_LIMIT = 65535

# The fixed header, field by field, then the directory of language block
# sizes.
VERSION_OFFSET = 12
LANGUAGE_COUNT_OFFSET = 13
CODEPAGE_COUNT_OFFSET = 15
LANGUAGE_NAMES_SIZE_OFFSET = 17
CODEPAGE_NAMES_SIZE_OFFSET = 19
MESSAGE_BLOCK_SIZE_OFFSET = 21
HEADER_SIZE = 23
DIRECTORY_OFFSET = HEADER_SIZE

# The fields that start records and blocks.
STRING_LENGTH_SIZE = 2
MESSAGE_COUNT_SIZE = 2
ENTRY_COUNT_SIZE = 2
MESSAGE_INDEX_SIZE = 2
SMALLEST_ENTRY_SIZE = 6

# A codepage block: one u32 mapping word per byte value.
CODEPAGE_WORDS = 256
CODEPAGE_BLOCK_SIZE = 1024

# A mapping word: the author's flag in bit 31, the value in bits 0-30.
MAPPING_FLAG = 0x80000000
MAPPING_VALUE = 0x7FFFFFFF

# The plural convention: form i of the message S in context C is S's entry
# with the context MARK i MARK C; a language's rule is the translation of
# "Plural-Forms" with the context MARK alone.
PLURAL_MARK = b"\x04"
PLURAL_RULE_CONTEXT = b"\x04"
PLURAL_RULE_MSGID = b"Plural-Forms"
