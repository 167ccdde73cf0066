// Tests of the classification of command-line arguments.
#include "cli/ArgumentKind.h"

#include <gtest/gtest.h>

namespace mkt {
namespace {

TEST(ArgumentKind, DecidedByTheLastTwoCharacters) {
    struct Case {
        const char* argument;
        ArgumentKind kind;
    };
    // No dot is needed: "xpo" and bare "po" count as PO files, and "-pO" does so despite its dash.
    // A longer ending fails because the last two characters differ: "de.pot" ends in "ot" and
    // "x.cpp" in "pp". Arguments shorter than two characters, the empty one included, must be
    // ignored without reading before their start.
    const Case cases[] = {
        {"de.po", ArgumentKind::PoFile},
        {"DE.PO", ArgumentKind::PoFile},
        {"dir/x.Po", ArgumentKind::PoFile},
        {"xpo", ArgumentKind::PoFile},
        {"po", ArgumentKind::PoFile},
        {"-pO", ArgumentKind::PoFile},
        {"latin2.cp", ArgumentKind::CodepageFile},
        {"LATIN2.CP", ArgumentKind::CodepageFile},
        {"cP", ArgumentKind::CodepageFile},
        {"de.pot", ArgumentKind::Ignored},
        {"de.po.bak", ArgumentKind::Ignored},
        {"notes.txt", ArgumentKind::Ignored},
        {"x.cpp", ArgumentKind::Ignored},
        {"p", ArgumentKind::Ignored},
        {"o", ArgumentKind::Ignored},
        {"", ArgumentKind::Ignored},
    };
    for (const Case& c : cases)
        EXPECT_EQ(classifyArgument(c.argument), c.kind) << "argument: " << c.argument;
}

} // namespace
} // namespace mkt
