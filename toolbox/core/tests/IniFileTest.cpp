/*
 * Checks clsUtil_IniFile against real files in a temporary folder. IniFixture writes the starting
 * lines, loads them and records the Error and TerminateApp events; a test then acts on the object,
 * saves, and compares the file's lines or bytes. Most tests walk a table and build a new fixture
 * for each entry, so no lines, cache or reports carry over. Because a cached value can hide what
 * the lines hold, several tests run with the cache both on and off, or switch it off before a read
 * that must come from the lines. DialogRecorder stands in for the user where the error behaviour
 * shows a box.
 */
#include <gtest/gtest.h>

#include <functional>

#include "FileTestSupport.h"
#include "toolbox/core/Error.h"
#include "toolbox/core/clsUtil_IniFile.h"

using Toolbox37::testsupport::Raises;

using namespace Toolbox37;
using filetest::DialogRecorder;
using filetest::ReadBytes;
using filetest::TempDir;
using filetest::WriteBytes;

namespace {

// The last line gets its CR LF too, and an empty list gives an empty file.
std::string CrLf(const std::vector<std::string>& lines) {
  std::string s;
  for (const auto& l : lines) s += l + "\r\n";
  return s;
}

// Collection counts from 1, so the loop runs from 1 up to and including Count().
std::vector<std::string> Strings(const Collection& c) {
  std::vector<std::string> out;
  for (int32_t i = 1; i <= c.Count(); ++i) out.push_back(c.Item(i).ToString());
  return out;
}

// Wraps the elements in one array Variant, the form in which the list check takes its allowed
// values.
Variant List(std::vector<Variant> items) {
  VariantArray a;
  a.Items = std::move(items);
  return Variant(std::move(a));
}

// An INI file in a temporary folder, loaded, with its Error and TerminateApp events recorded.
struct IniFixture {
  // The event hands its arguments over by reference; a report keeps copies, so it shows what they
  // held when this handler ran.
  struct Report {
    int32_t number;
    std::string source, description, details;
  };

  // The order matters: the file must exist before Load, and the quiet behaviour is set before Load
  // so that a failure there would show no dialog. The events are connected last, so reports start
  // empty after the first load. The handlers capture this, so a fixture must stay where it was
  // built.
  explicit IniFixture(const std::vector<std::string>& lines, const std::string& name = "test.ini")
      : path(dir / name) {
    WriteBytes(path, CrLf(lines));
    ini.File(path);
    ini.ErrorBehavior(INI_NoUserNotificationButContinue_);
    ini.Load();
    ini.Error.Connect([this](int32_t& n, std::string& s, std::string& d, std::string& det) {
      reports.push_back({n, s, d, det});
    });
    ini.TerminateApp.Connect([this] { ++terminations; });
  }

  // Saves first, then cuts the bytes at each CR LF. For "a\r\nb\r\n" start moves 0, 3, 6 and ends
  // at the file size; text left after the last CR LF would leave start short of it.
  std::vector<std::string> SavedLines() {
    ini.Save();
    std::vector<std::string> lines;
    std::string bytes = ReadBytes(path);
    size_t start = 0;
    for (size_t p; (p = bytes.find("\r\n", start)) != std::string::npos; start = p + 2)
      lines.push_back(bytes.substr(start, p - start));
    EXPECT_EQ(start, bytes.size()) << "every line ends with CR LF";
    return lines;
  }

  // Must stay declared before path, whose initializer uses it. Members are destroyed in reverse
  // order, so the INI object is gone before its folder.
  TempDir dir;
  std::string path;
  clsUtil_IniFile ini;
  std::vector<Report> reports;
  int terminations = 0;
};

}  // namespace

