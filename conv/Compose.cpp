/*
 * Rewrites the strings of translation lines to NFC inside an Input, asking the judge for each
 * line's role by its number counted from 1. Nothing is copied until a line changes; from then on
 * every line goes into a new buffer with its own line end. An input whose source is set comes back
 * untouched.
 */
#include "conv/Compose.h"

#include "text/Composition.h"

#include <optional>
#include <string>

namespace mkt::conv {

Composed composeTranslations(Input& input, const Judge& judge) {
    Composed composed;
    if (input.source)
        return composed;
    std::string bytes;
    for (std::size_t i = 0; i < input.lines.size(); ++i) {
        const SourceLine& line = input.lines[i];
        LineRole role = judge.roleOf(static_cast<long>(i) + 1);
        std::size_t marks = 0;
        std::optional<std::string> nfc;
        // Only the inside of the line's string: the rest stays byte for byte.
        TextSpan span = stringSpan(line.text);
        std::string_view inside = line.text.substr(span.begin, span.end - span.begin);
        if ((role == LineRole::KeptText || role == LineRole::DroppedText) && !inside.empty())
            if (std::optional<std::string> composedText = text::toNfc(inside, marks))
                nfc = std::string(line.text.substr(0, span.begin)) + *composedText +
                      std::string(line.text.substr(span.end));
        if (nfc && composed.lines == 0) {
            // The lines before the first change, as they were.
            bytes.reserve(input.bytes.size());
            bytes.assign(input.bytes.data(),
                         static_cast<std::size_t>(line.text.data() - input.bytes.data()));
        }
        if (nfc) {
            ++composed.lines;
            composed.marks += marks;
            bytes += *nfc;
        } else if (composed.lines > 0) {
            bytes += line.text;
        }
        if (composed.lines > 0)
            bytes += line.end;
    }
    if (composed.lines == 0)
        return composed;
    // The lines view into the bytes, so they must be split again once the buffer is replaced; the
    // old views would point at storage that is gone.
    input.bytes = std::move(bytes);
    input.lines = splitLines(input.bytes);
    return composed;
}

} // namespace mkt::conv
