// One stored translation: translation text, message ID and optional context.
#pragma once

#include <memory_resource>
#include <optional>
#include <string_view>

namespace mkt {

// A text that is present or absent, read like an optional string: the bytes
// live in memory that the holder of the entry provides and releases.
class OptionalText {
public:
    OptionalText() = default;

    bool has_value() const { return text_.data() != nullptr; }
    explicit operator bool() const { return has_value(); }
    // REQUIRES: has_value().
    const std::string_view& operator*() const { return text_; }
    const std::string_view* operator->() const { return &text_; }
    operator std::optional<std::string_view>() const {
        return has_value() ? std::optional<std::string_view>(text_) : std::nullopt;
    }

    // A present text equal to text.
    friend bool operator==(const OptionalText& a, std::string_view text) {
        return a.has_value() && a.text_ == text;
    }

private:
    friend struct CatalogEntry;
    explicit OptionalText(std::string_view text) : text_(text) {}

    std::string_view text_; // a null data pointer means absent
};

// A plain record whose users read the fields directly. A field is absent
// exactly when the value given at creation was empty: an empty string is never
// stored, and an absent msgctxt means the entry has no context. The entry's
// copies of the strings are carved from memory, which the holder of the
// entry provides and which releases them with itself.
struct CatalogEntry {
    CatalogEntry(std::string_view translation, std::string_view messageId, std::string_view context,
                 std::pmr::memory_resource* memory);

    OptionalText msgstr;
    OptionalText msgid;
    OptionalText msgctxt;
};

} // namespace mkt
