/* The one-call path from C on the archive that CatalogTest.cpp builds: pl
 * in ISO-8859-2 (a carried map) and de in ISO-8859-1 (the built-in map),
 * both with plural rules and forms. gettext-like lookups along chains from
 * preference lists and from the environment, their fallbacks to the msgids,
 * UTF-8 strings kept by the catalog, the process-wide catalog, an archive
 * viewed in memory, a refused one, and the chained plural lookup.
 *   CatalogTest ARCHIVE */
#define _POSIX_C_SOURCE 200809L

#include "loader/mkt_loader.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static int failures = 0;

static void expect_text(const char* got, const char* expected, const char* what, int line) {
    if (got == expected || (got && expected && strcmp(got, expected) == 0))
        return;
    fprintf(stderr, "CatalogTest.c:%d: %s gave \"%s\", expected \"%s\"\n", line, what,
            got ? got : "(null)", expected ? expected : "(null)");
    ++failures;
}
#define EXPECT_TEXT(call, expected) expect_text((call), (expected), #call, __LINE__)

static void expect(int condition, const char* what, int line) {
    if (!condition) {
        fprintf(stderr, "CatalogTest.c:%d: failed: %s\n", line, what);
        ++failures;
    }
}
#define EXPECT(condition) expect((condition) != 0, #condition, __LINE__)

/* One lookup and its two answers: 8-bit and UTF-8. A null msgid_plural
 * makes it a gettext-like call, else an ngettext-like one for n. */
struct lookup_case {
    const char* context;
    const char* msgid;
    const char* msgid_plural;
    unsigned long n;
    const char* stored;
    const char* utf8;
};

struct chain_cases {
    const char* preferences;
    const struct lookup_case* cases;
    size_t count;
};

static const struct lookup_case german_first[] = {
    {NULL, "Open", NULL, 0,
     "\xD6"
     "ffnen",
     "\xC3\x96"
     "ffnen"},
    /* No "door" entry in de: its entry without context, before pl's. */
    {"door", "Open", NULL, 0,
     "\xD6"
     "ffnen",
     "\xC3\x96"
     "ffnen"},
    /* Only pl has it. */
    {NULL, "Save", NULL, 0, "Zapisz", "Zapisz"},
    /* de has it in a context only; pl not at all. */
    {NULL, "Quit", NULL, 0, "Quit", "Quit"},
    {"menu", "Quit", NULL, 0, "Beenden", "Beenden"},
    {NULL, "file", "files", 1, "Datei", "Datei"},
    {NULL, "file", "files", 2, "Dateien", "Dateien"},
    {"disk", "file", "files", 2, "Dateien auf dem Datentr\xE4ger",
     "Dateien auf dem Datentr\xC3\xA4ger"},
    {"other", "file", "files", 1, "Datei", "Datei"},
    /* pl's forms by pl's rule. */
    {NULL, "day", "days", 1, "dzie\xF1", "dzie\xC5\x84"},
    {NULL, "day", "days", 5, "dni", "dni"},
    /* Nowhere: ngettext's answer. */
    {NULL, "hour", "hours", 1, "hour", "hour"},
    {NULL, "hour", "hours", 0, "hours", "hours"},
    {NULL, "hour", "hours", 2, "hours", "hours"},
};

static const struct lookup_case polish_only[] = {
    {NULL, "Open", NULL, 0, "Otw\xF3rz", "Otw\xC3\xB3rz"},
    {"door", "Open", NULL, 0, "Otwarte", "Otwarte"},
    {NULL, "file", "files", 1, "plik", "plik"},
    {NULL, "file", "files", 3, "pliki", "pliki"},
    {NULL, "file", "files", 5, "plik\xF3w", "plik\xC3\xB3w"},
    {NULL, "file", "files", 22, "pliki", "pliki"},
    {NULL, "file", "files", 112, "plik\xF3w", "plik\xC3\xB3w"},
    {NULL, "Quit", NULL, 0, "Quit", "Quit"},
};

static const struct lookup_case no_language[] = {
    {NULL, "Open", NULL, 0, "Open", "Open"},
    {"door", "Open", NULL, 0, "Open", "Open"},
    {NULL, "file", "files", 1, "file", "file"},
    {NULL, "file", "files", 5, "files", "files"},
};

static const char* stored_answer(const mkt_catalog* catalog, const struct lookup_case* c) {
    if (!c->msgid_plural)
        return c->context ? mkt_pgettext(catalog, c->context, c->msgid)
                          : mkt_gettext(catalog, c->msgid);
    return c->context ? mkt_npgettext(catalog, c->context, c->msgid, c->msgid_plural, c->n)
                      : mkt_ngettext(catalog, c->msgid, c->msgid_plural, c->n);
}

