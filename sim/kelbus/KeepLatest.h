// The bounded records of the simulators: a trace, a request log or a record of the controller's state that serves
// for as long as the simulator runs keeps its latest entries only.
#pragma once

#include <cstddef>
#include <utility>

namespace KelbusSim {

// Drops the oldest entries of a record (deque or vector) beyond the latest `keep`.
template <class Record>
void KeepLatest(Record& record, size_t keep) {
  if (record.size() > keep) record.erase(record.begin(), record.end() - static_cast<std::ptrdiff_t>(keep));
}

// Appends an entry and keeps the latest `keep`.
template <class Record, class Entry>
void AppendKeepingLatest(Record& record, Entry&& entry, size_t keep) {
  record.push_back(std::forward<Entry>(entry));
  KeepLatest(record, keep);
}

}  // namespace KelbusSim
