// Fuzzes the Plural-Forms parser on arbitrary bytes and evaluates what it
// accepts: never a crash or a read past the text or the code; a refusal has
// a message and a column inside the text or just after it; accepted code
// fits MKT_PLURAL_CODE_CAPACITY, is the same whatever the buffer, and gives
// every count a form below nplurals, the same on each evaluation, and the
// value that a plain model evaluating the text directly computes and that the
// stack code alone gives (a common rule is evaluated natively).
#include "loader/plural/mkt_plural.h"

#include "fuzz/Invariants.h"

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using mkt::fuzz::check;

const unsigned long kCounts[] = {0,
                                 1,
                                 2,
                                 3,
                                 5,
                                 11,
                                 21,
                                 101,
                                 1000,
                                 2147483647UL,
                                 4294967296UL,
                                 4294967297UL,
                                 1000000000000UL,
                                 ULONG_MAX - 1,
                                 ULONG_MAX};

// A plain model of the expression: evaluates while it parses, straight from
// the text, skipping (live == false) what && || ?: do not evaluate. It runs
// on accepted rules only, so it assumes the text parses. Empty: division by
// zero.
class Model {
public:
    Model(std::string_view text, unsigned long n) : text_(text), n_(n) {}

    std::optional<unsigned long> value(std::size_t at) {
        at_ = at;
        unsigned long result = conditional(true);
        if (divided_by_zero_)
            return std::nullopt;
        return result;
    }

private:
    char peek() {
        while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t'))
            ++at_;
        return at_ < text_.size() ? text_[at_] : ';';
    }
    bool take(std::string_view token) {
        peek();
        if (text_.substr(at_, token.size()) != token)
            return false;
        // "<" must not take the start of "<=", "!" not that of "!=".
        if (token.size() == 1 && at_ + 1 < text_.size() && text_[at_ + 1] == '=' &&
            (token == "<" || token == ">" || token == "!"))
            return false;
        at_ += token.size();
        return true;
    }

    unsigned long conditional(bool live) {
        unsigned long c = logicalOr(live);
        if (!take("?"))
            return c;
        unsigned long a = conditional(live && c != 0);
        take(":");
        unsigned long b = conditional(live && c == 0);
        return c != 0 ? a : b;
    }
    unsigned long logicalOr(bool live) {
        unsigned long a = logicalAnd(live);
        while (take("||")) {
            unsigned long b = logicalAnd(live && a == 0);
            a = a != 0 || b != 0;
        }
        return a;
    }
    unsigned long logicalAnd(bool live) {
        unsigned long a = equality(live);
        while (take("&&")) {
            unsigned long b = equality(live && a != 0);
            a = a != 0 && b != 0;
        }
        return a;
    }
    unsigned long equality(bool live) {
        unsigned long a = relational(live);
        for (;;) {
            if (take("=="))
                a = a == relational(live);
            else if (take("!="))
                a = a != relational(live);
            else
                return a;
        }
    }
    unsigned long relational(bool live) {
        unsigned long a = additive(live);
        for (;;) {
            if (take("<="))
                a = a <= additive(live);
            else if (take(">="))
                a = a >= additive(live);
            else if (take("<"))
                a = a < additive(live);
            else if (take(">"))
                a = a > additive(live);
            else
                return a;
        }
    }
    unsigned long additive(bool live) {
        unsigned long a = term(live);
        for (;;) {
            if (take("+"))
                a += term(live);
            else if (take("-"))
                a -= term(live);
            else
                return a;
        }
    }
    unsigned long term(bool live) {
        unsigned long a = unary(live);
        for (;;) {
            char op = peek();
            if (op != '*' && op != '/' && op != '%')
                return a;
            ++at_;
            unsigned long b = unary(live);
            if (op == '*') {
                a *= b;
            } else if (b == 0) {
                if (live)
                    divided_by_zero_ = true;
                a = 0;
            } else {
                a = op == '/' ? a / b : a % b;
            }
        }
    }
    unsigned long unary(bool live) {
        if (take("!"))
            return unary(live) == 0;
        if (take("(")) {
            unsigned long a = conditional(live);
            take(")");
            return a;
        }
        if (take("n"))
            return n_;
        unsigned long a = 0;
        while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9')
            a = a * 10 + static_cast<unsigned long>(text_[at_++] - '0');
        return a;
    }

