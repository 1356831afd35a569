/*
 * Strips the slashes where folder and name meet, then puts one back.
 */
#include "tester/common/Paths.h"

namespace RZ5KTest {

std::string JoinPath(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  std::string::size_type end = folder.find_last_not_of('/');
  // A folder of slashes only leaves an empty head: "/" and "a" give "/a".
  std::string head = end == std::string::npos ? "" : folder.substr(0, end + 1);
  std::string::size_type start = name.find_first_not_of('/');
  return head + "/" + (start == std::string::npos ? "" : name.substr(start));
}

}  // namespace RZ5KTest
