// clsShare_WizardList_V100: the container of a question-and-answer wizard. The definition list holds every page
// of the wizard under a key (keys compared without regard to case); the user list holds the pages visited so
// far, in order. Both are 1-based; index -1 stands for the last user item. Items are shared: an item in the user
// list is the very object of the definition list. UserListChanged is raised after every change of the user list
// with the item now last (nullptr after ClearUserList).
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "toolbox/core/Cp1252.h"
#include "toolbox/core/Event.h"

namespace RZ5KTest {

namespace detail {
// 457 (key already in use), source "AddDefinitionItem".
[[noreturn]] void RaiseWizardKeyInUse();
// 5 (invalid procedure call or argument) with the member as source.
[[noreturn]] void RaiseWizardInvalidArgument(const char* member);
}  // namespace detail

template <class Item>
class clsShare_WizardList_V100 {
 public:
  using ItemPtr = std::shared_ptr<Item>;

  // Both lists empty; ClearUserList's event reaches no handler yet.
  clsShare_WizardList_V100() {
    ClearDefinitionList();
    ClearUserList();
  }

  // Adds the item under the key at the end of the definition list; a key already present: 457, list unchanged.
  void AddDefinitionItem(const std::string& Key_I, ItemPtr Item_I) {
    if (FindKey(Key_I) != definitions_.end()) detail::RaiseWizardKeyInUse();
    definitions_.emplace_back(Key_I, std::move(Item_I));
  }
  // Empties the definition list; no event.
  void ClearDefinitionList() { definitions_.clear(); }
  // Empties the user list, then raises UserListChanged with nullptr.
  void ClearUserList() {
    users_.clear();
    UserListChanged.Raise(ItemPtr());
  }
  int32_t DefinitionListCount() const { return static_cast<int32_t>(definitions_.size()); }
  int32_t UserListCount() const { return static_cast<int32_t>(users_.size()); }
  // Appends the item to the user list, then raises UserListChanged with it.
  void AddUserItem(ItemPtr Item_I) {
    users_.push_back(Item_I);
    UserListChanged.Raise(Item_I);
  }
  // Removes the user item at the position (-1 = last), then raises UserListChanged with the item now last.
  // A position outside 1..count: 5, nothing removed. Removing the only item empties the list and then
  // raises 5, since no item is left to announce.
  void RemoveUserItem(int32_t Index_I) {
    users_.erase(users_.begin() + Position(Index_I, "RemoveUserItem"));
    ItemPtr current = UserItemAt(-1, "RemoveUserItem");
    UserListChanged.Raise(current);
  }
  // The user item at the position (-1 = last); a position outside 1..count: 5.
  ItemPtr UserItem(int32_t Index_I) const { return UserItemAt(Index_I, "UserItem"); }
  // Replaces the user list's entry at the position (-1 = last); no event.
  void UserItem(int32_t Index_I, ItemPtr value) { users_[Position(Index_I, "UserItem")] = std::move(value); }
  // The definition item under the key (case ignored); a missing key: 5.
  ItemPtr DefinitionItem(const std::string& Key_I) const {
    auto it = FindKey(Key_I);
    if (it == definitions_.end()) detail::RaiseWizardInvalidArgument("DefinitionItem");
    return it->second;
  }

  Toolbox37::Event<ItemPtr> UserListChanged;  // CurrentItem_I

 private:
  using Definitions = std::vector<std::pair<std::string, ItemPtr>>;

  typename Definitions::const_iterator FindKey(const std::string& key) const {
    return std::find_if(definitions_.begin(), definitions_.end(),
                        [&key](const auto& entry) { return Toolbox37::cp1252::EqualsIgnoreCase(entry.first, key); });
  }
  // The 0-based index of a position; -1 stands for the count.
  size_t Position(int32_t index, const char* member) const {
    int32_t position = index == -1 ? UserListCount() : index;
    if (position < 1 || position > UserListCount()) detail::RaiseWizardInvalidArgument(member);
    return static_cast<size_t>(position - 1);
  }
  ItemPtr UserItemAt(int32_t index, const char* member) const { return users_[Position(index, member)]; }

  Definitions definitions_;
  std::vector<ItemPtr> users_;
};

}  // namespace RZ5KTest
