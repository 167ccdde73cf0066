// Inflate: stored, fixed and dynamic Huffman blocks, each code decoded by
// counting codes per length (canonical Huffman), with every read bounded.
#include "fonts/Inflate.h"

#include <array>
#include <cstdint>

namespace mkt::fonts {

namespace {

// Longest code length that build() and decode() handle. Lengths index counts[] directly, so none
// may exceed it: dynamic() stores 3-bit values or symbols below 16, fixed() stores 7, 8, 9 or 5.
constexpr unsigned kMaxBits = 15;

// Cursor over the compressed bytes that hands out single bits. After a successful bits() fewer
// than 8 bits stay buffered, all from the byte just before at_, so at_ is the next untouched byte.
// alignToByte(), stored() and the trailer lookup in gunzip() depend on this.
class BitReader {
public:
    explicit BitReader(std::string_view data) : data_(data) {}

    // Bits LSB first; false past the end.
    bool bits(unsigned count, unsigned& value) {
        // Loads a byte just when the buffered bits do not suffice; reading ahead would push
        // position() past the end of the deflate data. Callers ask for at most 13 bits, so the
        // 32-bit buffer cannot overflow.
        while (held_ < count) {
            if (at_ >= data_.size())
                return false;
            buffer_ |= static_cast<std::uint32_t>(static_cast<unsigned char>(data_[at_++]))
                       << held_;
            held_ += 8;
        }
        // The low bits come out first: a first byte of 0x05 gives 1 for bits(1), then 2 for
        // bits(2). A count of 0 yields 0 and reads nothing, which the length and distance codes
        // without extra bits rely on.
        value = buffer_ & ((1u << count) - 1);
        buffer_ >>= count;
        held_ -= count;
        return true;
    }
    void alignToByte() {
        buffer_ = 0;
        held_ = 0;
    }
    std::size_t position() const { return at_; }
    // Leaves the buffered bits alone, so call alignToByte() first or stale bits would precede the
    // byte at the new position.
    void skipTo(std::size_t at) { at_ = at; }
    std::string_view data() const { return data_; }

private:
    std::string_view data_;
    std::size_t at_ = 0;
    std::uint32_t buffer_ = 0;
    unsigned held_ = 0;
};

// Canonical Huffman code held without a tree: how many codes each length has, and the symbols
// sorted by code length, then by value. That is enough because codes of one length are consecutive
// numbers.
struct Huffman {
    std::array<std::uint16_t, kMaxBits + 1> counts{};
    std::array<std::uint16_t, 320> symbols{};

    // False for lengths that over-subscribe the code space.
    bool build(const std::uint8_t* lengths, unsigned n) {
        counts.fill(0);
        for (unsigned i = 0; i < n; ++i)
            ++counts[lengths[i]];
        // Length 0 marks a symbol without a code, so it must not count as one.
        counts[0] = 0;
        int left = 1;
        // left is the number of unused codes at the current length; it doubles with each added
        // bit. Lengths 1, 2, 3, 3 leave 1, 1, 0 and are complete; three codes of length 1 give 2 -
        // 3 = -1 and are refused. Codes left over are accepted, and decode() returns -1 on meeting
        // one.
        for (unsigned len = 1; len <= kMaxBits; ++len) {
            left <<= 1;
            left -= counts[len];
            if (left < 0)
                return false;
        }
        std::array<std::uint16_t, kMaxBits + 1> offsets{};
        // offsets[len] is where the symbols of that length start in symbols[], the sum of the
        // counts of shorter lengths.
        for (unsigned len = 1; len < kMaxBits; ++len)
            offsets[len + 1] = static_cast<std::uint16_t>(offsets[len] + counts[len]);
        for (unsigned i = 0; i < n; ++i)
            if (lengths[i] != 0)
                symbols[offsets[lengths[i]]++] = static_cast<std::uint16_t>(i);
        return true;
    }