// The edge cases of the INI file, each: the file before, what is done (with its own checks), the file after Save.
TEST(IniFile, EdgeCases) {
  using Act = std::function<void(IniFixture&)>;
  // Both before and after hold the whole file, so a case also proves that the lines it does not
  // mention stayed untouched.
  struct Case {
    const char* name;
    std::vector<std::string> before;
    Act act;
    std::vector<std::string> after;
  };
  const std::vector<Case> cases = {
      {"value read ignoring key case; written key line has one blank after '='",
       {"[Settings]", "BaudRate = 19200"},
       [](IniFixture& f) {
         // The blank after '=' in the file is not part of the value read.
         EXPECT_EQ(f.ini.GetValue("Settings", "baudrate"), Variant("19200"));
         // The number is written as text, and the line is built anew: the blank that stood before
         // '=' is gone.
         f.ini.PutValue("Settings", "BaudRate", Variant(9600));
       },
       {"[Settings]", "BaudRate= 9600"}},

      {"a new key lands after the section's blank lines, directly before the next header",
       {"[A]", "x=1", "", "[B]", "y=2"},
       [](IniFixture& f) { f.ini.PutValue("A", "k", "v"); },
       {"[A]", "x=1", "", "k= v", "[B]", "y=2"}},

      {"a key of a missing section appends header and key line without a blank line",
       {"[A]", "x=1"},
       [](IniFixture& f) { f.ini.PutValue("New", "k", Variant(1)); },
       {"[A]", "x=1", "[New]", "k= 1"}},

      {"a key of the last section is appended at the end",
       {"[A]", "x=1"},
       [](IniFixture& f) { f.ini.PutValue("a", "y", "2"); },
       {"[A]", "x=1", "y= 2"}},

      {"Port2 is not the line of key Port: read, write and delete act on Port",
       {"[S]", "Port2=1", "Port=2", "Tail=0"},
       [](IniFixture& f) {
         // With the cache on, the reads after PutValue could be answered without looking at the
         // lines, and would not show which line was changed.
         f.ini.CacheEnabled(false);
         EXPECT_EQ(f.ini.GetValue("S", "Port"), Variant("2"));
         f.ini.PutValue("S", "Port", "3");
         EXPECT_EQ(f.ini.GetValue("S", "Port"), Variant("3"));
         // Shows that the write to Port did not touch the line of Port2 standing above it.
         EXPECT_EQ(f.ini.GetValue("S", "Port2"), Variant("1"));
         f.ini.DeleteKey("S", "Port");
       },
       {"[S]", "Port2=1", "Tail=0"}},

      {"a body line without '=' is passed over",
       {"[S]", "Port", "Port=7"},
       [](IniFixture& f) { EXPECT_EQ(f.ini.GetValue("S", "Port"), Variant("7")); },
       {"[S]", "Port", "Port=7"}},

      {"the value is everything after the first '='; an empty value is no missing key",
       {"[S]", "K=a=b", "E="},
       [](IniFixture& f) {
         EXPECT_EQ(f.ini.GetValue("S", "K"), Variant("a=b"));
         // The line exists, so the default 5 is not used and nothing is reported. The first read
         // gives an empty string, the repeated one Empty.
         EXPECT_EQ(f.ini.GetValue("S", "E", Variant(5)), Variant(""));
         EXPECT_TRUE(f.ini.GetValue("S", "E", Variant(5)).IsEmpty());  // cached as found empty
         EXPECT_TRUE(f.reports.empty());
       },
       {"[S]", "K=a=b", "E="}},

      {"a comment naming the section is taken for its header; listing sees only real headers",
       {"; see [Settings]", "[Other]", "X=1", "[Settings]", "Baud=5"},
       [](IniFixture& f) {
         // The lookup stops at the comment line, whose section ends at "[Other]" with no key in
         // it, so the Baud=5 further down is not reached.
         EXPECT_TRUE(f.ini.GetValue("Settings", "Baud").IsEmpty());
         ASSERT_EQ(f.reports.size(), 1u);
         EXPECT_EQ(Strings(f.ini.GetSectionNames()), (std::vector<std::string>{"Other", "Settings"}));
         // PutValue finds its section in the same way as GetValue, so the new key lands under the
         // comment line and the real section keeps Baud=5.
         f.ini.PutValue("Settings", "Baud", Variant(6));
       },
       {"; see [Settings]", "Baud= 6", "[Other]", "X=1", "[Settings]", "Baud=5"}},

      {"a missing key with default under behaviour 2: one report, then the cached default",
       {"[S]"},
       [](IniFixture& f) {
         // This read reports the miss and stores the default; the same call below is answered from
         // the cache, which is why only one report is counted.
         EXPECT_EQ(f.ini.GetValue("S", "K", Variant(5)), Variant(5));
         EXPECT_EQ(f.ini.GetValue("S", "K", Variant(5)), Variant(5));
         ASSERT_EQ(f.reports.size(), 1u);
         EXPECT_EQ(f.reports[0].source, "GetValue");
       },
       {"[S]"}},

      {"a missing key without default is Empty every time; with the cache only the first call reports",
       {"[S]"},
       [](IniFixture& f) {
         EXPECT_TRUE(f.ini.GetValue("S", "K").IsEmpty());
         EXPECT_TRUE(f.ini.GetValue("S", "K").IsEmpty());
         EXPECT_EQ(f.reports.size(), 1u);
         f.ini.CacheEnabled(false);
         // Without the cache each miss is looked up again and reported: one report from before
         // plus these two makes three.
         f.ini.GetValue("S", "K");
         f.ini.GetValue("S", "K");
         EXPECT_EQ(f.reports.size(), 3u);
       },
       {"[S]"}},

      {"list check: a numeric match returns the list's number as a double; a miss lists every element",
       {"[S]", "Baud=300", "Bad=301", "Par=even"},
       [](IniFixture& f) {
         Variant list = List({Variant(38400), Variant(19200), Variant(9600), Variant(4800), Variant(2400),
                              Variant(1200), Variant(600), Variant(300)});
         // The list travels in the argument that is the minimum for the numeric and string checks.
         Variant v = f.ini.GetValue("S", "Baud", Variant::Missing(), INI_IsInList_, list);
         EXPECT_EQ(v.VarType(), vbDouble);
         EXPECT_EQ(v, Variant(300.0));
         // Without a default, a value that fails its check is still returned as the text read,
         // besides being reported.
         EXPECT_EQ(f.ini.GetValue("S", "Bad", Variant::Missing(), INI_IsInList_, list), Variant("301"));
         ASSERT_EQ(f.reports.size(), 1u);
         EXPECT_EQ(f.reports[0].source, "GetValue_");
         // Only the first line of the details is compared here; the lines after it depend on the
         // case and the temporary path.
         EXPECT_EQ(f.reports[0].details.substr(0, f.reports[0].details.find('\n')),
                   "Sub-error:  Expected value in list: 38400 | 19200 | 9600 | 4800 | 2400 | 1200 | 600 | 300");
         EXPECT_EQ(f.ini.GetValue("S", "Par", Variant::Missing(), INI_IsInList_, List({Variant("odd"), Variant("EVEN")})),
                   Variant("even"));  // text elements ignore case; the value read is returned
       },
       {"[S]", "Baud=300", "Bad=301", "Par=even"}},

      {"an unknown check raises sw-err only when a value was found",
       {"[S]", "K=1"},
       [](IniFixture& f) {
         // 7 is no known check. The error is raised straight to the caller and does not pass
         // through the Error event, as the single report counted below shows.
         EXPECT_TRUE(Raises([&] { f.ini.GetValue("S", "K", Variant::Missing(), 7); }, 10000,
                            "clsUtility_IniFile - GetValue_", "sw-err"));
         // The key is missing, so the check number is never looked at and the normal report for a
         // miss comes instead.
         EXPECT_TRUE(f.ini.GetValue("S", "Nope", Variant::Missing(), 7).IsEmpty());
         ASSERT_EQ(f.reports.size(), 1u);
         EXPECT_EQ(f.reports[0].source, "GetValue");
       },
       {"[S]", "K=1"}},

      {"cache keys keep the caller's case: the lower-case pair still gives the old value",
       {"[S]", "K=old"},
       [](IniFixture& f) {
         // This pair and the upper-case pair on the next line find the same file line but make two
         // separate cache entries.
         EXPECT_EQ(f.ini.GetValue("s", "k"), Variant("old"));
         EXPECT_EQ(f.ini.GetValue("S", "K"), Variant("old"));
         // Renews the line and the cache entry spelled "S" and "K"; the entry of the lower-case
         // spelling is left as it was.
         f.ini.PutValue("S", "K", Variant(9600));
         EXPECT_EQ(f.ini.GetValue("S", "K"), Variant(9600));  // the written value, as written (a number)
         EXPECT_EQ(f.ini.GetValue("s", "k"), Variant("old"));
         f.ini.CacheEnabled(false);
         EXPECT_EQ(f.ini.GetValue("s", "k"), Variant("9600"));  // from the file: text
       },
       {"[S]", "K= 9600"}},

      {"an empty value written leaves the trailing blank and reads back Empty from the cache",
       {"[S]", "K=1"},
       [](IniFixture& f) {
         // The line becomes "K=" followed by the separating blank, with nothing after it.
         f.ini.PutValue("S", "K", "");
         EXPECT_TRUE(f.ini.GetValue("S", "K").IsEmpty());
         EXPECT_TRUE(f.reports.empty());
       },
       {"[S]", "K= "}},

      {"an error value is refused while the cache is on and changes nothing",
       {"[S]", "K=1"},
       [](IniFixture& f) {
         EXPECT_TRUE(Raises([&] { f.ini.PutValue("S", "K", Variant::ErrorValue(5)); }, 10000,
                            "clsUtil_IniFile - PutValue_", "Errorvalue-type not allowed!"));
         // Neither the line nor the cached value may have taken over the refused error value.
         EXPECT_EQ(f.ini.GetValue("S", "K"), Variant("1"));
       },
       {"[S]", "K=1"}},

      {"PutSection is refused while the cache is on",
       {"[S]", "a=1"},
       [](IniFixture& f) {
         EXPECT_TRUE(Raises([&] { f.ini.PutSection("S", Variant("b=2")); }, 10000, "clsUtil_IniFile - PutSection",
                            "Method not allowed when cache is enabled!"));
       },
       {"[S]", "a=1"}},

      {"PutSection on a header that is the last line appends the lines after it",
       {"[A]", "x=1", "[S]"},
       [](IniFixture& f) {
         // PutSection raises while the cache is on, so it has to be switched off first.
         f.ini.CacheEnabled(false);
         // The last argument limits how many elements are written: 2 of the 3 strings.
         f.ini.PutSection("S", Variant::FromStrings({"p=1", "q=2", "not written"}), Variant(2));
       },
       {"[A]", "x=1", "[S]", "p=1", "q=2"}},

      {"PutSection replaces the whole body, comments and blank lines included",
       {"[A]", "; note", "x=1", "", "[B]", "y=2"},
       [](IniFixture& f) {
         f.ini.CacheEnabled(false);
         // A single value that is no array becomes one body line, here without a key or '='.
         f.ini.PutSection("A", Variant(12.5));
         // No section C exists, so its header is appended at the end of the file with the body
         // below it.
         f.ini.PutSection("C", Variant("c=3"));
       },
       {"[A]", "12.5", "[B]", "y=2", "[C]", "c=3"}},

      {"DeleteSection of a middle section removes header and body and drops its cached values",
       {"[A]", "a=1", "[B]", "; c", "b=2", "", "[C]", "c=3"},
       [](IniFixture& f) {
         // Both reads fill the cache, so that the reads after the deletion can show which entries
         // were dropped.
         EXPECT_EQ(f.ini.GetValue("B", "b"), Variant("2"));
         EXPECT_EQ(f.ini.GetValue("C", "c"), Variant("3"));
         f.ini.DeleteSection("B");
         // Deleting a section that does not exist changes nothing and reports nothing; the one
         // report counted below comes from the read of the deleted key.
         f.ini.DeleteSection("Missing");
         EXPECT_TRUE(f.ini.GetValue("B", "b").IsEmpty());
         EXPECT_EQ(f.reports.size(), 1u);
         EXPECT_EQ(f.ini.GetValue("C", "c"), Variant("3"));
       },
       {"[A]", "a=1", "[C]", "c=3"}},

      {"an indented header ends the section for DeleteSection and PutSection as for the key operations",
       {"[A]", "a=1", "  [B]", "b=2", "[C]", "c=3", "[D]", "  [E]", "e=5"},
       [](IniFixture& f) {
         f.ini.CacheEnabled(false);
         // The deletion must stop at "  [B]" in spite of its indent; otherwise the lines of B
         // would go too.
         f.ini.DeleteSection("A");
         // D has no body, and "  [E]" follows its header directly, so the new line has to go in
         // between the two.
         f.ini.PutSection("D", Variant("d=4"));
         EXPECT_EQ(f.ini.GetValue("B", "b"), Variant("2"));
       },
       {"  [B]", "b=2", "[C]", "c=3", "[D]", "d=4", "  [E]", "e=5"}},

      {"DeleteKey removes the first line of the key only",
       {"[S]", "k=1", "k=2", "[T]", "k=3"},
       [](IniFixture& f) {
         // Puts T's key into the cache; without this, the last read of the case could not show
         // that DeleteKey drops the entry.
         EXPECT_EQ(f.ini.GetValue("T", "k"), Variant("3"));
         // K finds k=1 in spite of its case, and the duplicate k=2 stays and becomes the line that
         // is found from then on.
         f.ini.DeleteKey("S", "K");
         f.ini.DeleteKey("S", "missing");
         f.ini.DeleteKey("Missing", "k");
         f.ini.DeleteKey("T", "k");
         EXPECT_TRUE(f.ini.GetValue("T", "k").IsEmpty());  // its cache entry went too
       },
       {"[S]", "k=2", "[T]"}},

      {"GetSection fills a string array and counts; as text every line ends in CR LF",
       {"[S]", " a = 1", "; note", "b=2", "[T]"},
       [](IniFixture& f) {
         // Four elements for three lines: the array may be larger than the section, and the spare
         // last element stays empty.
         Variant arr = Variant::FromStrings({"", "", "", ""});
         // With an array as target, the lines go into it and the result is their number, a 16-bit
         // integer.
         Variant n = f.ini.GetSection("S", &arr);
         EXPECT_EQ(n.VarType(), vbInteger);
         EXPECT_EQ(n, Variant(static_cast<int16_t>(3)));
         EXPECT_EQ(arr, Variant::FromStrings({"a = 1", "; note", "b=2", ""}));
         // Without a target the text itself is the result. The outer blanks of " a = 1" are
         // trimmed in the answer, but not in the file.
         EXPECT_EQ(f.ini.GetSection("S"), Variant("a = 1\r\n; note\r\nb=2\r\n"));
         Variant text;
         // With a target that is no array, the text goes into the target and the result is Empty.
         EXPECT_TRUE(f.ini.GetSection("S", &text).IsEmpty());
         EXPECT_EQ(text, Variant("a = 1\r\n; note\r\nb=2\r\n"));
         // Two elements cannot hold three lines. The array is not enlarged; the subscript error is
         // raised directly, without a report.
         Variant small = Variant::FromStrings({"", ""});
         EXPECT_TRUE(Raises([&] { f.ini.GetSection("S", &small); }, errSubscriptOutOfRange, "GetSection",
                            PlatformErrorText(errSubscriptOutOfRange)));
         // A section that is not found must leave the caller's variable alone, so it starts with a
         // value that would show a change.
         Variant untouched("keep");
         EXPECT_TRUE(f.ini.GetSection("Missing", &untouched).IsEmpty());
         EXPECT_EQ(untouched, Variant("keep"));
         ASSERT_EQ(f.reports.size(), 1u);
         EXPECT_EQ(f.reports[0].source, "GetSection_");
       },
       {"[S]", " a = 1", "; note", "b=2", "[T]"}},

      {"key names skip comments and lines without '='; section names need a ']' at the third character",
       {"top=0", "[S]", "; c=1", "' d=2", "a=1", "noeq", "a=2", " b =3", "[]", "[C", " [ E ] x", "x[D]"},
       [](IniFixture& f) {
         // Duplicate keys are listed as often as they occur, and names are trimmed: " b " becomes
         // "b".
         EXPECT_EQ(Strings(f.ini.GetKeyNames("S")), (std::vector<std::string>{"a", "a", "b"}));
         EXPECT_EQ(f.ini.GetKeyNames("Missing").Count(), 0);
         // "[]" closes too early, "[C" never closes and "x[D]" does not begin with the bracket. "
         // [ E ] x" counts: blanks before the bracket and text after "]" are ignored, while the
         // blanks inside the name are kept.
         EXPECT_EQ(Strings(f.ini.GetSectionNames()), (std::vector<std::string>{"S", " E "}));
         EXPECT_TRUE(f.reports.empty());
       },
       {"top=0", "[S]", "; c=1", "' d=2", "a=1", "noeq", "a=2", " b =3", "[]", "[C", " [ E ] x", "x[D]"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    IniFixture f(c.before);
    // The checks inside an act return only from its lambda when an ASSERT fails, so the saved file
    // is still compared afterwards.
    c.act(f);
    EXPECT_EQ(f.SavedLines(), c.after);
  }
}

TEST(IniFile, CheckFailureSubErrors) {
  // min and max carry the limits of the numeric check, the lengths of the string check, or, in min
  // alone, the list.
  struct Case {
    int32_t check;
    Variant min, max;
    std::string value, subError;
  };
  // A limit passed as Missing is not checked, which is how the table gets its one-sided ranges.
  const Variant m = Variant::Missing();
  const std::vector<Case> cases = {
      {INI_IsNumeric_, m, m, "abc", "Expected numeric value."},
      {INI_IsNumeric_, Variant(10), m, "5", "Expected numeric value greather than or equal 10"},
      {INI_IsNumeric_, m, Variant(2.5), "5", "Expected numeric value less than or equal 2.5"},
      {INI_IsNumeric_, Variant(0), Variant(20), "25", "Expected numeric value in the range 0 to 20"},
      {INI_IsString_, m, m, "", "Expected non-empty string"},
      {INI_IsString_, Variant(4), m, "abc", "Expected string with min-length = 4"},
      {INI_IsString_, m, Variant(2), "abc", "Expected string with max-length = 2"},
      {INI_IsString_, Variant(4), Variant(8), "abc", "Expected string with min-length = 4 and max-length = 8"},
      {INI_IsInList_, List({}), m, "x", "Expected value in lis"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.subError);
    IniFixture f({"[S]", "K=" + c.value});
    // A failed check counts like a missing key when a default is given: the caller gets the
    // default, not the value read.
    EXPECT_EQ(f.ini.GetValue("S", "K", Variant(7), c.check, c.min, c.max), Variant(7));  // the default
    ASSERT_EQ(f.reports.size(), 1u);
    // An empty value would leave its line in the details blank, so "<missing>" is shown in its
    // place.
    const std::string shown = c.value.empty() ? "<missing>" : c.value;
    EXPECT_EQ(f.reports[0].number, 10000);
    EXPECT_EQ(f.reports[0].description, "Parameter value check failed!");
    // The whole text is compared, so the order of the lines and their line ends (a lone LF, not CR
    // LF) are part of what callers can rely on.
    EXPECT_EQ(f.reports[0].details, "Sub-error:  " + c.subError + "\nActual value:  " + shown +
                                        "\nDefault value:  7\nSection:  [S]\nKey:  K\nFile:  " + f.path);
  }
  // Passing checks return the value read; without a default a failed check returns it too, and the cache
  // then answers without checking again.
  IniFixture f({"[S]", "N=12.5", "T=abc"});
  // A passed numeric check returns the text as read, unlike the list check, which returns a number
  // for a numeric match.
  EXPECT_EQ(f.ini.GetValue("S", "N", m, INI_IsNumeric_, Variant(0), Variant(20)), Variant("12.5"));
  // "abc" is not numeric, so this read reports once and returns the text, as it has no default.
  EXPECT_EQ(f.ini.GetValue("S", "T", m, INI_IsNumeric_), Variant("abc"));
  EXPECT_EQ(f.reports.size(), 1u);
  EXPECT_EQ(f.ini.GetValue("S", "T", m, INI_IsNumeric_), Variant("abc"));
  EXPECT_EQ(f.reports.size(), 1u);
  f.ini.CacheEnabled(false);
  // The cache is off, so the check does run this time: "abc" has length 3, and both limits are
  // inclusive.
  EXPECT_EQ(f.ini.GetValue("S", "T", m, INI_IsString_, Variant(3), Variant(3)), Variant("abc"));
  EXPECT_EQ(f.reports.size(), 1u);
  // A list check without a list fails with type mismatch once a value is found.
  EXPECT_TRUE(Raises([&] { f.ini.GetValue("S", "N", m, INI_IsInList_, Variant(3)); }, errTypeMismatch, "Variant",
                     PlatformErrorText(errTypeMismatch)));
  // The same unusable list does no harm when the key is missing, because the list is looked at
  // only after a value was found.
  EXPECT_TRUE(f.ini.GetValue("S", "None", m, INI_IsInList_, Variant(3)).IsEmpty());
}

TEST(IniFile, ReporterFollowsTheErrorBehaviour) {
  // answer is the button the recorder presses, counted from 1: with "Yes" and "No", 2 stands for
  // "No". In the rows without a dialog it has no effect.
  struct Case {
    int32_t behaviour;
    bool withDefault;
    int32_t answer;
    bool dialog;
    std::vector<std::string> buttons;
    std::string question;
    bool terminates;
  };
  const std::vector<Case> cases = {
      {INI_NoUserNotificationButTerminate_, true, 1, false, {}, "", true},
      {INI_NoUserNotificationButContinue_, true, 1, false, {}, "", false},
      {INI_UserNotificationWithTerminate_, true, 1, true, {"OK"}, "Correct the error and restart application.", true},
      {INI_UserNotificationWithContinue_, false, 1, true, {"OK"}, "Press 'OK' to continue.", false},
      {INI_UserNotificationWithChoice_, true, 1, true, {"Yes", "No"}, "Continue with default?", false},
      {INI_UserNotificationWithChoice_, false, 1, true, {"Yes", "No"}, "Continue?", false},
      {INI_UserNotificationWithChoice_, true, 2, true, {"Yes", "No"}, "Continue with default?", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("behaviour " + std::to_string(c.behaviour) + " answer " + std::to_string(c.answer));
    DialogRecorder rec;
    // The answer must be set before the failing read, since the recorder gives it while GetValue
    // is still running.
    rec.answer = c.answer;
    IniFixture f({"[S]"}, "app.ini");
    // Replaces the quiet behaviour that the fixture chose for its own load.
    f.ini.ErrorBehavior(c.behaviour);
    // Handlers that write into the arguments change nothing.
    f.ini.Error.Connect([](int32_t& n, std::string& s, std::string&, std::string&) {
      n = 1;
      s = "changed";
    });
    const Variant def = c.withDefault ? Variant(5) : Variant::Missing();
    Variant result;
    bool raised = false;
    // Termination reaches the caller as an exception out of GetValue, so result is assigned only
    // when the behaviour lets the program continue.
    try {
      result = f.ini.GetValue("S", "K", def);
    } catch (const Error& e) {
      raised = true;
      EXPECT_EQ(e.Number(), 10000);
      // The source is empty: the place of the failure is found in the report and in LastError, not
      // in this exception.
      EXPECT_EQ(e.Source(), "");
      EXPECT_EQ(e.Description(), "Abnormal termination!");
    }
    EXPECT_EQ(raised, c.terminates);
    EXPECT_EQ(f.terminations, c.terminates ? 1 : 0);
    if (!c.terminates) {
      // After a continued failure the caller gets the default, or Empty when none was given.
      EXPECT_EQ(result, c.withDefault ? Variant(5) : Variant());
    }

    // The default's line stands between key and file, and is left out entirely when the call had
    // no default.
    const std::string details = std::string("Sub-error:  Section or key not found\nSection:  [S]\nKey:  K\n") +
                                (c.withDefault ? "Default value:  5\n" : "") + "File:  " + f.path;
    ASSERT_EQ(f.reports.size(), 1u);
    EXPECT_EQ(f.reports[0].number, 10000);
    EXPECT_EQ(f.reports[0].source, "GetValue");
    EXPECT_EQ(f.reports[0].description, "Unable to get value!");
    EXPECT_EQ(f.reports[0].details, details);
    // Without an argument LastError gives the error number.
    EXPECT_EQ(f.ini.LastError(), Variant(10000));
    // The recorded source carries the class name in front, while the event passes only "GetValue".
    EXPECT_EQ(f.ini.LastError(ucErrSource_), Variant("clsUtil_IniFile.GetValue"));
    EXPECT_EQ(f.ini.LastError(ucErrDescription_), Variant("Unable to get value!"));
    // LastError and the dialog share this longer text, which has a "Procedure" line on top; the
    // event gets the details without it.
    const std::string recorded = "Procedure:  clsUtil_IniFile.GetValue\n" + details;
    EXPECT_EQ(f.ini.LastError(ucErrDetails_), Variant(recorded));

    if (c.dialog) {
      ASSERT_EQ(rec.dialogs.size(), 1u);
      const auto& d = rec.dialogs[0];
      EXPECT_EQ(d.Caption, "Error - INI-file");
      // The closing question or instruction is added only for the dialog; the description in
      // LastError stays without it.
      EXPECT_EQ(d.Message, "Unable to get value!\n\n" + c.question);
      EXPECT_EQ(d.Icon, 16);
      EXPECT_EQ(d.Buttons, c.buttons);
      EXPECT_EQ(d.StdButtons, -1);
      EXPECT_EQ(d.Details, recorded);
      // One beep goes with each dialog, and the silent behaviours must not beep either.
      EXPECT_EQ(rec.beeps, (std::vector<std::pair<int16_t, int32_t>>{{3, 0}}));
    } else {
      EXPECT_TRUE(rec.dialogs.empty());
      EXPECT_TRUE(rec.beeps.empty());
    }

    // A terminated read caches nothing: the next read reports again.
    f.ini.ErrorBehavior(INI_NoUserNotificationButContinue_);
    f.ini.GetValue("S", "K", def);
    // After a continued read the cache answers and the count stays at 1. After a terminated one
    // the key is looked up again under the quiet behaviour, which makes 2.
    EXPECT_EQ(f.reports.size(), c.terminates ? 2u : 1u);
    f.ini.ClearError();
    // ClearError resets the number to 0 and the texts to empty strings.
    EXPECT_EQ(f.ini.LastError(), Variant(0));
    EXPECT_EQ(f.ini.LastError(ucErrDetails_), Variant(""));
  }
}

TEST(IniFile, CaptionCarriesTheFileType) {
  // The type is what follows the last dot, in capitals: "a.b.Ini" gives INI. A name without a dot
  // leaves the type empty, so only "-file" remains.
  for (const auto& [name, caption] : std::vector<std::pair<std::string, std::string>>{
           {"IUT_Ctl.dat", "Error - DAT-file"}, {"noext", "Error - -file"}, {"a.b.Ini", "Error - INI-file"}}) {
    DialogRecorder rec;
    IniFixture f({"[S]"}, name);
    f.ini.ErrorBehavior(INI_UserNotificationWithContinue_);
    // GetSection goes through the same reporter, but its details have no key line and name the
    // section as not found.
    f.ini.GetSection("Missing");
    ASSERT_EQ(rec.dialogs.size(), 1u);
    EXPECT_EQ(rec.dialogs[0].Caption, caption);
    EXPECT_EQ(rec.dialogs[0].Details,
              "Procedure:  clsUtil_IniFile.GetSection_\nSub-error:  Section not found\nSection:  [Missing]\nFile:  " +
                  f.path);
  }
}

// A written value never spans lines: each line break in it (CR LF, a lone CR, a lone LF) becomes one blank, with the
// cache on or off, so a break followed by "[" or "=" can never become a header or a key; writing the same value
// again, after the file was saved and loaded back, leaves the file as it was.
TEST(IniFile, WrittenValuesNeverSpanLines) {
  // line is the whole line expected in the file, with the separating blank after '='; read differs
  // from it by the trimmed blanks at both ends.
  struct Case {
    const char* value;
    const char* line;
    const char* read;  // what GetValue gives after the file was loaded back (trimmed)
  };
  const Case cases[] = {
      {"\r\nIMPORTANT: check", "Advice=  IMPORTANT: check", "IMPORTANT: check"},
      {"a\r\n[Extra\r\nK=stolen", "Advice= a [Extra K=stolen", "a [Extra K=stolen"},
      {"a\rb\nc\n\rd", "Advice= a b c  d", "a b c  d"},
      {"a\r\n\r\nb\r\n", "Advice= a  b ", "a  b"},
      {"no break", "Advice= no break", "no break"},
  };
  // The replacement must not depend on the cache, so the whole table runs once with it and once
  // without it.
  for (bool cache : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.value) + (cache ? " cache on" : " cache off"));
      IniFixture f({"[Item]", "Caption= x", "[Other]", "K= kept"});
      f.ini.CacheEnabled(cache);
      f.ini.PutValue("Item", "Advice", Variant(std::string(c.value)));
      if (cache) {
        // "Advice=" and the separating blank are 8 characters. What follows them is the cached
        // value: its breaks are already blanks, but it is not trimmed, so the first case still
        // begins with a blank here.
        EXPECT_EQ(f.ini.GetValue("Item", "Advice").ToString(), std::string(c.line).substr(8));
      }
      const std::vector<std::string> expected = {"[Item]", "Caption= x", c.line, "[Other]", "K= kept"};
      EXPECT_EQ(f.SavedLines(), expected);
      // The bytes after the first save are the measure for the rounds below; growth by one blank
      // or one line would show.
      const std::string once = ReadBytes(f.path);
      for (int round = 0; round < 3; ++round) {
        // Loading each time makes PutValue meet the line as it was read from the file, not as it
        // was first put.
        f.ini.Load();
        f.ini.PutValue("Item", "Advice", Variant(std::string(c.value)));
        f.ini.Save();
        EXPECT_EQ(ReadBytes(f.path), once);
      }
      // Load also drops the cached values: the next read gives the trimmed text from the line even
      // when the cache held the untrimmed one.
      f.ini.Load();
      EXPECT_EQ(f.ini.GetValue("Item", "Advice").ToString(), c.read);
      EXPECT_EQ(f.ini.GetValue("Other", "K").ToString(), "kept");
      // No "Extra" section and no stolen K may appear; the bracket in the value must not be listed
      // as a header.
      EXPECT_EQ(Strings(f.ini.GetSectionNames()), (std::vector<std::string>{"Item", "Other"}));
      EXPECT_EQ(Strings(f.ini.GetKeyNames("Item")), (std::vector<std::string>{"Caption", "Advice"}));
      EXPECT_TRUE(f.reports.empty());
    }
  }
}

