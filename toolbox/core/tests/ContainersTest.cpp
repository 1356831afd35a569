/*
 * Pins down the behaviour of a keyed collection, a dictionary, a pool of numbers and a record
 * table, including the error numbers callers may depend on. Each test builds its own container,
 * feeds it variants and reads the state back after both accepted and refused calls, so a refusal
 * that leaves a partial change shows up. Arr makes array variants with a chosen lower bound, and
 * Texts turns a collection into its item texts in order. Within a test the steps build on each
 * other, so moving or adding one changes the expectations after it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "FileTestSupport.h"
#include "toolbox/core/Error.h"
#include "toolbox/core/clsUtil_DataCollection.h"
#include "toolbox/core/clsUtil_DataDictionary.h"
#include "toolbox/core/clsUtil_NumPool.h"
#include "toolbox/core/clsUtil_zObsolete_RecSet.h"

using namespace Toolbox37;
using Toolbox37::testsupport::Raises;

namespace {

// The upper bound follows from the lower bound and the item count: three items with lower 1 give
// an array 1..3.
Variant Arr(std::vector<Variant> items, int32_t lower = 0) {
  VariantArray a;
  a.LowerBound = lower;
  a.Items = std::move(items);
  return Variant(std::move(a));
}

// Walks the enumerator, so a single comparison checks both the contents and the placement.
std::vector<std::string> Texts(const clsUtil_DataCollection& c) {
  std::vector<std::string> out;
  for (const Variant& v : c.NewEnum()) out.push_back(v.ToString());
  return out;
}

}  // namespace

// The item under test sits between two others, so a replacement that moves it or touches its
// neighbour is noticed.
TEST(DataCollection, ReplaceChecksTypesAndShapes) {
  const Variant num(5), text("x");
  const Variant a012 = Arr({Variant(1), Variant(2), Variant(3)});
  struct Case {
    const char* name;
    Variant current, replacement;
    const char* error;  // nullptr: accepted
  };
  // Types must match exactly: a 16-bit 1 is not replaced by a 32-bit 1. Arrays need the same
  // bounds, not just the same length, so 0..2 and 1..3 differ. Elements are compared in pairs,
  // skipping a pair with an empty side: for {1, empty, 3} by {empty, "t", 9} only 3 and 9 are
  // compared, and both are numbers.
  const std::vector<Case> cases = {
      {"number by text", num, text, "Inconsistant data-types!"},
      {"number by number", num, Variant(7), nullptr},
      {"Integer by Long", Variant(static_cast<int16_t>(1)), Variant(1), "Inconsistant data-types!"},
      {"array 0..2 by 0..3", a012, Arr({Variant(1), Variant(2), Variant(3), Variant(4)}), "Inconsistant array-sizes!"},
      {"array 0..2 by 1..3", a012, Arr({Variant(1), Variant(2), Variant(3)}, 1), "Inconsistant array-sizes!"},
      {"element text for number", a012, Arr({Variant(1), Variant("t"), Variant(3)}), "Inconsistant types!"},
      {"empty elements are not compared", Arr({Variant(1), Variant(), Variant(3)}),
       Arr({Variant(), Variant("t"), Variant(9)}), nullptr},
      {"empty item replaced by anything", Variant(), text, nullptr},
      {"anything replaced by empty", num, Variant(), nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    clsUtil_DataCollection col;
    col.Add(Variant("before"));
    col.Add(c.current, Variant("k"));
    col.Add(Variant("after"));
    // A refused replacement must leave the old value in place. With the alert switched off, the
    // very same replacement is then accepted by the lines below.
    if (c.error) {
      EXPECT_TRUE(
          Raises([&] { col.Item(Variant(2), c.replacement); }, 10000, "clsUtil_DataCollection - Item_", c.error));
      EXPECT_EQ(col.Item(Variant(2)), c.current);
      col.TypeChangeAlert(false);
    }
    col.Item(Variant(2), c.replacement);  // by position: same place
    EXPECT_EQ(col.Count(), 3);
    EXPECT_EQ(col.Item(Variant(2)), c.replacement);
    EXPECT_EQ(col.Item(Variant(1)), Variant("before"));
  }
}

TEST(DataCollection, PlacementAndReplacementOrder) {
  clsUtil_DataCollection col;
  col.Add(Variant("A"), Variant("a"));
  col.Add(Variant("B"), Variant("b"));
  col.Add(Variant("C"), Variant("c"));
  col.Item(Variant("A"), Variant("A2"));  // by key (case ignored): moves to the end
  EXPECT_EQ(Texts(col), (std::vector<std::string>{"B", "C", "A2"}));
  EXPECT_EQ(col.Item(Variant("a")), Variant("A2"));
  col.Item(Variant(1), Variant("B2"));
  EXPECT_EQ(Texts(col), (std::vector<std::string>{"B2", "C", "A2"}));
  col.Item(Variant(3), Variant("A3"));  // the last position: appended again
  EXPECT_EQ(Texts(col), (std::vector<std::string>{"B2", "C", "A3"}));

  col.Add(Variant("K"), Variant("k"), Variant(1));  // a key wins over Before
  // K was appended despite its Before argument, giving B2, C, A3, K. "first" then goes before
  // position 1, "afterC" behind key c, and "beforeK" ahead of K although After names position 1.
  col.Add(Variant("first"), Variant::Missing(), Variant(1));
  col.Add(Variant("afterC"), Variant::Missing(), Variant::Missing(), Variant("c"));
  col.Add(Variant("beforeK"), Variant::Missing(), Variant("K"), Variant(1));  // Before wins over After
  EXPECT_EQ(Texts(col), (std::vector<std::string>{"first", "B2", "C", "afterC", "A3", "beforeK", "K"}));
  // Keys ignore case, so "K" collides with "k". A missing key and a position past the end raise
  // different errors.
  EXPECT_TRUE(Raises([&] { col.Add(Variant("dup"), Variant("K")); }, errDuplicateKey));
  EXPECT_TRUE(Raises([&] { col.Item(Variant("nokey")); }, errInvalidProcedureCall));
  EXPECT_TRUE(Raises([&] { col.Item(Variant(99)); }, errSubscriptOutOfRange));

  // Seven items are present when the enumerator is taken. The two removals still show through it,
  // but Clear does not, so it walks five items although the collection counts none.
  auto before = col.NewEnum();
  col.Remove(Variant("k"));
  col.Remove(Variant(1));
  EXPECT_EQ(col.Count(), 5);
  col.Clear();
  EXPECT_EQ(col.Count(), 0);
  int walked = 0;
  for (const Variant& v : before) {  // an enumerator keeps the collection it was taken from
    (void)v;
    ++walked;
  }
  EXPECT_EQ(walked, 5);
}

TEST(DataCollection, DebugListing) {
  // The recorder must exist before the listing is shown, since the test reads the message boxes
  // from it.
  filetest::BoxRecorder boxes;
  clsUtil_DataCollection col;
  col.Add(Variant(5));
  col.Add(Variant::Object(std::make_shared<int>(1)));
  col.Add(Arr({Variant(1), Variant(2)}));
  // Passing true shows no box; the call without an argument shows exactly one. In its text each
  // array element is followed by a bar, so {1, 2} becomes "1|2|".
  col.xDebug_ShowItems(true);
  EXPECT_TRUE(boxes.boxes.empty());
  col.xDebug_ShowItems();
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].Text, "5\r\n<object-reference>\r\n1|2|\r\n");
  EXPECT_EQ(boxes.boxes[0].Style, hooks::mbOKOnly);
  EXPECT_EQ(boxes.boxes[0].Title, "");
}

// Keys are case-sensitive here, unlike in the collection: "A" and "a" are separate entries, and
// "B" is not found when only "b" exists.
TEST(DataDictionary, KeysAreExactAndReadingNeverAdds) {
  clsUtil_DataDictionary d;
  EXPECT_TRUE(Raises([&] { d.Item("A"); }, 10000, "clsUtil_DataDictionary - Item", "Key not found!"));
  EXPECT_EQ(d.Count(), Variant(0));
  // Item with a value adds a key that is absent, whereas the read above raised an error and left
  // the count at 0.
  d.Item("A", Variant(1));
  d.Add("a", Variant(2));
  d.Add("b", Variant("x"));
  EXPECT_EQ(d.Count(), Variant(3));
  EXPECT_EQ(d.Item("A"), Variant(1));
  EXPECT_EQ(d.Item("a"), Variant(2));
  EXPECT_FALSE(d.Exists("B"));
  EXPECT_TRUE(Raises([&] { d.Add("A", Variant(3)); }, errDuplicateKey));
  d.Key("a", "z");  // renamed in its place
  EXPECT_EQ(d.Keys(), Arr({Variant("A"), Variant("z"), Variant("b")}));
  EXPECT_EQ(d.Items(), Arr({Variant(1), Variant(2), Variant("x")}));
  EXPECT_TRUE(Raises([&] { d.Remove("missing"); }, errExternalException));
  d.Remove("A");
  EXPECT_EQ(d.Count(), Variant(2));
  d.RemoveAll();
  EXPECT_EQ(d.Count(), Variant(0));
}

TEST(NumPool, Statistics) {
  clsUtil_NumPool p;
  // An empty pool reports limits the wrong way round, a huge minimum and a hugely negative
  // maximum, so any ordinary first value replaces both. The figure is slightly below the largest
  // double and therefore finite.
  EXPECT_EQ(p.Minimum(), Variant(1.79769313486231E+308));
  EXPECT_EQ(p.Maximum(), Variant(-1.79769313486231E+308));
  EXPECT_LT(p.Minimum().ToDouble(), std::numeric_limits<double>::max());
  EXPECT_TRUE(std::isfinite(p.Minimum().ToDouble()));
  EXPECT_TRUE(Raises([&] { p.Average(); }, errOverflow));
  // Numeric text counts as a number: 3 + 1 + 2 is 6, and 6 / 3 gives the average 2.
  for (Variant v : {Variant(3), Variant("1"), Variant(2.0)}) p.AddValue(v);
  EXPECT_EQ(p.Count(), 3);
  EXPECT_EQ(p.Sum(), 6.0);
  EXPECT_EQ(p.Average(), Variant(2.0));
  EXPECT_EQ(p.Minimum(), Variant(1.0));
  EXPECT_EQ(p.Maximum(), Variant(3.0));
  // The conversion fails before the totals are touched, so count and sum stay at 3 and 6.
  EXPECT_TRUE(Raises([&] { p.AddValue(Variant("abc")); }, errTypeMismatch));
  EXPECT_EQ(p.Count(), 3);
  EXPECT_EQ(p.Sum(), 6.0);
  p.Clear();
  EXPECT_EQ(p.Count(), 0);
  EXPECT_EQ(p.Sum(), 0.0);
  EXPECT_EQ(p.Maximum(), Variant(-1.79769313486231E+308));
  p.AddValue(Variant(-4));  // the first value sets both ends
  EXPECT_EQ(p.Minimum(), Variant(-4.0));
  EXPECT_EQ(p.Maximum(), Variant(-4.0));
}

TEST(RecSet, RecordsByFieldIdentifier) {
  clsUtil_zObsolete_RecSet r;
  // Identifiers map to positions by their order in this list: 3 is the first value of a record, 0
  // the second and 7 the third. The second record has one value, so its field 0 reads as empty.
  r.SetFieldIDs(Arr({Variant(3), Variant(0), Variant(7)}));
  r.AddRec(Arr({Variant("a"), Variant(1.5), Variant(true)}));
  r.AddRec(Arr({Variant("b")}));
  EXPECT_EQ(r.RecCount(), 2);
  EXPECT_EQ(r.FieldValue(0, Variant(3)), Variant("a"));
  EXPECT_EQ(r.FieldValue(0, Variant(7)), Variant(true));
  EXPECT_EQ(r.FieldValue(1, Variant(3)), Variant("b"));
  EXPECT_TRUE(r.FieldValue(1, Variant(0)).IsEmpty());
  EXPECT_TRUE(Raises([&] { r.FieldValue(0, Variant(5)); }, 10000, "Function FieldValue", "Field-name not in list!"));
  // Two records exist already and the loop adds 62, which fills the table at 64. The next one is
  // refused, as is a list of eleven field identifiers.
  for (int i = 2; i < 64; ++i) r.AddRec(Arr({Variant(i)}));
  EXPECT_TRUE(Raises([&] { r.AddRec(Arr({Variant(64)})); }, errSubscriptOutOfRange));
  EXPECT_TRUE(Raises([&] { r.SetFieldIDs(Arr(std::vector<Variant>(11, Variant(1)))); }, errSubscriptOutOfRange));
}
