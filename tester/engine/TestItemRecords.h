// The test log's records: one per evaluation of a test item, one per TestID over the run, and the keyed list
// (insertion order, exact keys) that holds them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "toolbox/core/Error.h"

namespace RZ5KTest {

// One evaluation of a test item.
class cls_UDT_TestItem_Execution {
 public:
  int32_t lng_ExecutionIndex = 0;  // 1-based number of the evaluation within the run
  std::string str_TestID;
  std::string str_TestCaption;
  std::string str_TestDescription;
  std::string str_TestDetails;
  int32_t udc_TestResult = 0;  // 0 passed, 1 failed, 2 offline, 3 test system error
  std::string str_UserResponse;
  std::string str_ErrorDescription;
  std::string str_ErrorAdvice;
  std::string str_TestValues;
  std::string str_InternalRemarks;
};

// The state of one TestID over the run.
class cls_UDT_TestItem_Summary {
 public:
  std::string str_TestID;
  std::string str_TestCaption;      // given at the first evaluation
  std::string str_TestDescription;  // given at the first evaluation
  int32_t udc_LastResult = 0;
  int32_t lng_LastExecutionIndex = 0;
  int32_t lng_ItemIndex = 0;  // 1-based position in the summary list
  int32_t lng_PassedCount = 0;
  int32_t lng_FailedCount = 0;
  int32_t lng_RetryCount = 0;  // kept in the record, never counted
  int32_t lng_OfflineCount = 0;
};

// Records under unique keys in insertion order; keys compare exactly. The records are shared: what a caller
// changes in a record it got from the list is changed in the list.
template <class Key, class Record>
class KeyedRecordList {
 public:
  int32_t Count() const { return static_cast<int32_t>(items_.size()); }
  // The record at 0-based position index; subscript out of range (9) outside the list.
  const std::shared_ptr<Record>& Item(int32_t index) const { return items_.at(Checked(index)).second; }
  const Key& KeyAt(int32_t index) const { return items_.at(Checked(index)).first; }
  // The record under key, nullptr when there is none.
  std::shared_ptr<Record> Find(const Key& key) const {
    auto it = index_.find(key);
    return it == index_.end() ? nullptr : items_[it->second].second;
  }
  bool Exists(const Key& key) const { return index_.count(key) != 0; }
  // Appends a record; a key in use is a duplicate key (457).
  void Add(const Key& key, std::shared_ptr<Record> record) {
    if (Exists(key)) Toolbox37::RaisePlatform(Toolbox37::errDuplicateKey, "KeyedRecordList.Add");
    index_.emplace(key, items_.size());
    items_.emplace_back(key, std::move(record));
  }
  void Clear() {
    items_.clear();
    index_.clear();
  }
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

 private:
  size_t Checked(int32_t index) const {
    if (index < 0 || index >= Count()) Toolbox37::RaisePlatform(Toolbox37::errSubscriptOutOfRange, "Item");
    return static_cast<size_t>(index);
  }

  std::vector<std::pair<Key, std::shared_ptr<Record>>> items_;
  std::unordered_map<Key, size_t> index_;
};

using TestItemSummaryList = KeyedRecordList<std::string, cls_UDT_TestItem_Summary>;
using TestItemExecutionList = KeyedRecordList<int32_t, cls_UDT_TestItem_Execution>;

}  // namespace RZ5KTest
