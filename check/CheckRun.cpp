// Options, reading every argument under observation, the charset check and
// the archive's limits.
#include "check/CheckRun.h"

#include "archive/ArchiveWriter.h"
#include "check/BaseCheck.h"
#include "check/CodepageCheck.h"
#include "check/PoCheck.h"
#include "cli/ArgumentKind.h"
#include "codepage/BuiltinCodepages.h"
#include "codepage/CodepageReader.h"
#include "codepage/CompareNoCase.h"
#include "conv/FileRun.h"
#include "loader/AsciiCase.h"
#include "loader/mkt_format.h"
#include "po/PoReader.h"
#include "split/SplitPlan.h"
#include "text/GettextLayout.h"
#include "text/HexDigits.h"
#include "text/Utf8.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <ostream>
#include <set>
#include <sstream>

#ifndef MKT_VERSION_STRING
// A build that defines the macro itself wins. Without it the fallback keeps --version and the
// version handed to the report writers compiling.
#define MKT_VERSION_STRING "unknown"
#endif

namespace mkt::check {

namespace {

// The whole file, unless it cannot be read.
bool readWhole(const std::string& path, std::string& bytes) {
    std::ifstream file(path, std::ios::binary);
    // On either failure bytes stays as the caller passed it, so readPo() can fall back to reading
    // by path.
    if (!file)
        return false;
    std::ostringstream contents;
    contents << file.rdbuf();
    // The test is on file and not on contents. Inserting the buffer of an empty file sets the fail
    // state of contents, yet an empty file is a good read: it gives an empty string and true.
    if (file.bad())
        return false;
    bytes = contents.str();
    return true;
}

// Goes to out for --help and to err after a usage error. Nothing ties this text to
// OptionParser::take() but the wording, so an option added, renamed or given another range there
// has to be changed here by hand as well.
constexpr char kUsage[] =
    "Usage: checktranslations [OPTIONS] [--] ARG...\n"
    "Tells, with file and line, what mktranslations makes of the same arguments:\n"
    "which translations the archive leaves out or changes and why, which lines\n"
    "read otherwise than they look, and whether the archive fits its limits.\n"
    "Arguments ending in \"po\" (any case) are PO files, in \"cp\" codepage files;\n"
    "others are ignored, as mktranslations does. Nothing is written.\n"
    "\n"
    "Options, recognised only before \"--\":\n"
    "  --format=FORMAT    text (the default), json, github or sarif\n"
    "  --json             the same as --format=json\n"
    "  --quiet            errors and warnings only: no notes, no summaries\n"
    "  --brief            errors and warnings, then the total line alone\n"
    "  --verbose          list every note, also those of untranslated, fuzzy and\n"
    "                     collapsed plural entries\n"
    "  --list CODE        list the notes of CODE (comma lists too)\n"
    "  --error CODE       make CODE an error (repeatable, comma lists too)\n"
    "  --warning CODE     make CODE a warning\n"
    "  --ignore CODE      drop the diagnostics of CODE\n"
    "  --werror           warnings count as errors for the exit status\n"
    "  --config FILE      read these settings from FILE (a regular file of at most\n"
    "                     1 MiB), one per line\n"
    "  --min-complete N   a language with fewer than N % (0 to 100) of the message\n"
    "                     IDs is an error\n"
    "  --max-length N     a translation longer than N (a whole number) is an error,\n"
    "                     where no max-length:N flag says otherwise\n"
    "  --font [CODE=]FILE the font that draws every language, or CODE's: BMFont\n"
    "                     (.fnt, text or XML), PSF (.psf, .psf.gz), BDF or a width\n"
    "                     table of \"BYTE WIDTH\" lines; checks missing glyphs\n"
    "  --max-width PX[:LINES]  with a font, a translation wider than PX pixels (or\n"
    "                     needing more than LINES wrapped lines) is an error, where\n"
    "                     no max-width:PX[:LINES] flag says otherwise\n"
    "  --charset CHARSET  judge each UTF-8 PO file as \"convtranslations --to CHARSET\"\n"
    "                     would convert it: auto, custom or a map's name\n"
    "  --substitute       with --charset, as convtranslations --substitute\n"
    "  --fallback WHAT    with --charset auto, as convtranslations --fallback: utf-8,\n"
    "                     skip or error (the default)\n"
    "  --split            judge a set too big for one archive as the parts that\n"
    "                     splittranslations cuts it into, each against the limits\n"
    "  --base ARCHIVE     the PO files are a mod over ARCHIVE: what each entry\n"
    "                     overrides, what the mod adds, and what a loader refuses;\n"
    "                     again: a layer over the archives before, below the mod\n"
    "  --statistics       a table of the languages' completeness after the report\n"
    "  --list-codes       every code with its default severity and meaning\n"
    "  --help             this text\n"
    "  --version          the version\n"
    "\n"
    "Exit status: 0 when nothing is an error, 1 when something is, 2 for wrong\n"
    "usage. Diagnostics: FILE:LINE[:COL]: error|warning|note: TEXT [CODE].\n";

// A configuration file holds a few settings; a larger one is refused.
constexpr std::size_t kConfigSizeLimit = 1024 * 1024;

// Bit 31 of a map's word marks a byte the charset leaves undefined or makes
// a control code; the rest of the word is the character's code point.
constexpr std::uint32_t kMarkBit = MKT_FORMAT_MAPPING_FLAG;
// Masking with this takes the mark off a word: 0x800000A0 gives the code point 0xA0, and a word
// without the mark stays as it is.
constexpr std::uint32_t kCodePointBits = ~kMarkBit;
// One past the largest code point.
constexpr std::uint32_t kCodePointEnd = 0x110000;

// Charsets of more than one byte per character, which an 8-bit map cannot
// mean as such.
std::string lowerName(std::string_view charset) {
    // The cast to unsigned char hands a byte above 0x7F on as 128 to 255, not as a negative number
    // where char is signed.
    std::string name;
    for (char c : charset)
        name += static_cast<char>(loader::lowerAscii(static_cast<unsigned char>(c)));
    return name;
}

// Compares the lower-cased name first with families by prefix, then with single names in full.
// "EUC-KR" matches by the prefix "euc-", while "euckr" has no hyphen and needs its own entry in
// the second list. An empty charset is not multibyte. The answer decides whether the checks may
// read a text byte by byte through a map.
bool isMultibyte(std::string_view charset) {
    std::string name = lowerName(charset);
    for (std::string_view prefix : {"utf-", "utf8", "ucs-", "iso-2022-", "euc-"})
        if (name.starts_with(prefix))
            return true;
    for (std::string_view exact :
         {"gb2312", "gbk", "gb18030", "big5", "big5-hkscs", "shift_jis", "sjis", "cp932", "cp936",
          "cp949", "cp950", "johab", "uhc", "euckr", "eucjp"})
        if (name == exact)
            return true;
    return false;
}

// The bytes of the ID records of the message block, its count aside.
std::size_t messageIdBytes(const MsgIdSet& ids) {
    // An empty set already reports the 2 bytes of the message count, so the subtraction does not
    // go below zero. What remains is length plus 3 per ID: "Open" and "Save" together make 14.
    return ids.messageBlockSize() - format::kMessageCountSize;
}

// A size against the 16-bit limit: a note, a warning above 90 % (unless
// nearLimit is false: a split fills each part to the brim by design), an
// error beyond (a note when overLimit is false: a split takes it). Returns
// false when it does not fit.
bool reportSize(DiagnosticList& list, const std::string& what, std::size_t value,
                std::string_view unit, const std::string& beyond = {}, bool overLimit = true,
                bool nearLimit = true) {
    // Whole tenths of a percent, cut off and not rounded: with a limit of 65535, a value of 60000
    // gives 915 and prints as 91.5 %. Cutting off means that a value just below the limit shows
    // 99.9 % and not 100.0 %.
    std::size_t permille = value * 1000 / kArchiveFieldLimit;
    std::string message = what + ": " + std::to_string(value) + " " + std::string(unit) +
                          " of at most " + std::to_string(kArchiveFieldLimit) + " (" +
                          std::to_string(permille / 10) + "." + std::to_string(permille % 10) +
                          " %)";
    // A value equal to the limit still fits. Beyond it the result is false whatever overLimit
    // says: that flag chooses between an error and a note, not the verdict that the caller
    // collects.
    if (value > kArchiveFieldLimit) {
        if (overLimit)
            list.add(0, 0, Code::OverLimit,
                     message + ": mktranslations refuses the archive" + beyond);
        else
            list.add(0, 0, Code::ArchiveSize, message);
        return false;
    }
    // Multiplied out so that integers suffice: with a limit of 65535 the warning starts at 58982,
    // as 589820 is more than 589815. Below that a byte size leaves a note and a plain count leaves
    // nothing, so the unit "bytes" is a switch as well as a text and must be passed in exactly
    // this spelling.
    if (nearLimit && value * 10 > kArchiveFieldLimit * 9)
        list.add(0, 0, Code::NearLimit, message);
    else if (unit == "bytes")
        list.add(0, 0, Code::ArchiveSize, message);
    return true;
}

// Holds the state of a single run. Reading an argument fills the shared ID set, the map list and
// several vectors in step; the checks then run over the finished state. The vectors marked "per
// catalog" share one index with catalogs_ and catalogInputs_, so a new one must be pushed in
// readPo() at the same place, while plurals_ counts PO inputs, unread ones included.
class Checker {
public:
    explicit Checker(const CheckOptions& options) : options_(options) {
        // As the compiler's run: once the message IDs cannot fit, the set and
        // the catalogs stop keeping order, while every count, size and entry
        // stays exact for the report.
        ids_.stopSortingBeyond(options.sortLimit);
    }

