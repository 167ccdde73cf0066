/*
 * Turns argv into a CommandLine and holds the checks that need finished options. parseCommandLine
 * goes through the arguments once, stops at the first wrong one and reports it through usageError.
 * mapOptionProblem and outputProblem come afterwards and report nothing themselves: they return
 * the text of the first problem found, or nothing. outputProblem looks at one input and output
 * pair, so both fields have to be filled in before it is called.
 */
#include "conv/ConvOptions.h"

#include "conv/CharsetNames.h"
#include "conv/ConvertRun.h"
#include "conv/SourceLine.h"
#include "conv/VisualOrder.h"
#include "po/PoReader.h"
#include "text/Utf8.h"

#include <charconv>
#include <filesystem>
#include <ostream>

namespace mkt::conv {

// Written by hand, apart from the parser: an option, limit or default changed in parseCommandLine
// or Options has to be changed here too, such as the 30 of kDefaultExpand or the range 0 to 1000
// of --expand.
const char kUsage[] =
    "Usage: convtranslations [OPTIONS] INPUT.po -o OUTPUT.po\n"
    "       convtranslations [OPTIONS] INPUT.po... -d DIR\n"
    "Converts the translations (msgstr texts) of a PO file to an 8-bit charset and\n"
    "writes a PO file that mktranslations takes: every other byte and every line\n"
    "stays as it is, the header's charset= names the map.\n"
    "\n"
    "Options:\n"
    "  -o, --output FILE      the converted PO file\n"
    "  -d, --output-dir DIR   convert every INPUT into DIR under its own file name,\n"
    "                         with the messages and status of one run per file\n"
    "  --to CHARSET           the target: a map's name or alias (windows-1251, latin2)\n"
    "  --to auto              the first map that holds every kept character\n"
    "  --to custom            a map made for this file (at most 128 non-ASCII characters)\n"
    "  --to utf-8             keep the translations in UTF-8, with the map utf-8\n"
    "  --fallback utf-8|skip|error  --to auto where no map and no custom map holds the\n"
    "                         text: keep it in UTF-8, leave the file out with a\n"
    "                         warning, or refuse (the default)\n"
    "  --codepages DIR        the folder of maps (default: the installed maps)\n"
    "  --map FILE.cp          use this map (the target when --to is not given)\n"
    "  --substitute           replace characters the target lacks by ASCII fallbacks\n"
    "  --substitutions FILE   a table of \"FROM TO\" lines that extends the fallbacks\n"
    "  --cp-out FILE.cp       write the map there; charset= then names that file\n"
    "                         (--to custom: default custom-CODE.cp beside the output)\n"
    "  --display-name TEXT    the header's Language: value; \"auto\": the language's\n"
    "                         own name from CLDR\n"
    "  --visual-order         each line of each kept translation in the order it is\n"
    "                         drawn, left to right (UTF-8 input)\n"
    "  --shape                with --visual-order: Arabic letters in their joined\n"
    "                         forms and lam-alef ligatures\n"
    "  --paragraph DIR        with --visual-order: ltr, rtl or auto (default: rtl\n"
    "                         for a right-to-left language, else auto)\n"
    "  --plurals              append one entry per plural form and the Plural-Forms\n"
    "                         rule (alone, without --to: the charset stays)\n"
    "  --pseudo CODE          write a pseudo-translation for CODE instead: each\n"
    "                         message ID in accented look-alikes that the target\n"
    "                         (--to, --map, else CODE's first map) holds, lengthened\n"
    "                         and bracketed, directives and tags kept; from a PO or\n"
    "                         POT file\n"
    "  --expand PERCENT       with --pseudo, lengthen by PERCENT (0 to 1000,\n"
    "                         default 30)\n"
    "  --font FILE            with --pseudo, only look-alikes that the font has\n"
    "  --json                 one JSON document on standard output\n"
    "  --quiet                errors only\n"
    "  --list-codes           every diagnostic code with its severity and meaning\n"
    "  --help                 this text\n"
    "  --version              the version\n"
    "\n"
    "Exit status: 0 converted, 1 something could not be converted (nothing\n"
    "written), 2 wrong usage. Diagnostics: FILE:LINE[:COL]: error|warning|note: TEXT [CODE].\n";

namespace {

// The high four bits pick the first digit and the low four the second, so 0x1B gives "0x1B". The
// parameter is unsigned so that the shift cannot give a negative index.
std::string hexByte(unsigned char byte) {
    const char* digits = "0123456789ABCDEF";
    return std::string("0x") + digits[byte >> 4] + digits[byte & 15];
}

} // namespace

// Each argument passes through four groups in turn: right-to-left options, --fallback, the other
// options with a value, then switches and inputs. The first three end in continue. --help and
// --version only set a flag, so a wrong option after them is still wrong usage. Missing inputs or
// options that do not go together are not looked at here.
std::optional<CommandLine> parseCommandLine(int argc, const char* const* argv, std::ostream& err) {
    CommandLine line;
    Options& options = line.options;
    bool& help = line.help;
    bool& version = line.version;
    std::vector<std::string>& inputs = line.inputs;
    // Returns an empty result of the parser's own type, so that reporting and giving up fit in one
    // return statement.
    auto usage = [&](const std::string& text) -> std::optional<CommandLine> {
        usageError(err, text);
        return std::nullopt;
    };
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i];
        // The value written after "=" in the same argument, if there is one. "--to=" attaches an
        // empty string, which still counts as a value.
        std::optional<std::string> attached;
        if (argument.starts_with("--")) {
            // Only the first "=" splits, so "--display-name=a=b" gives the value "a=b". Short
            // options are not split: "-o=x" ends up as an unknown option.
            std::size_t equals = argument.find('=');
            if (equals != std::string::npos) {
                attached = argument.substr(equals + 1);
                argument.resize(equals);
            }
        }
        // Takes the attached value or else the next argument, and moves i on so that the loop does
        // not read that argument again. The next argument is taken whatever it looks like: after
        // "--to", the word "--json" is the charset. False means that argv has ended.
        auto value = [&](std::string& into) {
            if (attached) {
                into = *attached;
                return true;
            }
            if (i + 1 >= argc)
                return false;
            into = argv[++i];
            return true;
        };
        // Right-to-left text, checked here so that a build without FriBidi
        // says why at once.
        if (argument == "--visual-order" || argument == "--shape" || argument == "--paragraph") {
            if (std::optional<std::string> why = bidiUnavailable())
                return usage(*why);
            std::string word;
            if (argument == "--paragraph") {
                if (!value(word))
                    return usage("option \"--paragraph\" needs a value");
                // An unknown word leaves the optional empty, which the next line reports.
                options.paragraph = parseParagraph(word);
                if (!options.paragraph)
                    return usage("--paragraph takes ltr, rtl or auto, not \"" + word + "\"");
            } else if (attached) {
                return usage("option \"" + argument + "\" takes no value");
            }
            // All three options turn visual order on, so --paragraph or --shape works without
            // --visual-order beside it.
            options.visualOrder = true;
            // Keeps a --shape given earlier when one of the other two follows it.
            options.shape = options.shape || argument == "--shape";
            continue;
        }
        std::string text;
        if (argument == "--fallback") {
            if (!value(text))
                return usage("option \"" + argument + "\" needs a value");
            // Compared exactly, so "UTF-8" in capitals is refused. Without the option the field
            // keeps its default, "error".
            if (text != "utf-8" && text != "skip" && text != "error")
                return usage("--fallback takes utf-8, skip or error, not \"" + text + "\"");
            options.fallback = text;
            continue;
        }
        if (argument == "-o" || argument == "--output" || argument == "--to" ||
            argument == "--codepages" || argument == "--map" || argument == "--substitutions" ||
            argument == "--cp-out" || argument == "--display-name" || argument == "-d" ||
            argument == "--output-dir" || argument == "--pseudo" || argument == "--expand" ||
            argument == "--font") {
            // One read serves the whole group. If an option is repeated the last value wins,
            // except for --map, whose values are collected in order.
            if (!value(text))
                return usage("option \"" + argument + "\" needs a value");
            // The chain ends with --display-name as what remains, so an option added to the list
            // above needs its own branch here, or its value would be treated as a display name.
            if (argument == "-o" || argument == "--output")
                options.output = text;
            else if (argument == "--to")
                options.to = text;
            else if (argument == "--codepages")
                options.codepages = text;
            else if (argument == "--map")
                options.maps.push_back(text);
            else if (argument == "--substitutions")
                options.substitutions = text;
            else if (argument == "--cp-out")
                options.cpOut = text;
            else if (argument == "-d" || argument == "--output-dir")
                options.outputDir = text;
            else if (argument == "--pseudo" || argument == "--font")
                (argument == "--pseudo" ? options.pseudo : options.font) = text;
            else if (argument == "--expand") {
                // from_chars takes plain decimal digits, with no sign or space before them, and
                // the whole text has to be used up: "30%" stops at the "%" and is refused, as is
                // "-5". A number too big for unsigned comes back as an error, and 1001 fails the
                // limit.
                unsigned percent = 0;
                auto [end, error] =
                    std::from_chars(text.data(), text.data() + text.size(), percent);
                if (text.empty() || error != std::errc() || end != text.data() + text.size() ||
                    percent > 1000)
                    return usage("option --expand needs a whole number from 0 to 1000, not \"" +
                                 text + "\"");
                options.expand = percent;
            } else if (std::size_t control = findUnwritableControl(text);
                       control != std::string::npos)
                return usage("--display-name holds the control byte " +
                             hexByte(static_cast<unsigned char>(text[control])) +
                             ", which the header's Language: field cannot hold (a tab is "
                             "written as \\t)");
            else
                options.displayName = text;
            continue;
        }
        // Options that take a value have all left the loop body by now, so "--json=1" is refused
        // instead of losing its "1" unnoticed.
        if (attached)
            return usage("option \"" + argument + "\" takes no value");
        // What is no switch and does not start with "-" is an input. A lone "-" is one character
        // long and counts as an input too, while "--" is reported as an unknown option.
        if (argument == "--substitute")
            options.substitute = true;
        else if (argument == "--json")
            options.json = true;
        else if (argument == "--quiet")
            options.quiet = true;
        else if (argument == "--plurals")
            options.plurals = true;
        else if (argument == "--help")
            help = true;
        else if (argument == "--version")
            version = true;
        else if (argument == "--list-codes")
            line.listCodes = true;
        else if (argument.size() > 1 && argument[0] == '-')
            return usage("unknown option \"" + argument + "\"");
        else
            inputs.push_back(argument);
    }
    return line;
}

