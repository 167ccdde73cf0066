/*
 * Escapes a field's bytes and lays them out as quoted PO strings. appendPoField is the way in: the
 * Gettext layout cuts while it escapes, in gettextPieces, and the long-line layout escapes the
 * whole text first and cuts the result in longPieces. Both count widths in escaped bytes. A field
 * that fits goes on the keyword's line, and otherwise its pieces go through appendPieces.
 */
#include "po/PoWriter.h"

#include <algorithm>
#include <vector>

namespace mkt {

namespace {

// The gettext layout: lines stay within gettext's usual width; the reader's
// limit of 1023 characters per line is far above it.
constexpr std::size_t kLineWidth = 79;
constexpr std::size_t kPieceWidth = kLineWidth - 2;
// The long-line layout's room per string.
constexpr std::size_t kLongRoom = 900;

bool isHighByte(char c) {
    return static_cast<unsigned char>(c) >= 0x80;
}
bool isContinuationByte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// The escape of one byte.
std::string_view escapeByte(const char& c) {
    switch (c) {
    case '"':
        return "\\\"";
    case '\\':
        return "\\\\";
    case '\n':
        return "\\n";
    case '\t':
        return "\\t";
    default:
        // The view points at the caller's byte, so callers pass a reference into text that
        // outlives the use; a copied char would leave the view dangling.
        return {&c, 1};
    }
}

// The escaped text cut into pieces as the gettext layout cuts it.
std::vector<std::string> gettextPieces(std::string_view text) {
    std::vector<std::string> pieces;
    std::string piece;
    std::size_t lastSpace = 0; // piece length right after its last space, or 0
    for (std::size_t i = 0; i < text.size(); ++i) {
        std::string_view token = escapeByte(text[i]);
        if (piece.size() + token.size() > kPieceWidth) {
            std::size_t cut = lastSpace;
            if (cut == 0) {
                cut = piece.size();
                // The byte after the cut may be the token not yet added. With E2 82 at the end of
                // a 77-byte piece and AC as the token, the cut steps from 77 back to 75, and the
                // whole character opens the next piece.
                auto at = [&](std::size_t k) { return k < piece.size() ? piece[k] : token[0]; };
                for (int step = 0; step < 3 && cut > 1 && isContinuationByte(at(cut)) &&
                                   isHighByte(piece[cut - 1]);
                     ++step)
                    --cut;
            }
            pieces.push_back(piece.substr(0, cut));
            piece.erase(0, cut);
            lastSpace = 0;
        }
        piece += token;
        if (text[i] == ' ')
            lastSpace = piece.size();
        // A line feed that ends the text cuts nothing, so a text with no other line feed can still
        // go on the keyword's line.
        if (text[i] == '\n' && i + 1 < text.size()) {
            pieces.push_back(piece);
            piece.clear();
            lastSpace = 0;
        }
    }
    // piece is empty here only for an empty text, which still needs one piece to be written as "".
    if (!piece.empty() || pieces.empty())
        pieces.push_back(piece);
    return pieces;
}

// The escaped text cut into pieces as the long-line layout cuts it.
std::vector<std::string_view> longPieces(std::string_view escaped) {
    std::vector<std::string_view> pieces;
    for (std::size_t at = 0; at < escaped.size();) {
        std::size_t end = std::min(escaped.size(), at + kLongRoom);
        for (int back = 0;
             back < 4 && end < escaped.size() && end > at + 1 && isContinuationByte(escaped[end]);
             ++back)
            --end;
        // An escape's two bytes stay together: count the backslashes before.
        std::size_t slashes = 0;
        // An odd run means that the last backslash opens an escape: of three before an n, two are
        // a pair and the third moves to the next piece with its n.
        while (end - slashes > at && escaped[end - slashes - 1] == '\\')
            ++slashes;
        if (slashes % 2 == 1)
            --end;
        pieces.push_back(escaped.substr(at, end - at));
        at = end;
    }
    return pieces;
}

template <typename Piece>
void appendPieces(std::string& out, std::string_view keyword, const std::vector<Piece>& pieces,
                  std::string_view lineEnd) {
    out.append(keyword).append(" \"\"").append(lineEnd);
    for (const Piece& piece : pieces)
        out.append("\"").append(piece).append("\"").append(lineEnd);
}

} // namespace

std::string escapePoText(std::string_view text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (const char& c : text)
        escaped += escapeByte(c);
    return escaped;
}

void appendPoField(std::string& out, std::string_view keyword, std::string_view text,
                   PoLayout layout, std::string_view lineEnd) {
    if (layout == PoLayout::Gettext) {
        std::vector<std::string> pieces = gettextPieces(text);
        // The 3 is the space and the two quotes, so after msgid the text may take 79 - 8 = 71
        // bytes.
        if (pieces.size() == 1 && keyword.size() + 3 + pieces[0].size() <= kLineWidth) {
            out.append(keyword).append(" \"").append(pieces[0]).append("\"").append(lineEnd);
            return;
        }
        appendPieces(out, keyword, pieces, lineEnd);
        return;
    }
    std::string escaped = escapePoText(text);
    if (escaped.size() <= kLongRoom) {
        out.append(keyword).append(" \"").append(escaped).append("\"").append(lineEnd);
        return;
    }
    appendPieces(out, keyword, longPieces(escaped), lineEnd);
}

} // namespace mkt
