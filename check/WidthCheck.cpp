// Drawing the kept translations in a font: widths and missing glyphs.
#include "check/WidthCheck.h"

#include "text/CharacterNames.h"

#include <filesystem>
#include <fstream>

namespace mkt::check {

namespace {

// Takes an unsigned char so that both digit indexes stay within 0 to 15; the byte 0xE9 picks
// digits 14 and 9 and gives "0xE9".
std::string hexByte(unsigned char c) {
    constexpr char kDigits[] = "0123456789ABCDEF";
    return std::string("0x") + kDigits[c >> 4] + kDigits[c & 15];
}

// The PO file's lines, read when a finding first needs a column and split
// only as far as the findings reach (they come in line order).
class FileLines {
public:
    explicit FileLines(const std::string& path) : path_(path) {}

    // Gives the line without its line end, or nothing outside the file. The view points into
    // text_, which load fills once and nothing changes later, so it lives as long as this object.
    // Earlier lines may be asked for again, since their starts are kept.
    std::optional<std::string_view> line(long number) {
        if (!loaded_)
            load();
        while (static_cast<long>(starts_.size()) < number && next_ < text_.size()) {
            starts_.push_back(next_);
            std::size_t end = text_.find('\n', next_);
            next_ = end == std::string::npos ? text_.size() : end + 1;
        }
        if (number < 1 || number > static_cast<long>(starts_.size()))
            return std::nullopt;
        std::size_t start = starts_[static_cast<std::size_t>(number - 1)];
        std::size_t end = text_.find('\n', start);
        std::string_view text = std::string_view(text_).substr(
            start, end == std::string::npos ? std::string::npos : end - start);
        if (!text.empty() && text.back() == '\r')
            text.remove_suffix(1);
        return text;
    }

private:
    void load() {
        // Set before reading, so that a file that cannot be read is tried once only; text_ then
        // stays empty and findings fall back to the keyword's line with column 0.
        loaded_ = true;
        std::ifstream in(path_, std::ios::binary);
        std::error_code error;
        std::uintmax_t size = std::filesystem::file_size(path_, error);
        if (!in || error)
            return;
        text_.resize(static_cast<std::size_t>(size));
        in.read(text_.data(), static_cast<std::streamsize>(text_.size()));
        // Keeps only the bytes that arrived, in case the file shrank after its size was taken.
        text_.resize(static_cast<std::size_t>(in.gcount()));
    }

