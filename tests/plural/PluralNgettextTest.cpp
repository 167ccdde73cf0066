// The form of every count as GNU ngettext picks it: for each rule, a PO file
// whose one plural entry has msgstr[i] = "i" goes through msgfmt, and a small
// C program asks glibc's ngettext for the counts; the evaluator must agree
// on each. The rules: every distinct Plural-Forms of the corpus, and a set
// of tricky ones, written and generated.
#include "tests/plural/PluralTestSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace mkt {
namespace {

namespace fs = std::filesystem;

// Text as a PO string on one line: quotes and backslashes get a backslash, tabs and line feeds
// become \t and \n, other bytes pass as they are. A rule with a real tab in it thus reaches msgfmt
// as an escape and is a tab again in the catalog.
std::string poQuoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\')
            out += '\\';
        if (c == '\t' || c == '\n') {
            out += c == '\t' ? "\\t" : "\\n";
            continue;
        }
        out += c;
    }
    return out + "\"";
}

// The counts compared: 0 to 1000 and values where 32- and 64-bit arithmetic
// part ways.
std::vector<unsigned long> counts() {
    std::vector<unsigned long> all;
    for (unsigned long n = 0; n <= 1000; ++n)
        all.push_back(n);
    // The edges of 2^31, 2^32, 2^63 and 2^64. The literals need an unsigned long of 64 bits.
    for (unsigned long n :
         {2147483647UL, 2147483648UL, 4294967295UL, 4294967296UL, 4294967297UL, 1000000000000UL,
          1000000000001UL, 9223372036854775808UL, 18446744073709551614UL, 18446744073709551615UL})
        all.push_back(n);
    return all;
}

// ngettext made ready: msgfmt found and a locale in which it translates.
class Ngettext : public ::testing::Test {
protected:
    // Runs once for the suite, since finding a locale is costly compared with reusing it. A
    // missing tool is only noted in skip; SetUp then skips each test with that reason.
    static void SetUpTestSuite() {
        state_ = std::make_unique<State>();
        State& s = *state_;
        s.msgfmt = test::findOnPath("msgfmt");
        if (s.msgfmt.empty()) {
            s.skip = "msgfmt (GNU gettext) is not on PATH";
            return;
        }
        // Stores the candidate in the state before probing, because askNgettext takes the locale
        // and its path from there.
        auto translates = [&s](const std::string& locale, const std::string& locpath) {
            s.locale = locale;
            s.locpath = locpath;
            return probe(s);
        };
        if (!test::findTranslatingLocale(s.dir, translates, s.locale, s.locpath))
            s.skip = test::kNoTranslatingLocale;
    }
    static void TearDownTestSuite() { state_.reset(); }

    void SetUp() override {
        if (!state_->skip.empty())
            GTEST_SKIP() << state_->skip;
    }

    // The forms ngettext picks for the counts, or empty after a failure.
    static std::vector<unsigned long> ngettextForms(const std::string& rule, unsigned long nplurals,
                                                    const std::vector<unsigned long>& ns) {
        // Turns a failure text into a test failure that names the rule. probe calls askNgettext
        // directly instead, since a locale that does not work is no failure there.
        std::string failure;
        std::vector<unsigned long> forms = askNgettext(*state_, rule, nplurals, ns, failure);
        if (!failure.empty())
            ADD_FAILURE() << "rule: " << rule << "\n" << failure;
        return forms;
    }

    // Compares the evaluator with ngettext on every count.
    static void expectSameForms(const std::string& rule, const std::string& origin) {
        // The ASSERT leaves only this function, so a caller looping over rules goes on with the
        // next one after a refusal.
        test::CompiledRule compiled = test::compileRule(rule);
        ASSERT_TRUE(compiled.ok()) << origin << ": rule refused at column " << compiled.error.column
                                   << ": " << compiled.error.message << "\n  " << rule;
        std::vector<unsigned long> ns = counts();
        std::vector<unsigned long> theirs = ngettextForms(rule, compiled.count(), ns);
        // ngettextForms has already reported why the answers are too few or too many; comparing by
        // index could run past the end of the shorter list.
        if (theirs.size() != ns.size())
            return;
        // Stops after five differences, as a wrong rule may differ on hundreds of the 1011 counts.
        int reported = 0;
        for (std::size_t i = 0; i < ns.size() && reported < 5; ++i) {
            if (compiled.form(ns[i]) == theirs[i])
                continue;
            ADD_FAILURE() << origin << ": n = " << ns[i] << ": form " << compiled.form(ns[i])
                          << ", ngettext gives " << theirs[i] << "\n  " << rule;
            ++reported;
        }
    }

private:
    // What the tests of the suite share. dir is initialised from temp, so temp must stay declared
    // before it. rules numbers the catalogs made so far.
    struct State {
        test::TempDir temp;
        fs::path dir = temp.path();
        std::string msgfmt;
        std::string locale;
        std::string locpath;
        std::string skip;
        int rules = 0;
    };

