/*
 * Copies a PO file line by line into a target's bytes, rewriting only the inside of strings on
 * lines whose role is not Other. convertLine copies ASCII in runs, puts in the header edits and
 * decodes the other characters for convertCharacter. That picks a replacement, a spelling with
 * combining marks, the character's byte or a placeholder, and goes back through convertText for a
 * replacement. Results gather in one Conversion passed by reference; the converter itself holds
 * only references to the input and the table, which must outlive it. keptCharacters walks the same
 * lines without writing text.
 */
#include "conv/Converter.h"

#include "text/Composition.h"
#include "text/Utf8.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace mkt::conv {

namespace {

// The first byte from at up to limit that is not ASCII, else limit; eight
// bytes at a time, as most of a catalog's text is ASCII.
std::size_t asciiRunEnd(std::string_view text, std::size_t at, std::size_t limit) {
    // The top bit of each of the eight bytes. A byte from 0x80 up has it set, so one AND tests all
    // eight, whatever the machine's byte order.
    constexpr std::uint64_t kHighBits = 0x8080808080808080u;
    while (at + 8 <= limit) {
        std::uint64_t eight;
        // Copied rather than read through a cast pointer, as the text may start at any alignment.
        std::memcpy(&eight, text.data() + at, 8);
        if (eight & kHighBits)
            break;
        at += 8;
    }
    // Finds the exact byte inside the block that stopped the loop above, and covers a tail shorter
    // than eight bytes.
    while (at < limit && static_cast<unsigned char>(text[at]) < 0x80)
        ++at;
    return at;
}

std::vector<std::uint32_t> spellWithMarks(const Target& target, std::uint32_t codePoint) {
    // Only letters beyond ASCII with a decomposition can be spelt so.
    if (codePoint < 0xC0)
        return {};
    // A part passes only with a byte of its own in the target. Callers take an empty result to
    // mean that there is no such spelling.
    return text::spellWithMarks(
        codePoint, [&](std::uint32_t part) { return target.byteFor(part).has_value(); });
}

} // namespace

std::vector<std::uint32_t> Converter::keptCharacters(const Judge& judge,
                                                     const HeaderEdit& edit) const {
    // Serves only as the set that keepCharacter fills; its text stays empty.
    Conversion result;
    for (std::size_t i = 0; i < input_.lines.size(); ++i) {
        long number = static_cast<long>(i) + 1;
        LineRole role = judge.roleOf(number);
        // Of a header, only the Language: value is kept.
        if (role != LineRole::KeptText &&
            !(role == LineRole::HeaderText && edit.language.line == number))
            continue;
        std::string_view text = input_.lines[i].text;
        TextSpan span = stringSpan(text);
        // Cut at the end but not at the beginning, so that at remains an offset into the whole
        // line and compares directly with the places in edit.
        text = text.substr(0, span.end);
        bool charset = edit.charset.line == number;
        for (std::size_t at = span.begin; at < text.size();) {
            // The old charset name is passed over, since convert() writes another in its place.
            // Clearing the flag matters for an empty value: begin equals end there, and the loop
            // would otherwise stay on the spot.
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
                // In an 8-bit charset one byte is one character; the mask leaves only the code
                // point of the word.
                codePoint = input_.source->words[static_cast<unsigned char>(text[at])] &
                            MKT_FORMAT_MAPPING_VALUE;
            } else {
                // Invalid UTF-8 keeps nothing.
                length = std::max<std::size_t>(text::decodeUtf8(text, at, codePoint), 1);
                // A length of 1 can only mean invalid here: ASCII was handled above, and valid
                // sequences for other characters take at least two bytes.
                if (length == 1) {
                    ++at;
                    continue;
                }
            }
            if (role == LineRole::KeptText || (at >= edit.language.begin && at < edit.language.end))
                keepCharacter(codePoint, result);
            at += length;
        }
    }
    std::sort(result.keptCharacters.begin(), result.keptCharacters.end());
    // A member is not moved implicitly on return, so without std::move the vector would be copied.
    return std::move(result.keptCharacters);
}

Conversion Converter::convert(const Target& target, SubstituteMode mode, const Judge& judge,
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
        // Added for both kinds of line, so the output has the input's line numbers and line ends.
        result.text += line.end;
    }
    // Gathered once each as met; in code-point order.
    std::sort(result.keptCharacters.begin(), result.keptCharacters.end());
    return result;
}

