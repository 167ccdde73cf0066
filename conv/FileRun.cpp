// The conversion: read the PO file through the compiler's own reader to learn
// which lines hold translations and which of those the archive keeps, rewrite
// those lines' characters into the target charset, judge the result through
// the reader again, and write the file and its map only when every kept
// character found a byte.
#include "conv/FileRun.h"

#include "codepage/CodepageReader.h"
#include "conv/CharsetNames.h"
#include "conv/Compose.h"
#include "conv/ConvertRun.h"
#include "conv/Endonyms.h"
#include "conv/FuzzyHeader.h"
#include "conv/MapFile.h"
#include "conv/PluralAppendix.h"
#include "conv/VisualOrder.h"
#include "platform/ReplaceFile.h"
#include "po/PoReader.h"
#include "text/CharacterNames.h"
#include "text/Utf8.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <vector>

namespace mkt::conv {

namespace {

void setDisplayName(HeaderEdit& edit, const std::optional<std::string>& name) {
    edit.displayName = name;
    if (name && edit.language.line == 0)
        edit.insertLine = edit.charset.line;
}

// Where a kept character without a byte occurs: how often, and first.
struct MissPlaces {
    std::size_t count = 0;
    long line = 0;
    std::size_t column = 0;
};

// The refusal stops at a bound: a CJK catalog lacks thousands of characters
// in tens of thousands of places.
constexpr std::size_t kListedCharacters = 20;

// One error per character at its first place, with its count when it occurs
// more than once, for the first characters in the order of those places;
// then, when a line stands for more than one place or characters are left
// out, a line about the file that counts them all.
void reportUnmappable(ConvReport& report, const std::map<std::uint32_t, MissPlaces>& unmappable,
                      std::size_t places, const std::string& target) {
    std::vector<std::pair<std::uint32_t, const MissPlaces*>> order;
    order.reserve(unmappable.size());
    for (const auto& [codePoint, seen] : unmappable)
        order.emplace_back(codePoint, &seen);
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) {
        return std::pair(a.second->line, a.second->column) <
               std::pair(b.second->line, b.second->column);
    });
    const std::size_t listed = std::min(order.size(), kListedCharacters);
    for (std::size_t i = 0; i < listed; ++i) {
        const auto& [codePoint, seen] = order[i];
        std::string what = text::describeCharacter(codePoint) + " has no byte in " + target;
        if (seen->count > 1)
            what += " (" + std::to_string(seen->count) + " times; the first here)";
        report.error(what, Code::Unmappable, seen->line, seen->column);
    }
    if (places == listed)
        return;
    std::string summary = std::to_string(order.size()) +
                          (order.size() == 1 ? " character" : " characters") + " in " +
                          std::to_string(places) + " places of the kept translations " +
                          (order.size() == 1 ? "has" : "have") + " no byte in " + target;
    if (listed < order.size())
        summary += "; the first " + std::to_string(listed) + " are listed";
    report.error(summary, Code::Unmappable);
}

} // namespace

// What one conversion works from, and the target it chose.
struct FileRun::Plan {
    Plan(const Judge& judge, const Converter& usedConverter)
        : original(judge), converter(usedConverter) {}

    const Judge& original;
    const Converter& converter;
    SubstituteMode mode = SubstituteMode::Never; // for a named target or --to auto
    bool substitutions = false;                  // the table is not empty
    HeaderEdit edit;
    std::string code; // the output's language code
    std::string to;
    std::optional<std::string> cpOut;
    std::optional<std::string> displayName;
    bool autoName = false;

    // What --to auto does past every map: convert (also into a custom map),
    // keep the text in UTF-8, or leave the file out.
    enum class Route { Convert, KeepUtf8, Skip } route = Route::Convert;

    const Target* target = nullptr;
    std::unique_ptr<Target> custom; // the map made for --to custom
    std::optional<Conversion> result;

    // An input already in the target keeps its own spelling of the name
    // (the compiler compares names with case folded), so it is copied.
    std::string charsetFor(const Target& chosen) const {
        if (cpOut)
            return codepageNameFromPath(*cpOut);
        return lowerAscii(original.charset) == chosen.name ? original.charset : chosen.name;
    }
};

