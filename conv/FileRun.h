// One input file converted: read, judged, converted into the chosen target,
// written with its map, and reported.
#pragma once

#include "conv/ConvOptions.h"
#include "conv/ConvReport.h"
#include "conv/Converter.h"
#include "conv/Judge.h"
#include "conv/Resources.h"

#include <iosfwd>
#include <optional>
#include <string>

namespace mkt::conv {

class FileRun {
public:
    FileRun(const Options& options, Resources& resources, std::ostream& out, std::ostream& err)
        : options_(options), resources_(resources), out_(out), err_(err) {}

    // Converts the file and reports; returns the exit status.
    int run();

private:
    struct Plan;

    bool convertFile();
    bool readInput();
    bool findSource(const Judge& original);
    bool findHeaderFields(HeaderEdit& edit);
    Conversion judged(const Plan& plan, const Target& chosen, SubstituteMode how,
                      const std::optional<std::string>& name, bool always = false);
    // mustFit: more than 128 characters is an error; else false, nothing reported.
    bool chooseCustom(Plan& plan, bool mustFit);
    bool keepUtf8(const Plan& plan);
    bool chooseAuto(Plan& plan);
    bool reportConversion(const Plan& plan);
    bool writeConverted(const Plan& plan);
    bool writeOutput(const std::string& text, const Judge& facts);
    std::optional<std::string> chooseDisplayName(const std::string& code);

    const Options& options_;
    Resources& resources_;
    std::ostream& out_;
    std::ostream& err_;
    Input input_;
    ConvReport report_;
    std::string chosen_;
};

} // namespace mkt::conv
