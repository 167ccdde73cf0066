/*
 * Converts between composed characters and a base with separate marks, using constant sorted
 * tables and arithmetic for Hangul. toNfc checks the UTF-8, breaks each character into parts,
 * sorts the marks by combining class, joins them again, and then decides stretch by stretch
 * whether the joined form replaces the input. spellWithMarks goes the other way: it decomposes one
 * character and composes back as many marks as the caller's set allows. Both rest on decomposeRaw,
 * combiningClass and compose, and no mutable state is shared between calls.
 */
#include "text/Composition.h"

#include "text/CompositionData.h"
#include "text/Utf8.h"

#include <algorithm>
#include <bit>

namespace mkt::text {

namespace {

using namespace composition;

constexpr std::uint32_t kHangulFirst = 0xAC00;
constexpr std::uint32_t kHangulCount = 11172;
constexpr std::uint32_t kLeadFirst = 0x1100;
constexpr std::uint32_t kVowelFirst = 0x1161;
// One before the first trailing jamo, so that offset 0 can stand for a syllable without one;
// kTrailCount includes that case.
constexpr std::uint32_t kTrailFirst = 0x11A7;
constexpr std::uint32_t kLeadCount = 19;
constexpr std::uint32_t kVowelCount = 21;
constexpr std::uint32_t kTrailCount = 28;

// Binary search, which relies on the rows ascending by codePoint; null when the character has no
// row.
const Decomposition* findDecomposition(std::uint32_t codePoint) {
    const Decomposition* end = kDecompositions + kDecompositionCount;
    const Decomposition* found = std::lower_bound(
        kDecompositions, end, codePoint,
        [](const Decomposition& row, std::uint32_t key) { return row.codePoint < key; });
    return found != end && found->codePoint == codePoint ? found : nullptr;
}

// Appends the full decomposition to out without sorting its marks; the callers reorder afterwards.
// U+AC01 has index 1 and gives U+1100, U+1161 and U+11A8.
void decomposeRaw(std::uint32_t codePoint, std::vector<std::uint32_t>& out) {
    if (codePoint >= kHangulFirst && codePoint < kHangulFirst + kHangulCount) {
        std::uint32_t index = codePoint - kHangulFirst;
        out.push_back(kLeadFirst + index / (kVowelCount * kTrailCount));
        out.push_back(kVowelFirst + index % (kVowelCount * kTrailCount) / kTrailCount);
        if (index % kTrailCount != 0)
            out.push_back(kTrailFirst + index % kTrailCount);
        return;
    }
    const Decomposition* row = codePoint >= 0xC0 ? findDecomposition(codePoint) : nullptr;
    if (!row) {
        out.push_back(codePoint);
        return;
    }
    // A row holds one step, whose characters may have rows themselves, hence the recursion. A
    // second of 0 means that the row maps to a single character.
    decomposeRaw(row->first, out);
    if (row->second)
        decomposeRaw(row->second, out);
}

// A character of a decomposition, with the stretch of input characters it
// comes from.
struct Part {
    std::uint32_t codePoint;
    // Inclusive indices into the input characters; composing widens them to cover every part
    // joined in.
    std::size_t first;
    std::size_t last;
    // Set on the first part of a character that follows an escaping backslash, so that it does not
    // join a preceding character.
    bool escaped;
};

// Sorts each run of marks by combining class, keeping the order of equals.
template <typename Item, typename Point>
void reorder(std::vector<Item>& items, std::size_t from, Point point) {
    for (std::size_t i = from + 1; i < items.size(); ++i) {
        std::uint8_t ccc = combiningClass(point(items[i]));
        if (ccc == 0)
            continue;
        // An insertion step: a starter has class 0, which is not greater than ccc, so no mark
        // moves across it. The strict comparison keeps marks of equal class in order, which
        // matters because their order is significant.
        for (std::size_t j = i; j > from && combiningClass(point(items[j - 1])) > ccc; --j)
            std::swap(items[j], items[j - 1]);
    }
}

void reorderParts(std::vector<Part>& parts) {
    reorder(parts, 0, [](const Part& part) { return part.codePoint; });
}

} // namespace

// Looks for the last run starting at or before codePoint; a code point in a gap between runs gets
// 0, like a starter.
std::uint8_t combiningClass(std::uint32_t codePoint) {
    if (codePoint < 0x300)
        return 0;
    const CombiningRun* end = kCombiningRuns + kCombiningRunCount;
    const CombiningRun* found = std::upper_bound(
        kCombiningRuns, end, codePoint,
        [](std::uint32_t key, const CombiningRun& run) { return key < run.first; });
    if (found == kCombiningRuns)
        return 0;
    --found;
    return codePoint <= found->last ? found->ccc : 0;
}

void decompose(std::uint32_t codePoint, std::vector<std::uint32_t>& out) {
    // Sorting begins at the newly added characters, so whatever out already held stays untouched.
    std::size_t from = out.size();
    decomposeRaw(codePoint, out);
    reorder(out, from, [](std::uint32_t point) { return point; });
}

// Joins a pair into one character, or returns nothing. A lead and a vowel make a syllable without
// a trail: U+1100 and U+1161 give U+AC00.
std::optional<std::uint32_t> compose(std::uint32_t first, std::uint32_t second) {
    if (first >= kLeadFirst && first < kLeadFirst + kLeadCount && second >= kVowelFirst &&
        second < kVowelFirst + kVowelCount)
        return kHangulFirst +
               ((first - kLeadFirst) * kVowelCount + (second - kVowelFirst)) * kTrailCount;
    // A multiple of kTrailCount is a syllable that has no trail yet, so U+AC00 and U+11A8 give
    // U+AC01, while U+AC01 takes no further one.
    if (first >= kHangulFirst && first < kHangulFirst + kHangulCount &&
        (first - kHangulFirst) % kTrailCount == 0 && second > kTrailFirst &&
        second < kTrailFirst + kTrailCount)
        return first + (second - kTrailFirst);
    const Composite* end = kComposites + kCompositeCount;
    // The rows have to be sorted by first and then by second for this search.
    const Composite* found = std::lower_bound(
        kComposites, end, std::pair{first, second}, [](const Composite& row, const auto& key) {
            return row.first < key.first || (row.first == key.first && row.second < key.second);
        });
    if (found != end && found->first == first && found->second == second)
        return found->codePoint;
    return std::nullopt;
}

// Returns nothing when the text is to stay as it is, including for invalid UTF-8. marks receives
// the number of characters saved, but is left unwritten if the text is pure ASCII or invalid.
std::optional<std::string> toNfc(std::string_view text, std::size_t& marks) {
    if (std::all_of(text.begin(), text.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return std::nullopt;
    // The whole text is checked first because the decoder used below skips bad bytes, which would
    // drop them from the result.
    for (std::size_t at = 0; at < text.size();) {
        std::uint32_t codePoint = 0;
        std::size_t length = decodeUtf8(text, at, codePoint);
        if (length == 0)
            return std::nullopt;
        at += length;
    }
    // The input's characters, then their decompositions, each part with the
    // index of the character it came from and a flag on each character that
    // follows an escaping backslash.
    std::vector<std::uint32_t> input;
    decodeUtf8(text, [&](std::uint32_t codePoint) { input.push_back(codePoint); });
    std::vector<Part> parts;
    bool backslash = false;
    for (std::size_t k = 0; k < input.size(); ++k) {
        std::vector<std::uint32_t> pieces;
        // The unsorted form is enough here, as marks must be sorted across neighbouring input
        // characters anyway.
        decomposeRaw(input[k], pieces);
        for (std::size_t p = 0; p < pieces.size(); ++p)
            parts.push_back({pieces[p], k, k, p == 0 && backslash});
        // A backslash that is itself escaped does not escape the next character: after two
        // backslashes an n can still take a mark.
        backslash = input[k] == '\\' && !backslash;
    }
    reorderParts(parts);
    std::vector<Part> out;
    out.reserve(parts.size());
    std::size_t starter = std::string::npos;
    std::uint8_t lastClass = 0;
    for (const Part& part : parts) {
        std::uint8_t ccc = combiningClass(part.codePoint);
        // True when nothing has been kept since the starter; then even a part of class 0, such as
        // a Hangul vowel, may join it.
        bool adjacent = starter != std::string::npos && starter + 1 == out.size();
        // Otherwise a kept mark stands between, and it blocks the part unless its class is lower.
        if (starter != std::string::npos && !part.escaped &&
            (adjacent || (lastClass != 0 && lastClass < ccc))) {
            if (std::optional<std::uint32_t> composite =
                    compose(out[starter].codePoint, part.codePoint)) {
                out[starter].codePoint = *composite;
                out[starter].first = std::min(out[starter].first, part.first);
                out[starter].last = std::max(out[starter].last, part.last);
                continue;
            }
        }
        if (ccc == 0) {
            // An escaped character composes with nothing after it either.
            starter = part.escaped ? std::string::npos : out.size();
            lastClass = 0;
        } else {
            lastClass = ccc;
        }
        out.push_back(part);
    }
    // The output in clusters of characters that come from one stretch of the
    // input; a cluster replaces its stretch only where it is shorter, so that
    // marks are composed but never merely reordered or respelt.
    std::string result;
    result.reserve(text.size());
    marks = 0;
    for (std::size_t begin = 0; begin < out.size();) {
        std::size_t first = out[begin].first;
        std::size_t last = out[begin].last;
        std::size_t end = begin + 1;
        // Parts whose stretches overlap must be replaced or kept together, or input characters
        // would be lost or doubled.
        for (; end < out.size() && out[end].first <= last; ++end) {
            first = std::min(first, out[end].first);
            last = std::max(last, out[end].last);
        }
        std::size_t inputCount = last - first + 1;
        std::size_t outputCount = end - begin;
        // For a, breve and dot below, three characters become U+1EB7 and marks grows by 2. For
        // U+00F1 and dot below, two characters would become two others, so the input is copied.
        if (outputCount < inputCount) {
            marks += inputCount - outputCount;
            for (std::size_t k = begin; k < end; ++k)
                appendUtf8(result, out[k].codePoint);
        } else {
            for (std::size_t k = first; k <= last; ++k)
                appendUtf8(result, input[k]);
        }
        begin = end;
    }
    if (result == text)
        return std::nullopt;
    return result;
}

std::vector<std::uint32_t> spellWithMarks(std::uint32_t codePoint,
                                          const std::function<bool(std::uint32_t)>& holds) {
    std::vector<std::uint32_t> parts;
    decompose(codePoint, parts);
    // One part is either the character itself, which offers no other spelling, or its single
    // replacement, usable if held.
    if (parts.size() == 1)
        return parts[0] != codePoint && holds(parts[0]) ? parts : std::vector<std::uint32_t>{};
    std::size_t markCount = parts.size() - 1;
    if (markCount > 8)
        return {};
    // Every choice of marks to compose into the base, the most first.
    std::vector<unsigned> choices;
    for (unsigned chosen = 0; chosen < (1u << markCount); ++chosen)
        choices.push_back(chosen);
    // The stable sort keeps ascending order among equal counts: two marks are tried as 3, 1, 2, 0,
    // where bit k stands for parts[k + 1].
    std::stable_sort(choices.begin(), choices.end(),
                     [](unsigned a, unsigned b) { return std::popcount(a) > std::popcount(b); });
    for (unsigned chosen : choices) {
        std::uint32_t base = parts[0];
        std::vector<std::uint32_t> rest;
        bool valid = true;
        for (std::size_t k = 0; k < markCount && valid; ++k) {
            std::uint32_t mark = parts[k + 1];
            if (!(chosen & (1u << k))) {
                rest.push_back(mark);
                continue;
            }
            // A mark left out before this one blocks it unless its class is lower.
            std::uint8_t ccc = combiningClass(mark);
            for (std::uint32_t skipped : rest)
                if (combiningClass(skipped) == 0 || combiningClass(skipped) >= ccc)
                    valid = false;
            std::optional<std::uint32_t> composite = valid ? compose(base, mark) : std::nullopt;
            if (!composite)
                valid = false;
            else
                base = *composite;
        }
        // The character itself is no answer, since another spelling is wanted. For U+1EB7, choice
        // 3 gives it back, choice 1 gives U+1EA1, and choice 2 gives U+0103 with U+0323 left over,
        // which is returned if both are held.
        if (!valid || base == codePoint || !holds(base) ||
            !std::all_of(rest.begin(), rest.end(), holds))
            continue;
        rest.insert(rest.begin(), base);
        return rest;
    }
    return {};
}

} // namespace mkt::text
