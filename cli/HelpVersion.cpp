/*
 * Scans the arguments in order, answers the first request it meets and tells the caller by its
 * result whether to go on.
 */
#include "cli/HelpVersion.h"

#include <ostream>

namespace mkt {

HelpVersion answerHelpOrVersion(const std::vector<std::string>& args, std::string_view program,
                                std::string_view usage, std::ostream& out, std::ostream& err) {
    for (const std::string& arg : args) {
        if (arg == "--")
            break;
        if (arg != "--help" && arg != "--version")
            continue;
        if (arg == "--help")
            out << usage;
        else
            out << program << " (mktranslations) " << MKT_VERSION_STRING << "\n";
        // Buffered text can fail as late as the flush, so success is reported only after it.
        if (out.flush())
            return HelpVersion::Written;
        err << program << ": cannot write to standard output\n";
        return HelpVersion::OutputFailed;
    }
    return HelpVersion::NotAsked;
}

} // namespace mkt
