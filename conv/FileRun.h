// One input file converted: read, judged, converted into the chosen target,
// written with its map, and reported.
#pragma once

#include "conv/ConvOptions.h"
#include "conv/ConvReport.h"
#include "conv/Converter.h"
#include "conv/Judge.h"
#include "conv/Resources.h"

#include <functional>
#include <iosfwd>
#include <optional>
#include <string>

namespace mkt::conv {

// One file converted in memory as a run with the same options would write
// it; nothing is written to disk.
struct Prepared {
    enum class Outcome {
        NotUtf8,   // the input is in an 8-bit charset: text holds it as it is
        Converted, // text holds the output, words its map
        KeptUtf8,  // --fallback utf-8: the input as it is, with the map utf-8
        Skipped,   // --fallback skip left the language out
        Failed,    // report says why
    } outcome = Outcome::Failed;
    std::string text;
    std::string charset; // the output's charset= value
    CodepageMap::Table words{};
    ConvReport report;
};

// Prepares options.input with options as convtranslations would convert it;
// options.output names the output only for its language code.
Prepared prepareInMemory(const Options& options, Resources& resources);

class FileRun {
public:
    FileRun(const Options& options, Resources& resources, std::ostream& out, std::ostream& err)
        : options_(options), resources_(resources), out_(out), err_(err) {}

    // Converts the file and reports; returns the exit status.
    int run();

    // Converts into prepared instead of the disk.
    void prepare(Prepared& prepared);

private:
    struct Plan;

    bool convertFile();
    bool readInput();
    bool putInVisualOrder(const Judge& original);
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
    bool writeOutput(const std::string& text, const Judge& facts,
                     const std::function<bool()>& beforeRename);
    // Writes path in one piece, its folders made first; beforeRename as
    // replaceFile takes it. False after reporting.
    bool writeFile(const std::string& path, const std::string& text,
                   const std::function<bool()>& beforeRename);
    // With --json, once every file waits for its rename: notes the outcome
    // and writes the document, whose failure keeps every file as it was.
    bool settle(const std::string& charset, const std::string& note);
    // Without --json, once every file is in place: notes the outcome. ok
    // comes back.
    bool written(bool ok, const std::string& charset, const std::string& note);
    std::optional<std::string> chooseDisplayName(const std::string& code);

    const Options& options_;
    Resources& resources_;
    std::ostream& out_;
    std::ostream& err_;
    Input input_;
    ConvReport report_;
    std::string chosen_;
    bool reported_ = false; // the --json document is written
    Prepared* prepared_ = nullptr;
};

} // namespace mkt::conv