void Converter::convertLine(std::string_view text, long number, LineRole role, const Target& target,
                            SubstituteMode mode, const HeaderEdit& edit,
                            std::string_view charsetName, Conversion& result) const {
    auto spotOn = [number](const FieldSpot& first,
                           const std::vector<FieldSpot>& more) -> const FieldSpot* {
        if (first.line == number)
            return &first;
        for (const FieldSpot& spot : more)
            if (spot.line == number)
                return &spot;
        return nullptr;
    };
    const FieldSpot* charset = spotOn(edit.charset, edit.moreCharsets);
    // Without a display name this stays null, and an existing Language: value is converted like
    // other text.
    const FieldSpot* language =
        edit.displayName ? spotOn(edit.language, edit.moreLanguages) : nullptr;
    // Where a Language: field is added: right after the line's first quote.
    std::size_t insertAt = std::string_view::npos;
    if (edit.displayName && edit.insertLine == number && text.find('"') != std::string_view::npos)
        insertAt = text.find('"') + 1;
    // Only the string's inside is text: the keyword, a byte-order mark, a
    // line the reader takes for no keyword, and whatever follows the
    // closing quote stay byte for byte.
    TextSpan span = stringSpan(text);
    // Must be taken before text is cut at the end of the string below.
    std::string_view rest = text.substr(span.end);
    result.text += text.substr(0, span.begin);
    text = text.substr(0, span.end);
    std::size_t at = span.begin;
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
        // Nothing of the source is used up here, so control goes on to the character at this
        // place. at then moves forward, and the condition cannot hold a second time.
        if (edit.displayName && edit.insertLine == number && at > 0 && text[at - 1] == '"' &&
            text.find('"') == at - 1) {
            result.text += "Language: ";
            convertText(*edit.displayName, number, at + 1, true, target, mode, result);
            result.text += "\\n";
        }
        unsigned char byte = static_cast<unsigned char>(text[at]);
        if (byte < 0x80) {
            // ASCII stays: up to the next other byte or place of an edit.
            std::size_t limit = text.size();
            // The run must stop at the nearest pending edit, because edits are recognised only
            // when at equals their place. With at 10 and a charset value at 25, the limit is 25; a
            // longer run would jump over the value and leave the old name.
            for (std::size_t place :
                 {charset ? charset->begin : limit, language ? language->begin : limit, insertAt})
                if (place > at && place < limit)
                    limit = place;
            // The byte at at is already known to be ASCII, so starting one further is right and
            // the loop moves on by at least one byte.
            std::size_t end = asciiRunEnd(text, at + 1, limit);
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
            codePoint = input_.source->words[byte] & MKT_FORMAT_MAPPING_VALUE;
        } else {
            length = text::decodeUtf8(text, at, codePoint);
            if (length == 0) {
                char detail[64];
                std::snprintf(detail, sizeof detail, "invalid UTF-8 sequence (byte 0x%02X)", byte);
                result.invalid.push_back(
                    {number, at + 1, Severity::Error, detail, Code::InvalidUtf8});
                result.text += kPlaceholder;
                // One byte at a time, so a valid character right after the bad byte is still
                // found.
                ++at;
                continue;
            }
        }
        // A character right after an escaping backslash is part of the
        // escape: its byte, or the placeholder, but never a replacement,
        // whose quote or backslash (or nothing, before a quote) would change
        // where the string ends.
        std::size_t slashes = 0;
        // An odd count means that this character is escaped. After one or three backslashes it is;
        // after two, they form an escaped backslash and the character stands free.
        while (slashes < at && text[at - slashes - 1] == '\\')
            ++slashes;
        convertCharacter(codePoint, number, at + 1, kept, target,
                         slashes % 2 == 1 ? SubstituteMode::Never : mode, result);
        at += length;
    }
    // An empty value at the very end of the line.
    if (charset && at == charset->begin)
        result.text += charsetName;
    if (language && at == language->begin)
        convertText(*edit.displayName, number, at + 1, true, target, mode, result);
    result.text += rest;
}

void Converter::convertText(std::string_view text, long number, std::size_t column, bool kept,
                            const Target& target, SubstituteMode mode, Conversion& result) const {
    std::size_t at = 0;
    while (at < text.size()) {
        std::uint32_t codePoint = 0;
        std::size_t length = text::decodeUtf8(text, at, codePoint);
        if (length == 0) {
            // A byte that does not decode counts as U+FFFD and then goes the way of other
            // characters, to a byte or a miss.
            codePoint = 0xFFFD;
            length = 1;
        }
        if (codePoint == '"' || codePoint == '\\')
            result.text += '\\';
        // The one control character that a display name or a replacement
        // may hold (the others are refused when they are read).
        if (codePoint == '\t')
            result.text += "\\t";
        else if (codePoint < 0x80)
            result.text += static_cast<char>(codePoint);
        else
            convertCharacter(codePoint, number, column, kept, target, mode, result);
        at += length;
    }
}

