/* gettext_example ARCHIVE COUNT: two texts in the language the environment
 * asks for (LANGUAGE, LC_ALL, LC_MESSAGES, LANG), in UTF-8. */
#include "loader/mkt_loader.h"

#include <stdio.h>
#include <stdlib.h>

#define _(text) mkt_gettext_utf8(NULL, text)

int main(int argc, char** argv) {
    unsigned long n = argc > 2 ? strtoul(argv[2], NULL, 10) : 1;
    mkt_catalog_install(mkt_catalog_open(argc > 1 ? argv[1] : "translations.dat", NULL));
    puts(_("Open"));
    printf("%lu %s\n", n, mkt_ngettext_utf8(NULL, "file", "files", n));
    mkt_catalog_install(NULL);
    return 0;
}
