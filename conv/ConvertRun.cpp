// convtranslations' command: the command line to one run, or to the batch.
#include "conv/ConvertRun.h"

#include "conv/Batch.h"
#include "conv/ConvCodes.h"
#include "conv/ConvOptions.h"
#include "conv/FileRun.h"
#include "conv/Pseudo.h"
#include "conv/Resources.h"

#include <ostream>

namespace mkt::conv {

// Goes from the options that only print something, through the checks of how options combine, to
// the run itself. Resources are built only after those checks have passed, so a usage error
// returns before that. When several printing options are given, help wins over version, and
// version over the list of codes.
int runConvert(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
    std::optional<CommandLine> line = parseCommandLine(argc, argv, err);
    if (!line)
        return kStatusUsage;
    Options& options = line->options;
    const std::vector<std::string>& inputs = line->inputs;
    auto usage = [&](const std::string& text) { return usageError(err, text); };
    if (line->help) {
        out << kUsage;
        out.flush();
        // The flush comes first, so that a write failing only when the buffer is emptied still
        // turns the status into a failure.
        return out ? kStatusConverted : kStatusFailed;
    }
    if (line->version) {
        out << "convtranslations (mktranslations) " << MKT_VERSION_STRING << '\n';
        out.flush();
        return out ? kStatusConverted : kStatusFailed;
    }
    if (line->listCodes) {
        diag::writeCodeList(kCodeKinds, out);
        out.flush();
        return out ? kStatusConverted : kStatusFailed;
    }
    if (options.pseudo) {
        if (options.pseudo->empty())
            return usage("--pseudo needs a language code");
        if (options.outputDir || inputs.size() != 1 || options.output.empty())
            return usage("--pseudo takes one input file and -o OUTPUT.po");
        // What a conversion alone does would be ignored without a word.
        if (options.json || options.plurals || options.substitute || options.substitutions ||
            options.displayName)
            return usage("--json, --plurals, --substitute, --substitutions and --display-name "
                         "do not go with --pseudo");
        if (std::optional<std::string> problem = mapOptionProblem(options))
            return usage(*problem);
        // outputProblem gets nothing but the options, so the input must be stored in them before
        // the call.
        options.input = inputs.front();
        if (std::optional<std::string> problem = outputProblem(options))
            return usage(*problem);
        Resources resources(options);
        int status = runPseudo(options, resources, out, err);
        out.flush();
        return status;
    }
    // Reached only without --pseudo. An expansion equal to the default cannot be told from one not
    // given, so it passes.
    if (options.font || options.expand != kDefaultExpand)
        return usage("--font and --expand go with --pseudo");
    // The batch takes the whole list of inputs, so it branches off before the checks for exactly
    // one input and an output file.
    if (options.outputDir)
        return runBatch(options, inputs, out, err);
    if (inputs.size() != 1)
        return usage(inputs.empty() ? "no input file" : "more than one input file");
    if (options.output.empty())
        return usage("no output file: give -o OUTPUT.po");
    if (std::optional<std::string> problem = mapOptionProblem(options))
        return usage(*problem);
    options.input = inputs.front();
    if (std::optional<std::string> problem = outputProblem(options))
        return usage(*problem);
    Resources resources(options);
    int status = FileRun(options, resources, out, err).run();
    out.flush();
    return status;
}

} // namespace mkt::conv
