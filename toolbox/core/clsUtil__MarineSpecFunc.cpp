/*
 * Checks freight-container identifications. The text is trimmed and upper-cased, tried against the
 * "QVRU" exception, and otherwise judged by its check digit, with CharValue supplying the value of
 * each character.
 */
#include "toolbox/core/clsUtil__MarineSpecFunc.h"

#include "toolbox/core/Cp1252.h"
#include "toolbox/core/Conversions.h"

namespace Toolbox37 {

namespace {

constexpr size_t kIdLength = 11;
constexpr size_t kControllerIdLength = 8;
constexpr size_t kComparedTail = 7;

// The check-sum value of a character: digits 0-9, letters from 10 on skipping 11, 22 and 33; -1 for others.
int CharValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c < 'A' || c > 'Z') return -1;
  int v = 10 + (c - 'A');
  // Each step works on the result of the one before, so the order counts: L starts at 21, becomes
  // 22 and then 23.
  if (v >= 11) ++v;
  if (v >= 22) ++v;
  if (v >= 33) ++v;
  return v;
}

}  // namespace

bool clsUtil__MarineSpecFunc::IsValidContainerID(const std::string& ContainerID_I,
                                                 const std::string& ControllerIDforQVRUAccept_I) {
  const std::string id = cp1252::Upper(detail::TrimSpaces(ContainerID_I));
  if (id.size() != kIdLength) return false;
  // The controller's first character is not compared, and a match skips the check digit.
  if (ControllerIDforQVRUAccept_I.size() == kControllerIdLength && id.compare(0, 4, "QVRU") == 0 &&
      cp1252::EqualsIgnoreCase(std::string_view(id).substr(kIdLength - kComparedTail),
                               std::string_view(ControllerIDforQVRUAccept_I).substr(kControllerIdLength - kComparedTail)))
    return true;
  int64_t sum = 0;
  for (size_t i = 0; i < 10; ++i) {
    int v = CharValue(id[i]);
    if (v < 0) return false;
    // Position i weighs 2^i.
    sum += static_cast<int64_t>(v) << i;
  }
  // A remainder of 10 becomes 0: sum 21 gives 0, sum 6185 gives 3.
  const int check = static_cast<int>(sum % 11 % 10);
  const char last = id[10];
  const int given = last >= '0' && last <= '9' ? last - '0' : 0;
  return given == check;
}

}  // namespace Toolbox37
