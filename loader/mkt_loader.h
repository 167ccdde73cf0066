/* The loader's C interface: open a "translations.dat" archive, look
 * translations up (also plural forms, in UTF-8 and along a chain of
 * languages), negotiate the language and read codepage maps, from C or any
 * language that calls C.
 *
 * Compiles as C99 and as C++; implemented in C99 (mkt_loader.c and the
 * Plural-Forms evaluator plural/mkt_plural.c) with nothing
 * but the C library. The handle is opaque. No function throws or
 * aborts; each accepts a null handle (and then gives what a refused archive
 * gives). Nothing returned needs freeing except the handle itself, with
 * mkt_close. Strings returned point into the archive's bytes and live until
 * mkt_close: a pointer and a length, the bytes followed by one zero byte that
 * the length does not count. A null pointer means absent or not found.
 * Strings passed in are zero-terminated; a null pointer for a context means
 * no context, like the empty string.
 *
 * docs/loader.md describes the interface, docs/archive-format.md the bytes. */
#ifndef MKT_LOADER_H
#define MKT_LOADER_H

#include <stddef.h>
#include <stdint.h>

/* MKT_LOADER_API marks the exported functions: a shared build of the library
 * exports these and nothing else. */
#if defined(_WIN32) && defined(MKT_LOADER_SHARED)
#if defined(MKT_LOADER_BUILDING)
#define MKT_LOADER_API __declspec(dllexport)
#else
#define MKT_LOADER_API __declspec(dllimport)
#endif
#elif defined(__GNUC__) && defined(MKT_LOADER_BUILDING)
#define MKT_LOADER_API __attribute__((visibility("default")))
#else
#define MKT_LOADER_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* An opened archive, loaded or refused. */
typedef struct mkt_archive mkt_archive;

/* Reads and checks the archive at path: one archive, or a joined file of
 * several archives one after another (what splittranslations writes), read
 * as one (see mkt_open_layers: the parts are layers in file order). Returns a handle that must be
 * given to mkt_close, whether the archive was loaded or refused (mkt_is_loaded tells); returns null
 * only when there was no memory for the handle. */
MKT_LOADER_API mkt_archive* mkt_open(const char* path);

/* The same for size bytes at data. The bytes are copied: the caller may free
 * or change them as soon as this returns. */
MKT_LOADER_API mkt_archive* mkt_open_memory(const void* data, size_t size);

/* The same for size bytes at data, validated alike but not copied: the
 * caller keeps them alive and unchanged until mkt_close (an archive embedded
 * in the executable, a mapped file). */
MKT_LOADER_API mkt_archive* mkt_open_view(const void* data, size_t size);

/* Opens what is used: the archive at path (or the size bytes at data, not
 * copied, which must outlive the handle) with only the languages that the
 * gettext-style preference list negotiates, as mkt_negotiate would
 * ("pt_BR:pt"); a null list takes the environment's, as
 * mkt_negotiate_environment does. Validates the header, the names, the
 * message IDs, the codepage maps and the blocks of those languages, and
 * indexes those; the other blocks must lie inside the file but are not read,
 * so a fault inside them goes unseen. The handle keeps every language's
 * index, code and name; a language not opened has no entries, charset or
 * rule, its lookups give null, and mkt_language_is_open says 0. No language
 * matching leaves a loaded handle with none open. Reads after the open are
 * lock-free as with mkt_open. */
MKT_LOADER_API mkt_archive* mkt_open_languages(const char* path, const char* preferences);
MKT_LOADER_API mkt_archive* mkt_open_view_languages(const void* data, size_t size,
                                                    const char* preferences);

/* Layers: paths[0] is the base, each later path a layer over it (a mod);
 * each may be a joined file. They are read as one archive: languages
 * matched by code, maps by name, the union of the message IDs, and for each
 * language, message ID and context the entry of the topmost layer that has
 * it, so a lookup takes the topmost exact entry of any layer before its
 * fallback to the entry without context (docs/loader.md, "Layers"). A
 * language whose charset differs between layers refuses them; so does a
 * fault in any layer, with a message that starts with the layer's number
 * and path. count 1 is mkt_open; count 0 gives a refused handle. */
MKT_LOADER_API mkt_archive* mkt_open_layers(const char* const* paths, size_t count);

/* The same for count byte ranges, sizes[i] bytes at data[i]; the bytes are
 * copied into one block, so the caller may free them when this returns. */
MKT_LOADER_API mkt_archive* mkt_open_layers_memory(const void* const* data, const size_t* sizes,
                                                   size_t count);