int FileRun::run() {
    bool converted = convertFile();
    // With --json the document may have gone out already, just before the
    // output was put in place.
    if (!reported_)
        report_.write({options_.input, options_.output, chosen_}, options_.json, options_.quiet,
                      out_, err_);
    return converted ? kStatusConverted : kStatusFailed;
}

void FileRun::prepare(Prepared& prepared) {
    prepared_ = &prepared;
    if (!convertFile())
        prepared.outcome = Prepared::Outcome::Failed;
    prepared.report = std::move(report_);
    prepared_ = nullptr;
}

Prepared prepareInMemory(const Options& options, Resources& resources) {
    std::ostream none(nullptr);
    Prepared prepared;
    FileRun(options, resources, none, none).prepare(prepared);
    return prepared;
}

bool FileRun::settle(const std::string& charset, const std::string& note) {
    if (!options_.json)
        return true;
    chosen_ = charset;
    report_.note(note, Code::Converted);
    report_.write({options_.input, options_.output, chosen_}, true, options_.quiet, out_, err_);
    reported_ = true;
    out_.flush();
    if (out_)
        return true;
    // The document said "converted", but nobody read it: nothing is put in
    // place, and the run fails.
    return false;
}

bool FileRun::written(bool ok, const std::string& charset, const std::string& note) {
    if (ok && !options_.json) {
        chosen_ = charset;
        report_.note(note, Code::Converted);
    }
    return ok;
}

bool FileRun::writeFile(const std::string& path, const std::string& text,
                        const std::function<bool()>& beforeRename) {
    // In memory the output is kept and a map is known by its words.
    if (prepared_) {
        if (path == options_.output)
            prepared_->text = text;
        return !beforeRename || beforeRename();
    }
    // The folders of the path are made, as mkdir -p makes them, and those
    // made are removed again when the file is not written.
    std::vector<std::filesystem::path> made;
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    for (std::filesystem::path up = folder;
         !up.empty() && !std::filesystem::exists(up, error) && !error; up = up.parent_path())
        made.push_back(up);
    if (!made.empty() && !std::filesystem::create_directories(folder, error) && error) {
        report_.error("could not create the folder " + folder.string() + ": " + error.message(),
                      Code::Io);
        return false;
    }
    int failure = 0;
    if (replaceFile(
            path, [&](const WritePiece& write) { return write(text); }, &failure, beforeRename))
        return true;
    for (const std::filesystem::path& empty : made)
        std::filesystem::remove(empty, error);
    // No reason: beforeRename said no, and whoever decided so has said why
    // (a map that could not be written, a --json document nobody read).
    if (failure == 0)
        return false;
    std::string why = "could not write " + path +
                      (failure != 0 ? ": " + std::string(std::strerror(failure)) : "");
    // After the --json document only standard error is left to say it.
    if (reported_)
        err_ << options_.input << ": error: " << why << " [io]\n";
    else
        report_.error(why, Code::Io);
    return false;
}

bool FileRun::readInput() {
    std::ifstream file(options_.input, std::ios::binary);
    if (!file) {
        report_.error("cannot open the file", Code::Io);
        return false;
    }
    std::ostringstream contents;
    contents << file.rdbuf();
    if (file.bad()) {
        report_.error("reading the file failed", Code::Io);
        return false;
    }
    input_.bytes = contents.str();
    input_.lines = splitLines(input_.bytes);
    return true;
}