// Key and section names follow the rule of values: each line break is written as one blank, so a name can neither
// add a header nor a key line of its own; reading, writing and deleting with the same name reach the same line,
// with the cache on or off, also after the file was saved and loaded back.
TEST(IniFile, NamesWithLineBreaksStayOnOneLine) {
  // saved is the file after the first PutValue, with CR LF counted as one break and a lone CR or
  // LF as one each: "\r\r\n" gives two blanks.
  struct Case {
    const char* section;
    const char* key;
    std::vector<std::string> saved;
  };
  const Case cases[] = {
      {"Item", "Key\r\n[Other\r\nK", {"[Item]", "Caption= x", "Key [Other K= v", "[Other]", "K= kept"}},
      {"Item", "Key\nK\r\r\nX", {"[Item]", "Caption= x", "Key K  X= v", "[Other]", "K= kept"}},
      {"New\r\nOther", "K", {"[Item]", "Caption= x", "[Other]", "K= kept", "[New Other]", "K= v"}},
      {"Item\r", "Caption", {"[Item]", "Caption= x", "[Other]", "K= kept", "[Item ]", "Caption= v"}},
  };
  for (bool cache : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.section) + "/" + c.key + (cache ? " cache on" : " cache off"));
      IniFixture f({"[Item]", "Caption= x", "[Other]", "K= kept"});
      f.ini.CacheEnabled(cache);
      f.ini.PutValue(c.section, c.key, "v");
      // Reads with the raw name, breaks included; the lookup has to change them in the same way as
      // the write did.
      EXPECT_EQ(f.ini.GetValue(c.section, c.key).ToString(), "v");
      EXPECT_EQ(f.SavedLines(), c.saved);
      // Makes the next read depend on the saved line alone, not on a cached value.
      f.ini.Load();
      EXPECT_EQ(f.ini.GetValue(c.section, c.key).ToString(), "v");
      std::vector<std::string> headers;
      // Takes the expected section names from the saved lines: in "[New Other]" the "]" is at
      // index 10, so the 9 characters from index 1 are the name. The blank in "[Item ]" is kept,
      // which makes it a section apart from "[Item]".
      for (const std::string& line : c.saved)
        if (line[0] == '[') headers.push_back(line.substr(1, line.find(']') - 1));
      EXPECT_EQ(Strings(f.ini.GetSectionNames()), headers);
      f.ini.PutValue(c.section, c.key, "w");  // the same line again, nothing added
      EXPECT_EQ(f.ini.GetValue(c.section, c.key).ToString(), "w");
      // An unchanged line count shows that the second write replaced its line and did not add
      // another.
      EXPECT_EQ(f.SavedLines().size(), c.saved.size());
      f.ini.DeleteKey(c.section, c.key);
      // The default makes the deletion visible: had the line or its cache entry survived, "w"
      // would come back.
      EXPECT_EQ(f.ini.GetValue(c.section, c.key, Variant("gone")).ToString(), "gone");
      EXPECT_EQ(f.ini.GetValue("Other", "K").ToString(), "kept");
      EXPECT_EQ(f.reports.size(), 1u);  // the missing key only
    }
  }
  // Section members take the name the same way.
  IniFixture f({"[A B]", "k= 1", "[Other]", "K= kept"});
  // Needed for PutSection, and it makes the reads look at the lines.
  f.ini.CacheEnabled(false);
  // CR LF becomes one blank, so the name matches "[A B]"; two blanks would find no section and
  // give an empty list.
  EXPECT_EQ(Strings(f.ini.GetKeyNames("A\r\nB")), (std::vector<std::string>{"k"}));
  EXPECT_EQ(f.ini.GetSection("A\nB").ToString(), "k= 1\r\n");
  f.ini.PutSection("A\rB", Variant("k= 2"));
  EXPECT_EQ(f.ini.GetValue("A B", "k").ToString(), "2");
  f.ini.DeleteSection("A\r\nB");
  // Nothing of "[A B]" is left, so all four calls reached the existing section and none of them
  // added a new one.
  EXPECT_EQ(f.SavedLines(), (std::vector<std::string>{"[Other]", "K= kept"}));
  EXPECT_TRUE(f.reports.empty());
}

