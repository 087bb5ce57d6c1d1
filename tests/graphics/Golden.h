#pragma once

#include "graphics/DibUnit.h"
#include "tests/fixtures/Golden.h"

#include <gtest/gtest.h>

#include <string>

namespace testsupport {

// A frame against the stored picture folder/name.png, every pixel exactly
// (fixtures::CompareGolden); a frame that differs is written beside the
// test's output as prefix.name.actual.
inline ::testing::AssertionResult MatchesGolden(const TDIBUnit& frame, const std::string& folder,
                                                const std::string& name, const std::string& prefix) {
    const std::string failure = fixtures::CompareGolden(frame, folder, name, prefix + "." + name);
    if (failure.empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << failure;
}

} // namespace testsupport
