// The keyed collection and the dictionary.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "toolbox/core/Collection.h"
#include "toolbox/core/Cp1252.h"
#include "toolbox/core/Error.h"
#include "toolbox/core/tests/TestSupport.h"

using namespace Toolbox37;
using testsupport::Texts;
using Toolbox37::testsupport::ErrorNumberOf;

TEST(Collection, OneBasedPositionsAndCaseInsensitiveKeys) {
  Collection c;
  c.Add(Variant("first"), std::string("Alpha"));
  c.Add(Variant("second"));
  // Converted because folding works on single code page 1252 bytes: å is 0xE5 and Å is 0xC5,
  // whereas each takes two bytes in UTF-8.
  c.Add(Variant("third"), cp1252::FromUtf8("Gåde"));
  ASSERT_EQ(c.Count(), 3);
  EXPECT_EQ(c.Item(1).ToString(), "first");
  EXPECT_EQ(c.Item(3).ToString(), "third");
  EXPECT_EQ(c.Item("ALPHA").ToString(), "first");
  EXPECT_EQ(c.Item(cp1252::FromUtf8("gÅDE")).ToString(), "third");  // letters beyond ASCII fold too
  EXPECT_TRUE(c.HasKey("alpha"));
  // "second" is the value of an item added without a key; only keys are searched.
  EXPECT_FALSE(c.HasKey("second"));
  // The key comes back as spelled in Add, not in a folded form. An item without a key gives an
  // empty text instead of an error.
  EXPECT_EQ(c.KeyAt(1), "Alpha");
  EXPECT_EQ(c.KeyAt(2), "");
  // Item returns a reference, so assigning through the key replaces the stored value, and position
  // 1 shows it too.
  c.Item("alpha") = Variant("changed");
  EXPECT_EQ(c.Item(1).ToString(), "changed");

  c.Remove("ALPHA");
  EXPECT_EQ(Texts(c), (std::vector<std::string>{"second", "third"}));
  // Positions close up after a removal: "second" has moved from 2 to 1, so it is the one removed
  // here.
  c.Remove(1);
  EXPECT_EQ(Texts(c), (std::vector<std::string>{"third"}));
  // A removed key can be used again.
  c.Add(Variant("again"), std::string("alpha"));
  EXPECT_EQ(c.Item("Alpha").ToString(), "again");
}

TEST(Collection, BeforeAndAfter) {
  Collection c;
  c.Add(Variant("b"));
  // The third argument is the position to insert before, the fourth the one to insert after. Each
  // refers to the list as it stands at that call: b; a b; a b d; a b c d; a b c0 c d.
  c.Add(Variant("a"), std::nullopt, 1);                // before the first
  c.Add(Variant("d"), std::nullopt, std::nullopt, 2);  // after the last
  c.Add(Variant("c"), std::nullopt, std::nullopt, 2);  // after the second
  c.Add(Variant("c0"), std::nullopt, 3);               // before the third
  EXPECT_EQ(Texts(c), (std::vector<std::string>{"a", "b", "c0", "c", "d"}));
}

TEST(Collection, Errors) {
  Collection c;
  c.Add(Variant(1), std::string("Key"));
  c.Add(Variant(2));
  // The calls run in turn on the same two-item collection, so each must leave it unchanged for the
  // next to mean what its label says. With two items, 3 is the first invalid position, also for
  // inserting before it. Bad positions and bad keys raise different numbers.
  struct Case {
    const char* what;
    std::function<void()> f;
    int32_t number;
  } cases[] = {
      {"duplicate key other case", [&] { c.Add(Variant(3), std::string("KEY")); }, errDuplicateKey},
      {"index 0", [&] { c.Item(0); }, errSubscriptOutOfRange},
      {"index past end", [&] { c.Item(3); }, errSubscriptOutOfRange},
      {"remove past end", [&] { c.Remove(3); }, errSubscriptOutOfRange},
      {"key at 0", [&] { c.KeyAt(0); }, errSubscriptOutOfRange},
      {"before past end", [&] { c.Add(Variant(3), std::nullopt, 3); }, errSubscriptOutOfRange},
      {"after 0", [&] { c.Add(Variant(3), std::nullopt, std::nullopt, 0); }, errSubscriptOutOfRange},
      {"before and after", [&] { c.Add(Variant(3), std::nullopt, 1, 1); }, errInvalidProcedureCall},
      {"unknown key", [&] { c.Item("nokey"); }, errInvalidProcedureCall},
      {"remove unknown key", [&] { c.Remove("nokey"); }, errInvalidProcedureCall},
  };
  for (const auto& k : cases) EXPECT_EQ(ErrorNumberOf(k.f), k.number) << k.what;
  // Nothing of the failed calls was stored.
  EXPECT_EQ(c.Count(), 2);
  // Item has a const form of its own, which is chosen only through a const reference; calls on c
  // would test the other one again.
  const Collection& cc = c;
  EXPECT_EQ(ErrorNumberOf([&] { cc.Item(5); }), errSubscriptOutOfRange);
  EXPECT_EQ(ErrorNumberOf([&] { cc.Item("x"); }), errInvalidProcedureCall);
}

