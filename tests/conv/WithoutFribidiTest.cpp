// convtranslations' command line as a build without GNU FriBidi reads it:
// --visual-order, --shape and --paragraph say in one line why they are
// missing and give the usage status; the other options stay as they are.
#include "conv/Bidi.h"
#include "conv/ConvOptions.h"
#include "conv/ConvertRun.h"

#include <gtest/gtest.h>

#include <sstream>

namespace mkt::conv {
namespace {

const char kWhy[] = "convtranslations: --visual-order and --shape are unavailable: "
                    "convtranslations was built without GNU FriBidi (install libfribidi-dev and "
                    "configure again)\nTry \"convtranslations --help\".\n";

TEST(WithoutFribidi, RightToLeftOptionsSayWhyTheyAreMissing) {
    ASSERT_TRUE(bidiUnavailable());
    for (const char* option : {"--visual-order", "--shape", "--paragraph"}) {
        const char* argv[] = {"convtranslations", option, "rtl", "in.po", "-o", "out.po"};
        std::ostringstream err;
        EXPECT_FALSE(parseCommandLine(6, argv, err)) << option;
        EXPECT_EQ(err.str(), kWhy) << option;
    }
    EXPECT_FALSE(reorderLine({0x5D0, 0x5D1}, ParagraphDirection::Rtl, false));
    EXPECT_FALSE(hasRightToLeft({0x5D0}));
}

TEST(WithoutFribidi, OtherOptionsParseAsBefore) {
    const char* argv[] = {"convtranslations", "--to", "windows-1255", "in.po", "-o", "out.po"};
    std::ostringstream err;
    std::optional<CommandLine> line = parseCommandLine(6, argv, err);
    ASSERT_TRUE(line);
    EXPECT_EQ(err.str(), "");
    EXPECT_EQ(line->options.to, "windows-1255");
    EXPECT_FALSE(line->options.visualOrder);
}

} // namespace
} // namespace mkt::conv