// Adds a code point once, however often it is met. The bit set answers whether it is known without
// searching the list, which stays in the order of first meeting until the caller sorts it.
void Converter::keepCharacter(std::uint32_t codePoint, Conversion& result) {
    // U+0416 is 1046, which gives word 16 and bit 22.
    std::size_t word = codePoint / 64;
    std::uint64_t bit = std::uint64_t{1} << (codePoint % 64);
    if (word >= result.keptSeen.size())
        result.keptSeen.resize(word + 1);
    if (!(result.keptSeen[word] & bit)) {
        result.keptSeen[word] |= bit;
        result.keptCharacters.push_back(codePoint);
    }
}

// The choices are tried in a fixed order: replacement, own byte or spelling with marks, then a
// miss. A replacement that the target cannot hold is passed over, and the character goes on to the
// later choices.
void Converter::convertCharacter(std::uint32_t codePoint, long number, std::size_t column,
                                 bool kept, const Target& target, SubstituteMode mode,
                                 Conversion& result) const {
    bool fits = target.universal || target.byteFor(codePoint).has_value();
    if (mode == SubstituteMode::Always || (mode == SubstituteMode::Missing && !fits)) {
        auto found = table_.find(codePoint);
        if (found != table_.end() && canHold(target, found->second)) {
            SubstitutionUse& use = result.substitutions[codePoint];
            // A new map entry starts with count 0, so only the first use records the text and the
            // place.
            if (use.count++ == 0) {
                use.to = found->second;
                use.line = number;
                use.column = column;
            }
            // Never keeps the characters of a replacement from being replaced in turn, so a table
            // entry that contains its own character cannot recurse without end.
            convertText(found->second, number, column, kept, target, SubstituteMode::Never, result);
            return;
        }
    }
    if (!fits) {
        // A letter that the target holds only as base letter and combining
        // marks is written so, as iconv writes windows-1258.
        std::vector<std::uint32_t> parts = spellWithMarks(target, codePoint);
        if (!parts.empty()) {
            // Counts each occurrence, while spelledLetters below takes a letter only the first
            // time.
            ++result.spelledWithMarks;
            if (std::find(result.spelledLetters.begin(), result.spelledLetters.end(), codePoint) ==
                result.spelledLetters.end())
                result.spelledLetters.push_back(codePoint);
            for (std::uint32_t part : parts)
                convertCharacter(part, number, column, kept, target, SubstituteMode::Never, result);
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
    // A universal target has no bytes to give, so each character becomes one placeholder. The text
    // then has one byte per character, as in an 8-bit charset, and the characters themselves are
    // found in keptCharacters.
    result.text += target.universal ? kPlaceholder : static_cast<char>(*target.byteFor(codePoint));
}

// Must agree with the ways convertCharacter writes a character without a replacement, or a target
// would be judged by other rules than it is converted by.
bool Converter::holds(const Target& target, std::uint32_t codePoint) {
    return target.universal || target.byteFor(codePoint) ||
           !spellWithMarks(target, codePoint).empty();
}

// Missing and Always count alike: this tells whether a usable replacement exists, not whether the
// character needs one.
bool Converter::substitutes(const Target& target, SubstituteMode mode,
                            std::uint32_t codePoint) const {
    if (mode == SubstituteMode::Never)
        return false;
    auto found = table_.find(codePoint);
    return found != table_.end() && canHold(target, found->second);
}

// Empty text fits, and text that is not valid UTF-8 does not.
bool Converter::fits(const Target& target, SubstituteMode mode, std::string_view text) const {
    std::uint32_t codePoint = 0;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t length = text::decodeUtf8(text, at, codePoint);
        if (length == 0)
            return false;
        at += length;
        if (holds(target, codePoint))
            continue;
        if (mode == SubstituteMode::Never)
            return false;
        auto found = table_.find(codePoint);
        if (found == table_.end() || !canHold(target, found->second))
            return false;
    }
    return true;
}

// Every character of a replacement (UTF-8, as the table reader checked) has
// a byte of its own.
bool Converter::canHold(const Target& target, std::string_view text) const {
    // Never matches how convertCharacter writes a replacement. It also ends the recursion, as
    // fits() calls canHold() only in the other modes.
    return fits(target, SubstituteMode::Never, text);
}

std::size_t keptMisses(const Conversion& conversion) {
    return static_cast<std::size_t>(std::count_if(conversion.misses.begin(),
                                                  conversion.misses.end(),
                                                  [](const Miss& miss) { return miss.kept; }));
}

} // namespace mkt::conv
