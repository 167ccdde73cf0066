/* Asks GNU ngettext (glibc's libintl) which form it picks: for each count
 * given, prints the translation of the one plural entry of domain "rule"
 * under FOLDER/xx/LC_MESSAGES/rule.mo, one line each.
 *
 *   ngettext_forms LOCALE LOCPATH FOLDER N...
 *
 * LOCALE is the locale to activate (gettext translates nothing in "C");
 * LOCPATH, when not empty, is where that locale was generated. Exits 77 when
 * the locale cannot be activated. */
#define _POSIX_C_SOURCE 200112L
#include <libintl.h>
#include <locale.h>
#include <stdio.h>
#include <stdlib.h>

int main(int argc, char** argv) {
    if (argc < 4) {
        fprintf(stderr, "usage: ngettext_forms LOCALE LOCPATH FOLDER N...\n");
        return 2;
    }
    if (argv[2][0] != '\0' && setenv("LOCPATH", argv[2], 1) != 0)
        return 2;
    if (setenv("LANGUAGE", "xx", 1) != 0 || !setlocale(LC_ALL, argv[1])) {
        fprintf(stderr, "ngettext_forms: cannot activate the locale %s\n", argv[1]);
        return 77;
    }
    if (!bindtextdomain("rule", argv[3]) || !textdomain("rule"))
        return 2;
    for (int i = 4; i < argc; ++i) {
        char* end;
        unsigned long n = strtoul(argv[i], &end, 10);
        if (*end != '\0') {
            fprintf(stderr, "ngettext_forms: not a count: %s\n", argv[i]);
            return 2;
        }
        printf("%s\n", ngettext("singular", "plural", n));
    }
    return fflush(stdout) == 0 ? 0 : 2;
}