/* How many archives the handle reads as one: 1 for a single archive, the
 * number of parts of a joined file, their sum over layers; 0 for a refused
 * archive and a null handle. */
MKT_LOADER_API size_t mkt_part_count(const mkt_archive* archive);

/* 1 when the language at that index was read and indexed at open (every
 * language of mkt_open, mkt_open_memory and mkt_open_view), else 0. */
MKT_LOADER_API int mkt_language_is_open(const mkt_archive* archive, size_t language);

/* Releases the handle and everything it returned. A null handle is ignored. */
MKT_LOADER_API void mkt_close(mkt_archive* archive);

/* 1 when the archive was loaded, 0 when it was refused or archive is null. */
MKT_LOADER_API int mkt_is_loaded(const mkt_archive* archive);

/* Why the archive was refused, one sentence such as "at byte 17: the ...";
 * the empty string for a loaded archive; a fixed text for a null handle. */
MKT_LOADER_API const char* mkt_error(const mkt_archive* archive);

/* The byte offset of the fault of a refused archive; -1 when it has none (a
 * file that cannot be opened or read), when loaded and for a null handle. */
MKT_LOADER_API int64_t mkt_error_offset(const mkt_archive* archive);

/* The languages, in archive order; a refused archive has none. The strings
 * of an index out of range are null, its entry count 0. length may be null. */
MKT_LOADER_API size_t mkt_language_count(const mkt_archive* archive);
MKT_LOADER_API const char* mkt_language_code(const mkt_archive* archive, size_t language,
                                             size_t* length);
MKT_LOADER_API const char* mkt_language_name(const mkt_archive* archive, size_t language,
                                             size_t* length);
MKT_LOADER_API const char* mkt_language_charset(const mkt_archive* archive, size_t language,
                                                size_t* length);
MKT_LOADER_API size_t mkt_language_entry_count(const mkt_archive* archive, size_t language);

/* The index of the first language whose code is code, or -1. */
MKT_LOADER_API long mkt_find_language(const mkt_archive* archive, const char* code);

/* The translation of msgid in context in the language at that index: the
 * entry with that context, else the message's entry without context, else
 * null (an application then shows msgid). A null or empty context asks for
 * the entry without context. *length, when length is not null, is set to the
 * byte count, or 0 with a null result. */
MKT_LOADER_API const char* mkt_lookup(const mkt_archive* archive, size_t language,
                                      const char* msgid, const char* context, size_t* length);

/* The same in the first language whose code is code. */
MKT_LOADER_API const char* mkt_lookup_code(const mkt_archive* archive, const char* code,
                                           const char* msgid, const char* context, size_t* length);

/* Plural forms (docs/archive-format.md, "Plural forms"): the translation of
 * the message with singular msgid and plural msgid_plural (as ngettext takes
 * them) for the count n, in context, in the language at that index. With the
 * language's Plural-Forms rule in the archive, its form rule(n) of the
 * message's per-form entries; without them (an archive made without the
 * preparation step, or a language whose rule does not parse), the entry the
 * compiler makes of a plural entry, found by msgid_plural, else an entry of
 * msgid, for any n; each with mkt_lookup's fallback to the entry without
 * context. Null when none is found: an application then shows msgid for
 * n == 1 and msgid_plural otherwise, as ngettext does. Either ID may be
 * null or empty, and is then not looked up. */
MKT_LOADER_API const char* mkt_lookup_plural(const mkt_archive* archive, size_t language,
                                             const char* msgid, const char* msgid_plural,
                                             unsigned long n, const char* context, size_t* length);

/* The same in the first language whose code is code. */
MKT_LOADER_API const char* mkt_lookup_plural_code(const mkt_archive* archive, const char* code,
                                                  const char* msgid, const char* msgid_plural,
                                                  unsigned long n, const char* context,
                                                  size_t* length);

/* 1 when the language has a Plural-Forms rule that parsed at open, else 0. */
MKT_LOADER_API int mkt_language_has_plural_rule(const mkt_archive* archive, size_t language);

/* Why the language's Plural-Forms rule was refused at open: a fixed English
 * sentence, with *column (when column is not null) the 1-based byte column
 * in the rule; null and 0 when the language has no rule or its rule parsed.
 * The archive loads either way; that language's plural lookups then take
 * the entries without forms. */
MKT_LOADER_API const char* mkt_language_plural_error(const mkt_archive* archive, size_t language,
                                                     size_t* column);