    // The checks wait until every argument is read, because a later file can bring the map, the
    // singular ID or the source string that an earlier one needs. checkLimits() has to follow
    // checkCharsets(), since its verdict includes the failures noted there. The report is moved
    // out at the end, so a Checker serves one call.
    CheckReport run(const std::vector<std::string>& arguments) {
        // The built-in maps must stand first. checkRepeats(), checkLimits() and mapSource() get
        // from a position in this list to a map of the run by the fixed offset kBuiltinCodepages,
        // and checkBytes() takes position 0 for ASCII.
        codepages_ = builtinCodepages();
        if (options_.conversion) {
            convBase_.to = options_.conversion->charset;
            convBase_.substitute = options_.conversion->substitute;
            convBase_.fallback = options_.conversion->fallback;
            convResources_ = std::make_unique<conv::Resources>(convBase_);
        }
        for (const std::string& argument : arguments)
            readArgument(argument);
        // The maps the conversions need come after those of the arguments,
        // as the build passes them.
        for (std::unique_ptr<CodepageMap>& map : convertedMaps_)
            codepages_.push_back(std::move(map));
        // Addresses of elements of report_.inputs are taken only after the last argument has been
        // added, so that growth of the container cannot leave one dangling. mods_ and
        // catalogInputs_ have equal positions here, because with a base each catalog that was read
        // adds to both.
        if (!options_.bases.empty()) {
            for (std::size_t c = 0; c < mods_.size(); ++c)
                mods_[c].input = &report_.inputs[catalogInputs_[c]];
            checkAgainstBase(options_.bases, mods_, report_);
        }
        pluralNotes();
        checkRepeats();
        checkCharsets();
        checkFonts();
        checkMessageIds();
        checkCompleteness();
        checkLimits();
        // The policy comes last, when every check has added its diagnostics; anything added after
        // this loop would keep its default severity. Several checks write to one input's list in
        // turn, so its lines are out of order until it is sorted. The lists of the archive and of
        // the base keep the order in which they were filled.
        for (InputReport& input : report_.inputs) {
            input.diagnostics.apply(options_.policy);
            input.diagnostics.sort();
        }
        report_.archiveDiagnostics.apply(options_.policy);
        if (report_.base)
            report_.base->apply(options_.policy);
        return std::move(report_);
    }

private:
    // Each argument gets its report entry before it is classified, ignored ones too. While the
    // argument is being read its entry is therefore the last one, which is why readPo() and
    // readCodepage() record report_.inputs.size() - 1 as its index.
    void readArgument(const std::string& argument) {
        InputReport& input = report_.inputs.emplace_back(argument);
        switch (classifyArgument(argument.c_str())) {
        case ArgumentKind::PoFile:
            readPo(input, argument);
            break;
        case ArgumentKind::CodepageFile:
            readCodepage(input, argument);
            break;
        case ArgumentKind::Ignored:
            input.type = InputType::Ignored;
            input.diagnostics.add(0, 0, Code::IgnoredArgument,
                                  "ends in neither \"po\" nor \"cp\": mktranslations ignores it");
            break;
        }
    }

    // Reads one PO file through a PoFileCheck that observes the reader, and keeps what the later
    // checks need. Every way out must leave exactly one element in plurals_. The per-catalog
    // vectors are filled only when a catalog came back, all of them in this one call, so that they
    // stay in step.
    void readPo(InputReport& input, const std::string& path) {
        input.type = InputType::Po;
        PoCheckOptions po = options_.po;
        // checkFonts() is the one place that uses the measured entries, so without a font none
        // need to be collected.
        po.measure = !options_.fonts.empty();
        PoFileCheck check(input.diagnostics, po);
        std::unique_ptr<LanguageCatalog> catalog;
        // In gettext's layout the file name is the domain: the language is
        // the folder's, as mktranslations_add_archive() compiles the file.
        std::string contents;
        std::optional<std::string> code = text::gettextLanguageCode(path);
        std::optional<std::string> converted;
        // A file that does not open is reported as without --charset.
        if (options_.conversion && std::ifstream(path, std::ios::binary)) {
            std::optional<std::string> prepared = convert(input, path, code);
            if (!prepared) {
                // pluralNotes() counts through the inputs of type Po with a counter of its own.
                // Without this empty list, each later file would be given the plural entries of
                // the file after it.
                plurals_.emplace_back(); // one per PO input
                return;
            }
            converted = std::move(*prepared);
        }
        // The language code comes from the file name up to its first dot, so in gettext's layout a
        // name such as "de.po" is passed in place of the path. If the contents cannot be read
        // whole, the last branch tries the path itself, and a failure is then reported as for any
        // other file.
        if (converted)
            catalog =
                readPoCatalog(*converted, code ? *code + ".po" : path, ids_, discard_, &check);
        else if (code && readWhole(path, contents))
            catalog = readPoCatalog(contents, *code + ".po", ids_, discard_, &check);
        else
            catalog = readPoCatalog(path, ids_, discard_, &check);
        check.finish(catalog.get());
        input.counts = check.counts();
        // Stored before the test for a missing catalog, so that a file that failed to read still
        // has its element.
        plurals_.push_back(check.plurals());
        if (!catalog) {
            // A read that failed after the file opened was reported by the
            // reader's observer.
            if (!check.readFailed())
                input.diagnostics.add(0, 0, Code::Unreadable,
                                      "cannot open the file: mktranslations skips it without "
                                      "a word, and the archive has no language from it");
            return;
        }
        input.read = true;
        input.language = catalog->code();
        if (input.language.empty())
            input.diagnostics.add(0, 0, Code::EmptyLanguageCode,
                                  "the file name gives an empty language code: mktranslations "
                                  "takes the code from the name after the last \"/\" or \"\\\" "
                                  "up to its first \".\", and no loader asks for an empty one");
        // The set is shared, so a file is charged only with the growth it caused. If the first
        // file brings "Open" and "Save" (14 bytes) and the second "Open", "Save" and "Quit", the
        // second is charged 7. The order of the arguments thus decides which file an ID counts
        // for.
        std::size_t bytes = messageIdBytes(ids_);
        idBytes_.push_back({report_.inputs.size() - 1, bytes - idBytesSoFar_});
        idBytesSoFar_ = bytes;
        catalogInputs_.push_back(report_.inputs.size() - 1);
        charsetLines_.push_back(check.charsetLine());
        byteUses_.push_back(check.byteUse());
        nonAsciiIds_.push_back(check.nonAsciiIds());
        measured_.push_back(check.measured());
        sourcePairs_.push_back(check.sourcePairs());
        if (!options_.bases.empty()) {
            // entryLines[i] must belong to entryAt(i), as the check against the base looks the
            // line up by the entry's position. The loop therefore pushes one line for every entry,
            // without skipping any.
            ModCatalog& mod = mods_.emplace_back();
            mod.catalog = catalog.get(); // its input is set once every argument is read
            mod.charsetLine = check.charsetLine();
            for (std::int32_t i = 0; i < catalog->entryCount(); ++i)
                mod.entryLines.push_back(check.storedLine(*catalog->entryAt(i)));
            mod.plurals = check.plurals();
        }
        // Moving the pointer leaves the catalog object where it is, so the raw pointer in mod
        // stays valid for as long as catalogs_ holds it. The local pointer is empty afterwards:
        // whatever reads from it belongs above.
        catalogs_.push_back(std::move(catalog));
    }

