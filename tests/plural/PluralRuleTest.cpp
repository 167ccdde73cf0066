// Plural-Forms rules: the form of each count, the refusals with their
// columns, the limits, and the two rules for counts without a form.
#include "tests/plural/PluralTestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <utility>
#include <vector>

namespace mkt {
namespace {

using test::CompiledRule;
using test::compileRule;

// One accepted rule with its expected results; one rule is compiled once and then asked for
// several counts.
struct FormCase {
    const char* rule;
    // The number of forms that mkt_plural_count must read back from the compiled code.
    unsigned long count;
    std::vector<std::pair<unsigned long, unsigned long>> forms; // n, form
};

TEST(PluralRule, FormsOfEachCount) {
    // The largest count, where arithmetic on n wraps and a value such as plain n lies far out of
    // range.
    const unsigned long big = ULONG_MAX;
    // The rows need a 64-bit unsigned long: 18446744073709551615 is its largest value, and
    // 4294967296 does not fit in 32 bits. Two rows worked out: "n == 2 > 1" groups as n == (2 >
    // 1), so count 1 gives 1 and count 2 gives 0; "n-1 > n" gives 1 for count 0 because 0-1 wraps
    // to the largest value.
    const FormCase cases[] = {
        {"nplurals=2; plural=(n != 1);", 2, {{0, 1}, {1, 0}, {2, 1}, {big, 1}}},
        {"nplurals=1; plural=0;", 1, {{0, 0}, {1, 0}, {big, 0}}},
        {"nplurals=2; plural=n>1", 2, {{0, 0}, {1, 0}, {2, 1}}},
        {"nplurals=3; plural=(n==1 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2);",
         3,
         {{0, 2},
          {1, 0},
          {2, 1},
          {4, 1},
          {5, 2},
          {12, 2},
          {14, 2},
          {22, 1},
          {25, 2},
          {112, 2},
          {122, 1}}},
        {"nplurals=6; plural=(n==0 ? 0 : n==1 ? 1 : n==2 ? 2 : n%100>=3 && n%100<=10 ? 3 : "
         "n%100>=11 && n%100<=99 ? 4 : 5);",
         6,
         {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {10, 3}, {11, 4}, {99, 4}, {100, 5}, {102, 5}, {103, 3}}},
        // Precedence and associativity as in C.
        {"nplurals=9; plural=1+2*3", 9, {{0, 7}}},
        {"nplurals=9; plural=(n-3-2)%9", 9, {{8, 3}}},
        {"nplurals=9; plural=n/2/2", 9, {{16, 4}}},
        {"nplurals=2; plural=n == 2 > 1", 2, {{1, 1}, {2, 0}}},
        {"nplurals=2; plural=!n == 0", 2, {{0, 0}, {5, 1}}},
        {"nplurals=2; plural=!!n", 2, {{0, 0}, {7, 1}}},
        {"nplurals=3; plural=n==1 || n==2 && n!=2 ? 2 : 1", 3, {{1, 2}, {2, 1}}},
        {"nplurals=3; plural=n%2 ? n%3 ? 2 : 1 : 0", 3, {{1, 2}, {3, 1}, {4, 0}}},
        {"nplurals=4; plural=n<2 ? 0 : n<4 ? 1 : n<8 ? 2 : 3", 4, {{1, 0}, {3, 1}, {7, 2}, {8, 3}}},
        // && and || give 0 or 1 and stop at the first operand that decides.
        {"nplurals=3; plural=(n && 2) + (n || 0)", 3, {{0, 0}, {5, 2}}},
        {"nplurals=2; plural=n == 0 || 10/n > 2", 2, {{0, 1}, {3, 1}, {4, 0}}},
        {"nplurals=2; plural=n != 0 && 100%n == 0", 2, {{0, 0}, {3, 0}, {25, 1}}},
        // Unsigned long arithmetic wraps.
        {"nplurals=2; plural=n-1 > n", 2, {{0, 1}, {1, 0}}},
        {"nplurals=3; plural=n*18446744073709551615 < 5 ? 2 : 1", 3, {{0, 2}, {1, 1}}},
        {"nplurals=3; plural=18446744073709551615 + n < 3 ? 1 : 2", 3, {{0, 2}, {1, 1}, {4, 2}}},
        {"nplurals=3; plural=n/4294967296%3", 3, {{4294967295UL, 0}, {4294967296UL, 1}}},
        // Fields in either order, blanks, no ';' after the number, leading zeros.
        {"plural=n%3; nplurals=3", 3, {{5, 2}}},
        {" \tnplurals=3 plural=n\t%\t3 ;; ", 3, {{5, 2}}},
        {"nplurals=03;plural=n%003", 3, {{4, 1}}},
        // A value out of range gives form 0, as ngettext does.
        {"nplurals=2; plural=n", 2, {{0, 0}, {1, 1}, {2, 0}, {big, 0}}},
        // So does a division by zero (ngettext would crash).
        {"nplurals=3; plural=n==3 ? n/0 : n%(n-1) + 1", 3, {{0, 1}, {1, 0}, {2, 1}, {3, 0}}},
    };
    for (const FormCase& c : cases) {
        test::CompiledRule rule = compileRule(c.rule);
        // A refused rule ends the whole test here, since its code is empty and the counts below
        // would mean nothing.
        ASSERT_TRUE(rule.ok()) << "rule: " << c.rule << "\n" << rule.error.message;
        EXPECT_EQ(rule.count(), c.count) << "rule: " << c.rule;
        // The pairs are unpacked by value; the count goes into the message because many counts
        // share this one check.
        for (auto [n, form] : c.forms)
            EXPECT_EQ(rule.form(n), form) << "rule: " << c.rule << ", n = " << n;
    }
}

TEST(PluralRule, ValueTellsDivisionByZeroAndOutOfRange) {
    // Count 1 takes the constant 7, which is no valid form of two; other counts take 12%(n-2),
    // which divides by zero for count 2 alone.
    test::CompiledRule rule = compileRule("nplurals=2; plural=n==1 ? 7 : 12%(n-2)");
    ASSERT_TRUE(rule.ok());
    // Starts at a value that no branch checked below yields, so the first check shows that the
    // call wrote its result.
    unsigned long value = 99;
    // The raw value is reported with success even though 7 is not below nplurals; the range is a
    // matter for mkt_plural_form.
    EXPECT_EQ(mkt_plural_value(rule.code.data(), rule.code.size(), 1, &value), 1);
    EXPECT_EQ(value, 7u);
    // 12 % (7-2) is 2, again returned as it is although the rule has just forms 0 and 1.
    EXPECT_EQ(mkt_plural_value(rule.code.data(), rule.code.size(), 7, &value), 1);
    EXPECT_EQ(value, 2u);
    // Division by zero is told by the return value 0, and the result is set to 0 instead of
    // keeping the 2 of the call before.
    EXPECT_EQ(mkt_plural_value(rule.code.data(), rule.code.size(), 2, &value), 0);
    EXPECT_EQ(value, 0u);
    // The same code and count that gave the value 7 above give form 0 here, because 7 is out of
    // range for two forms.
    EXPECT_EQ(mkt_plural_form(rule.code.data(), rule.code.size(), 1), 0u);
}

struct ErrorCase {
    // A std::string, not a C string, because some rules hold a zero byte that must reach the
    // compiler with the bytes around it.
    std::string rule;
    const char* message;
    // Counted in bytes from 1. An error at the end of the rule points one past its last byte:
    // "nplurals=2;" has 11 bytes, so the missing "plural=" is reported at column 12.
    std::size_t column;
};

TEST(PluralRule, RefusesWithMessageAndColumn) {
    // A bad token is reported at its first byte: in "nplurals=2; plural=n = 1" the n is byte 20
    // and the lone '=' is byte 22. A number too large is likewise reported where its digits start,
    // and a repeated field where its name starts.
    const ErrorCase cases[] = {
        {"", "the rule lacks \"nplurals=\"", 1},
        {"nplurals=2;", "the rule lacks \"plural=\"", 12},
        {"plural=n!=1;", "the rule lacks \"nplurals=\"", 13},
        {"nplurals=; plural=n", "expected the number of forms after \"nplurals=\"", 10},
        {"nplurals = 2; plural=n", "expected \"nplurals=\" or \"plural=\"", 1},
        {"nplurals=2; plural = n", "expected \"nplurals=\" or \"plural=\"", 13},
        {"nplurals=0; plural=0", "the number of forms must be at least 1", 10},
        {"nplurals=3x; plural=n", "expected ';' after the number of forms", 11},
        {"nplurals=18446744073709551616; plural=n", "the number does not fit in an unsigned long",
         10},
        {"nplurals=2; nplurals=2; plural=n", "\"nplurals=\" is given twice", 13},
        {"nplurals=2; plural=n; plural=n", "\"plural=\" is given twice", 23},
        {"nplurals=2; plural=", "expected 'n', a number, '(' or '!'", 20},
        {"nplurals=2; plural=;", "expected 'n', a number, '(' or '!'", 20},
        {"nplurals=2; plural=-n", "expected 'n', a number, '(' or '!'", 20},
        {"nplurals=2; plural=n != ", "expected 'n', a number, '(' or '!'", 25},
        {"nplurals=2; plural=!= n", "expected 'n', a number, '(' or '!'", 20},
        {"nplurals=2; plural=(n != 1", "expected ')'", 27},
        {"nplurals=2; plural=n != 1)", "unbalanced ')'", 26},
        {"nplurals=2; plural=n ? 1", "expected ':'", 25},
        {"nplurals=2; plural=n = 1", "expected an operator, ';' or the end of the rule", 22},
        {"nplurals=2; plural=n & 1", "expected an operator, ';' or the end of the rule", 22},
        {"nplurals=2; plural=n 1", "expected an operator, ';' or the end of the rule", 22},
        {"nplurals=2; plural=N", "expected 'n', a number, '(' or '!'", 20},
        {"nplurals=2; plural=0x1", "expected an operator, ';' or the end of the rule", 21},
        {"nplurals=2; plural=n\n!=1", "expected an operator, ';' or the end of the rule", 21},
        {"nplurals=2; plural=n==18446744073709551616",
         "the number does not fit in an unsigned long", 23},
        {"nplurals=2; plural=n!=1; junk", "expected \"nplurals=\" or \"plural=\"", 26},
        // A zero byte is no end of the rule.
        {std::string("nplurals=2; plural=n\0", 21),
         "expected an operator, ';' or the end of the rule", 21},
        {std::string("plural=n; nplurals=2\0x", 22), "expected ';' after the number of forms", 21},
    };
    for (const ErrorCase& c : cases) {
        test::CompiledRule rule = compileRule(c.rule);
        EXPECT_FALSE(rule.ok()) << "rule: " << c.rule;
        // Must come before the next check, which builds a std::string from the pointer and may not
        // be given null.
        ASSERT_NE(rule.error.message, nullptr) << "rule: " << c.rule;
        // Wrapped in a std::string so that the texts are compared; two plain char pointers would
        // be compared by address.
        EXPECT_EQ(std::string(rule.error.message), c.message) << "rule: " << c.rule;
        EXPECT_EQ(rule.error.column, c.column) << "rule: " << c.rule;
    }
}

// "n" nested depth times in parentheses or behind '!'.
std::string nested(const char* open, const char* close, unsigned depth) {
    // Grows from the inside out: depth 2 gives "((n))", "!!n" or "n ? n ? n : 0 : 0", the last one
    // nesting in the middle operand of the conditional.
    std::string expression = "n";
    for (unsigned i = 0; i < depth; ++i)
        expression = open + expression + close;
    return "nplurals=2; plural=" + expression;
}

TEST(PluralRule, LimitsOfLengthAndDepth) {
    // The limit is spelled out in the text, so a change of MKT_PLURAL_MAX_DEPTH needs a change
    // here as well.
    const std::string deep = "the rule nests more than 32 levels deep";
    // The first element fixes the type as a pair of char pointers, and the other two braced lists
    // are converted to it.
    for (auto [open, close] : {std::pair{"(", ")"}, {"!", ""}, {"n ? ", " : 0"}}) {
        // Exactly the limit is accepted and one level more is refused, for each of the three ways
        // to nest.
        EXPECT_TRUE(compileRule(nested(open, close, MKT_PLURAL_MAX_DEPTH)).ok()) << open;
        test::CompiledRule refused = compileRule(nested(open, close, MKT_PLURAL_MAX_DEPTH + 1));
        ASSERT_FALSE(refused.ok()) << open;
        EXPECT_EQ(refused.error.message, deep) << open;
    }

    // A chain of else branches is no nesting; it may fill the whole length.
    std::string chain = "nplurals=2; plural=";
    // Each link is 7 bytes; asking for 8 keeps at least one byte for the last operand. From the 19
    // bytes of the prefix, 143 links reach 1020 bytes.
    while (chain.size() + 8 <= MKT_PLURAL_MAX_LENGTH)
        chain += "n==1?1:";
    // Fills up to the exact limit with zeros, which read as one number 0 and form the last else
    // branch.
    chain.append(MKT_PLURAL_MAX_LENGTH - chain.size(), '0');
    ASSERT_EQ(chain.size(), std::size_t{MKT_PLURAL_MAX_LENGTH});
    test::CompiledRule longest = compileRule(chain);
    ASSERT_TRUE(longest.ok()) << longest.error.message;
    // A buffer of MKT_PLURAL_CODE_CAPACITY must hold the code of a rule of full length;
    // compileRule relies on this when it allocates one.
    EXPECT_LE(longest.code.size(), std::size_t{MKT_PLURAL_CODE_CAPACITY});
    EXPECT_EQ(longest.form(1), 1u);
    // Count 2 fails every test of the chain and so reaches the 0 at its very end.
    EXPECT_EQ(longest.form(2), 0u);

    // A trailing blank adds nothing to the meaning of the rule, but it counts towards the length.
    test::CompiledRule tooLong = compileRule(chain + " ");
    ASSERT_FALSE(tooLong.ok());
    EXPECT_EQ(tooLong.error.message, std::string("the rule is longer than 1023 bytes"));
    // The column is that of the first byte beyond the limit.
    EXPECT_EQ(tooLong.error.column, 1024u);

    // Right operands at every level of every nesting: the deepest stack.
    std::string expression = "n";
    // At each level the left operands of ==, <, + and * all wait while the parenthesis is
    // evaluated, four values a level, because each operator binds tighter than the one before it.
    for (unsigned i = 0; i < MKT_PLURAL_MAX_DEPTH; ++i)
        expression = "n==n<n+n*(" + expression + ")";
    test::CompiledRule tall = compileRule("nplurals=2; plural=" + expression);
    ASSERT_TRUE(tall.ok()) << tall.error.message;
    // For count 3 the innermost level is 3==(3<3+3*3), which is 3==1 and so 0; the levels around
    // it then compute 3==(3<3+3*0), again 0.
    EXPECT_EQ(tall.form(3), 0u);
}

TEST(PluralRule, CompileTellsTheSizeLikeSnprintf) {
    const std::string rule = "nplurals=3; plural=n%10==1 ? 0 : n != 0 ? 1 : 2";
    // With no buffer and no error record the call just measures: it returns the size the code
    // needs.
    std::size_t size = mkt_plural_compile(rule.data(), rule.size(), nullptr, 0, nullptr);
    // Zero would mean a refused rule, and would also make size - 1 below wrap to a huge length.
    ASSERT_GT(size, 0u);
    std::vector<unsigned char> exact(size);
    std::vector<unsigned char> tooSmall(size - 1, 0xEE);
    // One byte short still returns the full size, so a caller sees that the buffer was too small
    // by comparing the result with its capacity.
    EXPECT_EQ(
        mkt_plural_compile(rule.data(), rule.size(), tooSmall.data(), tooSmall.size(), nullptr),
        size);
    EXPECT_EQ(mkt_plural_compile(rule.data(), rule.size(), exact.data(), exact.size(), nullptr),
              size);
    EXPECT_EQ(mkt_plural_count(exact.data(), exact.size()), 3u);
    // 21%10 is 1, which picks form 0; 22 fails that test but is not 0, which picks form 1; 0 falls
    // through to form 2.
    EXPECT_EQ(mkt_plural_form(exact.data(), exact.size(), 21), 0u);
    EXPECT_EQ(mkt_plural_form(exact.data(), exact.size(), 22), 1u);
    EXPECT_EQ(mkt_plural_form(exact.data(), exact.size(), 0), 2u);
    // Code cut short never reads past its size and gives form 0.
    EXPECT_EQ(mkt_plural_form(exact.data(), size - 1, 22), 0u);
    // Empty code is a valid argument too: CompiledRule passes just that for a refused rule, as its
    // vector is then empty.
    EXPECT_EQ(mkt_plural_form(nullptr, 0, 22), 0u);
}

// The common rules, evaluated natively, answer as their stack code does for
// every count, whatever their spelling; rules that differ from one of them
// in a single constant or operator are not taken for it. Recognition shows
// in the code: two bytes more than the stack code alone.
TEST(PluralRule, NativeRulesAnswerAsTheirStackCode) {
    struct NativeCase {
        const char* rule;
        // Whether the compiled code is expected to carry the two extra bytes of a recognised rule.
        bool native;
    };
    // Recognition does not follow from equal answers: "1 != n" gives the same forms as "n != 1"
    // for every count, yet with its operands swapped it is expected to stay plain stack code.
    const NativeCase cases[] = {
        {"nplurals=1; plural=0;", true},
        {"nplurals=2; plural=(n != 1);", true},
        {"nplurals=2; plural=n!=1", true},
        {"nplurals=2; plural=(n > 1);", true},
        {"nplurals=2; plural=(n >= 2);", true},
        {"nplurals=3; plural=(n%10==1 && n%100!=11 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || "
         "n%100>=20) ? 1 : 2);",
         true},
        {"nplurals=4; plural=n%10==1 && n%100!=11 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || "
         "n%100>=20) ? 1 : 2",
         true},
        {"nplurals=3; plural=(n==1 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2);",
         true},
        {"nplurals=3; plural=(n==1) ? 0 : (n>=2 && n<=4) ? 1 : 2;", true},
        {"nplurals=3; plural=(n%10==1 && n%100!=11 ? 0 : n%10>=2 && (n%100<10 || n%100>=20) ? 1 "
         ": 2);",
         true},
        {"nplurals=3; plural=(n%10==1 && n%100!=11 ? 0 : n != 0 ? 1 : 2);", true},
        {"nplurals=3; plural=(n==1 ? 0 : (n==0 || (n%100 > 0 && n%100 < 20)) ? 1 : 2);", true},
        {"nplurals=4; plural=(n%100==1 ? 0 : n%100==2 ? 1 : n%100==3 || n%100==4 ? 2 : 3);", true},
        {"nplurals=6; plural=n==0 ? 0 : n==1 ? 1 : n==2 ? 2 : n%100>=3 && n%100<=10 ? 3 : "
         "n%100>=11 ? 4 : 5;",
         true},
        {"nplurals=6; plural=(n==0 ? 0 : n==1 ? 1 : n==2 ? 2 : n%100>=3 && n%100<=10 ? 3 : "
         "n%100>=11 && n%100<=99 ? 4 : 5);",
         true},
        {"nplurals=5; plural=n==1 ? 0 : n==2 ? 1 : (n>2 && n<7) ? 2 :(n>6 && n<11) ? 3 : 4;", true},
        {"nplurals=2; plural=n != 2;", false},
        {"nplurals=2; plural=1 != n;", false},
        {"nplurals=3; plural=(n%10==1 && n%100!=12 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || "
         "n%100>=20) ? 1 : 2);",
         false},
        {"nplurals=3; plural=(n==1) ? 0 : (n>=2 && n<4) ? 1 : 2;", false},
        {"nplurals=6; plural=n==0 ? 0 : n==1 ? 1 : n==2 ? 2 : n%100>=3 && n%100<=10 ? 3 : "
         "n%100>=11 ? 5 : 4;",
         false},
    };
    // Large counts show a loss of width: 4294967297 cut to 32 bits would be 1 and get the form of
    // the singular.
    std::vector<unsigned long> counts = {ULONG_MAX, ULONG_MAX - 1, 4294967296UL, 4294967297UL,
                                         1000000000000UL};
    // Covers every remainder modulo 10 and 100 many times, along with the small counts the rules
    // name directly.
    for (unsigned long n = 0; n < 2000; ++n)
        counts.push_back(n);
    for (const NativeCase& c : cases) {
        SCOPED_TRACE(c.rule);
        CompiledRule rule = compileRule(c.rule);
        ASSERT_TRUE(rule.ok());
        // The same rule with a redundant "+ 0" compiles to stack code that
        // no native rule has.
        std::string text = c.rule;
        // Cannot hit the "nplurals=" field, where an 's' stands before the '='. The 7 is the
        // length of "plural=".
        std::size_t plural = text.find("plural=") + 7;
        std::size_t end = text.find(';', plural);
        // The parentheses keep "+ 0" outside the whole expression; without them it would join just
        // the last branch of a conditional. "n!=1" becomes "(n!=1) + 0". With no ';' the length is
        // npos, which takes the rest of the text.
        text = text.substr(0, plural) + "(" +
               text.substr(plural, end == std::string::npos ? end : end - plural) + ") + 0";
        CompiledRule plain = compileRule(text);
        ASSERT_TRUE(plain.ok());
        // "+ 0" adds three bytes: CONST 0 ADD.
        EXPECT_EQ(rule.code.size(), plain.code.size() - 3 + (c.native ? 2 : 0))
            << "recognised as native: " << c.native;
        for (unsigned long n : counts) {
            unsigned long value = 0, reference = 0;
            int ok = mkt_plural_value(rule.code.data(), rule.code.size(), n, &value);
            // Runs on the same bytes as the call above, so a difference lies in how the code is
            // evaluated and not in how it was compiled.
            int referenceOk =
                mkt_plural_value_reference(rule.code.data(), rule.code.size(), n, &reference);
            // Success is compared as well as the value, since a division by zero must be reported
            // alike by both.
            ASSERT_EQ(ok, referenceOk) << n;
            ASSERT_EQ(value, reference) << n;
            // Rebuilds the rule of mkt_plural_form from the reference result: the value itself
            // when it was computed and is below the number of forms, otherwise form 0.
            unsigned long form = reference < rule.count() && referenceOk ? reference : 0;
            ASSERT_EQ(rule.form(n), form) << n;
        }
    }
}

} // namespace
} // namespace mkt
