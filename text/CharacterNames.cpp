// Character names from the generated tables: names that end in their code
// point and the Hangul syllables by rule, every other name from its words.
#include "text/CharacterNames.h"

#include "text/CharacterNameData.h"

#include <algorithm>
#include <vector>

namespace mkt::text {

namespace {

using namespace names;

// Where each word of kWords starts, found once.
const std::vector<const char*>& wordStarts() {
    // The pointers refer into kWords itself and stay valid for the whole run; word number n lies
    // at index n - 1.
    static const std::vector<const char*> starts = [] {
        std::vector<const char*> found;
        found.reserve(kWordCount);
        const char* at = kWords;
        for (std::size_t i = 0; i < kWordCount; ++i) {
            found.push_back(at);
            while (*at != '\0')
                ++at;
            ++at;
        }
        return found;
    }();
    return starts;
}

// The next word number of the name at at, 0 at its end.
std::size_t nextWord(const unsigned char*& at) {
    std::size_t number = *at++;
    // The high bit marks a two-byte number: bytes 0x81 0x05 give 1 << 8 | 5 = 261. The second byte
    // may be zero without ending the name, so names have to be read number by number, not scanned
    // for a zero byte.
    if (number >= 0x80)
        number = (number & 0x7F) << 8 | *at++;
    return number;
}

// Takes the last block that starts at or before codePoint and returns an empty name if the block
// ends before it.
std::string plainName(std::uint32_t codePoint) {
    const NameBlock* end = kBlocks + kBlockCount;
    const NameBlock* block = std::upper_bound(
        kBlocks, end, codePoint, [](std::uint32_t c, const NameBlock& b) { return c < b.first; });
    if (block == kBlocks)
        return {};
    --block;
    if (codePoint - block->first >= block->count)
        return {};
    const auto* at = reinterpret_cast<const unsigned char*>(kNameWords) + block->offset;
    // Only a block's first name has an offset, so the names before the wanted one are read
    // through, each up to its 0.
    for (std::uint32_t skip = codePoint - block->first; skip > 0; --skip)
        while (nextWord(at) != 0) {
        }
    std::string name;
    const std::vector<const char*>& words = wordStarts();
    for (std::size_t number = nextWord(at); number != 0; number = nextWord(at)) {
        if (!name.empty())
            name += ' ';
        name += words[number - 1];
    }
    return name;
}

} // namespace

std::string codePointText(std::uint32_t codePoint) {
    // The limit of 8 digits keeps the shift below the 32 bits of the type. U+1D45B gets five
    // digits: shifted by 16 it leaves 1, by 20 nothing.
    std::size_t digits = 4;
    while (digits < 8 && (codePoint >> (4 * digits)) != 0)
        ++digits;
    std::string text = "U+";
    for (std::size_t i = 0; i < digits; ++i)
        text += "0123456789ABCDEF"[(codePoint >> (4 * (digits - 1 - i))) & 0xF];
    return text;
}

std::string characterName(std::uint32_t codePoint) {
    // Below kHangulFirst the unsigned subtraction wraps to a huge value, so one comparison checks
    // both ends of the range.
    if (codePoint - kHangulFirst < kHangulCount) {
        std::uint32_t index = codePoint - kHangulFirst;
        std::uint32_t perLead = kHangulVowelCount * kHangulTrailCount;
        std::string name = "HANGUL SYLLABLE ";
        // U+AC01 has index 1 and perLead is 588: lead 0, vowel 0 and trail 1 give "G", "A" and
        // "G".
        name += kHangulLeads[index / perLead];
        name += kHangulVowels[index % perLead / kHangulTrailCount];
        name += kHangulTrails[index % kHangulTrailCount];
        return name;
    }
    for (std::size_t i = 0; i < kHexNamedCount; ++i) {
        const HexNamed& range = kHexNamed[i];
        if (codePoint >= range.first && codePoint <= range.last)
            return range.prefix + codePointText(codePoint).substr(2);
    }
    return plainName(codePoint);
}

std::string describeCharacter(std::uint32_t codePoint) {
    std::string text = codePointText(codePoint);
    std::string name = characterName(codePoint);
    if (!name.empty()) {
        text += ' ';
        text += name;
    }
    return text;
}

} // namespace mkt::text