    // The file as convtranslations would convert it (a file in an 8-bit
    // charset as it is), or nothing when the conversion leaves nothing to
    // judge, after reporting why.
    std::optional<std::string> convert(InputReport& input, const std::string& path,
                                       const std::optional<std::string>& code) {
        // Each file works on its own copy of the common options, so its names do not carry over to
        // the next file, while the resources are shared by all. Both are set up in run() only when
        // a conversion is asked for, so this must not be called without one.
        conv::Options options = convBase_;
        options.input = path;
        options.output = code ? *code + ".po" : path;
        conv::Prepared prepared = conv::prepareInMemory(options, *convResources_);
        using Outcome = conv::Prepared::Outcome;
        switch (prepared.outcome) {
        // The file keeps its own charset, so no map is added for it here: its map has to come from
        // the built-in ones or from an argument, as without a conversion.
        case Outcome::NotUtf8:
            return std::move(prepared.text);
        // A skipped or failed file has no catalog, so no later check will speak about it. The
        // converter's warnings, or its errors after a failure, are copied into the report at their
        // own lines.
        case Outcome::Skipped:
            input.type = InputType::Po;
            for (const conv::Diagnostic& said : prepared.report.diagnostics())
                if (said.severity == conv::Severity::Warning)
                    input.diagnostics.add(said.line, 0, Code::ConversionSkipped, said.text);
            return std::nullopt;
        case Outcome::Failed:
            input.type = InputType::Po;
            for (const conv::Diagnostic& said : prepared.report.diagnostics())
                if (said.severity == conv::Severity::Error)
                    input.diagnostics.add(said.line, said.column, Code::ConversionFailed,
                                          "convtranslations --to " + convBase_.to + ": " +
                                              said.text);
            return std::nullopt;
        case Outcome::Converted:
        case Outcome::KeptUtf8:
            break;
        }
        std::string name = prepared.outcome == Outcome::KeptUtf8 ? "utf-8" : prepared.charset;
        // Names compare without regard to case, both with the maps read so far and with those of
        // earlier conversions, which are still kept apart. Ten files converted to one charset thus
        // add one map, not ten, and a map given before them is used instead.
        bool known = false;
        for (const auto& map : codepages_)
            known |= compareNoCase(map->name().c_str(), name.c_str()) == 0;
        for (const auto& map : convertedMaps_)
            known |= compareNoCase(map->name().c_str(), name.c_str()) == 0;
        if (!known)
            convertedMaps_.push_back(std::make_unique<CodepageMap>(name, prepared.words));
        return std::move(prepared.text);
    }

    // A file that gives no map still gets its diagnostics and its mapping count, but no place in
    // mapInputs_ or codepages_, so the two lists match for good maps only.
    void readCodepage(InputReport& input, const std::string& path) {
        input.type = InputType::Codepage;
        CodepageFileCheck check(input.diagnostics);
        std::unique_ptr<CodepageMap> map = readCodepageFile(path, discard_, &check);
        check.finish(map != nullptr);
        input.mappings = check.mappings();
        if (!map)
            return;
        input.read = true;
        // These two pushes go together: mapInputs_[m] names the input of codepages_[m +
        // kBuiltinCodepages]. Maps from conversions are appended after the last argument and so do
        // not disturb the pairing.
        mapInputs_.push_back(report_.inputs.size() - 1);
        codepages_.push_back(std::move(map));
    }

    // Runs after all reading, because a later file may still bring a singular ID that an earlier
    // one lacks. i walks over all inputs and po only over the PO files, which is how plurals_ is
    // indexed.
    void pluralNotes() {
        for (std::size_t i = 0, po = 0; i < report_.inputs.size(); ++i) {
            InputReport& input = report_.inputs[i];
            if (input.type != InputType::Po)
                continue;
            for (const PluralEntry& plural : plurals_[po]) {
                std::string message =
                    "plural entry: only its last form" +
                    (plural.form.empty() ? std::string() : " (" + plural.form + ")") +
                    " is kept, under the plural ID " + check::quoted(plural.pluralId) +
                    "; a program must look up that ID";
                // indexOf() gives -1 for an ID that no catalog holds. For "file" with the plural
                // "files", a program that asks for "file" would then find nothing under it in any
                // language, which the longer message says.
                if (ids_.indexOf(plural.singularId) < 0)
                    message += ", and the singular ID " + check::quoted(plural.singularId) +
                               " is not in the archive";
                input.diagnostics.add(plural.line, 0, Code::PluralCollapsed, message);
            }
            ++po;
        }
    }

    // A loader looks languages up by code and maps by name, and takes the
    // first of each; the archive carries a later one all the same.
    void checkRepeats() {
        // Each catalog is compared with those before it and stops at the first match. A third "de"
        // therefore names the first file, which is the one that a loader finds, and not the
        // second. Codes must match exactly, while map names below match in any case.
        for (std::size_t c = 0; c < catalogs_.size(); ++c) {
            for (std::size_t earlier = 0; earlier < c; ++earlier) {
                if (catalogs_[earlier]->code() != catalogs_[c]->code())
                    continue;
                const std::string& first =
                    report_.inputs[catalogInputs_[earlier]].diagnostics.file();
                report_.inputs[catalogInputs_[c]]
                    .diagnostics
                    .add(0, 0, Code::DuplicateLanguage,
                         "language \"" + catalogs_[c]->code() + "\" again, after " + first +
                             ": the archive holds both, and a loader finds only the first")
                    .related.push_back(RelatedLocation{first, 0, "the language a loader finds"});
                break;
            }
        }
        // m counts the maps read from files, so the offset skips the built-in ones. Maps that a
        // conversion brought stand behind these and are not compared.
        for (std::size_t m = 0; m < mapInputs_.size(); ++m) {
            const CodepageMap& map = *codepages_[m + kBuiltinCodepages];
            for (std::size_t earlier = 0; earlier < m; ++earlier) {
                if (compareNoCase(codepages_[earlier + kBuiltinCodepages]->name().c_str(),
                                  map.name().c_str()) != 0)
                    continue;
                const std::string& first = report_.inputs[mapInputs_[earlier]].diagnostics.file();
                report_.inputs[mapInputs_[m]]
                    .diagnostics
                    .add(0, 0, Code::DuplicateMap,
                         "map \"" + map.name() + "\" again, after " + first +
                             ": the archive holds both, and a loader finds only the first")
                    .related.push_back(RelatedLocation{first, 0, "the map a loader finds"});
                break;
            }
        }
    }