    // Whether ngettext translates under the state's current locale: count 1 must give form 0 and
    // count 2 form 1. Untranslated words in place of the digits would both parse as 0 and so fail
    // the comparison. The failure text is dropped.
    static bool probe(State& s) {
        std::string failure;
        std::vector<unsigned long> forms =
            askNgettext(s, "nplurals=2; plural=n != 1;", 2, {1, 2}, failure);
        return forms == std::vector<unsigned long>{0, 1};
    }

    // Writes a PO file for the rule, compiles it with msgfmt and runs the C program once for all
    // counts; forms come back in the order of ns. When a program fails, failure is set and the
    // result is empty. When the number of lines is wrong, failure is set but the lines read are
    // still returned, so callers must look at failure or at the size.
    static std::vector<unsigned long> askNgettext(State& s, const std::string& rule,
                                                  unsigned long nplurals,
                                                  const std::vector<unsigned long>& ns,
                                                  std::string& failure) {
        // A folder of its own for each rule keeps one rule's catalog from being found for another.
        fs::path folder = s.dir / ("rule" + std::to_string(++s.rules));
        fs::create_directories(folder / "xx" / "LC_MESSAGES");
        std::string po =
            "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n" +
            poQuoted("Plural-Forms: " + rule + "\n") + "\n\n";
        // The translations are the form numbers themselves, "0" to nplurals - 1, so the text
        // ngettext returns tells which form it picked.
        po += "msgid \"singular\"\nmsgid_plural \"plural\"\n";
        for (unsigned long i = 0; i < nplurals; ++i)
            po += "msgstr[" + std::to_string(i) + "] \"" + std::to_string(i) + "\"\n";
        test::writeFile(folder / "rule.po", po);
        // gettext looks for a catalog at FOLDER/language/LC_MESSAGES/domain.mo, hence the output
        // path with xx as the language.
        test::RunResult compiled = test::runProgram(
            s.msgfmt, {s.msgfmt, "-o", (folder / "xx" / "LC_MESSAGES" / "rule.mo").string(),
                       (folder / "rule.po").string()});
        if (compiled.exitCode != 0) {
            failure = "msgfmt failed: " + compiled.err;
            return {};
        }
        std::vector<std::string> args = {MKT_NGETTEXT_FORMS, s.locale, s.locpath, folder.string()};
        for (unsigned long n : ns)
            args.push_back(std::to_string(n));
        test::RunResult run = test::runProgram(MKT_NGETTEXT_FORMS, args);
        if (run.exitCode != 0) {
            failure = "ngettext_forms ended with " + std::to_string(run.exitCode) + ": " + run.err;
            return {};
        }
        std::vector<unsigned long> forms;
        std::istringstream lines(run.out);
        std::string line;
        while (std::getline(lines, line))
            forms.push_back(std::strtoul(line.c_str(), nullptr, 10));
        if (forms.size() != ns.size())
            failure = "ngettext_forms printed " + std::to_string(forms.size()) + " lines for " +
                      std::to_string(ns.size()) + " counts";
        return forms;
    }

    static std::unique_ptr<State> state_;
};

std::unique_ptr<Ngettext::State> Ngettext::state_;

// The header of a PO file: the msgstr of the entry whose msgid is empty,
// with its escapes resolved.
std::string poHeader(const std::string& bytes) {
    // Reads line by line through three states: look for the empty msgid, expect its msgstr on the
    // next line, then gather the quoted lines that follow. A file with no such entry gives an
    // empty header.
    std::istringstream in(bytes);
    std::string line;
    std::string header;
    enum { Before, AfterMsgid, InMsgstr } state = Before;
    // The text between the first and the last quote of a line, unescaped: \n and \t become the
    // control characters, and another escaped character stands for itself, so \" gives a quote.
    // Without two quotes the result is empty.
    auto content = [](const std::string& quoted) {
        std::string out;
        std::size_t open = quoted.find('"');
        std::size_t close = quoted.rfind('"');
        if (open == std::string::npos || close <= open)
            return out;
        for (std::size_t i = open + 1; i < close; ++i) {
            if (quoted[i] != '\\' || i + 1 == close) {
                out += quoted[i];
                continue;
            }
            char c = quoted[++i];
            out += c == 'n' ? '\n' : c == 't' ? '\t' : c;
        }
        return out;
    };
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (state == Before) {
            if (line == "msgid \"\"")
                state = AfterMsgid;
        } else if (state == AfterMsgid) {
            // A long msgid also opens with an empty string and continues on quoted lines. Such an
            // entry is not the header, so the search gives up with an empty result.
            if (!line.starts_with("msgstr "))
                return {};
            header = content(line);
            state = InMsgstr;
        } else {
            // The first line that is not a quoted continuation, such as the blank line after the
            // entry, ends the header.
            if (!line.starts_with("\""))
                break;
            header += content(line);
        }
    }
    return header;
}