// The kept translations of the input, read as UTF-8, in visual order.
bool FileRun::putInVisualOrder(const Judge& original) {
    if (!text::isUtf8Charset(original.charset)) {
        // Text in an 8-bit charset without right-to-left characters has
        // nothing to reorder; other such text is refused.
        if (!findSource(original))
            return false;
        for (std::size_t i = 0; i < input_.lines.size(); ++i) {
            if (original.roleOf(static_cast<long>(i) + 1) != LineRole::KeptText)
                continue;
            std::vector<std::uint32_t> characters;
            for (char byte : input_.lines[i].text)
                characters.push_back(input_.source->words[static_cast<unsigned char>(byte)] &
                                     0x7FFFFFFFu);
            if (!hasRightToLeft(characters))
                continue;
            report_.error("--visual-order reorders UTF-8 text only; the input's charset is \"" +
                              original.charset + "\" and it holds right-to-left text",
                          Code::VisualOrderCharset);
            return false;
        }
        return true;
    }
    VisualSettings settings;
    settings.direction = paragraphFor(languageCodeFromPath(options_.output), options_.paragraph);
    settings.shape = options_.shape;
    std::optional<std::string> visual = visualOrderText(input_.lines, original, settings);
    if (!visual) {
        report_.error("FriBidi could not reorder the text", Code::VisualOrder);
        return false;
    }
    input_.bytes = std::move(*visual);
    input_.lines = splitLines(input_.bytes);
    return true;
}

// The map of the input's own charset, unless it is UTF-8.
bool FileRun::findSource(const Judge& original) {
    if (text::isUtf8Charset(original.charset))
        return true;
    if (original.charset.empty()) {
        report_.error("the header has no charset= field", Code::NoCharset);
        return false;
    }
    std::string why;
    input_.source = resources_.shelf().find(original.charset, why);
    if (!input_.source) {
        report_.error("the input's charset \"" + original.charset + "\" has no map: " + why,
                      Code::UnknownCharset);
        return false;
    }
    return true;
}

bool FileRun::findHeaderFields(HeaderEdit& edit) {
    for (const std::vector<long>& header : input_.headers) {
        if (FieldSpot spot = findField(input_.lines, header, "charset="); spot.line != 0)
            (edit.charset.line == 0 ? edit.charset : edit.moreCharsets.emplace_back()) = spot;
        if (FieldSpot spot = findField(input_.lines, header, "Language:"); spot.line != 0)
            (edit.language.line == 0 ? edit.language : edit.moreLanguages.emplace_back()) = spot;
    }
    if (edit.charset.line == 0) {
        report_.error("the header has no charset= field", Code::NoCharset);
        return false;
    }
    return true;
}