    void checkCharsets() {
        for (std::size_t c = 0; c < catalogs_.size(); ++c) {
            const LanguageCatalog& catalog = *catalogs_[c];
            InputReport& input = report_.inputs[catalogInputs_[c]];
            const std::string& charset = catalog.charsetName();
            std::optional<std::size_t> map = findCodepageFor(charset, codepages_);
            // Noted before the exit for an empty charset, so that a language without a map also
            // makes the summary say that the archive is not accepted when its header names no
            // charset.
            if (!map)
                compilerFails_ = true;
            if (charset.empty())
                continue; // the header's diagnostics said why
            long line = charsetLines_[c];
            // Runs with or without a map: a UTF-8 file can be tested against its own encoding,
            // while other charsets need the map.
            checkBytes(input, c, map);
            if (options_.characterSets)
                characterSet(input, c, map);
            if (!map)
                input.diagnostics.add(line, 0, Code::CharsetUnmapped,
                                      "charset \"" + charset +
                                          "\" has no codepage map: give a codepage file "
                                          "named " +
                                          charset + ".cp (any case), or mktranslations fails");
            if (!isMultibyte(charset))
                continue;
            // UTF-8 has a converter of its own; other multibyte charsets
            // go through gettext's.
            std::string convert =
                text::isUtf8Charset(charset)
                    ? "convert the translations to an 8-bit charset with \"convtranslations "
                      "--to auto --substitute IN.po -o OUT.po\" (mktranslations_add_archive() "
                      "does it with CHARSET AUTO)"
                    : "convert the catalog to an 8-bit charset (for example with gettext's "
                      "msgconv --to-code=ISO-8859-1)";
            // Adds to the message above and does not replace it: a UTF-8 catalog without a map
            // gets both, one for the lack of a map and one on how to get out of the multibyte
            // charset. With a map the second message alone appears and names the source of the
            // map.
            if (!map)
                input.diagnostics.add(
                    line, 0, Code::MultibyteCharset,
                    charset +
                        " is a multibyte charset, which an 8-bit archive cannot carry as such: " +
                        convert + ", or give a map named " + charset +
                        " whose meaning the application defines");
            else
                input.diagnostics.add(
                    line, 0, Code::MultibyteCharset,
                    charset + " is a multibyte charset; the map \"" + codepages_[*map]->name() +
                        "\" from " + mapSource(*map) +
                        " serves it byte by byte, so the application defines what its words "
                        "mean" +
                        (text::isUtf8Charset(charset) ? "; to hold 8-bit text instead, " + convert
                                                      : std::string()));
        }
    }

    // Each catalog in an 8-bit charset drawn in its font, once every map is
    // known: a font indexed by Unicode sees the bytes through the charset's
    // map, and without a map it cannot say what they draw.
    void checkFonts() {
        // A catalog without a chosen font is passed over. With a map, only bytes whose word
        // carries no mark get a code point, so undefined bytes and control codes stay without one.
        // Without a map, a font indexed by byte can still be measured, and codePoints stays empty.
        for (std::size_t c = 0; c < catalogs_.size(); ++c) {
            const LanguageCatalog& catalog = *catalogs_[c];
            const FontChoice* choice = fontFor(options_.fonts, catalog.code());
            // A multibyte charset is not what an 8-bit engine draws byte by
            // byte: multibyte-charset says to convert it first.
            if (choice == nullptr || isMultibyte(catalog.charsetName()))
                continue;
            fonts::CodePoints codePoints;
            std::optional<std::size_t> map = findCodepageFor(catalog.charsetName(), codepages_);
            if (map) {
                // The counter is wider than a byte on purpose: a std::uint8_t would wrap from 255
                // to 0 and the loop would not end.
                for (unsigned b = 0; b < 256; ++b) {
                    std::uint32_t word = codepages_[*map]->lookup(static_cast<std::uint8_t>(b));
                    if ((word & kMarkBit) == 0)
                        codePoints[b] = word & kCodePointBits;
                }
            } else if (choice->font->index == fonts::GlyphIndex::Unicode) {
                continue; // charset-unmapped says why
            }
            fonts::ByteMetrics metrics(*choice->font, codePoints);
            checkWidths(report_.inputs[catalogInputs_[c]], measured_[c],
                        FontView{*choice, metrics, codePoints, options_.maxWidth});
        }
    }

    // The file's bytes against its charset: UTF-8 that is no UTF-8, and
    // bytes that the charset's map leaves undefined.
    void checkBytes(InputReport& input, std::size_t c, std::optional<std::size_t> map) {
        // Reports a byte value once with its count, not once per occurrence, so that a file in the
        // wrong charset does not flood the report. UTF-8 is handled first and leaves, since for it
        // a single high byte means nothing by itself.
        const std::string& charset = catalogs_[c]->charsetName();
        const ByteUse& use = byteUses_[c];
        if (text::isUtf8Charset(charset)) {
            for (const auto& [line, column] : use.invalidUtf8)
                input.diagnostics.add(line, column, Code::InvalidUtf8,
                                      "the file declares " + charset +
                                          ", but the bytes here are no UTF-8");
            return;
        }
        // In a charset of several bytes per character a single byte has no meaning that an 8-bit
        // map could confirm or deny.
        if (!map || isMultibyte(charset))
            return;
        const CodepageMap& codepage = *codepages_[*map];
        // Relies on the order of the built-in list. For ASCII every byte from 0x80 on is reported
        // without asking the map.
        bool ascii = *map == 0; // the built-in map of "ascii"
        for (std::size_t b = 0; b < use.high.size(); ++b) {
            const ByteUse::Place& place = use.high[b];
            if (place.count == 0)
                continue;
            // use.high starts at byte 0x80, so position 0x21 stands for the byte 0xA1.
            auto byte = static_cast<std::uint8_t>(0x80 + b);
            if (!ascii && (codepage.lookup(byte) & kMarkBit) == 0)
                continue;
            std::string hex;
            text::appendHexDigits(hex, byte, text::HexCase::Upper);
            input.diagnostics.add(
                place.line, place.column, Code::UndefinedByte,
                "byte 0x" + hex + " (" + std::to_string(place.count) +
                    (place.count == 1 ? " time" : " times") + " in the file) is " +
                    (ascii ? "no ASCII"
                           : "undefined or a control code in the map \"" + codepage.name() + "\"") +
                    ": the file is probably in another charset than " + charset);
        }
    }

    // The code points that the language's kept texts use, through its map
    // (the word without bit 31), or decoded where the charset is UTF-8.
    void characterSet(InputReport& input, std::size_t c, std::optional<std::size_t> map) {
        // Gathers the characters in two ways with one form of result, distinct code points in
        // ascending order. UTF-8 text marks a bit for each decoded character; 8-bit text marks
        // which of the 256 byte values occur, and each is looked up once at the end, however long
        // the texts are.
        const LanguageCatalog& catalog = *catalogs_[c];
        bool utf8 = text::isUtf8Charset(catalog.charsetName());
        if (!map && !utf8)
            return;
        // One bit per code point: far cheaper than a set for long texts.
        std::vector<bool> used(kCodePointEnd);
        std::array<bool, 256> bytes{};
        for (std::int32_t i = 0; i < catalog.entryCount(); ++i) {
            const CatalogEntry* entry = catalog.entryAt(i);
            if (!entry->msgstr)
                continue;
            std::string_view text = *entry->msgstr;
            if (utf8)
                text::decodeUtf8(text, [&](std::uint32_t code) {
                    // A value past the last code point would index outside the bits, so it is
                    // dropped.
                    if (code < used.size())
                        used[code] = true;
                });
            else
                for (char b : text)
                    bytes[static_cast<unsigned char>(b)] = true;
        }
        std::vector<std::uint32_t> codes;
        if (utf8) {
            for (std::uint32_t code = 0; code < used.size(); ++code)
                if (used[code])
                    codes.push_back(code);
        } else {
            // Byte order is not code point order, and two bytes may stand for one character. The
            // set sorts and removes doubles, so that the list has the same form as the one for
            // UTF-8. Marked words take part as well, with the mark removed.
            std::set<std::uint32_t> mapped;
            for (std::size_t b = 0; b < bytes.size(); ++b)
                if (bytes[b])
                    mapped.insert(codepages_[*map]->lookup(static_cast<std::uint8_t>(b)) &
                                  kCodePointBits);
            codes.assign(mapped.begin(), mapped.end());
        }
        input.characters = std::move(codes);
        // Tells an empty list that was worked out, as for a language without translations, from
        // one that was not, because there was no map or the report did not ask for it.
        input.charactersKnown = true;
    }

