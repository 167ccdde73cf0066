// convtranslations' command: the command line to one run, or to the batch.
#include "conv/ConvertRun.h"

#include "conv/Batch.h"
#include "conv/ConvCodes.h"
#include "conv/ConvOptions.h"
#include "conv/FileRun.h"
#include "conv/Resources.h"

#include <ostream>

namespace mkt::conv {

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