bool FileRun::convertFile() {
    if (!readInput())
        return false;
    // A fuzzy header is read as msgfmt reads it: the flag comes off, and
    // the file is judged as it is written.
    if (long flagLine = unfuzzHeader(input_))
        report_.note("the header entry was fuzzy, which mktranslations would leave out; the "
                     "output's header is not",
                     Code::FuzzyHeader, flagLine);
    Judge original(input_.lines.size(), options_.plurals);
    judgeBytes(input_.bytes, original, resources_.messageIds());
    if (prepared_ && !text::isUtf8Charset(original.charset)) {
        prepared_->outcome = Prepared::Outcome::NotUtf8;
        prepared_->text = input_.bytes;
        return true;
    }
    // In visual order the file is converted as if it had been written so.
    if (options_.visualOrder) {
        if (!putInVisualOrder(original))
            return false;
        original = Judge(input_.lines.size(), options_.plurals);
        judgeBytes(input_.bytes, original, resources_.messageIds());
    }
    input_.headers = original.headerLines();
    if (input_.headers.empty()) {
        report_.error("the file has no header entry that mktranslations reads (an empty header "
                      "is left out), so there is no charset= to name the map",
                      Code::NoHeader);
        return false;
    }
    if (options_.plurals && !checkPlurals(original, input_.lines, report_))
        return false;
    // --plurals or --visual-order alone (or --visual-order --to utf-8): the
    // file stays in its charset, byte for byte but for what they change.
    bool keepsCharset =
        (options_.plurals || options_.visualOrder) && options_.to.empty() && options_.maps.empty();
    if (options_.visualOrder && options_.maps.empty() && text::isUtf8Charset(options_.to))
        keepsCharset = true;
    if (keepsCharset) {
        std::string note = "copied into " + options_.output;
        return written(
            writeOutput(input_.bytes, original, [&] { return settle(original.charset, note); }),
            original.charset, note);
    }
    if (!findSource(original))
        return false;
    // Line numbers stay, so the original judge still tells every line.
    Composed composed = composeTranslations(input_, original);
    if (composed.lines > 0)
        report_.note("translations brought to NFC: " + std::to_string(composed.marks) +
                         (composed.marks == 1 ? " combining mark" : " combining marks") +
                         " joined to the letters before them, in " +
                         std::to_string(composed.lines) +
                         (composed.lines == 1 ? " line" : " lines"),
                     Code::Composed);
    const SubstitutionTable* table = resources_.substitutions(report_.rawErrors());
    if (!table)
        return false;
    HeaderEdit edit;
    if (!findHeaderFields(edit))
        return false;
    // The original judge knows which lines are the Language: value only
    // through edit, so it stays fixed from here on.
    Converter converter(input_, *table);
    Plan plan(original, converter);
    plan.substitutions = !table->empty();
    plan.mode = plan.substitutions ? SubstituteMode::Missing : SubstituteMode::Never;
    plan.edit = edit;
    plan.code = languageCodeFromPath(options_.output);
    plan.cpOut = options_.cpOut;
    plan.to = options_.to;
    if (plan.to.empty() && !options_.maps.empty())
        plan.to = codepageNameFromPath(options_.maps.front());
    if (plan.to.empty()) {
        report_.error("no target charset: give --to CHARSET, auto or custom", Code::Usage);
        return false;
    }
    plan.displayName = chooseDisplayName(plan.code);
    // The display name is drawn as the translations are.
    if (options_.visualOrder && plan.displayName) {
        VisualSettings settings;
        settings.direction = paragraphFor(plan.code, options_.paragraph);
        settings.shape = options_.shape;
        plan.displayName = visualText(*plan.displayName, settings);
    }
    plan.autoName = options_.displayName == "auto";

    if (plan.to == "custom") {
        if (!chooseCustom(plan, true))
            return false;
    } else if (plan.to == "auto") {
        if (!chooseAuto(plan))
            return false;
        if (plan.route == Plan::Route::Skip) {
            if (prepared_)
                prepared_->outcome = Prepared::Outcome::Skipped;
            return true;
        }
    } else if (lowerAscii(plan.to) == "utf-8" || lowerAscii(plan.to) == "utf8") {
        plan.route = Plan::Route::KeepUtf8;
    } else {
        std::string why;
        plan.target = resources_.shelf().find(plan.to, why);
        if (!plan.target) {
            report_.error(why, Code::UnknownCharset);
            return false;
        }
        plan.result = judged(plan, *plan.target, plan.mode, plan.displayName);
    }
    if (plan.route == Plan::Route::KeepUtf8)
        return keepUtf8(plan);
    if (!reportConversion(plan))
        return false;
    return writeConverted(plan);
}

// The text as it is (composed), in UTF-8, with the byte-by-byte map
// "utf-8": a loader's UTF-8 lookups pass a charset of that name through.
bool FileRun::keepUtf8(const Plan& plan) {
    if (input_.source) {
        report_.error("the input's charset \"" + plan.original.charset +
                          "\" is not UTF-8; only UTF-8 text is kept in UTF-8",
                      Code::NotUtf8);
        return false;
    }
    // Invalid UTF-8 in kept text is refused as in any conversion.
    Target every;
    every.universal = true;
    Conversion checked = plan.converter.convert(every, SubstituteMode::Never, plan.original,
                                                plan.edit, plan.original.charset);
    for (const Diagnostic& invalid : checked.invalid)
        report_.add(invalid);
    if (!checked.invalid.empty())
        return false;
    Judge facts(input_.lines.size(), options_.plurals);
    if (options_.plurals)
        judgeBytes(input_.bytes, facts);
    std::filesystem::path folder =
        std::filesystem::path(plan.cpOut ? *plan.cpOut : options_.output).parent_path();
    std::string mapPath = (folder / "utf-8.cp").string();
    CodepageMap::Table words{};
    for (std::uint32_t b = 0; b < words.size(); ++b)
        words[b] = b;
    std::string map = mapFileText("The map utf-8: each byte stands for itself, so that a "
                                  "loader passes the UTF-8 text through.",
                                  words);
    const std::string& charset = plan.original.charset;
    std::string note =
        "kept in UTF-8 into " + options_.output + ", with the map utf-8 in " + mapPath;
    auto done = [&] { return settle(charset, note); };
    if (prepared_) {
        prepared_->outcome = Prepared::Outcome::KeptUtf8;
        prepared_->charset = "utf-8";
        prepared_->words = words;
    }
    bool ok = writeOutput(input_.bytes, facts, [&] { return writeFile(mapPath, map, done); });
    if (ok && !options_.json) {
        chosen_ = charset;
        report_.note(note, Code::Utf8Kept);
    }
    return ok;
}

