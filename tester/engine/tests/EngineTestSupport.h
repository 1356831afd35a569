// Shared pieces of the engine's tests: the tester's error expectation and comparisons with expected files.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tester/common/TesterError.h"
#include "toolbox/core/tests/FileTestSupport.h"

namespace RZ5KTest::testsupport {

template <class F>
void ExpectTesterError(F&& f, const std::string& description, const char* source = nullptr) {
  EXPECT_TRUE(Toolbox37::testsupport::Raises(std::forward<F>(f), kTesterError,
                                             source ? std::optional<std::string>(source) : std::nullopt,
                                             description.empty() ? std::nullopt : std::optional<std::string>(description)));
}

// Compares a text with a file of the expected-texts folder byte for byte; on a difference the actual text is
// written to the test's temporary folder so that it can be looked at.
inline void ExpectSameAsGolden(const std::string& actual, const std::string& name) {
  const std::string expected = filetest::ReadBytes(std::string(RZ5K_ENGINE_GOLDEN_DIR) + "/" + name);
  if (expected.empty() || actual != expected) {
    const std::string written = ::testing::TempDir() + "actual-" + name;
    filetest::WriteBytes(written, actual);
    ADD_FAILURE() << name << (expected.empty() ? " missing" : " differs") << "; the actual text is in " << written;
  }
}

}  // namespace RZ5KTest::testsupport