// A key name that a lookup by the same name would never find in the line written is refused: the INI object reports
// it (its own error, under its error behaviour) and writes nothing, so no line multiplies at every save and no key
// line reads as a header that hides a real section.
TEST(IniFile, KeyNamesThatCannotBeFoundAgainAreRefused) {
  // why is the sub-error expected in the details; the description is the same for all rows apart
  // from the key.
  struct Case {
    const char* key;
    const char* why;
  };
  const Case cases[] = {
      {"A=B", "A key name cannot hold \"=\""},
      {"=", "A key name cannot hold \"=\""},
      {" Key", "A key name cannot begin or end with a blank"},
      {"Key ", "A key name cannot begin or end with a blank"},
      {"Key\r\n", "A key name cannot begin or end with a blank"},  // the line break is written as a blank
      {" ", "A key name cannot begin or end with a blank"},
      {"[Other]", "A key name cannot begin with \"[\""},
      {"[", "A key name cannot begin with \"[\""},
  };
  const std::vector<std::string> before = {"[Item]", "Caption= x", "[Other]", "K= kept"};
  for (bool cache : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string("\"") + c.key + "\"" + (cache ? " cache on" : " cache off"));
      IniFixture f(before);
      f.ini.CacheEnabled(cache);
      // Two rounds with a Load between them: a line that its own lookup cannot find would be added
      // again in the second round.
      for (int save = 0; save < 2; ++save) {
        // The refusal goes through the reporter, so under this quiet behaviour the call simply
        // returns and no exception is expected.
        f.ini.PutValue("Item", c.key, "v");
        EXPECT_EQ(f.SavedLines(), before);
        f.ini.Load();
      }
      // One report for each of the two attempts; a refused key is not remembered.
      ASSERT_EQ(f.reports.size(), 2u);
      // The report shows the key as it would have been written, with the line break already turned
      // into a blank.
      const std::string key = c.key == std::string("Key\r\n") ? "Key " : c.key;
      EXPECT_EQ(f.reports[0].number, 10000);
      EXPECT_EQ(f.reports[0].source, "PutValue_");
      EXPECT_EQ(f.reports[0].description, "Unable to put value, invalid key name \"" + key + "\"!");
      EXPECT_EQ(f.reports[0].details, "Sub-error:  " + std::string(c.why) + "\nSection:  [Item]\nKey:  " + key +
                                          "\nFile:  " + f.path);
      EXPECT_EQ(f.ini.LastError(ucErrSource_).ToString(), "clsUtil_IniFile.PutValue_");
      EXPECT_EQ(f.ini.LastError(ucErrNumber_).ToLong(), 10000);
      EXPECT_EQ(f.ini.GetValue("Other", "K").ToString(), "kept");
      EXPECT_EQ(f.terminations, 0);
    }
  }
  // Names that do round-trip are written as before: "[" inside, a tab at an end, an empty name.
  for (const char* key : {"A[B", "x]Other[", "\tKey", "Key\t", "", "a b"}) {
    SCOPED_TRACE(key);
    IniFixture f(before);
    // The read after Load must find the key by its written line, including the name that is empty
    // and gives a line beginning with "=".
    f.ini.CacheEnabled(false);
    f.ini.PutValue("Item", key, "v");
    f.ini.Save();
    f.ini.Load();
    EXPECT_EQ(f.ini.GetValue("Item", key).ToString(), "v");
    EXPECT_TRUE(f.reports.empty());
  }
  // The error behaviour applies: with the user told, the box names the key.
  IniFixture told(before);
  // Changes only how the refusal is reported; the line is refused just as under the quiet
  // behaviour.
  told.ini.ErrorBehavior(INI_UserNotificationWithContinue_);
  DialogRecorder dialogs;
  told.ini.PutValue("Item", "[Other]", "v");
  ASSERT_EQ(dialogs.dialogs.size(), 1u);
  EXPECT_EQ(dialogs.dialogs[0].Message, "Unable to put value, invalid key name \"[Other]\"!\n\nPress 'OK' to continue.");
  // Pressing OK continues the program but does not let the refused line through.
  EXPECT_EQ(told.SavedLines(), before);
}