// Returns the status so that a caller can report and leave in one statement; the parser has no use
// for it and ignores it.
int usageError(std::ostream& err, const std::string& text) {
    err << "convtranslations: " << text << "\nTry \"convtranslations --help\".\n";
    return kStatusUsage;
}

// What is wrong with --map and --cp-out, if anything.
std::optional<std::string> mapOptionProblem(const Options& options) {
    // Only the two letters are checked, without the dot, and in either case: "FILE.CP" passes. The
    // first map that fails is the one reported.
    for (const std::string& map : options.maps)
        if (!lowerAscii(map).ends_with("cp"))
            return "the map \"" + map + "\" does not end in \"cp\"";
    if (options.cpOut && !lowerAscii(*options.cpOut).ends_with("cp"))
        return "--cp-out \"" + *options.cpOut +
               "\" does not end in \"cp\", so mktranslations would not read it";
    return std::nullopt;
}

// What is wrong with the output of one file, if anything.
std::optional<std::string> outputProblem(const Options& options) {
    // The ending is checked before the file system is asked anything, again without regard to
    // case.
    if (!lowerAscii(options.output).ends_with("po"))
        return "the output \"" + options.output +
               "\" does not end in \"po\", so mktranslations would not read it";
    // The same file however it is spelled: another path, a link, a folder
    // of -d that holds the input.
    std::error_code error;
    // The comparison of normalized paths needs no file, so "a/../pl.po" and "pl.po" match even
    // before either exists. equivalent then asks the file system, which also finds links. With the
    // error argument it does not throw when the output does not exist yet, but returns false, and
    // the output passes.
    if (std::filesystem::path(options.input).lexically_normal() ==
            std::filesystem::path(options.output).lexically_normal() ||
        std::filesystem::equivalent(options.input, options.output, error))
        return std::string("the output must not be the input");
    // Comes last, since a name can end in "po" and still give no code: in ".po" nothing stands
    // before the first ".".
    if (std::string code = languageCodeFromPath(options.output); code.empty())
        return "the output \"" + options.output +
               "\" gives no language code (mktranslations takes the file name up to its first "
               "\".\", after the last \"/\" or \"\\\")";
    return std::nullopt;
}

} // namespace mkt::conv