// The conversion into chosen, judged again on the converted text when it
// missed characters (or always): conversion changes lengths and texts, and
// the converted text decides what the archive keeps.
Conversion FileRun::judged(const Plan& plan, const Target& chosen, SubstituteMode how,
                           const std::optional<std::string>& name, bool always) {
    HeaderEdit current = plan.edit;
    // An endonym that the target cannot hold gives way to the code.
    bool fellBack = plan.autoName && name && !plan.converter.fits(chosen, how, *name);
    setDisplayName(current, fellBack ? std::optional<std::string>(plan.code) : name);
    Conversion conversion =
        plan.converter.convert(chosen, how, plan.original, current, plan.charsetFor(chosen));
    conversion.displayNameFellBack = fellBack;
    if (!always && conversion.misses.empty())
        return conversion;
    Judge again(input_.lines.size(), options_.plurals);
    judgeBytes(conversion.text, again, resources_.messageIds());
    Conversion judgedConversion =
        plan.converter.convert(chosen, how, again, current, plan.charsetFor(chosen));
    judgedConversion.displayNameFellBack = fellBack;
    return judgedConversion;
}

// --to custom: the kept characters gathered into a map of their own.
bool FileRun::chooseCustom(Plan& plan, bool mustFit) {
    const std::optional<std::string> given = plan.cpOut;
    if (!plan.cpOut) {
        std::filesystem::path beside =
            std::filesystem::path(options_.output).parent_path() / ("custom-" + plan.code + ".cp");
        plan.cpOut = beside.string();
    }
    auto gather = std::make_unique<Target>();
    gather->universal = true;
    gather->name = codepageNameFromPath(*plan.cpOut);
    SubstituteMode how = plan.substitutions ? SubstituteMode::Always : SubstituteMode::Never;
    Conversion gathered = judged(plan, *gather, how, plan.displayName, true);
    if (!gathered.invalid.empty()) {
        // Reported against the gathering target, which holds every character.
        plan.custom = std::move(gather);
        plan.target = plan.custom.get();
        plan.result = std::move(gathered);
        return true;
    }
    if (gathered.keptCharacters.size() > 128 && !mustFit) {
        plan.cpOut = given;
        return false;
    }
    if (gathered.keptCharacters.size() > 128) {
        report_.error("the kept translations use " +
                          std::to_string(gathered.keptCharacters.size()) +
                          " characters beyond ASCII; a custom map holds at most 128",
                      Code::CustomTooLarge);
        return false;
    }
    plan.custom = targetFromWords(gather->name, customWords(gathered.keptCharacters));
    plan.target = plan.custom.get();
    plan.result = judged(plan, *plan.target, how, plan.displayName, true);
    return true;
}