static const char* utf8_answer(const mkt_catalog* catalog, const struct lookup_case* c) {
    if (!c->msgid_plural)
        return c->context ? mkt_pgettext_utf8(catalog, c->context, c->msgid)
                          : mkt_gettext_utf8(catalog, c->msgid);
    return c->context ? mkt_npgettext_utf8(catalog, c->context, c->msgid, c->msgid_plural, c->n)
                      : mkt_ngettext_utf8(catalog, c->msgid, c->msgid_plural, c->n);
}

static void check_cases(const mkt_catalog* catalog, const struct lookup_case* cases, size_t count,
                        const char* where) {
    size_t i;
    for (i = 0; i < count; ++i) {
        char what[160];
        snprintf(what, sizeof what, "%s: %s%s%s n=%lu", where,
                 cases[i].context ? cases[i].context : "", cases[i].context ? "|" : "",
                 cases[i].msgid, cases[i].n);
        expect_text(stored_answer(catalog, &cases[i]), cases[i].stored, what, __LINE__);
        expect_text(utf8_answer(catalog, &cases[i]), cases[i].utf8, what, __LINE__);
    }
}

static void check_chains(const char* path) {
    static const struct chain_cases chains[] = {
        {"de:pl", german_first, sizeof german_first / sizeof german_first[0]},
        {"pl_PL.ISO-8859-2", polish_only, sizeof polish_only / sizeof polish_only[0]},
        {"it:C", no_language, sizeof no_language / sizeof no_language[0]},
    };
    size_t i;
    for (i = 0; i < sizeof chains / sizeof chains[0]; ++i) {
        mkt_catalog* catalog = mkt_catalog_open(path, chains[i].preferences);
        EXPECT(catalog && mkt_is_loaded(mkt_catalog_archive(catalog)));
        check_cases(catalog, chains[i].cases, chains[i].count, chains[i].preferences);
        mkt_catalog_close(catalog);
    }
}

/* The chain, the msgid itself as the fallback, and strings that stay put. */
static void check_strings(const char* path) {
    static const char quit[] = "Quit";
    static const char hours[] = "hours";
    mkt_catalog* catalog = mkt_catalog_open(path, "de:pl");
    size_t count = 99;
    const size_t* languages = mkt_catalog_languages(catalog, &count);
    const mkt_archive* archive = mkt_catalog_archive(catalog);
    const char* utf8 = mkt_gettext_utf8(catalog, "Open");
    EXPECT(count == 2 && languages);
    EXPECT(languages && languages[0] == (size_t)mkt_find_language(archive, "de") &&
           languages[1] == (size_t)mkt_find_language(archive, "pl"));
    EXPECT(mkt_gettext(catalog, quit) == quit);
    EXPECT(mkt_ngettext_utf8(catalog, "hour", hours, 7) == hours);
    /* The stored text is the archive's; the converted one the catalog's,
     * the same string each time and after other lookups. */
    EXPECT(mkt_gettext(catalog, "Open") == mkt_lookup_code(archive, "de", "Open", NULL, NULL));
    EXPECT(mkt_ngettext_utf8(catalog, "day", "days", 1) != NULL);
    EXPECT(mkt_gettext_utf8(catalog, "Open") == utf8);
    /* No msgid: nothing to show. */
    EXPECT(mkt_gettext(catalog, NULL) == NULL);
    mkt_catalog_close(catalog);

    catalog = mkt_catalog_open(path, "it");
    EXPECT(mkt_catalog_languages(catalog, &count) == NULL && count == 0);
    mkt_catalog_close(catalog);
    mkt_catalog_close(NULL);
}

/* LANGUAGE first, then the first set of LC_ALL, LC_MESSAGES and LANG. */
static void check_environment(const char* path) {
    static const struct {
        const char* language;
        const char* lc_all;
        const char* lang;
        const char* open;
    } cases[] = {
        {NULL, NULL, "pl_PL.ISO-8859-2", "Otw\xF3rz"},
        {"", NULL, "de_DE@euro",
         "\xD6"
         "ffnen"},
        {"de:pl", NULL, "pl_PL",
         "\xD6"
         "ffnen"},
        {NULL, "pl", "de_DE", "Otw\xF3rz"},
        {NULL, "C", "de_DE", "Open"},
        {NULL, NULL, NULL, "Open"},
    };
    size_t i;
    for (i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        mkt_catalog* catalog;
        char what[64];
        snprintf(what, sizeof what, "the environment's chain, case %u", (unsigned)i);
        unsetenv("LC_MESSAGES");
        if (cases[i].language)
            setenv("LANGUAGE", cases[i].language, 1);
        else
            unsetenv("LANGUAGE");
        if (cases[i].lc_all)
            setenv("LC_ALL", cases[i].lc_all, 1);
        else
            unsetenv("LC_ALL");
        if (cases[i].lang)
            setenv("LANG", cases[i].lang, 1);
        else
            unsetenv("LANG");
        catalog = mkt_catalog_open(path, NULL);
        expect_text(mkt_gettext(catalog, "Open"), cases[i].open, what, __LINE__);
        mkt_catalog_close(catalog);
    }
}

