// Compiling a rule into a vector, for the plural tests.
#pragma once

#include "loader/plural/mkt_plural.h"

#include <string>
#include <vector>

namespace mkt::test {

// A compiled rule: its code, empty when refused, and then the error.
struct CompiledRule {
    std::vector<unsigned char> code;
    mkt_plural_error error{nullptr, 0};

    bool ok() const { return !code.empty(); }
    unsigned long count() const { return mkt_plural_count(code.data(), code.size()); }
    unsigned long form(unsigned long n) const {
        return mkt_plural_form(code.data(), code.size(), n);
    }
};

inline CompiledRule compileRule(const std::string& rule) {
    CompiledRule compiled;
    std::vector<unsigned char> buffer(MKT_PLURAL_CODE_CAPACITY);
    std::size_t size =
        mkt_plural_compile(rule.data(), rule.size(), buffer.data(), buffer.size(), &compiled.error);
    if (size > 0)
        compiled.code.assign(buffer.begin(), buffer.begin() + static_cast<long>(size));
    return compiled;
}

} // namespace mkt::test
