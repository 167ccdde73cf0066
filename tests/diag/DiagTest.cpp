// The shared diagnostic vocabulary: severity names, the --list-codes line
// and the JSON object every companion writes.
#include "diag/Diagnostic.h"

#include <gtest/gtest.h>

#include <array>
#include <sstream>
#include <vector>

namespace mkt {
namespace {

using diag::Severity;

TEST(Diag, SeverityNamesGoBothWays) {
    for (Severity severity : {Severity::Note, Severity::Warning, Severity::Error})
        EXPECT_EQ(diag::findSeverity(diag::severityName(severity)), severity);
    EXPECT_EQ(diag::severityName(Severity::Warning), "warning");
    EXPECT_FALSE(diag::findSeverity("Error"));
    EXPECT_FALSE(diag::findSeverity(""));
}

// A table of a type derived from CodeRow lists as a table of rows does.
struct OwnRow : diag::CodeRow {
    int id;
};

TEST(Diag, CodeListPadsCodeAndSeverity) {
    constexpr std::array rows{
        OwnRow{{"short", Severity::Note, "one line"}, 1},
        OwnRow{{"a-code-longer-than-its-column-is", Severity::Error, "still one space"}, 2},
    };
    std::ostringstream out;
    diag::writeCodeList(rows, out);
    EXPECT_EQ(out.str(), "short                         note    one line\n"
                         "a-code-longer-than-its-column-is error   still one space\n");
}

TEST(Diag, JsonObjectsKeepTheirKeysAndNulls) {
    std::vector<diag::Related> related{{"", 3, "first here"}, {"other.po", 0, "and there"}};
    struct Case {
        diag::JsonDiagnostic diagnostic;
        const char* json;
    };
    const Case cases[] = {
        {{"de.po", 12, 5, Severity::Warning, "some-code", "text \"quoted\"\n", {}},
         R"({"file": "de.po", "line": 12, "column": 5, "kind": "warning", "code": "some-code", )"
         R"("message": "text \"quoted\"\n"})"},
        {{"dir/x.cp", 0, 0, Severity::Error, "c", "whole file", {}},
         R"({"file": "dir/x.cp", "line": null, "column": null, "kind": "error", "code": "c", )"
         R"("message": "whole file"})"},
        // An empty related file is the diagnostic's own; bytes that are no
        // UTF-8 come back as \udcXX.
        {{"f\xff.po", 7, 0, Severity::Note, "n", "m", related},
         R"({"file": "f\udcff.po", "line": 7, "column": null, "kind": "note", "code": "n", )"
         R"("message": "m", "related": [{"file": "f\udcff.po", "line": 3, "message": )"
         R"("first here"}, {"file": "other.po", "line": null, "message": "and there"}]})"},
    };
    for (const Case& c : cases) {
        std::ostringstream out;
        diag::writeJsonObject(c.diagnostic, out);
        EXPECT_EQ(out.str(), c.json);
    }
}

} // namespace
} // namespace mkt