// The value of the Plural-Forms field of a header, or empty.
std::string pluralForms(const std::string& header) {
    std::istringstream lines(header);
    std::string line;
    while (std::getline(lines, line)) {
        if (!line.starts_with("Plural-Forms:"))
            continue;
        // 13 is the length of "Plural-Forms:". Only leading blanks are dropped, so two rules that
        // differ in inner spacing count as distinct and are both compared.
        std::size_t start = line.find_first_not_of(" \t", 13);
        return start == std::string::npos ? std::string() : line.substr(start);
    }
    return {};
}

TEST_F(Ngettext, EveryRuleOfTheCorpus) {
    MKT_REQUIRE_CORPUS(corpus);
    std::map<std::string, std::string> rules; // rule -> the first file that has it
    for (const auto& entry : fs::recursive_directory_iterator(corpus / "po")) {
        if (entry.path().extension() != ".po")
            continue;
        std::string rule = pluralForms(poHeader(test::readFile(entry.path())));
        if (!rule.empty())
            rules.emplace(rule, fs::relative(entry.path(), corpus).string());
    }
    // Keeps the test from passing with little or nothing compared, for instance if the header
    // reader stopped finding the field.
    ASSERT_GE(rules.size(), 20u) << "fewer rules than the corpus holds";
    for (const auto& [rule, file] : rules)
        expectSameForms(rule, file);
}

TEST_F(Ngettext, TrickyRules) {
    // Unsigned 64-bit arithmetic decides many of these: at n = 0, n-1 is 18446744073709551615, so
    // n-1>n holds there and (n-1)%4 is 3. The rules with 10/n and 100 % n need && and || to stop
    // early, or n = 0 would divide by zero. Where the result is no valid form, as 5 with
    // nplurals=3, ngettext falls back to form 0 and the evaluator must do the same.
    const char* rules[] = {
        // Wrap-around, large constants and counts beyond 32 bits.
        "nplurals=3; plural=n-1;",
        "nplurals=4; plural=(n-1)%4;",
        "nplurals=5; plural=n*n%5;",
        "nplurals=5; plural=n*n*n*n%7%5;",
        "nplurals=2; plural=n-1>n;",
        "nplurals=3; plural=n/4294967296%3;",
        "nplurals=3; plural=n>=4294967296 ? 2 : n>=2147483647;",
        "nplurals=3; plural=n==1000000000000 ? 2 : n%2;",
        "nplurals=2; plural=n*18446744073709551615 > 5;",
        "nplurals=3; plural=18446744073709551615 + n < 3 ? 1 : 2;",
        "nplurals=4; plural=(0-n)%4;",
        "nplurals=3; plural=(n+9223372036854775808)/9223372036854775808;",
        // Precedence and associativity.
        "nplurals=4; plural=n%3+1*2-1;",
        "nplurals=4; plural=(n-3-2)%4;",
        "nplurals=3; plural=n/2/3%3;",
        "nplurals=2; plural=1 < 2 == 1;",
        "nplurals=2; plural=n == 2 > 1;",
        "nplurals=2; plural=!n == 0;",
        "nplurals=2; plural=!!n;",
        "nplurals=3; plural=!n + 1 + !(n - 1);",
        "nplurals=3; plural=n > 5 && n < 10 || n == 1 ? 2 : 0;",
        "nplurals=3; plural=n==1 || n==2 && n!=2;",
        "nplurals=3; plural=(n%10 || n%100) + (n > 7);",
        "nplurals=3; plural=n && n-1 ? 2 : n;",
        "nplurals=2; plural=n == 0 || 10/n > 2;",
        "nplurals=2; plural=n != 0 && 100 % n == 0;",
        // Nested and chained conditionals.
        "nplurals=3; plural=n%2 ? n%3 ? 2 : 1 : 0;",
        "nplurals=4; plural=n<2 ? 0 : n<4 ? 1 : n<8 ? 2 : 3;",
        "nplurals=3; plural=n ? n%2 ? 1 : 2 : 0;",
        "nplurals=3; plural=n%3 ? n%5 ? 0 : 1 : n%7 ? 2 : 0;",
        "nplurals=3; plural=(n%4 ? 1 : 2) * (n%3 ? 1 : 0);",
        // Out of range, and the field syntax gettext accepts.
        "nplurals=2; plural=n;",
        "nplurals=3; plural=n==3 ? 5 : 1;",
        "plural=n%3; nplurals=3;",
        "nplurals=3 plural=n%3",
        "nplurals=03;plural=n%003",
        "nplurals=3;\tplural=n\t%\t3\t;",
        "nplurals=3; plural=n%3; ",
    };
    for (const char* rule : rules)
        expectSameForms(rule, "tricky");
}

