// The companions with their standard output a pipe whose reader is gone: the
// write fails, the command says so and ends with its failure status, instead
// of being ended by SIGPIPE with nothing said.
#include "tests/support/ChildProcess.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

namespace mkt {
namespace {

using test::ChildOptions;
using test::ChildProcess;
using test::ChildResult;
using test::TempDir;

TEST(BrokenPipe, CompanionsReportTheLostOutput) {
    TempDir dir;
    const std::string examples = std::string(MKT_SOURCE_DIR) + "/examples/";
    std::vector<std::string> inputs = {examples + "de.po", examples + "fr.po", examples + "pl.po",
                                       examples + "iso-8859-2.cp"};
    // The compile run works inside the temporary folder, so that translations.dat lands there. The
    // dump case below needs that archive; without it the command would fail for another reason.
    std::vector<std::string> compile = {MKT_EXECUTABLE};
    compile.insert(compile.end(), inputs.begin(), inputs.end());
    ChildOptions inDir;
    inDir.workingDirectory = dir.path();
    ASSERT_EQ(ChildProcess(MKT_EXECUTABLE, compile, inDir).wait().code, 0);
    const std::string archive = (dir / "translations.dat").string();

    std::vector<std::string> check = {MKT_CHECK_EXECUTABLE, "--"};
    check.insert(check.end(), inputs.begin(), inputs.end());
    struct Case {
        const char* what;
        std::vector<std::string> argv;
        int code;
        std::string err;
    };
    // dumptranslations names the archive in its message, checktranslations names no file. Standard
    // error is compared whole, so an extra line there fails the case too.
    const Case cases[] = {
        {"checktranslations", check, 1, "checktranslations: could not write to standard output\n"},
        {"dumptranslations",
         {MKT_DUMP_EXECUTABLE, archive},
         1,
         "dumptranslations: " + archive + ": cannot write to standard output\n"},
    };
    for (const Case& c : cases) {
        // An ignored SIGPIPE is inherited through exec and makes the write fail with EPIPE, while
        // the default action kills the process at the write. Both starts must end with the same
        // message and status.
        for (bool ignoredAtStart : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (ignoredAtStart ? ", SIGPIPE ignored" : ""));
            ChildOptions options;
            options.brokenPipes = {1};
            if (ignoredAtStart)
                options.ignoredSignals = {SIGPIPE};
            ChildResult result = ChildProcess(c.argv[0], c.argv, options).wait();
            // For a child ended by a signal, code is the signal's number. Without this check,
            // death by signal 1 would look like the exit status 1 expected here.
            EXPECT_FALSE(result.signaled) << "signal " << result.code;
            EXPECT_EQ(result.code, c.code);
            EXPECT_EQ(result.err, c.err);
        }
    }
}

} // namespace
} // namespace mkt