// A line holding a "[" with a "]" after it is taken for the header of the section named between them by every lookup
// when it comes first (the header rule): PutValue never writes such a key line, nor the header of a new section whose
// name holds "[" or "]". The call raises 10000 directly; the lines and the cache stay as they were, so the section
// below keeps its values.
TEST(IniFile, LinesThatCouldReadAsAHeaderAreRefused) {
  // A row with a description expects exactly that error; nullptr expects the value to be written
  // and read back.
  struct Case {
    const char* section;
    const char* key;
    const char* value;
    const char* description;  // nullptr: written
  };
  // Two different rules: a key line is refused only when "[" comes before "]", while the name of a
  // new section may hold neither of them.
  const char* keyLine = "Key line with \"[\" before \"]\" not allowed!";
  const char* newSection = "New section name with \"[\" or \"]\" not allowed!";
  // The rule looks at the finished line, not at key and value apart: key "Dealer[" with value "]"
  // gives "Dealer[= ]", which has the pair. "ACME ] and [ dept" has both brackets in the other
  // order and is written.
  const Case cases[] = {
      {"Settings", "DealerName", "ACME [Configuration] dept", keyLine},
      {"Settings", "DealerName", "ACME\r\n[Configuration]\r\n", keyLine},
      {"Settings", "Dealer[Name]", "ACME", keyLine},
      {"Settings", "Dealer[", "]", keyLine},
      {"Elsewhere", "DealerName", "[x]", keyLine},
      {"New [Configuration]", "K", "v", newSection},
      {"New [", "K", "v", newSection},
      {"New ]", "K", "v", newSection},
      {"Settings", "DealerName", "ACME ] and [ dept", nullptr},
      {"Settings", "DealerName", "ACME [Configuration dept", nullptr},
      {"a[b", "K", "v", nullptr},  // the section is there: only a new header is refused
  };
  // "[Configuration]" stands last on purpose: a key line above it that reads as its header would
  // be found first and hide BenchTestMode.
  const std::vector<std::string> before = {"[Settings]", "DealerName= Old", "[a[b]", "[Configuration]",
                                           "BenchTestMode= 1"};
  for (bool cache : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.section) + "/" + c.key + "=" + c.value + (cache ? " cache on" : " cache off"));
      IniFixture f(before);
      f.ini.CacheEnabled(cache);
      // Of the pairs in the table, only this one has a value in the starting file.
      const bool held = std::string(c.section) == "Settings" && std::string(c.key) == "DealerName";
      // Reading first puts an entry into the cache, the old value or the miss, so that the refusal
      // can be shown to leave it unchanged.
      const Variant cached = f.ini.GetValue(c.section, c.key);
      EXPECT_EQ(cached.ToString(), held ? "Old" : "");
      // Reads of absent keys have reported by now; clearing makes the check after PutValue count
      // only what PutValue itself reports.
      f.reports.clear();
      if (c.description) {
        EXPECT_TRUE(Raises([&] { f.ini.PutValue(c.section, c.key, Variant(std::string(c.value))); }, 10000,
                           "clsUtil_IniFile - PutValue_", c.description));
        // Looks at the lines held in memory, before a save or load could even out a difference.
        EXPECT_EQ(detail::IniFileLines(f.ini), before);
        if (cache) {
          EXPECT_EQ(f.ini.GetValue(c.section, c.key), cached);
        }
      } else {
        f.ini.PutValue(c.section, c.key, Variant(std::string(c.value)));
        EXPECT_NE(detail::IniFileLines(f.ini), before);
      }
      // This refusal is raised to the caller only and must not reach the Error event, unlike that
      // of an invalid key name.
      EXPECT_TRUE(f.reports.empty());
      // Called for its save and its check of the line ends; the lines it returns are not needed.
      f.SavedLines();
      f.ini.Load();
      // The real section must still be the first match for its name after the file was written and
      // loaded back.
      EXPECT_EQ(f.ini.GetValue("Configuration", "BenchTestMode").ToString(), "1");
      if (!c.description) {
        EXPECT_EQ(f.ini.GetValue(c.section, c.key).ToString(), c.value);
      }
      // The text after << is evaluated only when the check fails, so reports[0] is not touched
      // while the list is empty.
      EXPECT_TRUE(f.reports.empty()) << f.reports[0].description;
    }
  }
}

