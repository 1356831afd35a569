// The lines of a test data file without its session stamps, for the tests that compare files after runs.
#pragma once

#include <sstream>
#include <string>
#include <vector>

namespace RZ5KTest::testsupport {

inline std::vector<std::string> WithoutStamps(const std::string& bytes) {
  std::vector<std::string> lines;
  std::istringstream in(bytes);
  for (std::string line; std::getline(in, line);)
    if (line.rfind("LastLoaded=", 0) != 0 && line.rfind("LastSaved=", 0) != 0 && line.rfind("LastAccessed=", 0) != 0)
      lines.push_back(line);
  return lines;
}

}  // namespace RZ5KTest::testsupport