// --to auto: the first map that holds every kept character, the language's
// own maps first, without substitutions first; else the closest is reported.
bool FileRun::chooseAuto(Plan& plan) {
    MapShelf& shelf = resources_.shelf();
    std::vector<std::string_view> candidates = preferredMapsFor(plan.code);
    for (std::string_view name : shippedMapNames())
        if (std::find(candidates.begin(), candidates.end(), name) == candidates.end())
            candidates.push_back(name);
    std::vector<SubstituteMode> modes = {SubstituteMode::Never};
    if (plan.mode != SubstituteMode::Never)
        modes.push_back(plan.mode);
    // Screened on the original reading first: a map that lacks a character
    // of a kept translation is judged no further.
    const std::vector<std::uint32_t> keptBefore =
        plan.converter.keptCharacters(plan.original, plan.edit);
    // How many distinct kept characters the candidate lacks.
    auto lacking = [&](const Target& candidate, SubstituteMode how) {
        std::size_t count = 0;
        for (std::uint32_t c : keptBefore)
            if (!Converter::holds(candidate, c) && !plan.converter.substitutes(candidate, how, c))
                ++count;
        return count;
    };
    std::size_t closestLacking = 0;
    const Target* closest = nullptr;
    SubstituteMode closestMode = SubstituteMode::Never;
    std::string why;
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
            Conversion conversion = judged(plan, *candidate, how, plan.displayName);
            if (keptMisses(conversion) == 0) {
                plan.target = candidate;
                plan.result = std::move(conversion);
                report_.note("--to auto chose " + candidate->name, Code::AutoChosen);
                return true;
            }
        }
    }
    if (!closest) {
        report_.error("no map found in " + shelf.folder(), Code::NoMap);
        return false;
    }
    // Then a map of the file's own, when its characters fit in one.
    SubstituteMode finalMode = modes.back();
    plan.mode = finalMode;
    if (chooseCustom(plan, false)) {
        if (plan.result && plan.result->invalid.empty())
            report_.note("--to auto chose a map of the file's own, " + plan.target->name +
                             ", for " + std::to_string(plan.result->keptCharacters.size()) +
                             " characters beyond ASCII",
                         Code::AutoChosen);
        return true;
    }
    plan.result.reset();
    if (options_.fallback != "error") {
        // The characters that no map holds, in code-point order.
        std::vector<std::uint32_t> unheld;
        for (std::uint32_t c : keptBefore) {
            bool held = false;
            for (std::string_view name : candidates) {
                const Target* candidate = shelf.find(name, why);
                if (candidate && (Converter::holds(*candidate, c) ||
                                  plan.converter.substitutes(*candidate, finalMode, c))) {
                    held = true;
                    break;
                }
            }
            if (!held)
                unheld.push_back(c);
        }
        if (options_.fallback == "utf-8") {
            plan.route = Plan::Route::KeepUtf8;
            return true;
        }
        plan.route = Plan::Route::Skip;
        std::string examples;
        for (std::size_t i = 0; i < unheld.size() && i < 3; ++i)
            examples += (i ? ", " : "") + text::describeCharacter(unheld[i]);
        std::string why_ =
            unheld.empty()
                ? std::to_string(keptBefore.size()) +
                      " characters beyond ASCII, which no one map holds and a map of its own "
                      "cannot (at most 128)"
                : std::to_string(unheld.size()) +
                      (unheld.size() == 1 ? " character that no map holds: "
                                          : " characters that no map holds, such as ") +
                      examples;
        report_.warning("the language \"" + plan.code +
                            "\" is left out, no output written: " + why_,
                        Code::Skipped);
        return true;
    }
    plan.result = judged(plan, *closest, closestMode, plan.displayName);
    std::set<std::uint32_t> missing;
    for (const Miss& miss : plan.result->misses)
        if (miss.kept)
            missing.insert(miss.codePoint);
    report_.error("no map holds every character of the kept translations; the closest, " +
                      closest->name + ", lacks " + std::to_string(missing.size()) +
                      (missing.size() == 1 ? " character" : " characters"),
                  Code::NoMapFits);
    plan.target = closest;
    return true;
}