    // A message ID that is not ASCII is looked up by its bytes: the same
    // text in other bytes in another catalog is a second ID that the
    // application's one lookup cannot find.
    void checkMessageIds() {
        // Every ID is brought to UTF-8 as a common key, and the first catalog that has a text sets
        // the bytes the others are compared with. "Café" ends in E9 in ISO-8859-1 and in C3 A9 in
        // UTF-8: both give the same key, the bytes differ, and the later file is reported.
        struct First {
            std::size_t catalog;
            long line;
            std::string bytes;
        };
        std::map<std::string, First> seen; // the text as UTF-8
        for (std::size_t c = 0; c < catalogs_.size(); ++c) {
            const std::string& charset = catalogs_[c]->charsetName();
            std::optional<std::size_t> map = findCodepageFor(charset, codepages_);
            bool utf8 = text::isUtf8Charset(charset);
            // UTF-8 needs no map here, as its bytes are the key already. Any other charset must be
            // an 8-bit one with a map, or its text cannot be brought to the common form and the
            // catalog is passed over.
            if (!utf8 && (!map || isMultibyte(charset)))
                continue;
            InputReport& input = report_.inputs[catalogInputs_[c]];
            for (const NonAsciiId& id : nonAsciiIds_[c]) {
                std::string text;
                if (utf8)
                    text = id.msgid;
                else
                    for (char b : id.msgid)
                        text::appendUtf8(text,
                                         codepages_[*map]->lookup(static_cast<std::uint8_t>(b)) &
                                             kCodePointBits);
                // emplace() leaves an existing element alone, so at points to the first catalog's
                // ID when the text is known. The same bytes again are the normal case of a shared
                // ID and give no message.
                auto [at, inserted] = seen.emplace(text, First{c, id.line, id.msgid});
                if (inserted || at->second.bytes == id.msgid)
                    continue;
                const std::string& other =
                    report_.inputs[catalogInputs_[at->second.catalog]].diagnostics.file();
                input.diagnostics
                    .add(id.line, 0, Code::MsgidBytesDiffer,
                         "message ID " + check::quoted(id.msgid) + " in " + charset +
                             " has other bytes than the same text in " + other +
                             ": the archive holds two IDs, and a lookup by one never finds "
                             "the other's translation (keep message IDs byte-identical, "
                             "best ASCII)")
                    .related.push_back(RelatedLocation{other, at->second.line,
                                                       "the same message ID in other bytes"});
            }
        }
    }

    // Each language's kept entries against the archive's message IDs. The
    // entries of the plural convention (contexts that begin with the byte
    // 0x04: the rule and one per form) are no messages of their own: they
    // count on neither side.
    // Against the source strings: every (context, message ID) pair that any
    // PO file of the run holds, translated or not. A language answers a pair
    // by its own entry, or, for a context, by the entry without one that a
    // loader falls back to.
    void checkCompleteness() {
        // The set holds views into the strings of sourcePairs_, and the loops bind the pairs by
        // reference for that reason: a copy of a pair would die at the end of its step and leave
        // its views dangling.
        std::set<std::pair<std::string_view, std::string_view>> source;
        for (const auto& pairs : sourcePairs_)
            for (const auto& [context, msgid] : pairs)
                source.emplace(context, msgid);
        const std::size_t total = source.size();
        for (std::size_t c = 0; c < catalogs_.size(); ++c) {
            // The context stands first in these pairs, unlike in the set of the same name in
            // check/BaseCheck.cpp, where the message ID does. Both halves are strings, so the
            // compiler does not notice a swap.
            std::set<std::pair<std::string_view, std::string_view>> held;
            for (std::int32_t i = 0; i < catalogs_[c]->entryCount(); ++i) {
                const CatalogEntry* entry = catalogs_[c]->entryAt(i);
                held.emplace(entry->msgctxt ? std::string_view(*entry->msgctxt)
                                            : std::string_view(),
                             std::string_view(*entry->msgid));
            }
            std::size_t answered = 0;
            // The fallback works in one direction. An entry "Open" without context also answers
            // "Open" in the context "menu", but an entry for "menu" does not answer "Open" without
            // context.
            for (const auto& [context, msgid] : source)
                if (held.count({context, msgid}) ||
                    (!context.empty() && held.count({std::string_view(), msgid})))
                    ++answered;
            InputReport& input = report_.inputs[catalogInputs_[c]];
            // With no source strings at all there is nothing to miss, so the language counts as
            // complete and a division by zero is avoided. Otherwise 45 answered of 60 give 75.0.
            input.completeness =
                total == 0 ? 100.0
                           : 100.0 * static_cast<double>(answered) / static_cast<double>(total);
            // The comparison uses the unrounded figure and a language exactly at the bound passes.
            // Rounding to one decimal happens in the message below.
            if (!options_.minComplete || input.completeness >= *options_.minComplete)
                continue;
            std::ostringstream text;
            text.precision(1);
            text << std::fixed << "language \"" << catalogs_[c]->code() << "\" is "
                 << input.completeness << " % complete (" << answered << " of " << total
                 << " source strings), below --min-complete " << *options_.minComplete << " %";
            input.diagnostics.add(0, 0, Code::Incomplete, text.str());
        }
    }

