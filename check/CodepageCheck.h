// Watching one codepage mapping file being read.
#pragma once

#include "check/Diagnostic.h"
#include "codepage/CodepageReadObserver.h"

#include <cstdint>
#include <string_view>

namespace mkt::check {

// Observes readCodepageFile on one file and reports, with line numbers,
// what rejects the file or reads otherwise than it looks.
class CodepageFileCheck final : public CodepageReadObserver {
public:
    explicit CodepageFileCheck(DiagnosticList& diagnostics) : diagnostics_(diagnostics) {}

    // After readCodepageFile: mapped tells whether a map came back.
    void finish(bool mapped);

    std::uint32_t mappings() const { return mappings_; }

    void lineRead(std::string_view text, bool lineFeed) override;
    void mappingScanned(int numbers, const MappingScanDetail& detail, std::uint32_t word) override;
    void readFailed() override { failed_ = true; }
    void readingEnded(std::uint32_t count) override;

private:
    DiagnosticList& diagnostics_;
    long line_ = 0;
    std::string_view text_;
    bool lineFeed_ = true;
    bool failed_ = false;
    bool ended_ = false;
    std::uint32_t mappings_ = 0;
};

} // namespace mkt::check
