// Writing the report as compiler-style lines or as one JSON document.
#include "check/Report.h"

#include "archive/ArchiveWriter.h"
#include "text/HexDigits.h"
#include "text/JsonString.h"
#include "text/Utf8.h"

#include <algorithm>
#include <map>
#include <ostream>
#include <set>
#include <sstream>

namespace mkt::check {

namespace {

// "1 duplicate", "2 duplicates".
std::string counted(std::size_t count, std::string_view one, std::string_view many) {
    // Only a count of exactly 1 takes the singular, so zero reads "0 errors".
    return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

// Calls visit(file, diagnostic) for every diagnostic, in report order.
template <typename Visit> void forEachDiagnostic(const CheckReport& report, Visit visit) {
    // The order is base, then inputs as given, then archive, and the writers that use this walk
    // inherit it. The visitor receives the list's own file string, not a copy; writeGithub
    // compares its address.
    if (report.base)
        for (const Diagnostic& diagnostic : report.base->items())
            visit(report.base->file(), diagnostic);
    for (const InputReport& input : report.inputs)
        for (const Diagnostic& diagnostic : input.diagnostics.items())
            visit(input.diagnostics.file(), diagnostic);
    for (const Diagnostic& diagnostic : report.archiveDiagnostics.items())
        visit(report.archiveDiagnostics.file(), diagnostic);
}

// Zero stands for an absent line or column. A column is printed only behind a line: ("a.po", 12,
// 3) gives "a.po:12:3", and ("a.po", 0, 3) gives plain "a.po".
void writeLocation(const std::string& file, long line, std::size_t column, std::ostream& out) {
    out << file;
    if (line != 0) {
        out << ':' << line;
        if (column != 0)
            out << ':' << column;
    }
}

void writeDiagnostic(const std::string& file, const Diagnostic& diagnostic, std::ostream& out) {
    writeLocation(file, diagnostic.line, diagnostic.column, out);
    out << ": " << severityName(diagnostic.severity) << ": " << diagnostic.message << " ["
        << diagnostic.codeName() << "]\n";
    // A related location with no file of its own lies in the diagnostic's file. It is written
    // without a column, and repeats the parent's code so that each output line can be traced to a
    // kind by itself.
    for (const RelatedLocation& related : diagnostic.related) {
        writeLocation(related.file.empty() ? file : related.file, related.line, 0, out);
        out << ": note: " << related.message << " [" << diagnostic.codeName() << "]\n";
    }
}

// Quiet and brief drop notes before the policy is asked, so even a note the policy would show
// stays out. Warnings and errors depend on the policy alone.
bool listed(const ReportOptions& options, const Diagnostic& diagnostic) {
    if (diagnostic.severity == Severity::Note && (options.quiet || options.brief))
        return false;
    return options.policy.shown(diagnostic.code, diagnostic.severity);
}

using diag::writeJsonString;

std::string_view typeName(InputType type) {
    switch (type) {
    case InputType::Po:
        return "po";
    case InputType::Codepage:
        return "codepage";
    case InputType::Ignored:
        break;
    }
    // Ignored leaves the switch and lands here, which also gives the function a result for a value
    // outside the enumerators.
    return "ignored";
}

} // namespace

// Walks the whole report on each call and consults no options, so totals and the exit status
// include diagnostics that a writer leaves out.
std::size_t CheckReport::count(Severity severity) const {
    std::size_t total = 0;
    forEachDiagnostic(*this, [&](const std::string&, const Diagnostic& diagnostic) {
        if (diagnostic.severity == severity)
            ++total;
    });
    return total;
}

int CheckReport::status(bool werror) const {
    // No policy makes a run that mktranslations refuses pass.
    if (!archive.accepted)
        return 1;
    // Warnings matter only under werror: 0 errors and 3 warnings give 0 without it and 1 with it.
    // Notes never change the status.
    if (count(Severity::Error) != 0 || (werror && count(Severity::Warning) != 0))
        return 1;
    return 0;
}

std::string percent(double value) {
    // Adding a half and truncating rounds to the nearest tenth, which holds for values that are
    // not negative. 45.67 becomes 457 and prints "45.7"; 99.96 becomes 1000, is pulled down to 999
    // and prints "99.9".
    auto tenths = static_cast<long>(value * 10 + 0.5);
    if (value < 100 && tenths == 1000)
        tenths = 999; // never 100.0 % for what is not complete
    return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
}

std::string summaryOf(const InputReport& input) {
    // Without a catalog the counts and the completeness say nothing, so the summary stops here.
    if (!input.read)
        return "not read";
    const PoCounts& c = input.counts;
    std::string text = std::to_string(c.kept) + " kept; ";
    // The reasons are collected before anything is printed, so the text can choose between
    // "nothing left out" and a comma-separated list. 12 kept, 2 fuzzy and 1 duplicate give "12
    // kept; left out: 2 fuzzy, 1 duplicate".
    std::vector<std::string> reasons;
    if (c.fuzzy)
        reasons.push_back(std::to_string(c.fuzzy) + " fuzzy");
    if (c.untranslated)
        reasons.push_back(std::to_string(c.untranslated) + " untranslated");
    if (c.empty)
        reasons.push_back(std::to_string(c.empty) + " empty");
    if (c.duplicates)
        reasons.push_back(counted(c.duplicates, "duplicate", "duplicates"));
    if (c.redundant)
        reasons.push_back(std::to_string(c.redundant) + " redundant");
    if (c.overlong)
        reasons.push_back(std::to_string(c.overlong) + " overlong");
    if (c.missingMsgstr)
        reasons.push_back(std::to_string(c.missingMsgstr) + " without msgstr");
    if (c.emptyPluralId)
        reasons.push_back(std::to_string(c.emptyPluralId) + " with empty msgid_plural");
    if (reasons.empty()) {
        text += "nothing left out";
    } else {
        text += "left out: ";
        for (std::size_t i = 0; i < reasons.size(); ++i)
            text += (i ? ", " : "") + reasons[i];
    }
    // Collapsed plurals form a clause of their own, since they are not among the reasons for
    // leaving an entry out.
    if (c.plurals)
        text += "; " + counted(c.plurals, "plural", "plurals") + " collapsed";
    text += "; " + percent(input.completeness) + " % complete";
    // Zero missing glyphs is a result worth printing, so the flag decides here and not the count.
    if (input.measured)
        text += "; " + counted(input.missingGlyphs, "missing glyph", "missing glyphs");
    return text;
}

void writeText(const CheckReport& report, const ReportOptions& options, std::ostream& out) {
    std::size_t poFiles = 0;
    std::size_t codepageFiles = 0;
    std::size_t kept = 0;
    std::size_t leftOut = 0;
    std::size_t unlisted = 0;
    bool summaries = !options.quiet && !options.brief;
    // Notes that nearly every file has are counted in the total, not listed,
    // unless --verbose or --list asks for them: a context entry equal to the
    // entry without, and a size well within its limit (from 90 % it is a
    // warning). A multibyte-charset note is said once per text, with the
    // count of files that have it.
    auto onlyCounted = [&](const Diagnostic& diagnostic) {
        return diagnostic.severity == Severity::Note &&
               !options.policy.requested(diagnostic.code) &&
               (diagnostic.code == Code::RedundantContext || diagnostic.code == Code::ArchiveSize);
    };
    // Includes the listed() test, so a charset note that quiet, brief or the policy hides is not
    // grouped and falls through to the later branches of write.
    auto grouped = [&](const Diagnostic& diagnostic) {
        return diagnostic.code == Code::MultibyteCharset && diagnostic.severity == Severity::Note &&
               !options.policy.requested(diagnostic.code) && listed(options, diagnostic);
    };
    std::map<std::string, std::size_t> sameNotes; // message, files that have it
    // A pass of its own before any output: the first file's note is printed with the total, which
    // is known only after all inputs were seen.
    for (const InputReport& input : report.inputs)
        for (const Diagnostic& diagnostic : input.diagnostics.items())
            if (grouped(diagnostic))
                ++sameNotes[diagnostic.message];
    // Lives outside the lambda so that it spans all calls of write; a text said for one file is
    // then held back for the later ones.
    std::set<std::string> said;
    auto write = [&](const DiagnosticList& list) {
        for (const Diagnostic& diagnostic : list.items()) {
            if (grouped(diagnostic)) {
                // insert reports false when the text was said before. With three inputs that have
                // the same note once each, the first is written with "(3 files alike...)" and the
                // other two add 2 to unlisted.
                if (!said.insert(diagnostic.message).second) {
                    ++unlisted;
                    continue;
                }
                // The lookup uses the unchanged message, which is the key. A text that no input
                // has, only the base or the archive, yields 0 and gets no suffix.
                std::size_t files = sameNotes[diagnostic.message];
                // The suffix goes on a copy because the report is const and its messages still
                // serve as keys.
                Diagnostic once = diagnostic;
                if (files > 1)
                    once.message +=
                        " (" + std::to_string(files) + " files alike: --verbose lists each)";
                writeDiagnostic(list.file(), once, out);
            } else if (listed(options, diagnostic) && !onlyCounted(diagnostic)) {
                writeDiagnostic(list.file(), diagnostic, out);
            } else if (!options.policy.shown(diagnostic.code, diagnostic.severity) ||
                       (onlyCounted(diagnostic) && !options.quiet && !options.brief)) {
                // Counts what the policy hides and the notes that onlyCounted holds back. A note
                // the policy shows but quiet or brief drops is neither written nor counted here.
                ++unlisted;
            }
        }
    };
    if (report.base)
        write(*report.base);
    for (const InputReport& input : report.inputs) {
        write(input.diagnostics);
        // A PO file enters the file total even when it could not be read; its summary line then
        // says "not read".
        if (input.type == InputType::Po) {
            ++poFiles;
            kept += input.counts.kept;
            leftOut += input.counts.leftOut();
            if (summaries)
                out << input.diagnostics.file() << ": " << summaryOf(input) << '\n';
        } else if (input.type == InputType::Codepage) {
            ++codepageFiles;
        }
    }
    // Has to come before the total line, which prints the final value of unlisted.
    write(report.archiveDiagnostics);
    // Quiet ends after the diagnostics, while brief goes on to the total line.
    if (options.quiet)
        return;
    out << "total: " << counted(poFiles, "PO file", "PO files") << ", " << kept << " kept, "
        << leftOut << " left out; " << counted(codepageFiles, "codepage file", "codepage files")
        << "; ";
    if (report.archive.accepted)
        out << "archive " << report.archive.size << " bytes";
    else
        out << "no archive: mktranslations would fail";
    // These counts cover hidden diagnostics too, so they can exceed the number of lines printed
    // above.
    out << "; " << counted(report.count(Severity::Error), "error", "errors") << ", "
        << counted(report.count(Severity::Warning), "warning", "warnings") << ", "
        << counted(report.count(Severity::Note), "note", "notes");
    if (unlisted != 0)
        out << " (" << unlisted << " not listed: --verbose lists them)";
    out << '\n';
}

void writeJson(const CheckReport& report, const ReportOptions& options, std::ostream& out) {
    bool quiet = options.quiet;
    out << "{\n  \"diagnostics\": [";
    bool first = true;
    // The severity policy is not applied here: apart from notes under quiet, each diagnostic goes
    // into the document, including those writeText would hold back.
    forEachDiagnostic(report, [&](const std::string& file, const Diagnostic& diagnostic) {
        if (quiet && diagnostic.severity == Severity::Note)
            return;
        // The separator is written before an element, not after it, so no trailing comma can arise
        // whichever diagnostics are skipped. The flag is cleared only once an element is really
        // written.
        out << (first ? "\n    " : ",\n    ");
        first = false;
        if (!diagnostic.width) {
            diag::writeJsonObject({file, diagnostic.line, diagnostic.column, diagnostic.severity,
                                   diagnostic.codeName(), diagnostic.message, diagnostic.related},
                                  out);
            return;
        }
        // The measure goes inside the object, after the shared fields.
        std::ostringstream object;
        diag::writeJsonObject({file, diagnostic.line, diagnostic.column, diagnostic.severity,
                               diagnostic.codeName(), diagnostic.message, diagnostic.related},
                              object);
        std::string text = object.str();
        // Relies on the object's closing brace being the very last character. It is removed here
        // and written again after the three extra fields; a trailing newline from writeJsonObject
        // would break the document.
        text.pop_back();
        const Diagnostic::Width& width = *diagnostic.width;
        out << text << ", \"width\": " << width.width << ", \"limit\": " << width.limit
            << ", \"overflow\": " << width.overflow << '}';
    });
    // If first is still true nothing was written and the array closes as "[]" on the same line.
    out << (first ? "],\n" : "\n  ],\n");

    out << "  \"files\": [";
    first = true;
    // Summed while the files are written, because the totals object follows later. Only PO files
    // that were read contribute.
    std::size_t kept = 0;
    std::size_t leftOut = 0;
    for (const InputReport& input : report.inputs) {
        out << (first ? "\n    " : ",\n    ") << "{\"file\": ";
        first = false;
        writeJsonString(input.diagnostics.file(), out);
        out << ", \"type\": ";
        writeJsonString(typeName(input.type), out);
        // An ignored argument has just its name and type; the reader must expect the other keys to
        // be absent, not null.
        if (input.type != InputType::Ignored)
            out << ", \"read\": " << (input.read ? "true" : "false");
        if (input.type == InputType::Codepage && input.read)
            out << ", \"mappings\": " << input.mappings;
        if (input.type == InputType::Po && input.read) {
            const PoCounts& c = input.counts;
            kept += c.kept;
            leftOut += c.leftOut();
            out << ", \"language\": ";
            writeJsonString(input.language, out);
            // The completeness goes out unquoted, so percent() must return a bare JSON number such
            // as 87.5, without a sign or unit.
            out << ", \"headers\": " << c.headers << ", \"kept\": " << c.kept
                << ", \"left_out\": {\"fuzzy\": " << c.fuzzy
                << ", \"untranslated\": " << c.untranslated << ", \"empty\": " << c.empty
                << ", \"duplicates\": " << c.duplicates << ", \"redundant\": " << c.redundant
                << ", \"overlong\": " << c.overlong << ", \"missing_msgstr\": " << c.missingMsgstr
                << ", \"empty_plural_id\": " << c.emptyPluralId
                << "}, \"plurals_collapsed\": " << c.plurals << ", \"block_size\": " << input.block
                << ", \"complete\": " << percent(input.completeness) << ", \"characters\": ";
            // null says that the characters are unknown; an empty array says that they are known
            // and there are none.
            if (!input.charactersKnown) {
                out << "null";
            } else {
                out << '[';
                for (std::size_t i = 0; i < input.characters.size(); ++i)
                    out << (i ? ", " : "") << input.characters[i];
                out << ']';
            }
            if (input.measured) {
                out << ", \"font\": ";
                writeJsonString(input.font, out);
                out << ", \"missing_glyphs\": " << input.missingGlyphs;
            }
            // The key is present only when the file was compared with a base, so "adds nothing"
            // stays distinct from "not compared".
            if (input.overBase)
                out << ", \"over_base\": {\"added_message_ids\": " << input.addedMessageIds
                    << ", \"added_language\": " << (input.addedLanguage ? "true" : "false") << '}';
        }
        out << '}';
    }
    out << (first ? "],\n" : "\n  ],\n");

    if (report.base) {
        out << "  \"base\": {\"file\": ";
        writeJsonString(report.base->file(), out);
        out << ", \"loaded\": " << (report.baseLoaded ? "true" : "false") << "},\n";
    }
    const ArchiveReport& archive = report.archive;
    out << "  \"archive\": {\"accepted\": " << (archive.accepted ? "true" : "false")
        << ", \"size\": ";
    // The size has a meaning only for an accepted archive. The limit and the name and ID sizes
    // after it are written either way.
    if (archive.accepted)
        out << archive.size;
    else
        out << "null";
    out << ", \"limit\": " << kArchiveFieldLimit
        << ", \"language_names_size\": " << archive.languageNames
        << ", \"codepage_names_size\": " << archive.codepageNames
        << ", \"message_ids_size\": " << archive.messageIds
        << ", \"message_ids\": " << archive.messageCount << "},\n";
    // Quiet does not reduce these counts: the notes total may be above zero while the diagnostics
    // array holds no note.
    out << "  \"totals\": {\"errors\": " << report.count(Severity::Error)
        << ", \"warnings\": " << report.count(Severity::Warning)
        << ", \"notes\": " << report.count(Severity::Note) << ", \"kept\": " << kept
        << ", \"left_out\": " << leftOut << "},\n";
    out << "  \"status\": " << report.status(options.werror) << "\n}\n";
}

namespace {

// GitHub's workflow commands: the text escapes %, CR and LF; a property
// value also : and ,.
std::string githubEscape(std::string_view text, bool property) {
    // One pass over the input, so the percent signs it inserts are not escaped again. "50%: a"
    // becomes "50%25%3A a" as a property and "50%25: a" as text.
    std::string out;
    for (char c : text) {
        if (c == '%')
            out += "%25";
        else if (c == '\r')
            out += "%0D";
        else if (c == '\n')
            out += "%0A";
        else if (property && c == ':')
            out += "%3A";
        else if (property && c == ',')
            out += "%2C";
        else
            out += c;
    }
    return out;
}

std::string_view githubCommand(Severity severity) {
    switch (severity) {
    case Severity::Note:
        return "notice";
    case Severity::Warning:
        return "warning";
    case Severity::Error:
        break;
    }
    return "error";
}

// Only the note level is spelled out here; for warnings and errors the severity's own name must
// already be a valid SARIF level.
std::string_view sarifLevel(Severity severity) {
    return severity == Severity::Note ? "note" : severityName(severity);
}

// The URI of a file argument: a relative path as a relative reference, an
// absolute one as a file URI (file:///x/y.po); bytes other than the
// unreserved ones and "/" are percent-encoded.
std::string uriOf(std::string_view path) {
    std::string out;
    if (path.starts_with('/'))
        out = "file://";
    for (char c : path) {
        // Where char is signed, bytes from 0x80 up would be negative; as unsigned values they
        // reach the hex digits correctly, and UTF-8 C3 A9 becomes "%C3%A9".
        auto b = static_cast<unsigned char>(c);
        bool plain = (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') ||
                     c == '-' || c == '.' || c == '_' || c == '~' || c == '/';
        if (plain) {
            out += c;
            continue;
        }
        out += '%';
        text::appendHexDigits(out, b, text::HexCase::Upper);
    }
    return out;
}

void writeSarifLocation(const std::string& file, long line, std::size_t column, std::ostream& out) {
    out << "{\"physicalLocation\": {\"artifactLocation\": {\"uri\": ";
    writeJsonString(uriOf(file), out);
    out << '}';
    // Without a line the region is left out altogether, and the location then means the file as a
    // whole.
    if (line != 0) {
        out << ", \"region\": {\"startLine\": " << line;
        if (column != 0)
            out << ", \"startColumn\": " << column;
        out << '}';
    }
    // The last brace closes the location object itself. writeSarif strips exactly that one
    // character to add fields, so nothing may follow it.
    out << "}}";
}

} // namespace

void writeGithub(const CheckReport& report, const ReportOptions& options, std::ostream& out) {
    // The archive's diagnostics are recognised by the address of their file string, not by its
    // text, so an input that happens to be called "translations.dat" keeps its file property. This
    // needs forEachDiagnostic to pass references through.
    forEachDiagnostic(report, [&](const std::string& file, const Diagnostic& diagnostic) {
        if (!listed(options, diagnostic))
            return;
        out << "::" << githubCommand(diagnostic.severity) << ' ';
        // The archive is no file of the repository: its annotations name
        // none, as GitHub allows.
        if (&file != &report.archiveDiagnostics.file()) {
            out << "file=" << githubEscape(file, true);
            if (diagnostic.line != 0) {
                out << ",line=" << diagnostic.line;
                if (diagnostic.column != 0)
                    out << ",col=" << diagnostic.column;
            }
            // The comma belongs to the file part: with a file the line reads "::error
            // file=a.po,line=3,title=...", without one the title directly follows the space.
            out << ',';
        }
        out << "title=" << githubEscape(diagnostic.codeName(), true)
            << "::" << githubEscape(diagnostic.message, false) << '\n';
    });
}

void writeSarif(const CheckReport& report, const ReportOptions& options, std::ostream& out) {
    out << "{\n  \"$schema\": \"https://json.schemastore.org/sarif-2.1.0.json\",\n"
           "  \"version\": \"2.1.0\",\n  \"runs\": [{\n"
           "    \"tool\": {\"driver\": {\"name\": \"checktranslations\", \"version\": ";
    writeJsonString(options.version, out);
    out << ", \"rules\": [";
    bool first = true;
    // All kinds get a rule, even those without a result in this run, because results refer to
    // rules by position.
    for (const DiagnosticKind& kind : diagnosticKinds()) {
        out << (first ? "\n" : ",\n") << "      {\"id\": ";
        first = false;
        writeJsonString(kind.code, out);
        out << ", \"shortDescription\": {\"text\": ";
        writeJsonString(kind.meaning, out);
        // An empty optional means the policy gives the kind no severity, which becomes the level
        // "none".
        std::optional<Severity> severity = options.policy.severity(kind.id);
        out << "}, \"defaultConfiguration\": {\"level\": ";
        writeJsonString(severity ? sarifLevel(*severity) : std::string_view("none"), out);
        out << "}}";
    }
    out << "\n    ]}},\n    \"results\": [";
    first = true;
    forEachDiagnostic(report, [&](const std::string& file, const Diagnostic& diagnostic) {
        if (!listed(options, diagnostic))
            return;
        out << (first ? "\n" : ",\n") << "      {\"ruleId\": ";
        first = false;
        writeJsonString(diagnostic.codeName(), out);
        // The numeric value of the code is used as an index into the rules array above.
        // diagnosticKinds() must therefore list the kinds in the order of the enumerators,
        // starting at 0, or results point at the wrong rule.
        out << ", \"ruleIndex\": " << static_cast<unsigned>(diagnostic.code) << ", \"level\": ";
        writeJsonString(sarifLevel(diagnostic.severity), out);
        out << ", \"message\": {\"text\": ";
        writeJsonString(diagnostic.message, out);
        out << "}, \"locations\": [";
        writeSarifLocation(file, diagnostic.line, diagnostic.column, out);
        out << ']';
        if (!diagnostic.related.empty()) {
            out << ", \"relatedLocations\": [";
            for (std::size_t i = 0; i < diagnostic.related.size(); ++i) {
                const RelatedLocation& related = diagnostic.related[i];
                // Written to a string first because its closing brace has to come off before the
                // id and message can be added; the output stream could not take it back.
                std::ostringstream location;
                writeSarifLocation(related.file.empty() ? file : related.file, related.line, 0,
                                   location);
                std::string text = location.str();
                text.pop_back(); // add the id and the message inside the object
                out << (i ? ", " : "") << text << ", \"id\": " << i << ", \"message\": {\"text\": ";
                writeJsonString(related.message, out);
                out << "}}";
            }
            out << ']';
        }
        if (diagnostic.width)
            out << ", \"properties\": {\"width\": " << diagnostic.width->width
                << ", \"limit\": " << diagnostic.width->limit
                << ", \"overflow\": " << diagnostic.width->overflow << '}';
        out << '}';
    });
    out << (first ? "]\n" : "\n    ]\n") << "  }]\n}\n";
}

void writeStatistics(const CheckReport& report, std::ostream& out) {
    // Pointers into report.inputs, so sorting moves no reports; they stay valid because the report
    // is not changed here.
    std::vector<const InputReport*> rows;
    for (const InputReport& input : report.inputs)
        if (input.type == InputType::Po && input.read)
            rows.push_back(&input);
    // Equal completeness falls back to the language code, and two files with both equal keep their
    // argument order through the stable sort.
    std::stable_sort(rows.begin(), rows.end(), [](const InputReport* a, const InputReport* b) {
        if (a->completeness != b->completeness)
            return a->completeness > b->completeness;
        return a->language < b->language;
    });
    // The starting widths are the lengths of the headings "language" and "file", so a column is
    // never narrower than its title.
    std::size_t languageWidth = 8;
    std::size_t fileWidth = 4;
    for (const InputReport* row : rows) {
        languageWidth = std::max(languageWidth, row->language.size());
        fileWidth = std::max(fileWidth, row->diagnostics.file().size());
    }
    auto pad = [](std::string text, std::size_t width) {
        // Taking the larger size keeps resize from cutting a text that is longer than the column.
        text.resize(std::max(width, text.size()), ' ');
        return text;
    };
    out << pad("language", languageWidth) << "  " << pad("file", fileWidth)
        << "  complete      kept  untranslated  fuzzy  other\n";
    for (const InputReport* row : rows) {
        const PoCounts& c = row->counts;
        // The subtraction is unsigned, so leftOut() must include both counts. With 10 left out, 6
        // untranslated and 3 fuzzy, 1 remains for the other reasons.
        std::size_t other = c.leftOut() - c.untranslated - c.fuzzy;
        auto right = [](std::string text, std::size_t width) {
            // The comparison guards the unsigned difference: a text wider than its column gets no
            // padding and shifts the rest of the row.
            return std::string(width > text.size() ? width - text.size() : 0, ' ') + text;
        };
        // The widths 8, 8, 12, 5 and 5 match the fixed headings written above, with two spaces
        // between columns; change both together.
        out << pad(row->language, languageWidth) << "  " << pad(row->diagnostics.file(), fileWidth)
            << "  " << right(percent(row->completeness) + " %", 8) << "  "
            << right(std::to_string(c.kept), 8) << "  " << right(std::to_string(c.untranslated), 12)
            << "  " << right(std::to_string(c.fuzzy), 5) << "  " << right(std::to_string(other), 5)
            << '\n';
    }
}

} // namespace mkt::check