    // There are three outcomes. A set that fits, or that no split can help, is judged block by
    // block, with errors for what is too big. One that a split can help gets notes on its blocks
    // and a single error with the number of parts. With --split the parts are judged instead of
    // the whole.
    void checkLimits() {
        ArchiveLayout layout = measureArchive(catalogs_, ids_, codepages_);
        // A set past the limits that a split can meet: the parts it needs,
        // instead of an error per block.
        std::optional<split::SplitPlan> plan;
        // The plan is made only for a set that is too big, so --split changes nothing for one that
        // fits. The stream has no buffer and swallows whatever the planner prints.
        if (!fitsOneArchive(layout)) {
            std::ostream discard(nullptr);
            plan = split::planSplit(catalogs_, ids_, codepages_, discard);
        }
        const bool judgeParts = plan && options_.split;
        DiagnosticList& archive = report_.archiveDiagnostics;
        bool fits = true;
        // The sum is built with &= and not with &&, because every call must run for its
        // diagnostics even after one has failed. These four sizes are errors beyond the limit
        // whether or not there is a plan: each part repeats them whole, so cutting does not make
        // them smaller.
        fits &= reportSize(archive, "languages", catalogs_.size(), "in number");
        // The built-in maps do not count against the limit, only those from files and conversions
        // do.
        fits &= reportSize(archive, "codepage maps", codepages_.size() - kBuiltinCodepages,
                           "in number");
        fits &= reportSize(archive, "language names block", layout.languageNamesSize, "bytes");
        fits &= reportSize(archive, "codepage names block", layout.codepageNamesSize, "bytes");
        if (judgeParts) {
            layout.total = reportParts(*plan, layout);
        } else {
            // With a plan the last argument is false: a size beyond the limit becomes a note,
            // because the one error below speaks for all of them. The result is false all the
            // same, so the archive still counts as refused.
            fits &= reportSize(archive, "message IDs", static_cast<std::size_t>(ids_.count()),
                               "in number", {}, !plan);
            fits &= reportSize(archive, "message ID block", layout.messageBlockSize, "bytes",
                               largestContributors(), !plan);
            for (std::size_t c = 0; c < catalogs_.size(); ++c) {
                InputReport& input = report_.inputs[catalogInputs_[c]];
                const std::string name = "language \"" + catalogs_[c]->code() + "\"";
                input.block = layout.languageBlockSizes[c];
                fits &= reportSize(input.diagnostics, "entries of " + name,
                                   static_cast<std::size_t>(catalogs_[c]->entryCount()),
                                   "in number", {}, !plan);
                fits &= reportSize(input.diagnostics, "block of " + name, input.block, "bytes", {},
                                   !plan);
            }
        }
        if (plan && !options_.split) {
            const std::string parts = std::to_string(plan->parts);
            archive.add(0, 0, Code::OverLimit,
                        "the set needs " + parts +
                            " archives: mktranslations refuses it past the limits of one; "
                            "splittranslations (or SPLIT of mktranslations_add_archive) writes "
                            "the " +
                            parts + " parts as one joined file, which --split judges");
        }
        if (!fits)
            compilerFails_ = true;
        // compilerFails_ gathers charsets without a map as well as sizes that do not fit. The
        // message count and ID block are those of the whole set, also when parts were judged,
        // while the size is then the sum of the parts.
        ArchiveReport& summary = report_.archive;
        summary.accepted = !compilerFails_;
        summary.size = layout.total;
        summary.languageNames = layout.languageNamesSize;
        summary.codepageNames = layout.codepageNamesSize;
        summary.messageIds = layout.messageBlockSize;
        summary.messageCount = static_cast<std::size_t>(ids_.count());
    }

    // Whether the counts and blocks that a split can cut fit one archive.
    bool fitsOneArchive(const ArchiveLayout& layout) const {
        // Language and map counts and the name blocks are left out, since a split cannot make them
        // smaller. A value equal to the limit fits, as in reportSize(); the two must agree, or a
        // set could be reported as too big without a plan having been tried.
        if (static_cast<std::size_t>(ids_.count()) > kArchiveFieldLimit ||
            layout.messageBlockSize > kArchiveFieldLimit)
            return false;
        for (std::size_t c = 0; c < catalogs_.size(); ++c)
            if (static_cast<std::size_t>(catalogs_[c]->entryCount()) > kArchiveFieldLimit ||
                layout.languageBlockSizes[c] > kArchiveFieldLimit)
                return false;
        return true;
    }

    // --split: each part's message IDs and language blocks against the
    // limits, named by the part; a language's block is its largest in any
    // part. Returns the bytes of the joined file.
    std::size_t reportParts(const split::SplitPlan& plan, const ArchiveLayout& layout) {
        DiagnosticList& archive = report_.archiveDiagnostics;
        const std::string of = " of " + std::to_string(plan.parts);
        std::size_t total = 0;
        // The blocks are cleared first because the loop below keeps the largest of each language
        // by comparing with what is there.
        for (std::size_t c = 0; c < catalogs_.size(); ++c)
            report_.inputs[catalogInputs_[c]].block = 0;
        for (std::size_t p = 0; p < plan.parts; ++p) {
            const split::PartSizes& part = plan.sizes[p];
            const std::string prefix = "part " + std::to_string(p + 1) + of + ": ";
            // The last two arguments make a part beyond the limit an error, and silence the
            // warning near it.
            reportSize(archive, prefix + "message IDs", part.messageCount, "in number", {}, true,
                       false);
            reportSize(archive, prefix + "message ID block", part.messageBlockSize, "bytes", {},
                       true, false);
            // Made anew for each part, so that the sum of the language blocks starts afresh. Every
            // part carries all languages, all maps and both name blocks, which is why the parts
            // add up to more than one undivided archive would.
            format::HeaderSizes sizes;
            sizes.languageCount = catalogs_.size();
            sizes.codepageCount = codepages_.size() - kBuiltinCodepages;
            sizes.languageNamesSize = layout.languageNamesSize;
            sizes.codepageNamesSize = layout.codepageNamesSize;
            sizes.messageBlockSize = part.messageBlockSize;
            for (std::size_t c = 0; c < catalogs_.size(); ++c) {
                InputReport& input = report_.inputs[catalogInputs_[c]];
                const std::string name = "language \"" + catalogs_[c]->code() + "\"";
                input.block = std::max(input.block, part.blockSizes[c]);
                reportSize(input.diagnostics, prefix + "entries of " + name, part.entryCounts[c],
                           "in number", {}, true, false);
                reportSize(input.diagnostics, prefix + "block of " + name, part.blockSizes[c],
                           "bytes", {}, true, false);
                sizes.languageBlocksSize += part.blockSizes[c];
            }
            total += static_cast<std::size_t>(format::archiveLength(sizes));
        }
        return total;
    }

    // Where the map at index of codepages_ comes from.
    std::string mapSource(std::size_t index) const {
        // For maps beyond the built-in ones. Those read from files come first, in the order of
        // mapInputs_; whatever lies past them was added by a conversion and has no file to name.
        std::size_t m = index - kBuiltinCodepages;
        if (m < mapInputs_.size())
            return report_.inputs[mapInputs_[m]].diagnostics.file();
        return "the conversion";
    }

    // The PO files that brought the most message ID bytes, for the message
    // ID block that does not fit.
    std::string largestContributors() const {
        // Works on a copy, since idBytes_ stays in argument order. The sort is stable, so files
        // with equal shares keep that order too. At most three are named, as in "; most came from
        // de.po (900 bytes), fr.po (40 bytes)"; without any catalog the text is empty.
        std::vector<std::pair<std::size_t, std::size_t>> sorted = idBytes_;
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](const auto& a, const auto& b) { return a.second > b.second; });
        std::string text;
        for (std::size_t i = 0; i < sorted.size() && i < 3; ++i)
            text += (i ? ", " : "; most came from ") +
                    report_.inputs[sorted[i].first].diagnostics.file() + " (" +
                    std::to_string(sorted[i].second) + " bytes)";
        return text;
    }

    // A reference, not a copy: the options have to outlive the Checker.
    const CheckOptions& options_;
    std::ostream discard_{nullptr}; // the compiler's own messages: the report says more
    CheckReport report_;
    // The order is fixed: built-in maps, then maps from arguments, then those of conversions.
    // Positions in this list are kept and compared, so nothing may be inserted in the middle.
    CodepageList codepages_;
    MsgIdSet ids_;
    CatalogList catalogs_;
    std::vector<std::size_t> catalogInputs_; // input of each catalog
    std::vector<std::size_t> mapInputs_;     // input of each map read from a file
    std::vector<long> charsetLines_;
    std::vector<ByteUse> byteUses_;                                             // per catalog
    std::vector<std::vector<std::pair<std::string, std::string>>> sourcePairs_; // per catalog
    std::vector<std::vector<NonAsciiId>> nonAsciiIds_;                          // per catalog
    std::vector<std::vector<MeasuredEntry>> measured_;         // per catalog, with fonts
    std::vector<std::vector<PluralEntry>> plurals_;            // per PO input, in order
    std::vector<std::pair<std::size_t, std::size_t>> idBytes_; // input, new ID bytes
    // Bytes of all IDs after the last catalog that was read; the next one is charged with the
    // difference.
    std::size_t idBytesSoFar_ = 0;
    // Set by checkCharsets() and checkLimits() and not cleared again. It turns into the summary's
    // verdict, apart from the severities, so a policy that ignores a code does not make a refused
    // archive an accepted one.
    bool compilerFails_ = false;
    conv::Options convBase_;
    std::unique_ptr<conv::Resources> convResources_;
    // Kept apart while arguments are read, so that codepages_ holds only built-in maps and maps
    // from files until the last argument. run() then moves these behind them and leaves empty
    // pointers here.
    std::vector<std::unique_ptr<CodepageMap>> convertedMaps_;
    std::vector<ModCatalog> mods_; // with --base
};

} // namespace

