// The built-in maps and the charset lookup shared by the run and the check.
#include "codepage/BuiltinCodepages.h"

#include "codepage/CompareNoCase.h"

namespace mkt {

CodepageList builtinCodepages() {
    CodepageList codepages;
    for (std::string_view name : kBuiltinCodepageNames)
        codepages.push_back(std::make_unique<CodepageMap>(name));
    return codepages;
}

std::optional<std::size_t> findCodepageFor(const std::string& charset,
                                           const CodepageList& codepages) {
    for (std::size_t i = 0; i < codepages.size(); ++i)
        if (compareNoCase(codepages[i]->name().c_str(), charset.c_str()) == 0)
            return i;
    return std::nullopt;
}

} // namespace mkt