    // The next symbol, or -1 for input that ends or no code matches.
    int decode(BitReader& in) const {
        // first is the lowest code of the current length and index the position of its symbol.
        // With lengths 2, 1, 3, 3 for symbols 0 to 3, symbols[] is 1, 0, 2, 3. Reading bits 1, 0:
        // at length 1 code 1 is not below first + count = 1, so index becomes 1 and first and code
        // become 2; at length 2 code 2 equals first, giving symbols[1], symbol 0.
        int code = 0;
        int first = 0;
        int index = 0;
        for (unsigned len = 1; len <= kMaxBits; ++len) {
            unsigned bit = 0;
            if (!in.bits(1, bit))
                return -1;
            code |= static_cast<int>(bit);
            int count = counts[len];
            if (code - count < first)
                return symbols[static_cast<std::size_t>(index + (code - first))];
            index += count;
            first += count;
            first <<= 1;
            code <<= 1;
        }
        return -1;
    }
};

// Indexed by symbol - 257; the match length is the base plus the value of the extra bits from
// kLengthExtra. Symbol 265 gives index 8: base 11 with one extra bit, so 11 or 12.
constexpr std::array<std::uint16_t, 29> kLengthBase{3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                                    15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                                    67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<std::uint8_t, 29> kLengthExtra{0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                    2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
// Indexed by the distance symbol, paired with kDistanceExtra in the same way: symbol 4 has base 5
// and one extra bit, so distance 5 or 6.
constexpr std::array<std::uint16_t, 30> kDistanceBase{
    1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::array<std::uint8_t, 30> kDistanceExtra{0, 0, 0,  0,  1,  1,  2,  2,  3,  3,
                                                      4, 4, 5,  5,  6,  6,  7,  7,  8,  8,
                                                      9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// Decodes one deflate stream, appending to out. run() reads each block header and passes the body
// to stored(), fixed() or dynamic(); the last two just build the code tables and share codes() for
// the data. It keeps references, so reader, output and error string must outlive it. On failure,
// out may already hold part of the data.
class Inflater {
public:
    Inflater(BitReader& in, std::string& out, std::size_t limit, std::string& error)
        : in_(in), out_(out), limit_(limit), error_(error) {}

    bool run() {
        unsigned last = 0;
        do {
            unsigned type = 0;
            if (!in_.bits(1, last) || !in_.bits(2, type))
                return fail("the compressed data ends early");
            bool ok = false;
            if (type == 0)
                ok = stored();
            else if (type == 1)
                ok = fixed();
            else if (type == 2)
                ok = dynamic();
            else
                return fail("a compressed block of unknown type");
            if (!ok)
                return false;
        } while (last == 0);
        return true;
    }

private:
    bool fail(const char* message) {
        // Keeps the first message, so the error string has to be empty before run() for a failure
        // to be reported.
        if (error_.empty())
            error_ = message;
        return false;
    }

    bool stored() {
        // A stored block starts on a byte boundary; the rest of the header's byte is padding.
        in_.alignToByte();
        std::size_t at = in_.position();
        std::string_view data = in_.data();
        if (data.size() - at < 4)
            return fail("the compressed data ends early");
        auto byte = [&](std::size_t i) { return static_cast<unsigned char>(data[at + i]); };
        unsigned length = byte(0) | (byte(1) << 8);
        unsigned complement = byte(2) | (byte(3) << 8);
        // The length is followed by its bitwise complement: length 5 must come with 0xFFFA.
        if ((length ^ 0xFFFFu) != complement)
            return fail("a stored block's length is corrupt");
        at += 4;
        if (data.size() - at < length)
            return fail("the compressed data ends early");
        if (out_.size() + length > limit_)
            return fail("the data grows beyond the limit");
        out_.append(data.substr(at, length));
        // The bytes were copied past the reader, so it has to be moved to the next block's header.
        in_.skipTo(at + length);
        return true;
    }

    bool fixed() {
        std::array<std::uint8_t, 320> lengths{};
        for (unsigned i = 0; i < 288; ++i)
            lengths[i] = i < 144 ? 8 : i < 256 ? 9 : i < 280 ? 7 : 8;
        Huffman literals;
        Huffman distances;
        // The result needs no check, as these 288 lengths fill the code space exactly. The 30
        // five-bit distance codes leave two unused, and decode() answers those with -1.
        literals.build(lengths.data(), 288);
        lengths.fill(5);
        distances.build(lengths.data(), 30);
        return codes(literals, distances);
    }

    bool dynamic() {
        unsigned hlit = 0, hdist = 0, hclen = 0;
        if (!in_.bits(5, hlit) || !in_.bits(5, hdist) || !in_.bits(4, hclen))
            return fail("the compressed data ends early");
        hlit += 257;
        hdist += 1;
        hclen += 4;
        // Also bounds the sum at 316, within the 320 entries of lengths.
        if (hlit > 286 || hdist > 30)
            return fail("a block's code counts are out of range");
        // Code lengths arrive in this order, so the symbols at its end can be left out when hclen
        // is below 19; their lengths stay 0.
        constexpr std::array<std::uint8_t, 19> order{16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                     11, 4,  12, 3, 13, 2, 14, 1, 15};
        std::array<std::uint8_t, 320> lengths{};
        for (unsigned i = 0; i < hclen; ++i) {
            unsigned value = 0;
            if (!in_.bits(3, value))
                return fail("the compressed data ends early");
            lengths[order[i]] = static_cast<std::uint8_t>(value);
        }
        Huffman lengthCode;
        if (!lengthCode.build(lengths.data(), 19))
            return fail("a block's code lengths are corrupt");
        lengths.fill(0);
        // Literal and distance lengths form one sequence, and a repeat may run from the first
        // group into the second. That is why they are split only after the loop.
        for (unsigned i = 0; i < hlit + hdist;) {
            int symbol = lengthCode.decode(in_);
            if (symbol < 0)
                return fail("a block's code lengths are corrupt");
            if (symbol < 16) {
                lengths[i++] = static_cast<std::uint8_t>(symbol);
                continue;
            }
            unsigned repeat = 0;
            std::uint8_t value = 0;
            unsigned extra = 0;
            // Symbol 16 repeats the previous length 3 to 6 times, so it cannot come first. 17 and
            // 18 write runs of zeros, 3 to 10 and 11 to 138 long.
            if (symbol == 16) {
                if (i == 0)
                    return fail("a block's code lengths are corrupt");
                value = lengths[i - 1];
                if (!in_.bits(2, extra))
                    return fail("the compressed data ends early");
                repeat = 3 + extra;
            } else if (symbol == 17) {
                if (!in_.bits(3, extra))
                    return fail("the compressed data ends early");
                repeat = 3 + extra;
            } else {
                if (!in_.bits(7, extra))
                    return fail("the compressed data ends early");
                repeat = 11 + extra;
            }
            if (i + repeat > hlit + hdist)
                return fail("a block's code lengths are corrupt");
            while (repeat-- > 0)
                lengths[i++] = value;
        }
        // Symbol 256 is the sole way codes() ends a block successfully. hlit is at least 257, so
        // this entry belongs to the literals.
        if (lengths[256] == 0)
            return fail("a block has no end code");
        Huffman literals;
        Huffman distances;
        if (!literals.build(lengths.data(), hlit) || !distances.build(lengths.data() + hlit, hdist))
            return fail("a block's code lengths are corrupt");
        return codes(literals, distances);
    }

    bool codes(const Huffman& literals, const Huffman& distances) {
        for (;;) {
            int symbol = literals.decode(in_);
            if (symbol < 0)
                return fail("the compressed data is corrupt");
            if (symbol == 256)
                return true;
            if (out_.size() >= limit_)
                return fail("the data grows beyond the limit");
            if (symbol < 256) {
                out_.push_back(static_cast<char>(symbol));
                continue;
            }
            symbol -= 257;
            // The fixed code also assigns codes to symbols 286 and 287, which have no entry in the
            // length tables.
            if (symbol >= 29)
                return fail("the compressed data is corrupt");
            unsigned extra = 0;
            if (!in_.bits(kLengthExtra[static_cast<std::size_t>(symbol)], extra))
                return fail("the compressed data ends early");
            std::size_t length = kLengthBase[static_cast<std::size_t>(symbol)] + extra;
            int code = distances.decode(in_);
            if (code < 0 || code >= 30)
                return fail("the compressed data is corrupt");
            if (!in_.bits(kDistanceExtra[static_cast<std::size_t>(code)], extra))
                return fail("the compressed data ends early");
            std::size_t distance = kDistanceBase[static_cast<std::size_t>(code)] + extra;
            // Without this check the subtraction that yields from would wrap around.
            if (distance > out_.size())
                return fail("a back reference points before the data");
            if (out_.size() + length > limit_)
                return fail("the data grows beyond the limit");
            std::size_t from = out_.size() - distance;
            // Copies byte by byte because source and target may overlap: distance 1 with length 5
            // repeats the last byte five times, reading bytes this loop has just appended.
            for (std::size_t k = 0; k < length; ++k)
                out_.push_back(out_[from + k]);
        }
    }

    BitReader& in_;
    std::string& out_;
    std::size_t limit_;
    std::string& error_;
};

} // namespace

// Table-driven CRC-32, least significant bit first: each table entry is the effect of one byte, so
// the main loop takes a byte per step. The table is built once, on the first call. Empty data
// gives 0.
std::uint32_t crc32(std::string_view data) {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> words{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            words[i] = c;
        }
        return words;
    }();
    std::uint32_t crc = 0xFFFFFFFFu;
    for (char c : data)
        crc = table[(crc ^ static_cast<unsigned char>(c)) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

bool isGzip(std::string_view data) {
    return data.size() >= 2 && static_cast<unsigned char>(data[0]) == 0x1F &&
           static_cast<unsigned char>(data[1]) == 0x8B;
}

// Inflates the gzip members one after another into a single string. For each, it walks the
// optional header fields, runs an Inflater and checks the trailer. limit bounds the total output
// of the members together, and any failure discards what was already inflated.
std::optional<std::string> gunzip(std::string_view data, std::size_t limit, std::string& error) {
    std::string out;
    error.clear();
    if (data.empty()) {
        error = "no gzip data";
        return std::nullopt;
    }
    std::size_t at = 0;
    while (at < data.size()) {
        std::string_view member = data.substr(at);
        // 18 bytes are the fixed 10-byte header plus the 8-byte trailer. Anything after a complete
        // member has to be another member; even zero padding is an error.
        if (!isGzip(member) || member.size() < 18) {
            error = at == 0 ? "no gzip data" : "trailing bytes after the gzip data";
            return std::nullopt;
        }
        auto byte = [&](std::size_t i) { return static_cast<unsigned char>(member[i]); };
        if (byte(2) != 8) {
            error = "a gzip compression method other than deflate";
            return std::nullopt;
        }
        unsigned flags = byte(3);
        std::size_t pos = 10;
        if (flags & 4) { // FEXTRA
            if (member.size() < pos + 2)
                return error = "the gzip header ends early", std::nullopt;
            // The field's length is little-endian: bytes 5 and 1 mean 261, so pos moves by 263. It
            // may land beyond the member; the check after the optional fields catches that.
            pos += 2 + std::size_t{byte(pos)} + (std::size_t{byte(pos + 1)} << 8);
        }
        // The name precedes the comment in the header, so the order of the bits matters. Without a
        // terminating NUL, pos ends up past the member and is refused below.
        for (unsigned bit : {8u, 16u}) { // FNAME, FCOMMENT: NUL-terminated
            if ((flags & bit) == 0)
                continue;
            while (pos < member.size() && member[pos] != '\0')
                ++pos;
            ++pos;
        }
        if (flags & 2) // FHCRC
            pos += 2;
        if (pos >= member.size())
            return error = "the gzip header ends early", std::nullopt;
        BitReader in(member.substr(pos));
        // The checksum and size in the trailer cover this member alone, so its start in the shared
        // output is kept.
        std::size_t before = out.size();
        if (!Inflater(in, out, limit, error).run())
            return std::nullopt;
        // position() counts from the start of the deflate data and already lies past the last,
        // partly used byte, so the trailer begins right there.
        std::size_t end = pos + in.position();
        if (member.size() < end + 8)
            return error = "the gzip trailer is missing", std::nullopt;
        auto word = [&](std::size_t from) {
            std::uint32_t value = 0;
            for (unsigned i = 0; i < 4; ++i)
                value |= static_cast<std::uint32_t>(byte(from + i)) << (8 * i);
            return value;
        };
        std::string_view inflated = std::string_view(out).substr(before);
        if (word(end) != crc32(inflated))
            return error = "the gzip data's checksum does not match", std::nullopt;
        // The trailer holds the size modulo 2^32, hence the cast.
        if (word(end + 4) != static_cast<std::uint32_t>(inflated.size()))
            return error = "the gzip trailer's size does not match the data", std::nullopt;
        at += end + 8;
    }
    return out;
}

} // namespace mkt::fonts