// The diagnostics of the conversion; false when it failed.
bool FileRun::reportConversion(const Plan& plan) {
    const Conversion& result = *plan.result;
    const Target& target = *plan.target;
    bool failed = false;
    for (const Diagnostic& invalid : result.invalid) {
        report_.add(invalid);
        failed = true;
    }
    std::map<std::uint32_t, MissPlaces> unmappable;
    std::size_t places = 0;
    for (const Miss& miss : result.misses) {
        if (miss.kept) {
            MissPlaces& seen = unmappable[miss.codePoint];
            if (seen.count++ == 0 ||
                std::pair(miss.line, miss.column) < std::pair(seen.line, seen.column)) {
                seen.line = miss.line;
                seen.column = miss.column;
            }
            ++places;
            continue;
        }
        // A note that --quiet would not show is not made.
        if (options_.quiet)
            continue;
        report_.note(text::describeCharacter(miss.codePoint) + " has no byte in " + target.name +
                         "; written as \"?\" in text that the archive does not hold",
                     Code::UnmappableDropped, miss.line, miss.column);
    }
    if (!unmappable.empty()) {
        failed = true;
        reportUnmappable(report_, unmappable, places, target.name);
    }
    if (result.displayNameFellBack)
        report_.note("the language's own name \"" + plan.displayName.value_or("") +
                         "\" has no bytes in " + target.name + "; the display name is the code \"" +
                         plan.code + "\"",
                     Code::DisplayNameCode,
                     plan.edit.language.line ? plan.edit.language.line : plan.edit.charset.line);
    if (result.spelledWithMarks > 0)
        report_.note(std::to_string(result.spelledWithMarks) +
                         (result.spelledWithMarks == 1 ? " letter" : " letters") + " (" +
                         std::to_string(result.spelledLetters.size()) +
                         " distinct) written as base letter and combining marks, as " +
                         target.name + " holds them",
                     Code::Decomposed);
    for (const auto& [codePoint, use] : result.substitutions) {
        report_.note(text::describeCharacter(codePoint) + " written as \"" + use.to + "\" (" +
                         std::to_string(use.count) + (use.count == 1 ? " time)" : " times)"),
                     Code::Substituted, use.line, use.column);
    }
    for (const EntryFacts& entry : plan.original.entries()) {
        if (entry.kept && entry.nonAsciiId && entry.idLine > 0)
            report_.note("the message ID is not ASCII: the archive keeps it and every language is "
                         "looked "
                         "up by these bytes",
                         Code::NonAsciiMsgid, entry.idLine);
    }
    return !failed && !report_.hasErrors();
}

// The converted file and, where one is asked for or made, its map. Both are
// put in place only once both are written, the map first.
bool FileRun::writeConverted(const Plan& plan) {
    const Conversion& result = *plan.result;
    const Target& target = *plan.target;
    Judge converted(input_.lines.size(), options_.plurals);
    if (options_.plurals)
        judgeBytes(result.text, converted, resources_.messageIds());
    std::string charset = plan.charsetFor(target);
    // The header as the compiler reads it must name the target: a value
    // split over string lines, or one the raw lines spell otherwise than the
    // unquoted text, would make it read every translation in another charset.
    if (std::string asRead = charsetAsRead(result.text, input_.headers); asRead != charset) {
        report_.error("the header's charset= could not be rewritten: mktranslations would read "
                      "the output as \"" +
                          asRead + "\", not \"" + charset + "\"",
                      Code::HeaderCharset, plan.edit.charset.line);
        return false;
    }
    std::string note = "converted to " + charset + " into " + options_.output;
    if (prepared_) {
        prepared_->outcome = Prepared::Outcome::Converted;
        prepared_->charset = charset;
        prepared_->words = target.words;
    }
    auto done = [&] { return settle(charset, note); };
    if (!plan.cpOut)
        return written(writeOutput(result.text, converted, done), charset, note);
    std::string description = plan.custom ? "A map made by convtranslations --to custom for " +
                                                options_.input + ", to Unicode."
                                          : "The map " + target.name + " to Unicode.";
    std::string map = mapFileText(description, target.words);
    return written(
        writeOutput(result.text, converted, [&] { return writeFile(*plan.cpOut, map, done); }),
        charset, note);
}

// Writes text, with --plurals the entries appended that facts (text's own
// reading) gives. False after reporting.
bool FileRun::writeOutput(const std::string& text, const Judge& facts,
                          const std::function<bool()>& beforeRename) {
    if (!options_.plurals)
        return writeFile(options_.output, text, beforeRename);
    std::string_view lineEnd =
        input_.lines.empty() || input_.lines.front().end.empty() ? "\n" : input_.lines.front().end;
    std::optional<std::string> output = withPlurals(text, facts, lineEnd, report_);
    return output && writeFile(options_.output, *output, beforeRename);
}

// The display name to write, UTF-8, for the option's value.
std::optional<std::string> FileRun::chooseDisplayName(const std::string& code) {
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
    report_.note("no endonym known for the language code \"" + code +
                     "\"; the display name stays as it is",
                 Code::NoEndonym);
    return std::nullopt;
}

} // namespace mkt::conv
