// The TestIDs of a whole healthy relay board run with a standard evaporator, in order: analog inputs, low-power
// relays and klixons, PT100, then the high-power relays (in a unit with the deep-freeze check, the phase voltages
// in range of the site and the evaporator type check; on the bench without those, the voltages by board model).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace RZ5KTest::testsupport {

inline std::vector<std::string> RelayboardRunItems(bool bench, int32_t boardModel) {
  std::vector<std::string> items = {
    "20517.11020201", "21120.135901", "21120.143903", "30303.1515",   "30303.151501", "50209.143617",
    "30303.151502",   "30303.151503", "30303.151504", "30303.151505", "30303.151506", "30303.151507",
    "30303.151508",   "50209.143652", "30303.15151",  "30303.151511", "30303.151512", "30303.151513",
    "30303.151514",   "30303.151515", "30303.151516", "30303.151517", "30303.151518", "20508.122801",
    "31201.142156",   "31201.142234", "31201.142726", "31201.142801", "20719.1532",   "20719.1533",
    "20506.163202",   "20719.1601",   "20719.1602",   "20513.160401", "21001.140407", "21015.171439",
    "21001.140526",   "21001.140538", "21001.141446", "21001.141616", "21001.171014", "21001.14172",
    "21001.141801",   "21001.141834", "21001.141907", "21001.140641"  };
  if (!bench) return items;
  std::vector<std::string> onTheBench;
  for (const std::string& id : items) {
    if (id.rfind("31201.", 0) == 0 || id == "21001.171014") continue;  // deep-freeze and evaporator type checks
    onTheBench.push_back(id == "20719.1532" ? (boardModel == 0 ? "50627.104501" : "50627.104701") : id);
  }
  return onTheBench;
}

}  // namespace RZ5KTest::testsupport
