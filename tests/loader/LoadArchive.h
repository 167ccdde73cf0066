// Opening test archives from their bytes: the archive, or the message of
// its refusal.
#pragma once

#include "loader/TranslationArchive.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace mkt::test {

// The archive of bytes, which the test expects to load.
inline std::unique_ptr<loader::TranslationArchive> load(const std::string& bytes) {
    loader::LoadError error;
    auto archive = loader::TranslationArchive::fromBytes(bytes, error);
    EXPECT_TRUE(archive) << error.message();
    return archive;
}

// Why bytes are refused, or "(loaded)".
inline std::string refusal(const std::string& bytes) {
    loader::LoadError error;
    if (loader::TranslationArchive::fromBytes(bytes, error))
        return "(loaded)";
    return error.message();
}

} // namespace mkt::test
