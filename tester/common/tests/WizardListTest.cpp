/*
 * Checks a wizard's two lists: a definition list that finds items by key, and a user list that
 * holds the path taken as an ordered row of shared items. Positions in the user list run from 1 to
 * its count, and -1 means the last one. Adding, removing and clearing on the path raise an event
 * carrying the item that is last afterwards, which EventLog records together with the count;
 * replacing an entry and clearing the definitions raise none.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tester/common/clsShare_WizardList_V100.h"
#include "toolbox/core/Error.h"
#include "toolbox/core/tests/TestSupport.h"

namespace RZ5KTest {
namespace {

using Toolbox37::testsupport::ErrorNumberOf;

struct Page {
  std::string name;
};
using List = clsShare_WizardList_V100<Page>;

// Names the item of every UserListChanged ("-" for an empty one).
struct EventLog {
  // The handler keeps this and a reference to the list, so a log must not be copied or moved and
  // must exist as long as the list raises events.
  explicit EventLog(List& list) {
    list.UserListChanged.Connect([this, &list](const std::shared_ptr<Page>& item) {
      names.push_back(item ? item->name : "-");
      countsSeen.push_back(list.UserListCount());
    });
  }
  std::vector<std::string> names;
  std::vector<int32_t> countsSeen;  // the count a handler sees: the change is made before the event
};

TEST(WizardList, UserPathEventsCarryTheItemNowLastAfterEachChange) {
  List list;
  EXPECT_EQ(list.DefinitionListCount(), 0);
  EXPECT_EQ(list.UserListCount(), 0);
  auto a = std::make_shared<Page>(Page{"a"});
  auto b = std::make_shared<Page>(Page{"b"});
  list.AddDefinitionItem("#0001", a);
  list.AddDefinitionItem("#0002", b);
  EventLog log(list);

  list.AddUserItem(list.DefinitionItem("#0001"));
  list.AddUserItem(b);
  EXPECT_EQ(list.UserListCount(), 2);
  EXPECT_EQ(list.UserItem(-1), b);
  EXPECT_EQ(list.UserItem(1), a);  // the very object of the definition list

  // The event names the item now last, not the one removed: taking b away reports a.
  list.RemoveUserItem(-1);
  EXPECT_EQ(list.UserListCount(), 1);

  // The same item twice: counted twice, removed one at a time.
  list.AddUserItem(b);
  list.AddUserItem(b);
  // The path is a, b, b here; removing position 2 takes one b and leaves a, b, so the event names
  // b again.
  list.RemoveUserItem(2);
  EXPECT_EQ(list.UserListCount(), 2);
  EXPECT_EQ(list.UserItem(2), b);

  list.ClearUserList();
  EXPECT_EQ(list.UserListCount(), 0);
  EXPECT_EQ(list.DefinitionListCount(), 2);  // untouched

  // In order: add a, add b, remove b, add b twice, remove one b, clear. Clearing leaves no last
  // item, hence the "-" with a count of 0.
  EXPECT_EQ(log.names, (std::vector<std::string>{"a", "b", "a", "b", "b", "b", "-"}));
  EXPECT_EQ(log.countsSeen, (std::vector<int32_t>{1, 2, 1, 2, 3, 2, 0}));

  list.ClearDefinitionList();  // no event
  EXPECT_EQ(list.DefinitionListCount(), 0);
  EXPECT_EQ(log.names.size(), 7u);
}

TEST(WizardList, RemovingTheOnlyItemEmptiesTheListThenFails) {
  List list;
  EventLog log(list);
  list.AddUserItem(std::make_shared<Page>(Page{"only"}));
  // The item is gone although the call raises an error, so a caller that catches it must not take
  // the list as unchanged.
  EXPECT_EQ(ErrorNumberOf([&] { list.RemoveUserItem(-1); }), Toolbox37::errInvalidProcedureCall);
  EXPECT_EQ(list.UserListCount(), 0);
  EXPECT_EQ(log.names, (std::vector<std::string>{"only"}));  // no event for the removal
}

TEST(WizardList, PositionsOutsideTheUserListAreRefusedWithoutChange) {
  List list;
  auto a = std::make_shared<Page>(Page{"a"});
  EXPECT_EQ(ErrorNumberOf([&] { list.UserItem(-1); }), Toolbox37::errInvalidProcedureCall);  // empty list
  list.AddUserItem(a);
  list.AddUserItem(a);
  // With two entries the valid positions are 1, 2 and -1. 0, 3 and -2 lie directly beside them,
  // and -2 does not count back from the end.
  for (int32_t bad : {0, 3, -2, 100}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(ErrorNumberOf([&] { list.UserItem(bad); }), Toolbox37::errInvalidProcedureCall);
    EXPECT_EQ(ErrorNumberOf([&] { list.RemoveUserItem(bad); }), Toolbox37::errInvalidProcedureCall);
    EXPECT_EQ(ErrorNumberOf([&] { list.UserItem(bad, a); }), Toolbox37::errInvalidProcedureCall);
    EXPECT_EQ(list.UserListCount(), 2);
  }
}

TEST(WizardList, KeysAreComparedWithoutCaseAndUsedOnce) {
  List list;
  auto first = std::make_shared<Page>(Page{"first"});
  list.AddDefinitionItem("#Start-\xC4", first);  // Windows-1252 "Ä"
  // The letter lies outside ASCII, so a comparison that folds only A to Z would miss this key.
  EXPECT_EQ(list.DefinitionItem("#start-\xE4"), first);  // "ä"
  EXPECT_EQ(list.DefinitionItem("#START-\xC4"), first);
  EXPECT_EQ(ErrorNumberOf([&] { list.AddDefinitionItem("#START-\xC4", std::make_shared<Page>()); }),
            Toolbox37::errDuplicateKey);
  EXPECT_EQ(list.DefinitionListCount(), 1);
  // A key must match in full; its beginning alone finds nothing.
  EXPECT_EQ(ErrorNumberOf([&] { list.DefinitionItem("#Start"); }), Toolbox37::errInvalidProcedureCall);
}

TEST(WizardList, UserItemLetReplacesTheEntryWithoutEvent) {
  List list;
  auto a = std::make_shared<Page>(Page{"a"});
  auto b = std::make_shared<Page>(Page{"b"});
  list.AddDefinitionItem("#0001", a);
  list.AddUserItem(a);
  // Connected after the item was added, so an empty log speaks for the replacement alone.
  EventLog log(list);
  list.UserItem(-1, b);
  EXPECT_EQ(list.UserItem(1), b);
  EXPECT_EQ(list.DefinitionItem("#0001"), a);  // the definition keeps its item
  EXPECT_EQ(a->name, "a");
  EXPECT_TRUE(log.names.empty());
}

}  // namespace
}  // namespace RZ5KTest