// A fresh Checker for each call, so that no IDs, maps or catalogs carry over from one run to the
// next.
CheckReport checkArguments(const std::vector<std::string>& arguments, const CheckOptions& options) {
    return Checker(options).run(arguments);
}

namespace {

// The command line, and the settings a --config file gives line by line.
class OptionParser {
public:
    // Most settings go straight into the caller's CommandLine. After a failure it is therefore
    // partly filled and must be thrown away, as parseCommandLine() does.
    OptionParser(CommandLine& line, std::ostream& err)
        : line_(line), options_(line.options), err_(err) {}

    // Takes the option at argv[i] (and its value, moving i); false after a
    // message on err.
    bool take(const std::vector<std::string>& args, std::size_t& i, bool fromConfig) {
        std::string name = args[i];
        std::optional<std::string> value;
        // Cut at the first "=", so a value may hold more of them: "--font=de=small.fnt" gives the
        // option --font and the value "de=small.fnt".
        if (std::size_t equals = name.find('='); equals != std::string::npos) {
            value = name.substr(equals + 1);
            name.resize(equals);
        }
        auto needValue = [&]() -> bool {
            // A value after "=" comes first, even an empty one, which the option itself then has
            // to refuse. Otherwise the next argument is taken whatever it looks like, also when it
            // starts with "-", and i moves on so that the caller does not read it again.
            if (value)
                return true;
            if (i + 1 >= args.size())
                return fail("option \"" + name + "\" needs a value");
            value = args[++i];
            return true;
        };
        // Refuses a value, so that "--werror=no" is an error and does not switch the option on.
        auto flag = [&](bool& target) {
            if (value)
                return fail("option \"" + name + "\" takes no value");
            target = true;
            return true;
        };
        if (name == "--error" || name == "--warning" || name == "--ignore" || name == "--list") {
            if (!needValue())
                return false;
            return codes(name, *value);
        }
        if (name == "--min-complete" || name == "--max-length") {
            if (!needValue())
                return false;
            return number(name, *value);
        }
        if (name == "--font" || name == "--max-width") {
            if (!needValue())
                return false;
            return name == "--font" ? font(*value) : maxWidth(*value);
        }
        if (name == "--charset" || name == "--fallback") {
            if (!needValue())
                return false;
            if (value->empty())
                return fail("option " + name + " needs a value");
            if (name == "--charset") {
                charset = *value;
                return true;
            }
            if (*value != "utf-8" && *value != "skip" && *value != "error")
                return fail("option --fallback needs utf-8, skip or error, not \"" + *value + "\"");
            fallback = *value;
            return true;
        }
        if (name == "--substitute")
            return flag(substitute);
        if (name == "--werror")
            return flag(line_.werror);
        if (name == "--split")
            return flag(options_.split);
        if (name == "--verbose") {
            // This option changes the policy and sets no field of its own; the local variable is
            // there so that flag() can refuse a value.
            bool verbose = false;
            if (!flag(verbose))
                return false;
            options_.policy.listAll();
            return true;
        }
        // The place of an option in this function decides where it is allowed: those above work in
        // a configuration file as well, those below on the command line alone. As --config stands
        // below, a configuration file cannot name another one, and the recursion through config()
        // ends after one level.
        if (fromConfig)
            return fail("\"" + name + "\" cannot stand in a configuration file");
        if (name == "--format") {
            if (!needValue())
                return false;
            for (auto [text, kind] :
                 {std::pair{"text", ReportFormat::Text}, std::pair{"json", ReportFormat::Json},
                  std::pair{"github", ReportFormat::Github},
                  std::pair{"sarif", ReportFormat::Sarif}})
                if (*value == text) {
                    line_.format = kind;
                    return true;
                }
            return fail("unknown format \"" + *value + "\" (text, json, github or sarif)");
        }
        if (name == "--config") {
            if (!needValue())
                return false;
            return config(*value);
        }
        if (name == "--base") {
            if (!needValue())
                return false;
            if (value->empty())
                return fail("option --base needs an archive");
            // The order given is kept, because it has a meaning: the first archive is the base and
            // each later one lies over those before it.
            options_.bases.push_back(*value);
            return true;
        }
        if (name == "--json") {
            bool json = false;
            if (!flag(json))
                return false;
            line_.format = ReportFormat::Json;
            return true;
        }
        if (name == "--quiet")
            return flag(line_.quiet);
        if (name == "--brief")
            return flag(line_.brief);
        if (name == "--statistics")
            return flag(line_.statistics);
        if (name == "--list-codes")
            return flag(line_.listCodes);
        if (name == "--help")
            return flag(line_.help);
        if (name == "--version")
            return flag(line_.version);
        return fail("unknown option \"" + args[i] +
                    "\" (write \"--\" before an argument that starts with \"-\")");
    }

    // --charset, --fallback and --substitute, which make one conversion
    // once every option is read.
    std::optional<std::string> charset;
    std::optional<std::string> fallback;
    bool substitute = false;

private:
    bool fail(const std::string& message) {
        err_ << "checktranslations: " << message << '\n';
        return false;
    }

    bool codes(const std::string& option, std::string_view list) {
        // Takes the list apart at its commas and applies each name before it looks at the next. An
        // unknown name thus stops with the earlier ones already set, which does no harm, as the
        // whole command line is then refused. An empty piece, as after a trailing comma, is looked
        // up like any other name.
        while (true) {
            std::size_t comma = list.find(',');
            std::string_view name = list.substr(0, comma);
            std::optional<Code> code = findCode(name);
            if (!code && name != "all")
                return fail("unknown diagnostic code \"" + std::string(name) + "\" for " + option +
                            " (--list-codes lists them)");
            // "all" names every code, so that a later option can pick some
            // out again.
            for (const DiagnosticKind& kind : diagnosticKinds())
                if (!code || kind.id == *code)
                    setCode(option, kind.id);
            if (comma == std::string_view::npos)
                return true;
            list.remove_prefix(comma + 1);
        }
    }

    void setCode(const std::string& option, Code code) {
        // The last branch stands for --list, so take() must not pass on any option but these four.
        // An empty severity means that diagnostics of the code are dropped.
        if (option == "--error")
            options_.policy.set(code, Severity::Error);
        else if (option == "--warning")
            options_.policy.set(code, Severity::Warning);
        else if (option == "--ignore")
            options_.policy.set(code, std::nullopt);
        else
            options_.policy.list(code);
    }