// A random expression over the whole grammar, parenthesised or not at
// random; divisors are nonzero constants so that ngettext never divides by
// zero.
std::string randomExpression(std::mt19937& random, int depth) {
    auto pick = [&random](std::uint32_t count) { return random() % count; };
    // Half of the atoms are n, so that most expressions depend on the count; one in eight is a
    // constant at or near a 32- or 64-bit limit.
    auto atom = [&]() -> std::string {
        switch (pick(8)) {
        case 0:
        case 1:
        case 2:
        case 3:
            return "n";
        case 4:
        case 5:
            return std::to_string(pick(12));
        case 6:
            return std::to_string(pick(1000));
        default: {
            const char* large[] = {"2147483647", "4294967296", "1000000000000",
                                   "18446744073709551615", "9223372036854775808"};
            return large[pick(5)];
        }
        }
    };
    // Depth 0 ends the recursion, and a quarter of the deeper calls stop early as well, which
    // mixes short expressions with long ones.
    if (depth == 0 || pick(4) == 0)
        return atom();
    // Without parentheses the operators around an operand may regroup it: n + 3 placed before * 2
    // reads as n + (3 * 2). That is what puts the evaluator's precedence to the test.
    auto operand = [&]() {
        std::string e = randomExpression(random, depth - 1);
        return pick(2) ? "(" + e + ")" : e;
    };
    const char* binary[] = {"*", "+", "-", "<", ">", "<=", ">=", "==", "!=", "&&", "||"};
    switch (pick(5)) {
    case 0:
        return "!" + operand();
    case 1:
        return operand() + " ? " + operand() + " : " + operand();
    case 2:
        // The divisor is a bare constant from 1 to 13. No operator that can follow it binds
        // tighter than the division, so it stays the divisor.
        return operand() + (pick(2) ? " / " : " % ") + std::to_string(1 + pick(13));
    default:
        return operand() + " " + binary[pick(11)] + " " + operand();
    }
}

TEST_F(Ngettext, GeneratedRules) {
    // The fixed seed gives the same build the same rules on each run, so a difference can be
    // reproduced.
    std::mt19937 random(22);
    int compared = 0;
    // Rules that do not vary are passed over without counting, so the limit on tries is what
    // ensures that the loop ends.
    for (int tries = 0; compared < 100 && tries < 5000; ++tries) {
        unsigned long nplurals = 2 + random() % 5;
        std::string expression = randomExpression(random, 4);
        // Most brought into range, some with one value beyond it, some left
        // to land anywhere.
        if (tries % 3 != 0)
            expression = "(" + expression + ") % " +
                         std::to_string(nplurals + static_cast<unsigned long>(tries % 2));
        // With nplurals 3, try 1 takes the expression % 4, which can give 3, one beyond the last
        // form; try 2 takes it % 3 and stays in range; try 3 leaves it as generated.
        std::string rule = "nplurals=" + std::to_string(nplurals) + "; plural=" + expression + ";";
        // Only rules whose form depends on n tell something.
        test::CompiledRule compiled = test::compileRule(rule);
        ASSERT_TRUE(compiled.ok()) << rule << "\n" << compiled.error.message;
        // Compares forms 1 to 1000 with form 0; a rule that changes only at larger counts is
        // passed over.
        bool varies = false;
        for (unsigned long n = 1; n <= 1000 && !varies; ++n)
            varies = compiled.form(n) != compiled.form(0);
        if (!varies)
            continue;
        expectSameForms(rule, "generated");
        ++compared;
    }
    // Fails the test when the tries ran out before 100 rules were compared.
    EXPECT_EQ(compared, 100);
}

} // namespace
} // namespace mkt