/* Bytes in memory, viewed; a file that is no archive; the process-wide
 * catalog. */
static void check_view_refusal_and_installed(const char* path) {
    FILE* file = fopen(path, "rb");
    static unsigned char bytes[1 << 16];
    size_t size = file ? fread(bytes, 1, sizeof bytes, file) : 0;
    mkt_catalog* viewed;
    mkt_catalog* refused;
    const char* text;
    EXPECT(file && size > 0 && size < sizeof bytes);
    if (file)
        fclose(file);
    viewed = mkt_catalog_open_view(bytes, size, "pl");
    text = mkt_gettext(viewed, "Open");
    EXPECT(text && (const unsigned char*)text > bytes && (const unsigned char*)text < bytes + size);
    EXPECT_TEXT(mkt_gettext_utf8(viewed, "Open"), "Otw\xC3\xB3rz");
    mkt_catalog_close(viewed);

    /* Cut short: refused, and the msgids serve. */
    refused = mkt_catalog_open_view(bytes, size - 1, "pl");
    EXPECT(refused && !mkt_is_loaded(mkt_catalog_archive(refused)));
    EXPECT(strstr(mkt_error(mkt_catalog_archive(refused)), "the file ends inside") != NULL);
    EXPECT_TEXT(mkt_ngettext_utf8(refused, "file", "files", 5), "files");
    mkt_catalog_close(refused);
    refused = mkt_catalog_open("no-such-archive.dat", "pl");
    EXPECT(refused && strstr(mkt_error(mkt_catalog_archive(refused)), "cannot open") != NULL);
    EXPECT_TEXT(mkt_pgettext(refused, "door", "Open"), "Open");
    mkt_catalog_close(refused);

    /* Null handles: the installed catalog, else the msgids. */
    EXPECT_TEXT(mkt_gettext(NULL, "Open"), "Open");
    EXPECT(mkt_catalog_archive(NULL) == NULL);
    mkt_catalog_install(mkt_catalog_open(path, "pl"));
    EXPECT_TEXT(mkt_gettext(NULL, "Open"), "Otw\xF3rz");
    EXPECT_TEXT(mkt_ngettext_utf8(NULL, "file", "files", 5), "plik\xC3\xB3w");
    EXPECT(mkt_is_loaded(mkt_catalog_archive(NULL)));
    /* A second install closes the first; installing none closes that. */
    mkt_catalog_install(mkt_catalog_open(path, "de"));
    EXPECT_TEXT(mkt_pgettext_utf8(NULL, "door", "Open"), "\xC3\x96"
                                                         "ffnen");
    mkt_catalog_install(NULL);
    EXPECT_TEXT(mkt_npgettext(NULL, "disk", "file", "files", 1), "file");
}

/* The chained plural lookup of an archive handle. */
static void check_plural_chain(const char* path) {
    mkt_archive* archive = mkt_open(path);
    size_t chain[2];
    size_t answered = 99;
    size_t length = 99;
    const char* text;
    chain[0] = (size_t)mkt_find_language(archive, "de");
    chain[1] = (size_t)mkt_find_language(archive, "pl");
    text = mkt_lookup_plural_chain(archive, chain, 2, "day", "days", 2, NULL, &length, &answered);
    EXPECT_TEXT(text, "dni");
    EXPECT(length == 3 && answered == chain[1]);
    text =
        mkt_lookup_plural_chain(archive, chain, 2, "file", "files", 2, "disk", &length, &answered);
    EXPECT_TEXT(text, "Dateien auf dem Datentr\xE4ger");
    EXPECT(answered == chain[0]);
    answered = 99;
    text = mkt_lookup_plural_chain(archive, chain, 2, "hour", "hours", 2, NULL, &length, &answered);
    EXPECT(text == NULL && length == 0 && answered == 99);
    EXPECT(mkt_lookup_plural_chain(archive, NULL, 2, "day", "days", 2, NULL, NULL, NULL) == NULL);
    EXPECT(mkt_lookup_plural_chain(NULL, chain, 2, "day", "days", 2, NULL, NULL, NULL) == NULL);
    mkt_close(archive);
}

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: CatalogTest ARCHIVE\n");
        return 2;
    }
    check_chains(argv[1]);
    check_strings(argv[1]);
    check_environment(argv[1]);
    check_view_refusal_and_installed(argv[1]);
    check_plural_chain(argv[1]);
    if (failures)
        fprintf(stderr, "%d failures\n", failures);
    return failures ? 1 : 0;
}
