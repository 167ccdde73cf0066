// The conversion: read the PO file through the compiler's own reader to learn
// which lines hold translations and which of those the archive keeps, rewrite
// those lines' characters into the target charset, judge the result through
// the reader again, and write the file and its map only when every kept
// character found a byte.
#include "conv/ConvertRun.h"

#include "catalog/CatalogObserver.h"
#include "catalog/HeaderField.h"
#include "catalog/LanguageCatalog.h"
#include "catalog/MsgIdSet.h"
#include "codepage/CodepageMap.h"
#include "codepage/CodepageReader.h"
#include "conv/CharsetNames.h"
#include "conv/Endonyms.h"
#include "conv/Substitutions.h"
#include "conv/Utf8.h"
#include "loader/plural/mkt_plural.h"
#include "platform/ReplaceFile.h"
#include "po/PoReadObserver.h"
#include "po/PoReader.h"
#include "po/PoTextColumn.h"
#include "text/JsonString.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace mkt::conv {

namespace {

// Replaces path by text, in one piece.
bool replaceWith(const std::string& path, const std::string& text) {
    return replaceFile(path, [&](const WritePiece& write) { return write(text); });
}

constexpr char kUsage[] =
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
    "  --codepages DIR        the folder of maps (default: the installed maps)\n"
    "  --map FILE.cp          use this map (the target when --to is not given)\n"
    "  --substitute           replace characters the target lacks by ASCII fallbacks\n"
    "  --substitutions FILE   a table of \"FROM TO\" lines that extends the fallbacks\n"
    "  --cp-out FILE.cp       write the map there; charset= then names that file\n"
    "                         (--to custom: default custom-CODE.cp beside the output)\n"
    "  --display-name TEXT    the header's Language: value; \"auto\": the language's\n"
    "                         own name from CLDR\n"
    "  --plurals              append one entry per plural form and the Plural-Forms\n"
    "                         rule (alone, without --to: the charset stays)\n"
    "  --json                 one JSON document on standard output\n"
    "  --quiet                errors only\n"
    "  --help                 this text\n"
    "  --version              the version\n"
    "\n"
    "Exit status: 0 converted, 1 something could not be converted (nothing\n"
    "written), 2 wrong usage. Diagnostics: FILE:LINE[:COL]: error|note: TEXT [CODE].\n";

// A placeholder for a character without a byte, in text that the archive
// never holds (and, while judging, in text that fails the conversion).
constexpr char kPlaceholder = '?';
constexpr std::uint32_t kUndefinedWord = 0x80000000u | 0xFFFDu;

struct Options {
    std::string input;
    std::string output;
    std::optional<std::string> outputDir; // -d: one run per input, in one process
    std::string to;
    std::optional<std::string> codepages;
    std::vector<std::string> maps;
    bool substitute = false;
    std::optional<std::string> substitutions;
    std::optional<std::string> cpOut;
    std::optional<std::string> displayName;
    bool json = false;
    bool quiet = false;
    bool plurals = false;
};

enum class Severity { Error, Note };

struct Diagnostic {
    long line = 0;          // 0: about the file
    std::size_t column = 0; // 0: about the line
    Severity severity = Severity::Note;
    std::string text;
    std::string code;
};

// Diagnostics in the order of their places, those about the whole file last,
// each place's in the order they were made. The order is decided on indices
// and each diagnostic then moved once: a refused CJK catalog has thousands.
void sortByPlace(std::vector<Diagnostic>& diagnostics) {
    std::vector<std::uint32_t> order(diagnostics.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = static_cast<std::uint32_t>(i);
    auto key = [&](std::uint32_t i) {
        const Diagnostic& d = diagnostics[i];
        return std::tuple(d.line == 0, d.line, d.column);
    };
    std::stable_sort(order.begin(), order.end(),
                     [&](std::uint32_t a, std::uint32_t b) { return key(a) < key(b); });
    std::vector<Diagnostic> sorted;
    sorted.reserve(diagnostics.size());
    for (std::uint32_t i : order)
        sorted.push_back(std::move(diagnostics[i]));
    diagnostics = std::move(sorted);
}

// One line of the input: its text and its line end, kept apart.
struct SourceLine {
    std::string_view text;
    std::string_view end; // "\n", "\r\n" or nothing
};

std::vector<SourceLine> splitLines(std::string_view bytes) {
    std::vector<SourceLine> lines;
    std::size_t at = 0;
    while (at < bytes.size()) {
        std::size_t feed = bytes.find('\n', at);
        if (feed == std::string_view::npos) {
            lines.push_back({bytes.substr(at), {}});
            break;
        }
        std::size_t textEnd = feed > at && bytes[feed - 1] == '\r' ? feed - 1 : feed;
        lines.push_back(
            {bytes.substr(at, textEnd - at), bytes.substr(textEnd, feed + 1 - textEnd)});
        at = feed + 1;
    }
    return lines;
}

// What a line is to the reader, and to the archive.
enum class LineRole : std::uint8_t {
    Other,       // comments, keywords other than msgstr, blank lines
    KeptText,    // a msgstr line of an entry the archive keeps
    DroppedText, // a msgstr line whose text the archive never holds
    HeaderText,  // a msgstr line of a header entry: only its Language: value is kept
};

// One msgstr[N] form of a plural entry: its keyword line and its text as the
// reader unquotes it.
struct PluralForm {
    long line = 0;
    std::string text;
};

// What --plurals needs of a plural entry (one with a msgid_plural line).
struct PluralFacts {
    bool plural = false;
    std::string singular;  // the msgid before msgid_plural replaced it
    std::string context;   // the msgctxt as read, empty for none
    long singularLine = 0; // the msgid line
    long contextLine = 0;  // the msgctxt keyword line
    long reservedLine = 0; // the first msgctxt line holding the byte 0x04, and its column
    std::size_t reservedColumn = 0;
    std::vector<PluralForm> forms;
    long misindexedLine = 0; // the first msgstr line that is not msgstr[<count so far>]
};

struct EntryFacts {
    long idLine = 0; // the line of the keyword that set the message ID
    bool nonAsciiId = false;
    bool kept = false;
    PluralFacts plural;
};

// The byte that starts every reserved context of the plural convention.
constexpr char kReservedMark = '\x04';
// The rule entry's message ID; its context is kReservedMark alone.
constexpr std::string_view kRuleMsgid = "Plural-Forms";

// Watches the compiler's reader and catalog and tells, per line, which field
// it extends and whether the archive keeps that field's text.
//
// With plurals set (--plurals, and the file has a rule), every form of a kept
// plural entry whose forms are written is kept text, not only the last one.
class Judge : public PoReadObserver, public CatalogObserver {
public:
    explicit Judge(std::size_t lineCount, bool plurals = false)
        : roles_(lineCount + 2, LineRole::Other), plurals_(plurals) {}

    void catalogCreated(LanguageCatalog& catalog) override { catalog.setObserver(this); }
    void lineRead(long lineNumber, std::string_view text) override {
        line_ = lineNumber;
        text_ = text;
    }
    void keywordLine(PoField field, std::string_view text) override {
        if (field == PoField::MsgStr) {
            // A new msgstr keyword (the next plural form) replaces the field.
            pendingDropped_.insert(pendingDropped_.end(), pendingText_.begin(), pendingText_.end());
            pendingText_.assign(1, line_);
            if (plurals_)
                addForm(text);
        } else if (field == PoField::MsgId) {
            idLine_ = line_;
            if (!plurals_)
                return;
            if (text_.starts_with("msgid_plural")) {
                if (!pendingPlural_.plural)
                    pendingPlural_.singular = msgid_;
                pendingPlural_.plural = true;
            } else {
                // A msgid line starts the entry's facts afresh, also one that
                // replaces a msgid left without msgstr.
                pendingPlural_.singularLine = line_;
                pendingPlural_.plural = false;
                pendingPlural_.forms.clear();
                pendingPlural_.misindexedLine = 0;
            }
            msgid_ = text;
        } else if (plurals_) {
            pendingPlural_.contextLine = line_;
            noteReservedMark();
        }
    }
    void continuationLine(PoField field, std::string_view text) override {
        if (field == PoField::MsgStr) {
            pendingText_.push_back(line_);
            if (!pendingPlural_.forms.empty())
                pendingPlural_.forms.back().text = text;
        } else if (!plurals_) {
            return;
        } else if (field == PoField::MsgId) {
            msgid_ = text;
        } else {
            noteReservedMark();
        }
    }
    void headerApplied(std::string_view text) override {
        if (std::optional<std::string> rule = extractHeaderField(text, "Plural-Forms:")) {
            rule_ = *rule;
            ruleHeader_ = current_;
        }
    }
    void entryCommitted(PoEntryFate fate, std::string_view msgid, std::string_view msgctxt,
                        std::string_view) override {
        EntryFacts facts;
        facts.idLine = idLine_;
        auto nonAscii = [](std::string_view text) {
            return std::any_of(text.begin(), text.end(),
                               [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
        };
        facts.nonAsciiId = nonAscii(msgid) || nonAscii(msgctxt);
        if (plurals_) {
            facts.plural = std::move(pendingPlural_);
            facts.plural.context = msgctxt;
            pendingPlural_ = PluralFacts{};
        }
        msgid_.clear();
        bool header = fate == PoEntryFate::Passed && msgid.empty();
        entries_.push_back(std::move(facts));
        lines_.push_back(std::move(pendingText_));
        dropped_.push_back(std::move(pendingDropped_));
        headers_.push_back(header);
        pendingText_.clear();
        pendingDropped_.clear();
        current_ = entries_.size() - 1;
        if (header)
            entries_[current_].kept = true;
    }
    void entryStored(const CatalogEntry& entry) override {
        stored_[&entry] = current_;
        entries_[current_].kept = true;
    }
    void entryPurged(const CatalogEntry& removed) override {
        auto found = stored_.find(&removed);
        if (found != stored_.end()) {
            entries_[found->second].kept = false;
            stored_.erase(found);
        }
    }

    // After the read: the role of every line.
    void finish() {
        for (std::size_t i = 0; i < entries_.size(); ++i) {
            LineRole formsRole = writesForms(i) ? LineRole::KeptText : LineRole::DroppedText;
            for (long line : dropped_[i])
                role(line) = formsRole;
        }
        for (std::size_t i = 0; i < entries_.size(); ++i) {
            LineRole kind = headers_[i]        ? LineRole::HeaderText
                            : entries_[i].kept ? LineRole::KeptText
                                               : LineRole::DroppedText;
            for (long line : lines_[i])
                role(line) = kind;
        }
    }

    // Whether --plurals writes the forms of entry index: a kept plural
    // entry with a singular and forms msgstr[0], msgstr[1], ... that all
    // hold text, in a file with a rule. (Entries that make --plurals fail
    // do not matter here: nothing is written then.)
    bool writesForms(std::size_t index) const {
        const EntryFacts& entry = entries_[index];
        const PluralFacts& plural = entry.plural;
        return plurals_ && !rule_.empty() && entry.kept && plural.plural &&
               !plural.singular.empty() && !plural.forms.empty() && plural.misindexedLine == 0 &&
               std::none_of(plural.forms.begin(), plural.forms.end(),
                            [](const PluralForm& form) { return form.text.empty(); });
    }

    // The header's Plural-Forms value (the last header's that has one), or
    // empty, and the msgstr lines of the header entry that gave it.
    const std::string& rule() const { return rule_; }
    const std::vector<long>& ruleLines() const { return lines_[ruleHeader_]; }

    LineRole roleOf(long line) const {
        return line >= 0 && static_cast<std::size_t>(line) < roles_.size()
                   ? roles_[static_cast<std::size_t>(line)]
                   : LineRole::Other;
    }
    const std::vector<EntryFacts>& entries() const { return entries_; }
    // The msgstr lines of each header entry, in order.
    std::vector<std::vector<long>> headerLines() const {
        std::vector<std::vector<long>> result;
        for (std::size_t i = 0; i < entries_.size(); ++i)
            if (headers_[i])
                result.push_back(lines_[i]);
        return result;
    }
    std::string charset;

private:
    LineRole& role(long line) { return roles_[static_cast<std::size_t>(line)]; }

    // A msgstr keyword line: the next form when it reads msgstr[<count so far>].
    void addForm(std::string_view text) {
        PluralFacts& plural = pendingPlural_;
        std::string expected = "msgstr[" + std::to_string(plural.forms.size()) + "]";
        if (!text_.starts_with(expected) && plural.misindexedLine == 0)
            plural.misindexedLine = line_;
        plural.forms.push_back({line_, std::string(text)});
    }

    void noteReservedMark() {
        std::size_t at = text_.find(kReservedMark);
        if (at != std::string_view::npos && pendingPlural_.reservedLine == 0) {
            pendingPlural_.reservedLine = line_;
            pendingPlural_.reservedColumn = at + 1;
        }
    }

    std::vector<LineRole> roles_;
    bool plurals_ = false;
    long line_ = 0;
    std::string_view text_;
    long idLine_ = 0;
    std::string msgid_; // the msgid field as last seen
    PluralFacts pendingPlural_;
    std::string rule_;
    std::size_t ruleHeader_ = 0;
    std::vector<std::vector<long>> dropped_; // per entry: the msgstr lines of its earlier forms
    std::vector<long> pendingText_;
    std::vector<long> pendingDropped_;
    std::vector<EntryFacts> entries_;
    std::vector<std::vector<long>> lines_;
    std::vector<bool> headers_;
    std::size_t current_ = 0;
    std::unordered_map<const CatalogEntry*, std::size_t> stored_;
};

// Reads path through the compiler's reader with a judge attached, the
// catalog read into *keep when keep is given. False when the file could not
// be read.
bool judgeFile(const std::string& path, Judge& judge,
               std::unique_ptr<LanguageCatalog>* keep = nullptr) {
    MsgIdSet ids;
    std::ostringstream ignored;
    PoReadStatus status;
    std::unique_ptr<LanguageCatalog> catalog = readPoCatalog(path, ids, ignored, status, &judge);
    if (!catalog)
        return false;
    catalog->setObserver(nullptr);
    judge.charset = catalog->charsetName();
    judge.finish();
    if (keep)
        *keep = std::move(catalog);
    return true;
}

// Reads the bytes as the compiler would read a file holding them.
bool judgeBytes(std::string_view bytes, Judge& judge,
                std::unique_ptr<LanguageCatalog>* keep = nullptr) {
    std::random_device random;
    for (int attempt = 0; attempt < 8; ++attempt) {
        std::filesystem::path path = std::filesystem::temp_directory_path() /
                                     ("convtranslations-" + std::to_string(random()) + ".po");
        // "x": created exclusively, never an existing file.
        std::FILE* file = std::fopen(path.c_str(), "wbx");
        if (!file)
            continue;
        bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
        written = std::fclose(file) == 0 && written;
        bool judged = written && judgeFile(path.string(), judge, keep);
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
        return judged;
    }
    return false;
}

// A charset that text is converted into.
struct Target {
    std::string name; // the map's name, as charset= will say
    CodepageMap::Table words{};
    bool universal = false; // --to custom while gathering: every character fits

    std::optional<std::uint8_t> byteFor(std::uint32_t codePoint) const {
        if (codePoint < 0x80)
            return static_cast<std::uint8_t>(codePoint);
        for (std::size_t slot = slotOf(codePoint);; slot = (slot + 1) % kSlots) {
            if (keys_[slot] == codePoint)
                return bytes_[slot];
            if (keys_[slot] == 0)
                return std::nullopt;
        }
    }

    // Gives codePoint (beyond ASCII) the byte, unless an earlier byte has it.
    void addByte(std::uint32_t codePoint, std::uint8_t byte) {
        std::size_t slot = slotOf(codePoint);
        while (keys_[slot] != 0 && keys_[slot] != codePoint)
            slot = (slot + 1) % kSlots;
        if (keys_[slot] == 0) {
            keys_[slot] = codePoint;
            bytes_[slot] = byte;
        }
    }

private:
    // Code point to its first byte, open addressing: at most 128 of the 256
    // slots are taken, so a probe ends soon.
    static constexpr std::size_t kSlots = 256;
    static std::size_t slotOf(std::uint32_t codePoint) { return (codePoint * 0x9E3779B1u) >> 24; }
    std::array<std::uint32_t, kSlots> keys_{}; // 0: a free slot
    std::array<std::uint8_t, kSlots> bytes_{};
};

std::unique_ptr<Target> targetFromWords(std::string name, const CodepageMap::Table& words) {
    auto target = std::make_unique<Target>();
    target->name = std::move(name);
    target->words = words;
    for (std::size_t b = 0x80; b < 256; ++b) {
        std::uint32_t word = words[b];
        if (word == kUndefinedWord || (word & 0x7FFFFFFFu) < 0x80)
            continue;
        target->addByte(word & 0x7FFFFFFFu, static_cast<std::uint8_t>(b));
    }
    return target;
}

// Where the maps are found.
class MapShelf {
public:
    MapShelf(std::string folder, std::vector<std::string> files)
        : folder_(std::move(folder)), files_(std::move(files)) {}

    const std::string& folder() const { return folder_; }

    // The map of a charset name or alias; nothing after a note in why when
    // there is none or it cannot be read.
    const Target* find(std::string_view charset, std::string& why) {
        std::string name = canonicalCharsetName(charset);
        auto cached = cache_.find(name);
        if (cached != cache_.end()) {
            if (!cached->second)
                why = failures_[name];
            return cached->second.get();
        }
        std::unique_ptr<Target>& slot = cache_[name];
        slot = load(name, charset, why);
        if (!slot)
            failures_[name] = why;
        return slot.get();
    }

private:
    std::unique_ptr<Target> load(const std::string& name, std::string_view charset,
                                 std::string& why) const {
        for (const std::string& file : files_) {
            if (lowerAscii(codepageNameFromPath(file)) == name ||
                canonicalCharsetName(codepageNameFromPath(file)) == name)
                return read(file, why);
        }
        std::string path = folder_ + "/" + name + ".cp";
        if (std::filesystem::exists(path))
            return read(path, why);
        if (name == "iso-8859-1" || name == "ascii") {
            // The compiler's built-in identity maps; ASCII holds bytes 0-127 only.
            CodepageMap::Table words{};
            for (std::size_t b = 0; b < 256; ++b)
                words[b] =
                    name == "ascii" && b >= 0x80 ? kUndefinedWord : static_cast<std::uint32_t>(b);
            return targetFromWords(name, words);
        }
        why = "no map for \"" + std::string(charset) + "\" in " + folder_;
        return nullptr;
    }

    std::unique_ptr<Target> read(const std::string& path, std::string& why) const {
        std::ostringstream diag;
        std::unique_ptr<CodepageMap> map = readCodepageFile(path, diag);
        if (!map) {
            why = diag.str();
            return nullptr;
        }
        CodepageMap::Table words{};
        for (std::size_t b = 0; b < 256; ++b)
            words[b] = map->lookup(static_cast<std::uint8_t>(b));
        for (std::size_t b = 0; b < 0x80; ++b) {
            if ((words[b] & 0x7FFFFFFFu) != b) {
                why = "the map " + path +
                      " does not keep ASCII at bytes 0-127, which the PO syntax needs";
                return nullptr;
            }
        }
        return targetFromWords(map->name(), words);
    }

    std::string folder_;
    std::vector<std::string> files_;
    // Each map read once a process: --to auto tries them in two rounds.
    std::map<std::string, std::unique_ptr<Target>> cache_;
    std::map<std::string, std::string> failures_;
};

// A header field's value in one raw line: [begin, end) of the line's bytes.
struct FieldSpot {
    long line = 0; // 0: not found
    std::size_t begin = 0;
    std::size_t end = 0;
};

FieldSpot findField(const std::vector<SourceLine>& lines, const std::vector<long>& entryLines,
                    std::string_view key) {
    for (long number : entryLines) {
        std::string_view text = lines[static_cast<std::size_t>(number - 1)].text;
        std::size_t quote = text.find('"');
        if (quote == std::string_view::npos)
            continue;
        std::size_t at = text.find(key, quote);
        if (at == std::string_view::npos)
            continue;
        std::size_t begin = at + key.size();
        while (begin < text.size() && (text[begin] == ' ' || text[begin] == '\t'))
            ++begin;
        std::size_t end = begin;
        while (end < text.size() && text[end] != '"' &&
               !(text[end] == '\\' && end + 1 < text.size() && text[end + 1] == 'n'))
            end += text[end] == '\\' && end + 1 < text.size() ? std::size_t{2} : std::size_t{1};
        return {number, begin, end};
    }
    return {};
}

// How characters that a target lacks are replaced.
enum class SubstituteMode { Never, Missing, Always };

struct SubstitutionUse {
    std::string to;
    long count = 0;
    long line = 0;
    std::size_t column = 0;
};

// A character without a byte, where it stands in the source.
struct Miss {
    long line;
    std::size_t column;
    std::uint32_t codePoint;
    bool kept; // in text the archive holds
};

struct Conversion {
    std::string text;
    std::vector<Miss> misses;
    std::map<std::uint32_t, SubstitutionUse> substitutions;
    std::vector<std::uint32_t> keptCharacters; // non-ASCII, after substitution; ascending
    std::vector<std::uint64_t> keptSeen;       // a bit per code point in keptCharacters
    std::vector<Diagnostic> invalid;           // bytes that are no UTF-8
    bool displayNameFellBack = false;          // the endonym did not fit: the code instead
};

// The input, read once.
struct Input {
    std::string bytes;
    std::vector<SourceLine> lines;
    const Target* source = nullptr; // null: UTF-8
    std::vector<std::vector<long>> headers;
};

// The header edits of one conversion.
struct HeaderEdit {
    FieldSpot charset;
    FieldSpot language;
    long insertLine = 0; // a Language: field to add at the start of this line's string
    std::optional<std::string> displayName; // UTF-8
};

class Converter {
public:
    Converter(const Input& input, const SubstitutionTable& table) : input_(input), table_(table) {}

    // The characters beyond ASCII of the text the archive keeps, as the judge
    // tells it, ascending: what convert() gathers into every target without
    // substitutions, without writing any text.
    std::vector<std::uint32_t> keptCharacters(const Judge& judge, const HeaderEdit& edit) const {
        Conversion result;
        for (std::size_t i = 0; i < input_.lines.size(); ++i) {
            long number = static_cast<long>(i) + 1;
            LineRole role = judge.roleOf(number);
            // Of a header, only the Language: value is kept.
            if (role != LineRole::KeptText &&
                !(role == LineRole::HeaderText && edit.language.line == number))
                continue;
            std::string_view text = input_.lines[i].text;
            bool charset = edit.charset.line == number;
            for (std::size_t at = 0; at < text.size();) {
                if (charset && at == edit.charset.begin) {
                    at = edit.charset.end;
                    charset = false;
                    continue;
                }
                if (static_cast<unsigned char>(text[at]) < 0x80) {
                    ++at;
                    continue;
                }
                std::uint32_t codePoint = 0;
                std::size_t length = 1;
                if (input_.source) {
                    codePoint =
                        input_.source->words[static_cast<unsigned char>(text[at])] & 0x7FFFFFFFu;
                } else {
                    // Invalid UTF-8 keeps nothing.
                    length = std::max<std::size_t>(decodeUtf8(text, at, codePoint), 1);
                    if (length == 1) {
                        ++at;
                        continue;
                    }
                }
                if (role == LineRole::KeptText ||
                    (at >= edit.language.begin && at < edit.language.end))
                    keepCharacter(codePoint, result);
                at += length;
            }
        }
        std::sort(result.keptCharacters.begin(), result.keptCharacters.end());
        return std::move(result.keptCharacters);
    }

    // Converts every translation line of input into target; roles from judge.
    Conversion convert(const Target& target, SubstituteMode mode, const Judge& judge,
                       const HeaderEdit& edit, std::string_view charsetName) const {
        Conversion result;
        result.text.reserve(input_.bytes.size());
        for (std::size_t i = 0; i < input_.lines.size(); ++i) {
            long number = static_cast<long>(i) + 1;
            const SourceLine& line = input_.lines[i];
            LineRole role = judge.roleOf(number);
            if (role == LineRole::Other) {
                result.text += line.text;
            } else {
                convertLine(line.text, number, role, target, mode, edit, charsetName, result);
            }
            result.text += line.end;
        }
        // Gathered once each as met; in code-point order.
        std::sort(result.keptCharacters.begin(), result.keptCharacters.end());
        return result;
    }

private:
    void convertLine(std::string_view text, long number, LineRole role, const Target& target,
                     SubstituteMode mode, const HeaderEdit& edit, std::string_view charsetName,
                     Conversion& result) const {
        const FieldSpot* charset = edit.charset.line == number ? &edit.charset : nullptr;
        const FieldSpot* language =
            edit.displayName && edit.language.line == number ? &edit.language : nullptr;
        // Where a Language: field is added: right after the line's first quote.
        std::size_t insertAt = std::string_view::npos;
        if (edit.displayName && edit.insertLine == number &&
            text.find('"') != std::string_view::npos)
            insertAt = text.find('"') + 1;
        std::size_t at = 0;
        while (at < text.size()) {
            // Each field is replaced once, also where its value is empty.
            if (charset && at == charset->begin) {
                result.text += charsetName;
                at = charset->end;
                charset = nullptr;
                continue;
            }
            if (language && at == language->begin) {
                convertText(*edit.displayName, number, at + 1, true, target, mode, result);
                at = language->end;
                language = nullptr;
                continue;
            }
            if (edit.displayName && edit.insertLine == number && at > 0 && text[at - 1] == '"' &&
                text.find('"') == at - 1) {
                result.text += "Language: ";
                convertText(*edit.displayName, number, at + 1, true, target, mode, result);
                result.text += "\\n";
            }
            unsigned char byte = static_cast<unsigned char>(text[at]);
            if (byte < 0x80) {
                // ASCII stays: up to the next other byte or place of an edit.
                std::size_t end = at + 1;
                while (end < text.size() && static_cast<unsigned char>(text[end]) < 0x80 &&
                       !(charset && end == charset->begin) &&
                       !(language && end == language->begin) && end != insertAt)
                    ++end;
                result.text += text.substr(at, end - at);
                at = end;
                continue;
            }
            bool kept = role == LineRole::KeptText ||
                        (role == LineRole::HeaderText && edit.language.line == number &&
                         at >= edit.language.begin && at < edit.language.end);
            std::uint32_t codePoint = 0;
            std::size_t length = 1;
            if (input_.source) {
                codePoint = input_.source->words[byte] & 0x7FFFFFFFu;
            } else {
                length = decodeUtf8(text, at, codePoint);
                if (length == 0) {
                    char detail[64];
                    std::snprintf(detail, sizeof detail, "invalid UTF-8 sequence (byte 0x%02X)",
                                  byte);
                    result.invalid.push_back(
                        {number, at + 1, Severity::Error, detail, "invalid-utf8"});
                    result.text += kPlaceholder;
                    ++at;
                    continue;
                }
            }
            convertCharacter(codePoint, number, at + 1, kept, target, mode, result);
            at += length;
        }
        // An empty value at the very end of the line.
        if (charset && at == charset->begin)
            result.text += charsetName;
        if (language && at == language->begin)
            convertText(*edit.displayName, number, at + 1, true, target, mode, result);
    }

    // Converts UTF-8 text (a display name, a replacement) as if it stood at
    // column, inside a quoted string: a quote or backslash is escaped.
    void convertText(std::string_view text, long number, std::size_t column, bool kept,
                     const Target& target, SubstituteMode mode, Conversion& result) const {
        std::size_t at = 0;
        while (at < text.size()) {
            std::uint32_t codePoint = 0;
            std::size_t length = decodeUtf8(text, at, codePoint);
            if (length == 0) {
                codePoint = 0xFFFD;
                length = 1;
            }
            if (codePoint == '"' || codePoint == '\\')
                result.text += '\\';
            if (codePoint < 0x80)
                result.text += static_cast<char>(codePoint);
            else
                convertCharacter(codePoint, number, column, kept, target, mode, result);
            at += length;
        }
    }

    static void keepCharacter(std::uint32_t codePoint, Conversion& result) {
        std::size_t word = codePoint / 64;
        std::uint64_t bit = std::uint64_t{1} << (codePoint % 64);
        if (word >= result.keptSeen.size())
            result.keptSeen.resize(word + 1);
        if (!(result.keptSeen[word] & bit)) {
            result.keptSeen[word] |= bit;
            result.keptCharacters.push_back(codePoint);
        }
    }

    void convertCharacter(std::uint32_t codePoint, long number, std::size_t column, bool kept,
                          const Target& target, SubstituteMode mode, Conversion& result) const {
        bool fits = target.universal || target.byteFor(codePoint).has_value();
        if (mode == SubstituteMode::Always || (mode == SubstituteMode::Missing && !fits)) {
            auto found = table_.find(codePoint);
            if (found != table_.end() && canHold(target, found->second)) {
                SubstitutionUse& use = result.substitutions[codePoint];
                if (use.count++ == 0) {
                    use.to = found->second;
                    use.line = number;
                    use.column = column;
                }
                convertText(found->second, number, column, kept, target, SubstituteMode::Never,
                            result);
                return;
            }
        }
        if (!fits) {
            result.misses.push_back({number, column, codePoint, kept});
            result.text += kPlaceholder;
            return;
        }
        if (kept)
            keepCharacter(codePoint, result);
        result.text +=
            target.universal ? kPlaceholder : static_cast<char>(*target.byteFor(codePoint));
    }

public:
    // True when mode replaces codePoint by text that target holds.
    bool substitutes(const Target& target, SubstituteMode mode, std::uint32_t codePoint) const {
        if (mode == SubstituteMode::Never)
            return false;
        auto found = table_.find(codePoint);
        return found != table_.end() && canHold(target, found->second);
    }

    // True when every character of the UTF-8 text has a byte in target,
    // directly or, as mode allows, through its substitution.
    bool fits(const Target& target, SubstituteMode mode, std::string_view text) const {
        std::uint32_t codePoint = 0;
        for (std::size_t at = 0; at < text.size();) {
            std::size_t length = decodeUtf8(text, at, codePoint);
            if (length == 0)
                return false;
            at += length;
            if (target.universal || target.byteFor(codePoint))
                continue;
            auto found = table_.find(codePoint);
            if (mode == SubstituteMode::Never || found == table_.end() ||
                !canHold(target, found->second))
                return false;
        }
        return true;
    }

private:
    bool canHold(const Target& target, std::string_view text) const {
        if (target.universal)
            return true;
        std::uint32_t codePoint = 0;
        for (std::size_t at = 0; at < text.size();) {
            std::size_t length = decodeUtf8(text, at, codePoint);
            if (length == 0 || !target.byteFor(codePoint))
                return false;
            at += length;
        }
        return true;
    }

    const Input& input_;
    const SubstitutionTable& table_;
};

std::size_t keptMisses(const Conversion& conversion) {
    return static_cast<std::size_t>(std::count_if(conversion.misses.begin(),
                                                  conversion.misses.end(),
                                                  [](const Miss& miss) { return miss.kept; }));
}

// The text of a mapping file for words, one line per byte naming it.
std::string mapFileText(std::string_view description, const CodepageMap::Table& words) {
    std::string text = "# ";
    text += description;
    text += "\n# Written by convtranslations. Each line: the Unicode code point (-1: the byte\n"
            "# value itself), then 1 for a control code, which sets the word's high bit,\n"
            "# else 0. A byte that the map leaves undefined reads 65533 1.\n#\n";
    char line[64];
    for (std::size_t b = 0; b < 256; ++b) {
        std::uint32_t word = words[b];
        std::uint32_t codePoint = word & 0x7FFFFFFFu;
        unsigned flag = word >> 31;
        if (word == kUndefinedWord) {
            std::snprintf(line, sizeof line, "65533 1 # 0x%02X undefined\n",
                          static_cast<unsigned>(b));
            text += line;
            continue;
        }
        if (codePoint == b)
            std::snprintf(line, sizeof line, "-1 %u # 0x%02X ", flag, static_cast<unsigned>(b));
        else
            std::snprintf(line, sizeof line, "%u %u # 0x%02X ", static_cast<unsigned>(codePoint),
                          flag, static_cast<unsigned>(b));
        text += line;
        text += flag ? describeCharacter(codePoint).substr(0, 6) + " control"
                     : describeCharacter(codePoint);
        text += '\n';
    }
    return text;
}

// A map for exactly the characters given: ASCII below 128 (controls flagged
// as in the shipped maps), then the characters in code-point order.
CodepageMap::Table customWords(const std::vector<std::uint32_t>& characters) {
    CodepageMap::Table words{};
    for (std::uint32_t b = 0; b < 0x80; ++b)
        words[b] = b < 0x20 || b == 0x7F ? (b | 0x80000000u) : b;
    std::size_t next = 0x80;
    for (std::uint32_t c : characters)
        words[next++] = c;
    for (; next < 256; ++next)
        words[next] = kUndefinedWord;
    return words;
}

// The folder of the installed maps, found from the executable's own place,
// else the maps of the source tree it was built from.
std::string defaultCodepageFolder() {
    std::error_code error;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) {
        std::filesystem::path installed =
            self.parent_path().parent_path() / MKT_CODEPAGE_INSTALL_SUBDIR;
        if (std::filesystem::is_directory(installed, error))
            return installed.string();
    }
    return MKT_CODEPAGE_SOURCE_DIR;
}

using text::jsonString;

// --plurals: the entries appended after the last line of the file. For a
// plural entry with singular S, context C and forms F0 ... Fk-1, one entry
// per form i with the context "<04>i<04>C", the message ID S and the
// translation Fi; and once per file the rule, with the context "<04>", the
// message ID "Plural-Forms" and the header's Plural-Forms value.
struct AppendedEntry {
    std::string msgctxt;
    std::string msgid;
    std::string msgstr;
};

std::string formContext(std::size_t form, std::string_view context) {
    std::string text(1, kReservedMark);
    text += std::to_string(form);
    text += kReservedMark;
    text += context;
    return text;
}

std::vector<AppendedEntry> pluralEntries(const Judge& facts) {
    std::vector<AppendedEntry> entries;
    for (std::size_t i = 0; i < facts.entries().size(); ++i) {
        if (!facts.writesForms(i))
            continue;
        const PluralFacts& plural = facts.entries()[i].plural;
        if (entries.empty())
            entries.push_back(
                {std::string(1, kReservedMark), std::string(kRuleMsgid), facts.rule()});
        for (std::size_t form = 0; form < plural.forms.size(); ++form)
            entries.push_back(
                {formContext(form, plural.context), plural.singular, plural.forms[form].text});
    }
    return entries;
}

// A field as the reader takes it back: the four escapes it knows, every other
// byte as it is, on one line, or split over string lines where one line
// would pass the reader's limit (never inside an escape or before a UTF-8
// continuation byte, where it can be helped).
void writeField(std::string& out, std::string_view keyword, std::string_view text,
                std::string_view lineEnd) {
    std::string escaped;
    for (char c : text) {
        switch (c) {
        case '"':
            escaped += "\\\"";
            break;
        case '\\':
            escaped += "\\\\";
            break;
        case '\n':
            escaped += "\\n";
            break;
        case '\t':
            escaped += "\\t";
            break;
        default:
            escaped += c;
        }
    }
    constexpr std::size_t kRoom = 900;
    out += keyword;
    if (escaped.size() <= kRoom) {
        out += " \"" + escaped + '"';
        out += lineEnd;
        return;
    }
    out += " \"\"";
    out += lineEnd;
    for (std::size_t at = 0; at < escaped.size();) {
        std::size_t end = std::min(escaped.size(), at + kRoom);
        for (int back = 0; back < 4 && end < escaped.size() && end > at + 1 &&
                           (static_cast<unsigned char>(escaped[end]) & 0xC0) == 0x80;
             ++back)
            --end;
        // An escape's two bytes stay together: count the backslashes before.
        std::size_t slashes = 0;
        while (end - slashes > at && escaped[end - slashes - 1] == '\\')
            ++slashes;
        if (slashes % 2 == 1)
            --end;
        out += '"';
        out += std::string_view(escaped).substr(at, end - at);
        out += '"';
        out += lineEnd;
        at = end;
    }
}

std::string appendixText(const std::vector<AppendedEntry>& entries, std::string_view lineEnd) {
    std::string out;
    out += lineEnd;
    // "#~" also ends a fuzzy flag left pending at the end of the file.
    out += "#~ Written by convtranslations --plurals: the plural rule, then one entry per form";
    out += lineEnd;
    for (const AppendedEntry& entry : entries) {
        out += lineEnd;
        writeField(out, "msgctxt", entry.msgctxt, lineEnd);
        writeField(out, "msgid", entry.msgid, lineEnd);
        writeField(out, "msgstr", entry.msgstr, lineEnd);
    }
    return out;
}

using EntryMap = std::map<std::pair<std::string, std::string>, std::string>;

EntryMap entryMap(const LanguageCatalog& catalog) {
    EntryMap map;
    for (std::int32_t i = 0; i < catalog.entryCount(); ++i) {
        const CatalogEntry* entry = catalog.entryAt(i);
        map[{std::string(*entry->msgid), entry->msgctxt ? std::string(*entry->msgctxt) : ""}] =
            std::string(*entry->msgstr);
    }
    return map;
}

// Reads base and base with the appendix through the compiler's reader: every
// entry of base reads the same, and each appended entry is stored as
// written, or left out as redundant with its message ID's entry without
// context of the same text (which a lookup then finds). Empty when so, else
// what differs.
std::string checkReadBack(const std::string& base, const std::string& full,
                          const std::vector<AppendedEntry>& appended) {
    Judge ignoredBase(static_cast<std::size_t>(std::count(base.begin(), base.end(), '\n')) + 1);
    Judge ignoredFull(static_cast<std::size_t>(std::count(full.begin(), full.end(), '\n')) + 1);
    std::unique_ptr<LanguageCatalog> before, after;
    if (!judgeBytes(base, ignoredBase, &before) || !judgeBytes(full, ignoredFull, &after))
        return "could not read the output back through a temporary file";
    EntryMap a = entryMap(*before);
    EntryMap b = entryMap(*after);
    for (const auto& [key, text] : a) {
        auto found = b.find(key);
        if (found == b.end() || found->second != text)
            return "the entry " + key.first + " reads otherwise once the entries are appended " +
                   "(does the last line end inside a string without a line feed?)";
        b.erase(found);
    }
    for (const AppendedEntry& entry : appended) {
        auto found = b.find({entry.msgid, entry.msgctxt});
        if (found != b.end() && found->second == entry.msgstr) {
            b.erase(found);
            continue;
        }
        auto plain = a.find({entry.msgid, std::string()});
        if (found == b.end() && plain != a.end() && plain->second == entry.msgstr)
            continue;
        return "the appended entry of \"" + entry.msgid + "\" does not read back as written";
    }
    if (!b.empty())
        return "the appended entries read back as more entries than written";
    return {};
}

// What the files of one command line share, each loaded when a file first
// needs it and at most once a process: the folder of maps (found from the
// executable's place only when --codepages is not given), the maps read from
// it, and the substitution table.
class Resources {
public:
    explicit Resources(const Options& options) : options_(options) {}

    MapShelf& shelf() {
        if (!shelf_)
            shelf_.emplace(options_.codepages ? *options_.codepages : defaultCodepageFolder(),
                           options_.maps);
        return *shelf_;
    }

    // The built-in table (--substitute) with the project's (--substitutions)
    // over it; nothing after adding the table reader's messages to errors.
    const SubstitutionTable* substitutions(std::string& errors) {
        if (!tableLoaded_) {
            tableLoaded_ = true;
            if (options_.substitute)
                table_ = builtinSubstitutions();
            if (options_.substitutions) {
                std::ostringstream diag;
                tableRead_ = readSubstitutions(*options_.substitutions, table_, diag);
                tableErrors_ = diag.str();
            }
        }
        if (!tableRead_) {
            errors += tableErrors_;
            return nullptr;
        }
        return &table_;
    }

private:
    const Options& options_;
    std::optional<MapShelf> shelf_;
    bool tableLoaded_ = false;
    bool tableRead_ = true;
    SubstitutionTable table_;
    std::string tableErrors_;
};

class Run {
public:
    Run(const Options& options, Resources& resources, std::ostream& out, std::ostream& err)
        : options_(options), resources_(resources), out_(out), err_(err) {}

    int run() {
        bool converted = convertFile();
        report();
        return converted ? kStatusConverted : kStatusFailed;
    }

private:
    void error(std::string text, std::string code, long line = 0, std::size_t column = 0) {
        diagnostics_.push_back({line, column, Severity::Error, std::move(text), std::move(code)});
    }
    void note(std::string text, std::string code, long line = 0, std::size_t column = 0) {
        diagnostics_.push_back({line, column, Severity::Note, std::move(text), std::move(code)});
    }

    bool convertFile() {
        std::ifstream file(options_.input, std::ios::binary);
        if (!file) {
            error("cannot open the file", "io");
            return false;
        }
        std::ostringstream contents;
        contents << file.rdbuf();
        if (file.bad()) {
            error("reading the file failed", "io");
            return false;
        }
        input_.bytes = contents.str();
        input_.lines = splitLines(input_.bytes);

        Judge original(input_.lines.size(), options_.plurals);
        if (!judgeFile(options_.input, original)) {
            error("reading the file failed", "io");
            return false;
        }
        input_.headers = original.headerLines();
        if (input_.headers.empty()) {
            error("the file has no header entry that mktranslations reads (a fuzzy or empty "
                  "header is left out), so there is no charset= to name the map",
                  "no-header");
            return false;
        }
        if (options_.plurals && !checkPlurals(original))
            return false;
        // --plurals alone: the file stays in its charset, byte for byte.
        if (options_.plurals && options_.to.empty() && options_.maps.empty()) {
            if (!writeOutput(input_.bytes, original))
                return false;
            chosen_ = original.charset;
            note("copied into " + options_.output, "converted");
            return true;
        }
        MapShelf& shelf = resources_.shelf();
        std::string why;
        const Target* source = nullptr;
        if (!isUtf8CharsetName(original.charset)) {
            if (original.charset.empty()) {
                error("the header has no charset= field", "no-charset");
                return false;
            }
            source = shelf.find(original.charset, why);
            if (!source) {
                error("the input's charset \"" + original.charset + "\" has no map: " + why,
                      "unknown-charset");
                return false;
            }
            input_.source = source;
        }

        const SubstitutionTable* tableRead = resources_.substitutions(rawErrors_);
        if (!tableRead)
            return false;
        const SubstitutionTable& table = *tableRead;
        SubstituteMode mode = table.empty() ? SubstituteMode::Never : SubstituteMode::Missing;

        HeaderEdit edit;
        for (const std::vector<long>& header : input_.headers) {
            if (edit.charset.line == 0)
                edit.charset = findField(input_.lines, header, "charset=");
            if (edit.language.line == 0)
                edit.language = findField(input_.lines, header, "Language:");
        }
        if (edit.charset.line == 0) {
            error("the header has no charset= field", "no-charset");
            return false;
        }
        // The original judge knows which lines are the Language: value only
        // through edit, so it stays fixed from here on.
        std::string code = languageCodeFromPath(options_.output);
        std::string_view language = code;
        Converter converter(input_, table);

        const Target* target = nullptr;
        std::unique_ptr<Target> custom; // the map made for --to custom
        std::optional<Conversion> result;
        std::optional<std::string> cpOut = options_.cpOut;
        std::string to = options_.to;
        if (to.empty() && !options_.maps.empty())
            to = codepageNameFromPath(options_.maps.front());
        if (to.empty()) {
            error("no target charset: give --to CHARSET, auto or custom", "usage");
            return false;
        }
        // An input already in the target keeps its own spelling of the name
        // (the compiler compares names with case folded), so it is copied.
        auto charsetFor = [&](const Target& chosen) {
            if (cpOut)
                return codepageNameFromPath(*cpOut);
            return lowerAscii(original.charset) == chosen.name ? original.charset : chosen.name;
        };
        std::optional<std::string> displayName = chooseDisplayName(code);
        const bool autoName = options_.displayName == "auto";
        auto judged = [&](const Target& chosen, SubstituteMode how,
                          const std::optional<std::string>& name, bool always = false) {
            HeaderEdit current = edit;
            // An endonym that the target cannot hold gives way to the code.
            bool fellBack = autoName && name && !converter.fits(chosen, how, *name);
            setDisplayName(current, fellBack ? std::optional<std::string>(code) : name);
            Conversion conversion =
                converter.convert(chosen, how, original, current, charsetFor(chosen));
            conversion.displayNameFellBack = fellBack;
            if (!always && conversion.misses.empty())
                return conversion;
            // Conversion changes lengths and texts: the converted text decides
            // what the archive keeps.
            Judge again(input_.lines.size(), options_.plurals);
            if (!judgeBytes(conversion.text, again)) {
                error("could not judge the converted text through a temporary file", "io");
                return conversion;
            }
            Conversion judgedConversion =
                converter.convert(chosen, how, again, current, charsetFor(chosen));
            judgedConversion.displayNameFellBack = fellBack;
            return judgedConversion;
        };

        if (to == "custom") {
            if (!cpOut) {
                std::filesystem::path beside =
                    std::filesystem::path(options_.output).parent_path() /
                    ("custom-" + code + ".cp");
                cpOut = beside.string();
            }
            Target gather;
            gather.universal = true;
            gather.name = codepageNameFromPath(*cpOut);
            SubstituteMode how = table.empty() ? SubstituteMode::Never : SubstituteMode::Always;
            Conversion gathered = judged(gather, how, displayName, true);
            if (!gathered.invalid.empty()) {
                // Reported against the gathering target, which holds every character.
                target = &gather;
                result = std::move(gathered);
            } else if (gathered.keptCharacters.size() > 128) {
                error("the kept translations use " +
                          std::to_string(gathered.keptCharacters.size()) +
                          " characters beyond ASCII; a custom map holds at most 128",
                      "custom-too-large");
                return false;
            } else {
                custom = targetFromWords(gather.name, customWords(gathered.keptCharacters));
                target = custom.get();
                result = judged(*target, how, displayName, true);
            }
        } else if (to == "auto") {
            std::vector<std::string_view> candidates = preferredMapsFor(language);
            for (std::string_view name : shippedMapNames())
                if (std::find(candidates.begin(), candidates.end(), name) == candidates.end())
                    candidates.push_back(name);
            std::vector<SubstituteMode> modes = {SubstituteMode::Never};
            if (mode != SubstituteMode::Never)
                modes.push_back(mode);
            // Screened on the original reading first: a map that lacks a
            // character of a kept translation is judged no further.
            const std::vector<std::uint32_t> keptBefore = converter.keptCharacters(original, edit);
            // How many distinct kept characters the candidate lacks.
            auto lacking = [&](const Target& candidate, SubstituteMode how) {
                std::size_t count = 0;
                for (std::uint32_t c : keptBefore)
                    if (!candidate.byteFor(c) && !converter.substitutes(candidate, how, c))
                        ++count;
                return count;
            };
            std::size_t closestLacking = 0;
            const Target* closest = nullptr;
            SubstituteMode closestMode = SubstituteMode::Never;
            for (SubstituteMode how : modes) {
                for (std::string_view name : candidates) {
                    const Target* candidate = shelf.find(name, why);
                    if (!candidate)
                        continue;
                    std::size_t count = lacking(*candidate, how);
                    if (!closest || count < closestLacking) {
                        closestLacking = count;
                        closest = candidate;
                        closestMode = how;
                    }
                    if (count > 0)
                        continue;
                    Conversion conversion = judged(*candidate, how, displayName);
                    if (keptMisses(conversion) == 0) {
                        target = candidate;
                        result = std::move(conversion);
                        break;
                    }
                }
                if (target)
                    break;
            }
            if (!target) {
                if (!closest) {
                    error("no map found in " + shelf.folder(), "no-map");
                    return false;
                }
                result = judged(*closest, closestMode, displayName);
                std::set<std::uint32_t> missing;
                for (const Miss& miss : result->misses)
                    if (miss.kept)
                        missing.insert(miss.codePoint);
                error("no map holds every character of the kept translations; the closest, " +
                          closest->name + ", lacks " + std::to_string(missing.size()) +
                          (missing.size() == 1 ? " character" : " characters"),
                      "no-map-fits");
                target = closest;
            } else {
                note("--to auto chose " + target->name, "auto-chosen");
            }
        } else {
            target = shelf.find(to, why);
            if (!target) {
                error(why, "unknown-charset");
                return false;
            }
            result = judged(*target, mode, displayName);
        }

        bool failed = false;
        for (const Diagnostic& invalid : result->invalid) {
            diagnostics_.push_back(invalid);
            failed = true;
        }
        std::string targetName = charsetFor(*target);
        for (const Miss& miss : result->misses) {
            // A note that --quiet would not show is not made.
            if (!miss.kept && options_.quiet)
                continue;
            std::string what =
                describeCharacter(miss.codePoint) + " has no byte in " + target->name;
            if (miss.kept) {
                error(what, "unmappable", miss.line, miss.column);
                failed = true;
            } else {
                note(what + "; written as \"?\" in text that the archive does not hold",
                     "unmappable-dropped", miss.line, miss.column);
            }
        }
        if (result->displayNameFellBack)
            note("the language's own name \"" + displayName.value_or("") + "\" has no bytes in " +
                     target->name + "; the display name is the code \"" + code + "\"",
                 "display-name-code", edit.language.line ? edit.language.line : edit.charset.line);
        for (const auto& [codePoint, use] : result->substitutions) {
            note(describeCharacter(codePoint) + " written as \"" + use.to + "\" (" +
                     std::to_string(use.count) + (use.count == 1 ? " time)" : " times)"),
                 "substituted", use.line, use.column);
        }
        const Judge* facts = &original;
        for (const EntryFacts& entry : facts->entries()) {
            if (entry.kept && entry.nonAsciiId && entry.idLine > 0)
                note("the message ID is not ASCII: the archive keeps it and every language is "
                     "looked "
                     "up by these bytes",
                     "non-ascii-msgid", entry.idLine);
        }
        if (failed || hasErrors())
            return false;

        Judge converted(input_.lines.size(), options_.plurals);
        if (options_.plurals && !judgeBytes(result->text, converted)) {
            error("could not read the converted text back through a temporary file", "io");
            return false;
        }
        if (!writeOutput(result->text, converted))
            return false;
        if (cpOut) {
            std::string description = to == "custom"
                                          ? "A map made by convtranslations --to custom for " +
                                                options_.input + ", to Unicode."
                                          : "The map " + target->name + " to Unicode.";
            if (!replaceWith(*cpOut, mapFileText(description, target->words))) {
                error("could not write " + *cpOut, "io");
                return false;
            }
        }
        chosen_ = targetName;
        note("converted to " + targetName + " into " + options_.output, "converted");
        return true;
    }

    // Writes text, with --plurals the entries appended that facts (text's
    // own reading) gives. False after reporting.
    bool writeOutput(const std::string& text, const Judge& facts) {
        std::string output = text;
        std::size_t plurals = 0;
        if (options_.plurals) {
            std::vector<AppendedEntry> appended = pluralEntries(facts);
            if (!appended.empty()) {
                std::string_view lineEnd = input_.lines.empty() || input_.lines.front().end.empty()
                                               ? "\n"
                                               : input_.lines.front().end;
                if (!output.empty() && output.back() != '\n')
                    output += lineEnd;
                output += appendixText(appended, lineEnd);
                std::string problem = checkReadBack(text, output, appended);
                if (!problem.empty()) {
                    error(problem + "; nothing written", "plural-read-back");
                    return false;
                }
                for (std::size_t i = 0; i < facts.entries().size(); ++i)
                    plurals += facts.writesForms(i) ? std::size_t{1} : std::size_t{0};
                note("the rule and the forms of " + std::to_string(plurals) +
                         (plurals == 1 ? " plural entry" : " plural entries") + " appended (" +
                         std::to_string(appended.size()) + " entries)",
                     "plurals-appended");
            }
        }
        if (!replaceWith(options_.output, output)) {
            error("could not write " + options_.output, "io");
            return false;
        }
        return true;
    }

    // --plurals: what keeps the forms of the kept plural entries from being
    // written, reported at its place. False when something is an error.
    bool checkPlurals(const Judge& facts) {
        long firstPlural = 0;
        for (const EntryFacts& entry : facts.entries())
            if (entry.kept && entry.plural.plural && firstPlural == 0)
                firstPlural = entry.idLine;
        if (firstPlural == 0)
            return true;
        if (facts.rule().empty()) {
            note("the file has plural entries (the first at line " + std::to_string(firstPlural) +
                     ") but no Plural-Forms in its header: no forms are written, and a loader "
                     "shows the last form for every count",
                 "no-plural-forms");
            return true;
        }
        bool good = true;
        mkt_plural_error refusal{};
        const std::string& rule = facts.rule();
        if (mkt_plural_compile(rule.data(), rule.size(), nullptr, 0, &refusal) == 0) {
            auto [line, column] = rulePlace(facts, refusal.column);
            error("the Plural-Forms rule is refused: " + std::string(refusal.message) +
                      " (a loader could not evaluate it)",
                  "plural-rule", line, column);
            good = false;
        }
        // A lookup takes the singular and the context: two plural entries
        // that share both cannot both be found.
        std::map<std::pair<std::string_view, std::string_view>, long> singulars;
        for (std::size_t i = 0; i < facts.entries().size(); ++i) {
            const EntryFacts& entry = facts.entries()[i];
            const PluralFacts& plural = entry.plural;
            if (!entry.kept)
                continue;
            if (facts.writesForms(i)) {
                auto [first, added] =
                    singulars.try_emplace({plural.singular, plural.context}, plural.singularLine);
                if (!added) {
                    error("the plural entry of line " + std::to_string(first->second) +
                              " has the same singular and context: a lookup by them cannot tell "
                              "the two apart",
                          "plural-duplicate", plural.singularLine);
                    good = false;
                }
            }
            if (plural.reservedLine != 0) {
                error("the context holds the byte 0x04, which begins the reserved contexts of "
                      "the plural forms (was the file prepared by --plurals already?)",
                      "reserved-context", plural.reservedLine, plural.reservedColumn);
                good = false;
            }
            if (!plural.plural)
                continue;
            if (plural.misindexedLine != 0) {
                error("expected msgstr[" +
                          std::to_string(std::find_if(plural.forms.begin(), plural.forms.end(),
                                                      [&](const PluralForm& form) {
                                                          return form.line == plural.misindexedLine;
                                                      }) -
                                         plural.forms.begin()) +
                          "]: the forms of a plural entry are msgstr[0], msgstr[1], ... in order",
                      "plural-index", plural.misindexedLine);
                good = false;
                continue;
            }
            std::size_t longest = formContext(plural.forms.size() - 1, plural.context).size();
            if (longest > kPoTextLimit) {
                error("the context of the last plural form would hold " + std::to_string(longest) +
                          " characters, more than " + std::to_string(kPoTextLimit) +
                          " (the context and 2 + its index's digits)",
                      "plural-context-too-long",
                      plural.contextLine != 0 ? plural.contextLine : plural.singularLine);
                good = false;
                continue;
            }
            if (plural.singular.empty()) {
                note("the plural entry has an empty msgid: its forms are not written",
                     "plural-not-written", plural.singularLine);
                continue;
            }
            for (std::size_t form = 0; form < plural.forms.size(); ++form) {
                if (!plural.forms[form].text.empty())
                    continue;
                note("msgstr[" + std::to_string(form) +
                         "] is empty, which the archive cannot hold: none of the entry's forms "
                         "are written, and a loader shows its last form for every count",
                     "plural-not-written", plural.forms[form].line);
                break;
            }
        }
        return good;
    }

    // The line and column of the rule's byte column in the header lines.
    std::pair<long, std::size_t> rulePlace(const Judge& facts, std::size_t column) const {
        const std::vector<long>& header = facts.ruleLines();
        FieldSpot spot = findField(input_.lines, header, "Plural-Forms:");
        if (spot.line == 0)
            return {header.empty() ? 0 : header.front(), 0};
        std::vector<std::string_view> lines;
        for (long number : header)
            if (number >= spot.line)
                lines.push_back(input_.lines[static_cast<std::size_t>(number - 1)].text);
        auto [index, offset] = rawPlaceOf(lines, {0, spot.begin}, column - 1);
        std::size_t first = static_cast<std::size_t>(
            std::find(header.begin(), header.end(), spot.line) - header.begin());
        return {header[first + index], offset + 1};
    }

    // The display name to write, UTF-8, for the option's value.
    std::optional<std::string> chooseDisplayName(const std::string& code) {
        if (!options_.displayName)
            return std::nullopt;
        if (*options_.displayName != "auto")
            return *options_.displayName;
        std::string key = lowerAscii(code);
        std::replace(key.begin(), key.end(), '-', '_');
        std::size_t at = key.find('@');
        if (at != std::string::npos) {
            std::string modifier = key.substr(at + 1);
            key = key.substr(0, at) + (modifier == "latin"      ? "_latn"
                                       : modifier == "cyrillic" ? "_cyrl"
                                                                : "");
        }
        for (;;) {
            if (std::optional<std::string_view> name = findEndonym(key))
                return std::string(*name);
            std::size_t cut = key.rfind('_');
            if (cut == std::string::npos)
                break;
            key.resize(cut);
        }
        note("no endonym known for the language code \"" + code +
                 "\"; the display name stays as it is",
             "no-endonym");
        return std::nullopt;
    }

    void setDisplayName(HeaderEdit& edit, const std::optional<std::string>& name) {
        edit.displayName = name;
        if (name && edit.language.line == 0)
            edit.insertLine = edit.charset.line;
    }

    bool hasErrors() const {
        return std::any_of(diagnostics_.begin(), diagnostics_.end(),
                           [](const Diagnostic& d) { return d.severity == Severity::Error; });
    }

    void report() {
        sortByPlace(diagnostics_);
        if (options_.json) {
            writeJson();
            return;
        }
        // One write: standard error is unbuffered, and a refused CJK
        // catalog gives thousands of lines.
        std::string text = rawErrors_;
        for (const Diagnostic& d : diagnostics_) {
            if (options_.quiet && d.severity == Severity::Note)
                continue;
            text += options_.input;
            if (d.line > 0) {
                text += ':' + std::to_string(d.line);
                if (d.column > 0)
                    text += ':' + std::to_string(d.column);
            }
            text += d.severity == Severity::Error ? ": error: " : ": note: ";
            text += d.text;
            text += " [" + d.code + "]\n";
        }
        err_ << text;
    }

    void writeJson() {
        out_ << "{\"input\": " << jsonString(options_.input)
             << ", \"output\": " << jsonString(options_.output)
             << ", \"converted\": " << (chosen_.empty() ? "false" : "true")
             << ", \"charset\": " << (chosen_.empty() ? std::string("null") : jsonString(chosen_))
             << ", \"diagnostics\": [";
        const char* separator = "";
        if (!rawErrors_.empty()) {
            out_ << "{\"severity\": \"error\", \"code\": \"substitution-table\", \"message\": "
                 << jsonString(rawErrors_) << "}";
            separator = ", ";
        }
        for (const Diagnostic& d : diagnostics_) {
            if (options_.quiet && d.severity == Severity::Note)
                continue;
            out_ << separator << "{\"file\": " << jsonString(options_.input);
            if (d.line > 0)
                out_ << ", \"line\": " << d.line;
            if (d.column > 0)
                out_ << ", \"column\": " << d.column;
            out_ << ", \"severity\": \"" << (d.severity == Severity::Error ? "error" : "note")
                 << "\", \"code\": \"" << d.code << "\", \"message\": " << jsonString(d.text)
                 << "}";
            separator = ", ";
        }
        out_ << "]}\n";
    }

    const Options& options_;
    Resources& resources_;
    std::ostream& out_;
    std::ostream& err_;
    Input input_;
    std::vector<Diagnostic> diagnostics_;
    std::string rawErrors_; // whole lines from the substitution table's reader
    std::string chosen_;
};

int usageError(std::ostream& err, const std::string& text) {
    err << "convtranslations: " << text << "\nTry \"convtranslations --help\".\n";
    return kStatusUsage;
}

// What is wrong with --map and --cp-out, if anything.
std::optional<std::string> mapOptionProblem(const Options& options) {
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
    if (!lowerAscii(options.output).ends_with("po"))
        return "the output \"" + options.output +
               "\" does not end in \"po\", so mktranslations would not read it";
    if (std::filesystem::path(options.input).lexically_normal() ==
        std::filesystem::path(options.output).lexically_normal())
        return std::string("the output must not be the input");
    return std::nullopt;
}

// -d DIR: each input converted into DIR under its own file name, as one run
// with -o DIR/NAME would convert it, one after the other; the maps and the
// substitution table are read once for all. The whole command line is
// checked first, so that wrong usage converts nothing. The status is the
// worst of the files'.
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
    const bool custom =
        options.to == "custom" || (options.to.empty() && !options.maps.empty() &&
                                   codepageNameFromPath(options.maps.front()) == "custom");
    std::vector<Options> files;
    std::set<std::string> outputs;
    std::set<std::string> customMaps;
    for (const std::string& input : inputs) {
        Options file = options;
        file.outputDir.reset();
        file.input = input;
        // The input's own file name, never a path from anywhere else.
        file.output =
            (std::filesystem::path(*options.outputDir) / std::filesystem::path(input).filename())
                .string();
        if (std::optional<std::string> problem = outputProblem(file))
            return usageError(err, *problem);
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
        worst = std::max(worst, Run(file, resources, out, err).run());
        out.flush();
        err.flush();
    }
    return worst;
}

} // namespace

int runConvert(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
    Options options;
    bool help = false;
    bool version = false;
    std::vector<std::string> inputs;
    auto usage = [&](const std::string& text) { return usageError(err, text); };
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i];
        std::optional<std::string> attached;
        if (argument.starts_with("--")) {
            std::size_t equals = argument.find('=');
            if (equals != std::string::npos) {
                attached = argument.substr(equals + 1);
                argument.resize(equals);
            }
        }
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
        std::string text;
        if (argument == "-o" || argument == "--output" || argument == "--to" ||
            argument == "--codepages" || argument == "--map" || argument == "--substitutions" ||
            argument == "--cp-out" || argument == "--display-name" || argument == "-d" ||
            argument == "--output-dir") {
            if (!value(text))
                return usage("option \"" + argument + "\" needs a value");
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
            else
                options.displayName = text;
            continue;
        }
        if (attached)
            return usage("option \"" + argument + "\" takes no value");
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
        else if (argument.size() > 1 && argument[0] == '-')
            return usage("unknown option \"" + argument + "\"");
        else
            inputs.push_back(argument);
    }
    if (help) {
        out << kUsage;
        out.flush();
        return out ? kStatusConverted : kStatusFailed;
    }
    if (version) {
        out << "convtranslations (mktranslations) " << MKT_VERSION_STRING << '\n';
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
    int status = Run(options, resources, out, err).run();
    out.flush();
    return status;
}

} // namespace mkt::conv