    bool number(const std::string& option, const std::string& text) {
        if (option == "--max-length") {
            // A whole number: a limit beyond any translation is no limit.
            std::uint32_t limit = 0;
            // from_chars() skips no blanks and takes no sign for an unsigned number, so " 5" and
            // "-1" fail. The test of end refuses a tail as in "40px", and 4294967296 is out of
            // range and not cut down.
            auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), limit);
            if (text.empty() || error != std::errc() || end != text.data() + text.size())
                return fail("option --max-length needs a whole number from 0 to " +
                            std::to_string(std::numeric_limits<std::uint32_t>::max()) + ", not \"" +
                            text + "\"");
            options_.po.maxLength = limit;
            return true;
        }
        double value = 0;
        auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        // Fractions are allowed, so 99.5 is a valid bound, and so are 0 and 100 themselves. An
        // empty text fails in from_chars(), which also reads "nan" and "inf" as numbers; the
        // finite test is there because a NaN would pass both range comparisons.
        if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value) ||
            value < 0 || value > 100)
            return fail("option " + option + " needs a number from 0 to 100, not \"" + text + "\"");
        options_.minComplete = value;
        return true;
    }

    // --font FILE or --font CODE=FILE: the font read now, so that one that
    // does not parse is a usage error at its line.
    bool font(const std::string& value) {
        FontChoice choice;
        choice.path = value;
        // CODE=FILE where CODE holds no "/" and the text before "=" is no
        // file of its own.
        if (std::size_t equals = value.find('='); equals != std::string::npos &&
                                                  value.find('/') > equals &&
                                                  !std::filesystem::exists(value)) {
            choice.language = value.substr(0, equals);
            choice.path = value.substr(equals + 1);
            if (choice.language.empty())
                return fail("option --font needs a language code before \"=\": \"" + value + "\"");
        }
        fonts::FontError error;
        std::optional<fonts::Font> font = fonts::readFont(choice.path, error);
        if (!font)
            return fail(choice.path + (error.line ? ":" + std::to_string(error.line) : "") + ": " +
                        error.message);
        choice.font = std::make_shared<const fonts::Font>(std::move(*font));
        options_.fonts.push_back(std::move(choice));
        return true;
    }

    bool maxWidth(const std::string& value) {
        options_.maxWidth = fonts::parseWidthLimit(value);
        if (!options_.maxWidth)
            return fail("option --max-width needs PX or PX:LINES, whole numbers with LINES at "
                        "least 1, not \"" +
                        value + "\"");
        return true;
    }

    // One setting per line: an option as on the command line, the leading
    // "--" optional; blank lines and lines starting with "#" are skipped.
    bool config(const std::string& path) {
        // A folder, a device or a pipe is no configuration: such a read
        // gives nothing or never ends.
        std::error_code error;
        // A path that does not exist passes here and fails at the open below, with the message for
        // that. The error code keeps the file system calls from throwing.
        if (std::filesystem::exists(path, error) && !std::filesystem::is_regular_file(path, error))
            return fail("the configuration file \"" + path + "\" is no regular file");
        std::ifstream in(path, std::ios::binary);
        if (!in)
            return fail("cannot open the configuration file \"" + path + "\"");
        // One byte past the bound tells a file that is too large, also one
        // that grows while it is read.
        std::string text(kConfigSizeLimit + 1, '\0');
        in.read(text.data(), static_cast<std::streamsize>(text.size()));
        // A file shorter than the buffer ends the read with the fail and end states set, which is
        // the normal case, so only bad() counts as an error. gcount() then gives the true length.
        if (in.bad())
            return fail("reading the configuration file \"" + path + "\" failed");
        text.resize(static_cast<std::size_t>(in.gcount()));
        if (text.size() > kConfigSizeLimit)
            return fail("the configuration file \"" + path + "\" is larger than " +
                        std::to_string(kConfigSizeLimit / 1024 / 1024) + " MiB");
        std::istringstream lines(text);
        std::string line;
        long number = 0;
        while (std::getline(lines, line)) {
            ++number;
            // The file is opened in binary mode, so lines that end in CR LF keep their CR.
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            // Words are parted by white space and there is no quoting, so a value with a blank in
            // it cannot be given here.
            std::vector<std::string> words;
            std::istringstream split(line);
            for (std::string word; split >> word;)
                words.push_back(word);
            if (words.empty() || words.front().starts_with('#'))
                continue;
            // "max-length 40", "max-length=40" and "--max-length 40" all reach take() in the same
            // form.
            if (!words.front().starts_with("--"))
                words.front().insert(0, "--");
            std::size_t i = 0;
            // take() leaves i at the last word it used: 0 for a switch or a value after "=", 1 for
            // a value in a word of its own. Any word beyond that is an error, a trailing "#
            // remark" too. When take() itself fails, its message comes first and this one adds the
            // file and line.
            if (!take(words, i, true) || i + 1 != words.size())
                return fail(path + ":" + std::to_string(number) + ": not a setting: " + line);
        }
        return true;
    }

    CommandLine& line_;
    CheckOptions& options_;
    std::ostream& err_;
};

} // namespace

// Expects the arguments without the program name. Options and files may be mixed until "--"; after
// it everything is an argument, whatever it starts with. Settings that depend on each other are
// tested after the loop, so their order does not matter and they may come partly from a
// configuration file.
std::optional<CommandLine> parseCommandLine(const std::vector<std::string>& args,
                                            std::ostream& err) {
    CommandLine line;
    OptionParser parser(line, err);
    bool optionsEnd = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (optionsEnd || !args[i].starts_with('-')) {
            line.arguments.push_back(args[i]);
            continue;
        }
        // Only the first "--" is swallowed: a second one is caught by the test above and becomes
        // an argument.
        if (args[i] == "--") {
            optionsEnd = true;
            continue;
        }
        if (!parser.take(args, i, false))
            return std::nullopt;
    }
    if (line.options.maxWidth && line.options.fonts.empty()) {
        err << "checktranslations: option --max-width needs a --font to measure with\n";
        return std::nullopt;
    }
    if ((parser.substitute || parser.fallback) && !parser.charset) {
        err << "checktranslations: options --substitute and --fallback need --charset\n";
        return std::nullopt;
    }
    // "error" is let through with any charset, because it is also what applies when the option is
    // not given.
    if (parser.fallback && *parser.fallback != "error" && *parser.charset != "auto") {
        err << "checktranslations: option --fallback needs --charset auto\n";
        return std::nullopt;
    }
    // The conversion is present only when --charset was given, and Checker takes its presence as
    // the sign to convert.
    if (parser.charset)
        line.options.conversion = ConversionOptions{*parser.charset, parser.substitute,
                                                    parser.fallback.value_or("error")};
    return line;
}

int runCheck(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
    // With argc of 0 there is no program name to skip; min() keeps the start from passing the end,
    // and the list is empty.
    std::optional<CommandLine> line =
        parseCommandLine(std::vector<std::string>(argv + std::min(argc, 1), argv + argc), err);
    // The parser has already written what was wrong, so the usage text follows its message on err.
    if (!line) {
        err << kUsage;
        return kStatusUsage;
    }
    CommandLine& parser = *line;
    CheckOptions& options = parser.options;
    const std::vector<std::string>& arguments = parser.arguments;
    int status = kStatusClean;
    // Help comes before the version, and that before the list of codes. None of the three reads
    // the files given, and the status stays clean unless the output fails.
    if (parser.help) {
        out << kUsage;
    } else if (parser.version) {
        out << "checktranslations (mktranslations) " << MKT_VERSION_STRING << '\n';
    } else if (parser.listCodes) {
        diag::writeCodeList(diagnosticKinds(), out);
    } else {
        // Only the JSON document carries the character sets.
        options.characterSets = parser.format == ReportFormat::Json;
        CheckReport report = checkArguments(arguments, options);
        ReportOptions shown{options.policy, parser.quiet, parser.brief, parser.werror,
                            MKT_VERSION_STRING};
        switch (parser.format) {
        case ReportFormat::Text:
            writeText(report, shown, out);
            break;
        case ReportFormat::Json:
            writeJson(report, shown, out);
            break;
        case ReportFormat::Github:
            writeGithub(report, shown, out);
            break;
        case ReportFormat::Sarif:
            writeSarif(report, shown, out);
            break;
        }
        if (parser.statistics)
            writeStatistics(report, out);
        // The status does not depend on --quiet or --brief, which shape only what is shown.
        status = report.status(parser.werror);
    }
    // Flushed before the test, since output still in the buffer can fail when it is written out,
    // on a full disk for example.
    out.flush();
    if (!out) {
        // Output that did not arrive must not pass for a clean report.
        err << "checktranslations: could not write to standard output\n";
        return kStatusErrors;
    }
    return status;
}

} // namespace mkt::check