TEST(IniFile, FailedLoadKeepsTheLinesAndReports) {
  IniFixture f({"[S]", "K=1"});
  EXPECT_EQ(f.ini.GetValue("S", "K"), Variant("1"));
  const std::string missing = f.dir / "nothere.ini";
  // Sets the path only; the lines loaded from the first file stay in place until Load succeeds.
  f.ini.File(missing);
  // The failed load returns normally, because the fixture's behaviour is to continue.
  f.ini.Load();
  ASSERT_EQ(f.reports.size(), 1u);
  EXPECT_EQ(f.reports[0].source, "Load_");
  EXPECT_EQ(f.reports[0].description, "Unable to load data from INI-file!");
  EXPECT_EQ(f.reports[0].details, "Sub-error:  File not found\nExpected path and filename:  " + missing);
  // K was read before and may be cached; with the cache off the next read proves that the line
  // itself is still held.
  f.ini.CacheEnabled(false);
  EXPECT_EQ(f.ini.GetValue("S", "K"), Variant("1"));  // the lines held before stay
  // A first run without a file works on what was put and Save creates the file.
  f.ini.Save();
  // The old lines are now saved under the new path, so a failed load followed by Save creates a
  // file with what was held before.
  EXPECT_EQ(ReadBytes(missing), "[S]\r\nK=1\r\n");
}