TEST(Dictionary, ExactKeysByDefault) {
  Dictionary d;
  d.Add(Variant("a"), Variant(1));
  d.Add(Variant("A"), Variant(2));
  EXPECT_EQ(d.Count(), 2);
  EXPECT_EQ(d.Item(Variant("A")).ToLong(), 2);
  EXPECT_FALSE(d.Exists(Variant("b")));
  // Numbers are keys by value, whatever their type; a text is never equal to a number.
  d.Add(Variant(int16_t{1}), Variant("one"));
  EXPECT_TRUE(d.Exists(Variant(int32_t{1})));
  EXPECT_TRUE(d.Exists(Variant(1.0)));
  EXPECT_FALSE(d.Exists(Variant("1")));
  EXPECT_EQ(ErrorNumberOf([&] { d.Add(Variant("a"), Variant(3)); }), errDuplicateKey);
  // The double 1.0 collides with the int16_t 1 added above, so Add compares numbers by value just
  // as Exists does.
  EXPECT_EQ(ErrorNumberOf([&] { d.Add(Variant(1.0), Variant(3)); }), errDuplicateKey);
  // The compare mode is refused once there are entries: "a" and "A" are already separate keys here
  // and would become one under TextCompare.
  EXPECT_EQ(ErrorNumberOf([&] { d.SetCompareMode(TextCompare); }), errInvalidProcedureCall);

  // Keys and Items both follow the order of adding, so the same index in each belongs to the same
  // entry.
  EXPECT_EQ(d.Keys(), (std::vector<Variant>{Variant("a"), Variant("A"), Variant(int16_t{1})}));
  EXPECT_EQ(d.Items(), (std::vector<Variant>{Variant(1), Variant(2), Variant("one")}));
  // Renames a key while its value stays: the 2 stored under "A" is now found under "B".
  d.Key(Variant("A"), Variant("B"));
  EXPECT_EQ(d.Item(Variant("B")).ToLong(), 2);
  EXPECT_EQ(ErrorNumberOf([&] { d.Key(Variant("zz"), Variant("y")); }), errExternalException);
  // Renaming onto a key held by another entry is refused; "B" exists only because of the rename
  // above.
  EXPECT_EQ(ErrorNumberOf([&] { d.Key(Variant("a"), Variant("B")); }), errDuplicateKey);
  d.RemoveAll();
  EXPECT_EQ(d.Count(), 0);
}

TEST(Dictionary, TextCompareIgnoresCase) {
  Dictionary d;
  // Must come before the first Add, because a filled dictionary refuses the change.
  d.SetCompareMode(TextCompare);
  d.Add(Variant(cp1252::FromUtf8("Køle")), Variant(1));
  EXPECT_TRUE(d.Exists(Variant(cp1252::FromUtf8("KØLE"))));
  EXPECT_EQ(ErrorNumberOf([&] { d.Add(Variant(cp1252::FromUtf8("køle")), Variant(2)); }), errDuplicateKey);
  EXPECT_EQ(d.GetCompareMode(), TextCompare);
}

TEST(Dictionary, ReadingAMissingKeyAddsEmptyAndRemovingOneFails) {
  Dictionary d;
  d.Add(Variant("x"), Variant(1));
  // Reading through a non-const dictionary inserts the missing key with an empty value, so the
  // count goes from 1 to 2. Use Exists to test for a key without adding it.
  EXPECT_TRUE(d.Item(Variant("new")).IsEmpty());
  EXPECT_EQ(d.Count(), 2);
  EXPECT_TRUE(d.Exists(Variant("new")));
  // The same insertion makes assignment work for a new key: Item adds an empty entry and returns a
  // reference, which then receives 5. This is the third entry counted below.
  d.Item(Variant("y")) = Variant(5);
  EXPECT_EQ(d.Item(Variant("y")).ToLong(), 5);
  // Reading through a const dictionary does not add.
  const Dictionary& cd = d;
  EXPECT_EQ(ErrorNumberOf([&] { cd.Item(Variant("absent")); }), errInvalidProcedureCall);
  EXPECT_EQ(d.Count(), 3);

  d.Remove(Variant("x"));
  EXPECT_FALSE(d.Exists(Variant("x")));
  // Removing a missing key raises another number than reading one through a const dictionary, so a
  // handler cannot treat the two alike. The failed call leaves "new" and "y" in place.
  EXPECT_EQ(ErrorNumberOf([&] { d.Remove(Variant("x")); }), errExternalException);
  EXPECT_EQ(d.Count(), 2);
}
