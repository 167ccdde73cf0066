// Fuzzes the Plural-Forms parser on arbitrary bytes and evaluates what it
// accepts: never a crash or a read past the text or the code; a refusal has
// a message and a column inside the text or just after it; accepted code
// fits MKT_PLURAL_CODE_CAPACITY, is the same whatever the buffer, and gives
// every count a form below nplurals, the same on each evaluation.
#include "loader/plural/mkt_plural.h"

#include "fuzz/Invariants.h"

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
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
    for (unsigned long n : kCounts) {
        unsigned long form = mkt_plural_form(code.get(), needed, n);
        check(form < count, "every form is below nplurals");
        check(mkt_plural_form(code.get(), needed, n) == form, "the same form on each evaluation");
        unsigned long value = 0;
        int valued = mkt_plural_value(code.get(), needed, n, &value);
        check(valued ? (value < count ? form == value : form == 0) : (form == 0 && value == 0),
              "the form is the value when in range, else 0");
    }
    return 0;
}
