// What the PO reader does with each line and entry, for tools that explain it.
#pragma once

#include <cstddef>
#include <string_view>

namespace mkt {

class LanguageCatalog;

// The three fields of the pending entry.
enum class PoField { MsgId, MsgCtxt, MsgStr };

// Why a committed entry was or was not passed on to the catalog.
enum class PoEntryFate {
    Passed,       // handed to MsgIdSet::add and LanguageCatalog::insertEntry
    Untranslated, // the msgstr field is empty
    Fuzzy,        // a fuzzy flag line marked the entry
    Overlong,     // text past the line or field limit; the reader warned
};

// Told by readPoCatalog what it decides, in reading order. Every callback is
// about the line last announced by lineRead, except catalogCreated, the
// commit at the end of the input and readFailed. Views are valid only during
// the call, except lineRead's text, which stays valid until the next line is
// read. Observers are the exception to plain classes without virtuals: the
// readers cannot know the tools that watch them. A read without an observer
// pays nothing for them: it runs an instance of the reader compiled without
// any hook, which makes no call and tests no pointer.
class PoReadObserver {
public:
    virtual ~PoReadObserver() = default;

    // The catalog exists; an observer may attach a CatalogObserver to it.
    virtual void catalogCreated(LanguageCatalog& /*catalog*/) {}

    // Line lineNumber (from 1) was read: its kept bytes, without line end.
    virtual void lineRead(long /*lineNumber*/, std::string_view /*text*/) {}
    // The line holds a NUL byte at column (from 1); the text after it is lost.
    virtual void nulByte(std::size_t /*column*/) {}
    // The line or the current field runs past the limit.
    virtual void overlong() {}

    // A fuzzy flag line set the pending flag.
    virtual void fuzzyFlag() {}
    // A keyword line replaced field, which now holds text.
    virtual void keywordLine(PoField /*field*/, std::string_view /*text*/) {}
    // A continuation line extended field, which now holds text.
    virtual void continuationLine(PoField /*field*/, std::string_view /*text*/) {}

    // Unquoting the line: no opening quote, the closing quote at column,
    // or no closing quote (the text runs to the end of the line).
    virtual void noString() {}
    virtual void stringClosed(std::size_t /*column*/) {}
    virtual void stringUnterminated() {}
    // The escape at column was dropped: escaped is the character after the
    // backslash, '\n' for a backslash before the line feed, '\0' for one that
    // ends the text.
    virtual void escapeDropped(std::size_t /*column*/, char /*escaped*/) {}

    // A read failed after lineNumber lines; the input ended there.
    virtual void readFailed(long /*lineNumber*/) {}

    // The pending entry met a boundary or the end of the input. For Passed,
    // the catalog's own callbacks follow.
    virtual void entryCommitted(PoEntryFate /*fate*/, std::string_view /*msgid*/,
                                std::string_view /*msgctxt*/, std::string_view /*msgstr*/) {}
};

} // namespace mkt