    std::string_view text_;
    unsigned long n_;
    std::size_t at_ = 0;
    bool divided_by_zero_ = false;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The text in a buffer of its own length, so that any read past it is caught.
    auto text = std::make_unique<char[]>(size == 0 ? 1 : size);
    std::memcpy(text.get(), data, size);

    mkt_plural_error error{nullptr, 0};
    std::size_t needed = mkt_plural_compile(text.get(), size, nullptr, 0, &error);
    if (needed == 0) {
        check(error.message != nullptr && error.message[0] != '\0', "a refusal has a message");
        check(error.column >= 1 && error.column <= size + 1,
              "the column lies in the rule or after it");
        mkt_plural_error again{nullptr, 0};
        std::vector<unsigned char> big(MKT_PLURAL_CODE_CAPACITY);
        check(mkt_plural_compile(text.get(), size, big.data(), big.size(), &again) == 0 &&
                  again.column == error.column && std::strcmp(again.message, error.message) == 0,
              "a refusal does not depend on the buffer");
        return 0;
    }
    check(size <= MKT_PLURAL_MAX_LENGTH, "no rule longer than the limit is accepted");
    check(needed <= MKT_PLURAL_CODE_CAPACITY, "the code fits MKT_PLURAL_CODE_CAPACITY");

    // Exact, one byte short, and roomy buffers give the same size and code.
    auto code = std::make_unique<unsigned char[]>(needed);
    check(mkt_plural_compile(text.get(), size, code.get(), needed, nullptr) == needed,
          "the exact buffer takes the code");
    auto shortBuffer = std::make_unique<unsigned char[]>(needed - 1 == 0 ? 1 : needed - 1);
    check(mkt_plural_compile(text.get(), size, shortBuffer.get(), needed - 1, nullptr) == needed,
          "a short buffer still tells the size");
    std::vector<unsigned char> roomy(MKT_PLURAL_CODE_CAPACITY, 0xA5);
    check(mkt_plural_compile(text.get(), size, roomy.data(), roomy.size(), nullptr) == needed &&
              std::memcmp(roomy.data(), code.get(), needed) == 0,
          "the code does not depend on the buffer");

    unsigned long count = mkt_plural_count(code.get(), needed);
    check(count >= 1, "nplurals is at least 1");
    // "plural=" occurs once in an accepted rule ("nplurals=" does not hold it).
    std::string_view rule(text.get(), size);
    std::size_t expression = rule.find("plural=");
    check(expression != std::string_view::npos && rule.find("plural=", expression + 1) == rule.npos,
          "an accepted rule has one \"plural=\"");
    std::size_t countAt = rule.find("nplurals=") + 9;
    while (rule[countAt] == ' ' || rule[countAt] == '\t')
        ++countAt;
    check(count == std::strtoul(std::string(rule.substr(countAt)).c_str(), nullptr, 10),
          "nplurals as the rule says");
    for (unsigned long n : kCounts) {
        unsigned long form = mkt_plural_form(code.get(), needed, n);
        check(form < count, "every form is below nplurals");
        check(mkt_plural_form(code.get(), needed, n) == form, "the same form on each evaluation");
        unsigned long value = 0;
        int valued = mkt_plural_value(code.get(), needed, n, &value);
        check(valued ? (value < count ? form == value : form == 0) : (form == 0 && value == 0),
              "the form is the value when in range, else 0");
        std::optional<unsigned long> model = Model(rule, n).value(expression + 7);
        check(valued ? model == value : !model, "the value as the model computes it");
        unsigned long reference = 0;
        int referenced = mkt_plural_value_reference(code.get(), needed, n, &reference);
        check(referenced == valued && reference == value,
              "a rule evaluated natively answers as its stack code");
    }
    return 0;
}
