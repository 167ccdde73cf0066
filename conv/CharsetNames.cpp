// Charset names and the per-language order of --to auto.
#include "conv/CharsetNames.h"

#include "conv/ShippedMaps.h"
#include "loader/AsciiCase.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <utility>

namespace mkt {

namespace {

// Aliases beyond the patterns that canonicalCharsetName folds itself.
constexpr std::pair<std::string_view, std::string_view> kAliases[] = {
    {"latin1", "iso-8859-1"},    {"l1", "iso-8859-1"},
    {"latin2", "iso-8859-2"},    {"l2", "iso-8859-2"},
    {"latin3", "iso-8859-3"},    {"l3", "iso-8859-3"},
    {"latin4", "iso-8859-4"},    {"l4", "iso-8859-4"},
    {"cyrillic", "iso-8859-5"},  {"arabic", "iso-8859-6"},
    {"greek", "iso-8859-7"},     {"hebrew", "iso-8859-8"},
    {"latin5", "iso-8859-9"},    {"l5", "iso-8859-9"},
    {"latin6", "iso-8859-10"},   {"l6", "iso-8859-10"},
    {"latin7", "iso-8859-13"},   {"l7", "iso-8859-13"},
    {"latin8", "iso-8859-14"},   {"l8", "iso-8859-14"},
    {"latin9", "iso-8859-15"},   {"l9", "iso-8859-15"},
    {"latin10", "iso-8859-16"},  {"l10", "iso-8859-16"},
    {"koi8r", "koi8-r"},         {"koi8u", "koi8-u"},
    {"ibm437", "cp437"},         {"437", "cp437"},
    {"ibm850", "cp850"},         {"850", "cp850"},
    {"ibm852", "cp852"},         {"852", "cp852"},
    {"ibm866", "cp866"},         {"866", "cp866"},
    {"mac", "macintosh"},        {"macroman", "macintosh"},
    {"mac-roman", "macintosh"},  {"x-mac-roman", "macintosh"},
    {"tis620", "tis-620"},       {"us-ascii", "ascii"},
    {"ansi_x3.4-1968", "ascii"}, {"utf8", "utf-8"},
};

// The order of the shipped maps for --to auto, after a language's own list:
// the Western maps first, then the other Latin ones, Cyrillic, Greek,
// Hebrew, Arabic, Vietnamese, Thai and the DOS and Mac maps. A shipped map
// not named here is tried after these, in the order of its name.
constexpr std::string_view kAutoOrder[] = {
    "iso-8859-1",   "iso-8859-15",  "windows-1252", "iso-8859-2",   "windows-1250", "iso-8859-16",
    "iso-8859-3",   "iso-8859-4",   "iso-8859-9",   "windows-1254", "iso-8859-10",  "iso-8859-13",
    "windows-1257", "iso-8859-14",  "windows-1251", "koi8-r",       "koi8-u",       "iso-8859-5",
    "iso-8859-7",   "windows-1253", "iso-8859-8",   "windows-1255", "iso-8859-6",   "windows-1256",
    "windows-1258", "tis-620",      "iso-8859-11",  "cp437",        "cp850",        "cp852",
    "cp866",        "macintosh",
};

// An empty text counts as no digits, so a bare "iso-8859-" is not taken for a numbered charset and
// falls through to the later rules.
bool allDigits(std::string_view text) {
    if (text.empty())
        return false;
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

} // namespace

// Merges two sources in two passes: the names of kAutoOrder that shippedMapFiles also holds, then
// the shipped files that kAutoOrder does not name. A name in kAutoOrder without a shipped file is
// dropped, so the table may list more maps than the build has.
std::span<const std::string_view> shippedMapNames() {
    // Built on the first call and kept for the rest of the run. The returned span points into this
    // vector, so it must stay static and unchanged.
    static const std::vector<std::string_view> names = [] {
        std::vector<std::string_view> ordered;
        std::span<const std::string_view> files = shippedMapFiles();
        for (std::string_view name : kAutoOrder)
            if (std::find(files.begin(), files.end(), name) != files.end())
                ordered.push_back(name);
        // Keeps the order of shippedMapFiles. A name that the first pass could have added is left
        // out here, so neither pass repeats the other's work.
        for (std::string_view name : files)
            if (std::find(std::begin(kAutoOrder), std::end(kAutoOrder), name) ==
                std::end(kAutoOrder))
                ordered.push_back(name);
        return ordered;
    }();
    return names;
}

// Works on a copy, byte by byte. The cast to unsigned char keeps bytes from 0x80 up from turning
// negative where char is signed.
std::string lowerAscii(std::string_view text) {
    std::string lower(text);
    for (char& c : lower)
        c = static_cast<char>(loader::lowerAscii(static_cast<unsigned char>(c)));
    return lower;
}

// Tries exact aliases first, then the ISO 8859 spellings, then those of the windows-125x family;
// the first match wins. The result is only a spelling, with no check that such a map was shipped.
// "ISO8859-2:1987" becomes "iso8859-2:1987", the prefix "iso8859-" leaves "2:1987", the cut at the
// colon leaves "2", and the result is "iso-8859-2".
std::string canonicalCharsetName(std::string_view charset) {
    std::string name = lowerAscii(charset);
    for (const auto& [alias, canonical] : kAliases)
        if (name == alias)
            return std::string(canonical);
    // iso8859-2, iso_8859-2, iso88592, iso-8859-2:1987 and the like.
    for (std::string_view prefix :
         {"iso-8859-", "iso_8859-", "iso8859-", "iso_8859_", "iso8859_"}) {
        if (name.starts_with(prefix)) {
            std::string_view part = std::string_view(name).substr(prefix.size());
            // Without a colon, find gives npos and the whole part stays.
            part = part.substr(0, part.find(':'));
            if (allDigits(part))
                return "iso-8859-" + std::string(part);
        }
    }
    // cp1251, win1251, windows1251, x-cp1251, ms-cyrl aside.
    for (std::string_view prefix : {"cp125", "win125", "windows125", "x-cp125", "windows-125"}) {
        // Exactly one digit may follow the prefix: "cp1251" has six characters against the five of
        // "cp125", and its last "1" gives "windows-1251". "cp125" and "cp12501" do not match.
        if (name.starts_with(prefix) && name.size() == prefix.size() + 1 &&
            allDigits(name.substr(prefix.size())))
            return "windows-125" + name.substr(prefix.size());
    }
    // Names that match no rule, such as "cp437" or a custom map's name, end up here.
    return name;
}

// Finds the first list that has the language as a whole word and returns its maps in table order.
// The names come straight from the table, without a look at shippedMapNames. They view string
// literals, so they stay valid after the call.
std::vector<std::string_view> preferredMapsFor(std::string_view languageCode) {
    std::string language = lowerAscii(languageCode.substr(0, languageCode.find_first_of("_-@.")));
    // Constant data, set up at no start: the languages of each list, one
    // space between two.
    struct Order {
        std::string_view languages;
        // Room for four maps; a shorter list leaves empty views at the end, which the copy below
        // skips.
        std::array<std::string_view, 4> maps;
    };
    static constexpr Order kOrders[] = {
        {"pl cs sk hu sl hr bs sq", {"iso-8859-2", "windows-1250"}},
        {"ro", {"iso-8859-16", "iso-8859-2", "windows-1250"}},
        {"ru", {"windows-1251", "koi8-r", "iso-8859-5", "cp866"}},
        {"uk", {"windows-1251", "koi8-u", "iso-8859-5"}},
        {"bg be mk sr kk ky tg mn", {"windows-1251", "iso-8859-5", "koi8-u"}},
        {"el", {"iso-8859-7", "windows-1253"}},
        {"he yi", {"iso-8859-8", "windows-1255"}},
        {"tr az", {"iso-8859-9", "windows-1254"}},
        {"ar fa ur", {"windows-1256", "iso-8859-6"}},
        {"et lt lv", {"iso-8859-13", "windows-1257", "iso-8859-4"}},
        {"vi", {"windows-1258"}},
        {"th", {"tis-620", "iso-8859-11"}},
        {"cy ga gd br kw gv", {"iso-8859-14", "iso-8859-1", "iso-8859-15", "windows-1252"}},
        {"mt eo", {"iso-8859-3"}},
        {"se kl", {"iso-8859-10", "iso-8859-4"}},
        {"de fr es it pt nl da sv nb nn no fi is ca gl eu en af fo oc lb rm wa fy ast an id ms "
         "sw la",
         {"iso-8859-1", "iso-8859-15", "windows-1252"}},
    };
    for (const Order& order : kOrders) {
        // Cuts one word off the front per round. With "he yi", the first round compares "he" and
        // leaves "yi"; the second finds no space, compares "yi" and empties rest, which ends the
        // loop. Whole words are compared, so "s" does not match "sk". A double space in a list
        // would make an empty word that an empty language code matches.
        for (std::string_view rest = order.languages; !rest.empty();) {
            std::size_t space = rest.find(' ');
            if (rest.substr(0, space) == language) {
                std::vector<std::string_view> maps;
                for (std::string_view map : order.maps)
                    if (!map.empty())
                        maps.push_back(map);
                return maps;
            }
            rest = space == std::string_view::npos ? std::string_view() : rest.substr(space + 1);
        }
    }
    return {};
}

} // namespace mkt
