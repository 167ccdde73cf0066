// Tests of extractHeaderField.
#include "catalog/HeaderField.h"

#include "tests/catalog/CatalogDump.h"

#include <gtest/gtest.h>

namespace mkt {
namespace {

struct Case {
    const char* text;
    const char* key;
    const char* value; // null: nothing comes back
};

TEST(HeaderField, ExtractsTable) {
    const Case cases[] = {
        {"Language: de\n", "Language:", "de"},
        {"Language: de", "Language:", "de"},
        {"Language:de\n", "Language:", "de"},
        {"A: 1\nLanguage: de\nB: 2\n", "Language:", "de"},
        // Spaces, tabs, CR, VT and FF are skipped; nothing is trimmed at the end.
        {"Language: \t\r\v\fde \t\n", "Language:", "de \t"},
        {"charset=UTF-8; format=flowed\n", "charset=", "UTF-8; format=flowed"},
        {"Content-Type: text/plain; charset=ISO-8859-2\n", "charset=", "ISO-8859-2"},
        // The value may hold a CR that is not leading.
        {"Language: de\r\n", "Language:", "de\r"},
        // Missing key, or a key in other case: nothing.
        {"Project-Id-Version: 1\n", "Language:", nullptr},
        {"language: de\n", "Language:", nullptr},
        {"", "Language:", nullptr},
        // Blank values and a key at the very end: nothing.
        {"Language:\n", "Language:", nullptr},
        {"Language:   \nLanguage: de\n", "Language:", nullptr},
        {"X: y\nLanguage:", "Language:", nullptr},
        {"Language: \t", "Language:", nullptr},
        // The skip stops at a line feed: the next line is not taken.
        {"Language:\nde\n", "Language:", nullptr},
        // The first occurrence counts, also inside a longer field name.
        {"Language: a\nLanguage: b\n", "Language:", "a"},
        {"X-Language: x\nLanguage: b\n", "Language:", "x"},
        {"Not-a-Language:\nLanguage: b\n", "Language:", nullptr},
        {"Plural-Forms: nplurals=2\n", "charset=", nullptr},
        // Bytes are copied unchanged.
        {"Language: Fran\xe7"
         "ais\n",
         "Language:",
         "Fran\xe7"
         "ais"},
    };
    for (const Case& c : cases) {
        auto value = extractHeaderField(c.text, c.key);
        std::string context = "text: \"" + test::showText(c.text) + "\" key: " + c.key;
        if (!c.value) {
            EXPECT_FALSE(value.has_value()) << context << " gave \"" << *value << "\"";
            continue;
        }
        ASSERT_TRUE(value.has_value()) << context;
        EXPECT_EQ(*value, c.value) << context;
    }
}

} // namespace
} // namespace mkt