/* Fills words[0..255] with the map for a charset, names compared with the
 * ASCII letters A to Z folded: the first map of the archive of that name, else
 * the built-in identity map "ascii" or "iso-8859-1" (word i for byte i), which
 * a refused archive and a null handle have too. Returns 1, or 0 with words
 * untouched when no map serves the charset. */
MKT_LOADER_API int mkt_codepage_map(const mkt_archive* archive, const char* charset,
                                    uint32_t words[256]);

/* mkt_lookup's translation in UTF-8, snprintf-style: writes at most size - 1
 * bytes and a zero byte into buffer (when size > 0) and returns the length
 * of the whole UTF-8 text, without its zero byte. Not found: 0 and an empty
 * string. The language's charset decides: "utf-8" (A to Z folded) passes the
 * bytes through; else the map mkt_codepage_map gives turns byte b into the
 * code point word[b] & MKT_FORMAT_MAPPING_VALUE (bits 0-30, mkt_format.h;
 * U+FFFD for a value that is no Unicode scalar value); a charset without a
 * map passes the bytes through. */
MKT_LOADER_API size_t mkt_lookup_utf8(const mkt_archive* archive, size_t language,
                                      const char* msgid, const char* context, char* buffer,
                                      size_t size);
MKT_LOADER_API size_t mkt_lookup_code_utf8(const mkt_archive* archive, const char* code,
                                           const char* msgid, const char* context, char* buffer,
                                           size_t size);

/* mkt_lookup_plural's translation in UTF-8, as mkt_lookup_utf8 gives it. */
MKT_LOADER_API size_t mkt_lookup_plural_utf8(const mkt_archive* archive, size_t language,
                                             const char* msgid, const char* msgid_plural,
                                             unsigned long n, const char* context, char* buffer,
                                             size_t size);
MKT_LOADER_API size_t mkt_lookup_plural_code_utf8(const mkt_archive* archive, const char* code,
                                                  const char* msgid, const char* msgid_plural,
                                                  unsigned long n, const char* context,
                                                  char* buffer, size_t size);

/* Language negotiation. preferences is a gettext-style list such as
 * "pt_BR:pt:en", whose entries may be locale names ll[_CC][.codeset][@modifier].
 * Each entry loses its .codeset and @modifier; empty entries, "C" and "POSIX"
 * are skipped; the code is tried as it is, then, when it has a territory
 * (after '_' or '-'), as the bare language before it. A code matches the
 * first language whose code equals it with A to Z folded and '-' equal to
 * '_'. Fills languages[0..capacity) with the matching languages' indexes in
 * preference order, each once, and returns how many matched (which may be
 * more than capacity: then only capacity are written). */
MKT_LOADER_API size_t mkt_negotiate(const mkt_archive* archive, const char* preferences,
                                    size_t* languages, size_t capacity);

/* mkt_negotiate on the list gettext takes from the environment: LANGUAGE
 * when set and not empty, then the first set and non-empty of LC_ALL,
 * LC_MESSAGES and LANG. */
MKT_LOADER_API size_t mkt_negotiate_environment(const mkt_archive* archive, size_t* languages,
                                                size_t capacity);

/* mkt_lookup in each of languages[0..count) in turn: the first translation
 * found, with *answered (when answered is not null) set to the index of the
 * language that gave it; null, *length 0 and *answered untouched when none
 * did (the application then shows msgid). */
MKT_LOADER_API const char* mkt_lookup_chain(const mkt_archive* archive, const size_t* languages,
                                            size_t count, const char* msgid, const char* context,
                                            size_t* length, size_t* answered);

/* mkt_lookup_plural in each of languages[0..count) in turn, as
 * mkt_lookup_chain does for mkt_lookup: the first translation found (in
 * that language's rule and forms), with *answered set to its language; null,
 * *length 0 and *answered untouched when none did (the application then
 * shows msgid for n == 1 and msgid_plural otherwise). */
MKT_LOADER_API const char* mkt_lookup_plural_chain(const mkt_archive* archive,
                                                   const size_t* languages, size_t count,
                                                   const char* msgid, const char* msgid_plural,
                                                   unsigned long n, const char* context,
                                                   size_t* length, size_t* answered);

