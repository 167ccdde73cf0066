/*
 * Converts many inputs in two passes. The first gives each input its own copy of the options,
 * derives its output path and returns a usage error at the first clash, before a FileRun exists.
 * The second runs the copies in argument order over one shared Resources object. The caller must
 * have set outputDir, which is read without a check.
 */
#include "conv/Batch.h"

#include "codepage/CodepageReader.h"
#include "conv/CharsetNames.h"
#include "conv/ConvertRun.h"
#include "conv/FileRun.h"
#include "conv/Resources.h"
#include "po/PoReader.h"
#include "text/GettextLayout.h"

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <set>

namespace mkt::conv {

int runBatch(Options options, const std::vector<std::string>& inputs, std::ostream& out,
             std::ostream& err) {
    if (inputs.empty())
        return usageError(err, "no input file");
    if (!options.output.empty())
        return usageError(err, "give either -o OUTPUT.po or -d DIR, not both");
    // One map file for many outputs would be overwritten by each of them.
    if (options.cpOut)
        return usageError(err, "--cp-out names one map; with -d DIR a map goes beside each output");
    if (std::optional<std::string> problem = mapOptionProblem(options))
        return usageError(err, *problem);
    // Without --to the first map's stem decides: "maps/custom.cp" gives "custom".
    const bool custom =
        options.to == "custom" || (options.to.empty() && !options.maps.empty() &&
                                   codepageNameFromPath(options.maps.front()) == "custom");
    std::vector<Options> files;
    std::set<std::string> outputs;
    std::set<std::string> customMaps;
    for (const std::string& input : inputs) {
        Options file = options;
        // Only the copy loses the directory, so that it looks like a single run with an output
        // file; options keeps it for the next input.
        file.outputDir.reset();
        file.input = input;
        // The input's own file name, never a path from anywhere else; in
        // gettext's layout, whose file name is the domain, the language code.
        std::optional<std::string> code = text::gettextLanguageCode(input);
        file.output = (std::filesystem::path(*options.outputDir) /
                       (code ? std::filesystem::path(*code + ".po")
                             : std::filesystem::path(input).filename()))
                          .string();
        if (std::optional<std::string> problem = outputProblem(file))
            return usageError(err, *problem);
        // Normalized as text, so "out/./de.po" and "out/de.po" count as the same output; a/de.po
        // and b/de.po can clash here.
        if (!outputs.insert(std::filesystem::path(file.output).lexically_normal().string()).second)
            return usageError(err, "two inputs would both be written to " + file.output);
        // --to custom writes custom-CODE.cp beside each output.
        if (custom && !customMaps.insert(languageCodeFromPath(file.output)).second)
            return usageError(err, "two inputs would both write the map custom-" +
                                       languageCodeFromPath(file.output) + ".cp");
        files.push_back(std::move(file));
    }
    Resources resources(options);
    int worst = kStatusConverted;
    for (const Options& file : files) {
        // Taking the maximum keeps a later success from hiding an earlier failure.
        worst = std::max(worst, FileRun(file, resources, out, err).run());
        out.flush();
        err.flush();
    }
    return worst;
}

} // namespace mkt::conv
