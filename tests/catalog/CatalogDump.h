// A compact text dump of catalogs and ID sets, for table-driven tests.
#pragma once

#include "catalog/LanguageCatalog.h"
#include "catalog/MsgIdSet.h"

#include <string>
#include <string_view>

namespace mkt::test {

// Text with line feeds, tabs, carriage returns, backslashes and other
// non-printable bytes written as C escapes, so that a dump stays one line per
// item.
inline std::string showText(std::string_view text) {
    static const char digits[] = "0123456789abcdef";
    std::string shown;
    for (char c : text) {
        unsigned char byte = static_cast<unsigned char>(c);
        if (c == '\n')
            shown += "\\n";
        else if (c == '\t')
            shown += "\\t";
        else if (c == '\r')
            shown += "\\r";
        else if (c == '\\')
            shown += "\\\\";
        else if (byte < 0x20 || byte >= 0x7f) {
            shown += "\\x";
            shown += digits[byte >> 4];
            shown += digits[byte & 15];
        } else
            shown += c;
    }
    return shown;
}

// One line per entry, "msgid=msgstr" or "msgid[msgctxt]=msgstr"; then
// "name: ..." when the display name differs from the code and "charset: ..."
// when a charset is set.
inline std::string dumpCatalog(const LanguageCatalog& catalog) {
    std::string dump;
    for (std::int32_t i = 0; i < catalog.entryCount(); ++i) {
        const CatalogEntry& entry = *catalog.entryAt(i);
        dump += entry.msgid ? showText(*entry.msgid) : "<absent>";
        if (entry.msgctxt)
            dump += "[" + showText(*entry.msgctxt) + "]";
        dump += "=";
        dump += entry.msgstr ? showText(*entry.msgstr) : "<absent>";
        dump += "\n";
    }
    if (catalog.displayName() != catalog.code())
        dump += "name: " + showText(catalog.displayName()) + "\n";
    if (!catalog.charsetName().empty())
        dump += "charset: " + showText(catalog.charsetName()) + "\n";
    return dump;
}

// "ids:" followed by each ID in set order, separated by " | ".
inline std::string dumpIds(const MsgIdSet& ids) {
    std::string dump = "ids:";
    for (std::int32_t i = 0; i < ids.count(); ++i)
        dump += (i == 0 ? " " : " | ") + showText(*ids.itemAt(i));
    return dump + "\n";
}

} // namespace mkt::test