/* ---- The one-call path, as with gettext ------------------------------------
 *
 * A catalog is an archive opened with its chain of languages chosen once:
 * from a gettext-style preference list, or (preferences null) from the
 * environment as mkt_negotiate_environment reads it. Its lookups never fail:
 * they give the translation found along the chain, else the caller's msgid
 * itself (ngettext-like calls: msgid for n == 1, msgid_plural otherwise), so
 * that a refused or missing archive, or a language the archive lacks, shows
 * the program's own texts.
 *
 * The plain calls give the stored bytes, in the answering language's 8-bit
 * charset; the _utf8 calls give the same text in UTF-8, through that
 * language's map as mkt_lookup_utf8 converts (the msgid fallback as it is).
 * The catalog converts every translation of its languages once, at open,
 * and keeps them: no buffer to manage, each string lives until the catalog
 * is closed, zero-terminated (a map that gives a byte U+0000 ends the
 * string there; mkt_lookup_utf8 gives the whole length).
 *
 * Threads: after open nothing in a catalog changes, so any number of threads
 * may look up in it at once, UTF-8 calls too. Opening, closing and
 * installing are not synchronized with lookups: do them while no other
 * thread uses that catalog.
 *
 * A null catalog in every call means the process-wide one that
 * mkt_catalog_install set (none: the calls give msgid), so that
 *     mkt_catalog_install(mkt_catalog_open("translations.dat", NULL));
 *     #define _(text) mkt_gettext(NULL, text)
 * is the whole setup. */
typedef struct mkt_catalog mkt_catalog;

/* Opens the archive at path (as mkt_open) and chooses its languages from
 * preferences (as mkt_negotiate), or from the environment when preferences
 * is null. Returns null only without memory; a refused archive gives a
 * catalog without languages (mkt_catalog_archive tells why). */
MKT_LOADER_API mkt_catalog* mkt_catalog_open(const char* path, const char* preferences);

/* The same for size bytes at data, not copied (as mkt_open_view): the
 * caller keeps them alive and unchanged until mkt_catalog_close, which suits
 * an archive embedded in the executable. */
MKT_LOADER_API mkt_catalog* mkt_catalog_open_view(const void* data, size_t size,
                                                  const char* preferences);

/* The same for a base and layers over it (as mkt_open_layers): a game's
 * archive and its mods' archives, paths[0] the base. */
MKT_LOADER_API mkt_catalog* mkt_catalog_open_layers(const char* const* paths, size_t count,
                                                    const char* preferences);

/* Releases the catalog, its archive and its strings. A null catalog is
 * ignored; the installed catalog is closed by mkt_catalog_install. */
MKT_LOADER_API void mkt_catalog_close(mkt_catalog* catalog);

/* Makes catalog the process-wide catalog of null handles and takes it over:
 * the one installed before is closed, and so is this one by the next call
 * (mkt_catalog_install(NULL) closes it and installs none). */
MKT_LOADER_API void mkt_catalog_install(mkt_catalog* catalog);

/* The catalog's archive, for mkt_is_loaded, mkt_error and every other
 * function of this header; null for a null catalog with none installed. */
MKT_LOADER_API const mkt_archive* mkt_catalog_archive(const mkt_catalog* catalog);

/* The chain: *count (when count is not null) language indexes in
 * preference order; null when there are none. */
MKT_LOADER_API const size_t* mkt_catalog_languages(const mkt_catalog* catalog, size_t* count);

/* gettext: the translation of msgid without context, else msgid. */
MKT_LOADER_API const char* mkt_gettext(const mkt_catalog* catalog, const char* msgid);
/* pgettext: the same in context (mkt_lookup's fallback to no context). */
MKT_LOADER_API const char* mkt_pgettext(const mkt_catalog* catalog, const char* context,
                                        const char* msgid);
/* ngettext: the form for n (mkt_lookup_plural_chain), else msgid for n == 1
 * and msgid_plural otherwise. */
MKT_LOADER_API const char* mkt_ngettext(const mkt_catalog* catalog, const char* msgid,
                                        const char* msgid_plural, unsigned long n);
/* npgettext: the same in context. */
MKT_LOADER_API const char* mkt_npgettext(const mkt_catalog* catalog, const char* context,
                                         const char* msgid, const char* msgid_plural,
                                         unsigned long n);

/* The four in UTF-8. */
MKT_LOADER_API const char* mkt_gettext_utf8(const mkt_catalog* catalog, const char* msgid);
MKT_LOADER_API const char* mkt_pgettext_utf8(const mkt_catalog* catalog, const char* context,
                                             const char* msgid);
MKT_LOADER_API const char* mkt_ngettext_utf8(const mkt_catalog* catalog, const char* msgid,
                                             const char* msgid_plural, unsigned long n);
MKT_LOADER_API const char* mkt_npgettext_utf8(const mkt_catalog* catalog, const char* context,
                                              const char* msgid, const char* msgid_plural,
                                              unsigned long n);

#ifdef __cplusplus
}
#endif

#endif /* MKT_LOADER_H */
