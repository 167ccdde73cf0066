// Fuzzes convtranslations in process: the first byte chooses the target and
// the options, the rest is the PO file. Whatever the file holds, the run
// ends with status 0 or 1 and leaves exactly its outputs (1: none, and no
// temporary file); a converted file changes no line but the inside of its
// msgstr strings (with --plurals, entries only after the last line), and it
// reads back through the compiler's reader in the charset it names.
#include "catalog/LanguageCatalog.h"
#include "catalog/MsgIdSet.h"
#include "conv/ConvertRun.h"
#include "conv/SourceLine.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/Invariants.h"
#include "po/PoReader.h"

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace mkt;
using namespace mkt::fuzz;

// The targets the first byte chooses from: two built-in identity maps, two
// shipped maps, a map made for the file, and the first that fits.
constexpr const char* kTargets[] = {"iso-8859-1", "ascii",  "iso-8859-2",
                                    "cp1251",     "custom", "auto"};
constexpr std::size_t kTargetCount = sizeof kTargets / sizeof kTargets[0];

std::vector<std::string_view> linesOf(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t feed = text.find('\n', at);
        if (feed == std::string_view::npos) {
            lines.push_back(text.substr(at));
            break;
        }
        lines.push_back(text.substr(at, feed + 1 - at));
        at = feed + 1;
    }
    return lines;
}

// The line without the bytes that taking a fuzzy flag off may remove: the
// word "fuzzy", spaces, tabs and commas.
std::string withoutFlagBytes(std::string_view line) {
    std::string kept(line);
    for (std::size_t at = kept.find("fuzzy"); at != std::string::npos; at = kept.find("fuzzy"))
        kept.erase(at, 5);
    std::erase_if(kept, [](char c) { return c == ' ' || c == '\t' || c == ','; });
    return kept;
}

// True when after is the flag line before with its fuzzy flag taken off, as
// a fuzzy header is written: nothing but those bytes removed.
bool isUnfuzzed(std::string_view before, std::string_view after) {
    return before.starts_with("#,") && after.starts_with("#,") &&
           before.find("fuzzy") != std::string_view::npos &&
           after.find("fuzzy", 2) == std::string_view::npos &&
           withoutFlagBytes(before) == withoutFlagBytes(after);
}

// Every line of before is in after at the same place, and where a line holds
// translation text only the inside of its string may differ. With
// --plurals, after may go on with the appendix: an empty line and its
// comment, in the first line's line end (after one that ends a last line
// without it).
void checkLines(std::string_view before, std::string_view after, bool appended) {
    std::vector<std::string_view> in = linesOf(before);
    std::vector<std::string_view> out = linesOf(after);
    check(appended ? out.size() >= in.size() : out.size() == in.size(),
          "no line is added or removed (--plurals appends only)");
    std::size_t feed = before.find('\n');
    const std::string_view lineEnd =
        feed != std::string_view::npos && feed > 0 && before[feed - 1] == '\r' ? "\r\n" : "\n";
    for (std::size_t i = 0; i < in.size(); ++i) {
        std::string_view a = in[i];
        std::string_view b = out[i];
        // A last line without its line end gets one before the appendix.
        if (i + 1 == in.size() && !a.ends_with('\n') && out.size() > in.size()) {
            check(b.ends_with(lineEnd), "the last line is ended before the appendix");
            b.remove_suffix(lineEnd.size());
        }
        conv::TextSpan spanA = conv::stringSpan(a);
        conv::TextSpan spanB = conv::stringSpan(b);
        if (spanA.begin == spanA.end && spanB.begin == spanB.end) {
            check(a == b || isUnfuzzed(a, b),
                  "a line without translation text stays byte for byte, but for the fuzzy flag");
            continue;
        }
        check(a.substr(0, spanA.begin) == b.substr(0, spanB.begin),
              "the bytes before a string stay");
        check(a.substr(spanA.end) == b.substr(spanB.end), "the bytes after a string stay");
    }
    if (out.size() > in.size())
        check(out.size() >= in.size() + 2 && out[in.size()] == lineEnd &&
                  out[in.size() + 1].starts_with("#~ Written by convtranslations --plurals:"),
              "the appendix starts with an empty line and its comment");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    createScratchDir();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const std::uint8_t choice = data[0];
    const std::string target = kTargets[(choice & 7) % kTargetCount];
    const bool substitute = (choice & 8) != 0;
    const bool plurals = (choice & 16) != 0;
    // Without --to, --plurals copies the file as it is.
    const bool convert = !plurals || (choice & 32) != 0;
    std::string_view po(reinterpret_cast<const char*>(data) + 1, size - 1);

    InScratchDir scratch;
    for (const std::string& name : listCurrentDir())
        removeFile(name);
    writeFile("in.po", po);
    std::vector<std::string> args = {"convtranslations", "--codepages", MKT_FUZZ_MAPS_DIR};
    if (convert)
        args.insert(args.end(), {"--to", target});
    if (substitute)
        args.push_back("--substitute");
    if (plurals)
        args.push_back("--plurals");
    args.insert(args.end(), {"in.po", "-o", "xx.po"});
    std::vector<const char*> argv;
    for (const std::string& arg : args)
        argv.push_back(arg.c_str());
    std::ostringstream out;
    std::ostringstream err;
    int status = conv::runConvert(static_cast<int>(argv.size()), argv.data(), out, err);

    check(status == 0 || status == 1, "a converted file or a refusal, never wrong usage");
    std::vector<std::string> names = listCurrentDir();
    if (status == 1) {
        check(names == std::vector<std::string>{"in.po"}, "a refusal writes nothing");
        check(err.str().find(": error: ") != std::string::npos, "a refusal says why");
        return 0;
    }
    // --to auto ends with a map of the file's own where no shipped map fits.
    const std::vector<std::string> withMap = {"custom-xx.cp", "in.po", "xx.po"};
    const bool custom = convert && (target == "custom" || (target == "auto" && names == withMap));
    check(custom ? names == withMap : names == std::vector<std::string>{"in.po", "xx.po"},
          "a conversion writes its output, and its map for --to custom or a custom --to auto");
    std::string written;
    check(readFile("xx.po", written), "the output reads");
    checkLines(po, written, plurals);
    if (!convert)
        check(written.substr(0, po.size()) == po, "--plurals alone copies the file");

    MsgIdSet ids;
    std::ostringstream diag;
    std::unique_ptr<LanguageCatalog> catalog = readPoCatalog(written, "xx.po", ids, diag);
    check(catalog != nullptr, "the output reads back through the compiler's reader");
    if (convert && target != "auto") {
        std::string charset = catalog->charsetName();
        for (char& c : charset)
            c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        const std::string expected = custom               ? "custom-xx"
                                     : target == "cp1251" ? "windows-1251"
                                                          : target;
        check(charset == expected, "the output names the target's map");
    }
    return 0;
}