TEST(IniFile, FailedSaveReportsAndLeavesTheOldFileWhole) {
  IniFixture f({"[Settings]", "BaudRate=19200"});
  // Taken before the writes below, as the measure for the file after the failed save.
  const std::string old = ReadBytes(f.path);
  // Each line takes at least 35 bytes with its CR LF, so 500 of them come to more than 17000, far
  // above the 1024 set below.
  for (int i = 0; i < 500; ++i) f.ini.PutValue("Settings", "Key" + std::to_string(i), "a value long enough to fill");
  {
    // Lives in a block of its own so that the limit covers this Save only, not the files written
    // further down.
    filetest::FileSizeLimit limit(1024);
    f.ini.Save();
  }
  ASSERT_EQ(f.reports.size(), 1u);
  EXPECT_EQ(f.reports[0].source, "Save_");
  EXPECT_EQ(f.reports[0].description, "Unable to save data to INI-file!");
  EXPECT_EQ(f.reports[0].details, "Sub-error:  Disk full\nFile:  " + f.path);
  // The old file must be there byte for byte: neither cut short nor partly overwritten by the save
  // that ran out of room.
  EXPECT_EQ(ReadBytes(f.path), old);

  // "plain" is an ordinary file, so a path that uses it as a folder cannot be opened for writing.
  filetest::WriteBytes(f.dir / "plain", "x");
  f.ini.File(f.dir / "plain/sub.ini");
  f.ini.Save();
  // The first report is still in the list, so the new one is at index 1.
  ASSERT_EQ(f.reports.size(), 2u);
  EXPECT_EQ(f.reports[1].details, "Sub-error:  Path not found\nFile:  " + f.dir / "plain/sub.ini");
}

TEST(IniFile, IllegalParametersRaiseDirectly) {
  // A bare object without the fixture, so that the defaults can be seen: a dialog with a choice,
  // and the cache on.
  clsUtil_IniFile ini;
  EXPECT_EQ(ini.ErrorBehavior(), INI_UserNotificationWithChoice_);
  EXPECT_TRUE(ini.CacheEnabled());
  // Wrong parameters raise to the caller and do not go through the error behaviour, so no dialog
  // recorder is needed. The second check reuses the loop value: 0 stays 0, and 6 stands for
  // selector 5.
  for (int32_t bad : {0, 6}) {
    EXPECT_TRUE(Raises([&] { ini.ErrorBehavior(bad); }, 10000, "ErrorBehavior_", "Illegal error-behavior parameter."));
    EXPECT_TRUE(Raises([&] { ini.LastError(bad == 0 ? 0 : 5); }, 10000, "LastError", "Illegal parameter-value"));
  }
  // The refused values must not have replaced the behaviour that was set before.
  EXPECT_EQ(ini.ErrorBehavior(), INI_UserNotificationWithChoice_);
}