    std::string path_;
    bool loaded_ = false;
    std::string text_;
    std::vector<std::size_t> starts_; // of the lines split so far
    std::size_t next_ = 0;            // where the next line starts
};

std::string limitSource(const std::optional<fonts::WidthLimit>& flag) {
    return flag ? "its max-width flag" : "--max-width";
}

} // namespace

// Later choices overwrite earlier ones, which makes the last of each kind win. The result points
// into fonts and is valid only while that vector is unchanged.
const FontChoice* fontFor(const std::vector<FontChoice>& fonts, std::string_view language) {
    const FontChoice* all = nullptr;
    const FontChoice* own = nullptr;
    for (const FontChoice& choice : fonts) {
        if (choice.language.empty())
            all = &choice;
        else if (choice.language == language)
            own = &choice;
    }
    return own ? own : all;
}

std::pair<long, std::size_t> locateInMsgstr(const std::vector<std::string_view>& lines, long line,
                                            std::size_t offset) {
    return locateInMsgstr(
        [&](long number) -> std::optional<std::string_view> {
            if (number < 1 || number > static_cast<long>(lines.size()))
                return std::nullopt;
            return lines[static_cast<std::size_t>(number - 1)];
        },
        line, offset);
}

// Walks the quoted strings from the keyword's line on and counts the bytes they decode to until
// offset is reached. In msgstr "ab\ncd" offset 2 is the line feed, reported at its backslash in
// column 11, and offset 3 is the c in column 13.
std::pair<long, std::size_t>
locateInMsgstr(const std::function<std::optional<std::string_view>(long)>& lineAt, long line,
               std::size_t offset) {
    std::size_t decoded = 0;
    for (long at = line;; ++at) {
        std::optional<std::string_view> found = lineAt(at);
        if (!found)
            break;
        std::string_view text = *found;
        std::size_t i = 0;
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
            ++i;
        if (at != line) {
            // Comment lines may stand between the string lines; another
            // keyword ends the field.
            if (i == text.size() || text[i] == '#')
                continue;
            if (text[i] != '"')
                break;
        } else {
            // The keyword stands before the first string, so the search goes to the opening quote
            // instead of expecting it first.
            i = text.find('"');
            if (i == std::string_view::npos)
                break;
        }
        for (++i; i < text.size() && text[i] != '"'; ++i) {
            // Taken before an escape moves i, so that the column is that of the backslash.
            std::size_t column = i + 1;
            if (text[i] == '\\') {
                if (i + 1 >= text.size())
                    break;
                char escaped = text[++i];
                bool kept = escaped == '"' || escaped == '\'' || escaped == '\\' ||
                            escaped == 'n' || escaped == 't';
                if (!kept)
                    continue; // the reader drops it
            }
            // The count before this byte is its offset, and it runs on across string lines.
            if (decoded++ == offset)
                return {at, column};
        }
    }
    return {line, 0};
}

// Makes two independent tests per entry, so one translation can get both a missing-glyph and a
// max-width finding, at most one of each. Positions are looked up only for findings, which leaves
// the PO file unread when there are none.
void checkWidths(InputReport& input, const std::vector<MeasuredEntry>& entries,
                 const FontView& font) {
    FileLines file(input.diagnostics.file());
    auto lineAt = [&](long number) { return file.line(number); };
    const fonts::ByteMetrics& metrics = font.metrics;
    const std::string& fontPath = font.choice.path;
    input.measured = true;
    input.font = fontPath;
    for (const MeasuredEntry& measured : entries) {
        if (measured.entry == nullptr)
            continue;
        const CatalogEntry& entry = *measured.entry;
        std::string_view msgstr = view(entry.msgstr);
        auto describe = [&] {
            std::string text = quoted(view(entry.msgid));
            if (entry.msgctxt)
                text += " (context " + quoted(view(entry.msgctxt)) + ")";
            return text;
        };
        // Line feeds end lines; every other byte is drawn.
        std::optional<std::size_t> firstMissing;
        std::size_t missing = 0;
        for (std::size_t i = 0; i < msgstr.size(); ++i) {
            // Plain char may be signed; without the cast bytes from 0x80 up could become negative
            // indexes.
            auto c = static_cast<unsigned char>(msgstr[i]);
            if (c == '\n' || metrics.hasGlyph(c))
                continue;
            ++missing;
            if (!firstMissing)
                firstMissing = i;
        }
        if (firstMissing) {
            // The total counts every occurrence, though only the first place is reported.
            input.missingGlyphs += missing;
            auto c = static_cast<unsigned char>(msgstr[*firstMissing]);
            std::string character =
                font.codePoints[c]
                    ? text::describeCharacter(*font.codePoints[c]) + " (byte " + hexByte(c) + ")"
                    : "the byte " + hexByte(c);
            if (font.choice.font->index == fonts::GlyphIndex::Unicode && !font.codePoints[c])
                character += ", which the charset's map leaves undefined";
            std::string message = "translation of " + describe() + ": the font " + fontPath +
                                  " has no glyph for " + character;
            if (missing > 1)
                message += "; " + std::to_string(missing) + " of its bytes have none";
            auto [line, column] = locateInMsgstr(lineAt, measured.line, *firstMissing);
            input.diagnostics.add(line, column, Code::MissingGlyph, message);
        }
        // The entry's own flag replaces the default altogether, even when it allows more.
        std::optional<fonts::WidthLimit> limit = measured.flag ? measured.flag : font.defaultLimit;
        if (!limit)
            continue;
        std::optional<fonts::Overflow> overflow = fonts::findOverflow(metrics, msgstr, *limit);
        if (!overflow)
            continue;
        // With a width of 130 and a limit of 100 the excess is 30; the message and the
        // diagnostic's width both carry it.
        std::int64_t excess = overflow->width - overflow->limit;
        std::string message = "translation of " + describe();
        std::string px = std::to_string(limit->pixels) + " px";
        // limit->lines is read here unchecked, which relies on findOverflow setting tooManyLines
        // only for a limit that has a line count.
        if (overflow->tooManyLines)
            message += " takes " + std::to_string(overflow->lines) + " lines of " + px +
                       ", more than the " + std::to_string(*limit->lines) + " that " +
                       limitSource(measured.flag) + " allows: the text from here needs " +
                       std::to_string(excess) + " px more";
        else
            message += std::string(limit->lines ? " has a word" : "") + " drawn " +
                       std::to_string(overflow->width) + " px wide, " + std::to_string(excess) +
                       " px more than the " + px + " that " + limitSource(measured.flag) +
                       " allows";
        message += " (font " + fontPath + ")";
        auto [line, column] = locateInMsgstr(lineAt, measured.line, overflow->offset);
        Diagnostic& diagnostic = input.diagnostics.add(line, column, Code::MaxWidth, message);
        diagnostic.width = Diagnostic::Width{overflow->width, overflow->limit, excess};
    }
}

} // namespace mkt::check
