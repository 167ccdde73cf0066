// Checks that must hold for the catalogs and message-ID sets built from any
// input. A failed check reports on standard error and aborts, so that
// libFuzzer saves the input as a crash.
#pragma once

#include "catalog/LanguageCatalog.h"
#include "catalog/MsgIdSet.h"
#include "po/PoLimits.h"

#include <cstddef>
#include <string_view>

namespace mkt::fuzz {

// Reports what and aborts.
[[noreturn]] void fail(std::string_view what);

inline void check(bool condition, std::string_view what) {
    if (!condition)
        fail(what);
}

// IDs present, non-empty, at most kPoTextLimit long and strictly ascending;
// indexOf finds each at its position; itemAt is null out of range; the
// count within the capacity, the capacity a multiple of the growth step.
void checkIdSet(const MsgIdSet& ids);

// Entries in entry order (hence no duplicate msgid and context), no empty
// msgid, a present non-empty translation, an absent or non-empty context, no
// context entry repeating the translation of its msgid's entry without
// context, every msgid held by ids, no field, code, display name or charset
// over kPoTextLimit; the count within the capacity, the capacity a multiple of
// the growth step.
void checkCatalog(const LanguageCatalog& catalog, const MsgIdSet& ids);

// Both catalogs hold the same code, names and entries.
void checkSameCatalog(const LanguageCatalog& a, const LanguageCatalog& b);

// Both sets hold the same IDs.
void checkSameIdSet(const MsgIdSet& a, const MsgIdSet& b);

} // namespace mkt::fuzz
