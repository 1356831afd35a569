/*
 * Tests the application helper and the miscellaneous helper through their library-internal
 * instances. Pure functions are checked against literal results or tables of cases, with
 * SCOPED_TRACE naming the failing case. Where a member would show a box, beep or start a program,
 * the test puts a recorder or a replacement launcher in its place and compares what was recorded.
 * The launcher is shared state, so the browser tests put the previous one back at the end.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "FileTestSupport.h"
#include "toolbox/core/clsUtil__System.h"
#include "toolbox/core/Error.h"
#include "toolbox/core/clsUtil__Appl.h"
#include "toolbox/core/clsUtil__Misc.h"

using Toolbox37::testsupport::Raises;

using namespace Toolbox37;
using filetest::BoxRecorder;
using filetest::DialogRecorder;

namespace {

// Internal keeps one static instance per type, so the tests work on the same object and not on a
// fresh one each.
clsUtil__Appl& Appl() { return detail::Internal<clsUtil__Appl>(); }
clsUtil__Misc& Misc() { return detail::Internal<clsUtil__Misc>(); }

// Packs the items into an array Variant, the form in which Exchange and InList take their lists.
Variant List(std::vector<Variant> items) {
  VariantArray a;
  a.Items = std::move(items);
  return Variant(std::move(a));
}


}  // namespace

// The version is the major number, a point and the minor number on two digits: 3 and 70 give
// "3.70", 1 and 5 give "1.05". The revision, 12 here, does not appear.
TEST(Appl, CaptionVersionAndErrorText) {
  SimpleAppObject app("/opt/Tool_370", "RZ5KTest", "Tester", 3, 70, 12);
  EXPECT_EQ(Appl().AppVersion(&app), "3.70");
  EXPECT_EQ(Appl().AppCaption(&app), "Tester  V3.70");
  SimpleAppObject small("/opt", "x", "T", 1, 5, 0);
  EXPECT_EQ(Appl().AppVersion(&small), "1.05");
  EXPECT_EQ(Appl().SupportFilePath(&app), "/opt/Tool_370");
  EXPECT_EQ(Appl().AppFullExeName(&app), "RZ5KTest");  // the module's file name without folder

  EXPECT_EQ(Appl().ErrDescription("Main.Run", "Failed"), "Procedure:     Main.Run\nDescription:    Failed");
  // A third argument adds the Details line; without it the text ends after the description.
  EXPECT_EQ(Appl().ErrDescription("Main.Run", "Failed", Variant("bus 2")),
            "Procedure:     Main.Run\nDescription:    Failed\nDetails:           bus 2");
  EXPECT_EQ(Appl().ErrDescription("P", "D", Variant("")), "Procedure:     P\nDescription:    D\nDetails:           ");
  EXPECT_THROW(Appl().AppVersion(nullptr), Error);
}

// For version 3.70 the folder name has to end in the digits 370, or in 37 with an x of either case
// for the last digit. "Tool_371" has a wrong digit and "V3_70" splits the digits, so both bring up
// the box.
TEST(Appl, DevelopmentCopyChecks) {
  filetest::TempDir dir;
  struct Case {
    std::string folder;
    bool complains;
  };
  for (const auto& c : std::vector<Case>{{"Tool_370", false}, {"Tool_37x", false}, {"Tool_37X", false},
                                         {"Tool_371", true}, {"Tool", true}, {"V3_70", true}}) {
    SCOPED_TRACE(c.folder);
    std::filesystem::create_directories(dir / c.folder);
    SimpleAppObject app(dir / c.folder, "Tool", "Tool", 3, 70, 0);
    // The recorders are made anew for each folder, so the counts below belong to this case alone.
    BoxRecorder boxes;
    DialogRecorder beeps;
    {
      // Design mode lasts only for this inner block; the second CheckExeVersion call further down
      // relies on its having ended.
      ScopedDesignMode design(true);
      Appl().CheckExeVersion(&app);
      EXPECT_EQ(Appl().SupportFilePath(&app), dir / c.folder + "/AddFiles");
      // The order of the file writes matters. With neither file present the name is a placeholder,
      // the shared library is taken once it exists, and the plain program file wins over the
      // library when both are there.
      EXPECT_EQ(Appl().AppFullExeName(&app), "Tool.???");
      filetest::WriteBytes(dir / c.folder + "/libTool.so", "");
      EXPECT_EQ(Appl().AppFullExeName(&app), "libTool.so");
      filetest::WriteBytes(dir / c.folder + "/Tool", "");
      EXPECT_EQ(Appl().AppFullExeName(&app), "Tool");
    }
    if (c.complains) {
      ASSERT_EQ(boxes.boxes.size(), 1u);
      EXPECT_EQ(boxes.boxes[0].Title, "Program Error");
      EXPECT_EQ(boxes.boxes[0].Text, "Invalid internal version-registration!");
      EXPECT_EQ(boxes.boxes[0].Style, hooks::mbOKOnly | hooks::mbCritical);
      EXPECT_EQ(beeps.beeps, (std::vector<std::pair<int16_t, int32_t>>{{2, 0}}));
    } else {
      EXPECT_TRUE(boxes.boxes.empty());
      EXPECT_TRUE(beeps.beeps.empty());
    }
    // Outside the development environment nothing is checked.
    Appl().CheckExeVersion(&app);
    // The count is still 1 for a complaining folder because the recorder keeps the earlier box;
    // the call outside design mode adds none.
    EXPECT_EQ(boxes.boxes.size(), c.complains ? 1u : 0u);
  }
}

TEST(Misc, ExchangeAndInList) {
  Variant parity = List({Variant(0), Variant("None"), Variant(1), Variant("Xon/Xoff"), Variant(2), Variant("CTS/RTS"),
                         Variant("???")});
  EXPECT_EQ(Misc().Exchange(Variant(2), parity), Variant("CTS/RTS"));
  EXPECT_EQ(Misc().Exchange(Variant(7), parity), Variant("???"));
  // Only from-values are compared: a to-value equal to the variable does not match.
  EXPECT_EQ(Misc().Exchange(Variant("none"), parity), Variant("???"));
  // An even number of items leaves no default, so an unmatched value raises error 10000 instead.
  Variant names = List({Variant("n"), Variant(0), Variant("E"), Variant(2)});
  EXPECT_EQ(Misc().Exchange(Variant("e"), names), Variant(2));  // text compared ignoring case
  EXPECT_TRUE(
      Raises([&] { Misc().Exchange(Variant(7), names); }, 10000, "Exchange", "No exchange value to change to!"));
  EXPECT_TRUE(Misc().InList(Variant("B"), List({Variant("a"), Variant("b")})));
  // Numbers of different types compare by value, so 2.0 matches 2; the text "2" does not match the
  // number 2.
  EXPECT_TRUE(Misc().InList(Variant(2.0), List({Variant(1), Variant(2)})));
  EXPECT_FALSE(Misc().InList(Variant("2"), List({Variant(1), Variant(2)})));
}

TEST(Misc, EncryptIsAnInvolutionKeyedByPosition) {
  std::string text = "abc";
  Misc().Encrypt("XY", text);
  // The key repeats along the text: 0x61 ^ 0x58 = 0x39, 0x62 ^ 0x59 = 0x3B and 0x63 ^ 0x58 = 0x3B,
  // which gives "9;;". Running it again with the same key restores "abc".
  const std::string expected = {static_cast<char>('a' ^ 'X'), static_cast<char>('b' ^ 'Y'), static_cast<char>('c' ^ 'X')};
  EXPECT_EQ(text, expected);
  Misc().Encrypt("XY", text);
  EXPECT_EQ(text, "abc");
  // Bytes above 0x7F and control characters in text and key must survive the round trip, so the
  // text is treated as plain bytes.
  std::string bytes = "\xE9\x01\xFF text";
  Misc().Encrypt("k\xE9y", bytes);
  Misc().Encrypt("k\xE9y", bytes);
  EXPECT_EQ(bytes, "\xE9\x01\xFF text");
  std::string empty;
  EXPECT_NO_THROW(Misc().Encrypt("", empty));
  std::string some = "x";
  EXPECT_TRUE(Raises([&] { Misc().Encrypt("", some); }, errDivisionByZero));
}

TEST(Misc, StrOKAndNumOK) {
  const Variant m = Variant::Missing();
  struct Case {
    Variant value, min, max;
    bool str, num;
  };
  // The same limits mean length to StrOK and value to NumOK. "12.5" with minimum 13 fails both, as
  // its length is 4 and its value 12.5; "abc" with 3 and 3 passes, so limits are inclusive. The
  // number 5 is no string, yet numeric text passes both tests.
  const std::vector<Case> cases = {
      {Variant(""), m, m, false, false},
      {Variant("abc"), m, m, true, false},
      {Variant("abc"), Variant(4), m, false, false},
      {Variant("abc"), Variant(3), Variant(3), true, false},
      {Variant("abc"), Variant(), Variant(), true, false},  // Empty limits count as not given
      {Variant(5), m, m, false, true},
      {Variant("12.5"), Variant(0), Variant(20), true, true},
      {Variant(" -1E2 "), Variant(-100), m, true, true},
      {Variant("12.5"), Variant(13), m, false, false},
      {Variant("1,5"), m, m, true, false},  // no locale decimal comma
      {Variant(true), m, m, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value.VarType());
    EXPECT_EQ(Misc().StrOK(c.value, c.min, c.max), c.str);
    EXPECT_EQ(Misc().NumOK(c.value, c.min, c.max), c.num);
  }
}

TEST(Misc, CommandLineSwitches) {
  struct Case {
    std::string line, search;
    bool found;
    std::string arg;
    bool caseSensitive;
  };
  // The argument runs up to the next "/" and keeps blanks, hence "COM2 " before "/X". When the
  // switch is not found, the caller's string stays as it was, which the "untouched" cases prove.
  const std::vector<Case> cases = {
      {"app.exe /NoSplash/Debug", "/NoSplash", true, "", false},
      {"app.exe /Port=COM2 /X", "/Port=", true, "COM2 ", false},
      {"app.exe /port=COM2", "/PORT=", true, "COM2", false},
      {"app.exe /port=COM2", "/PORT=", false, "untouched", true},
      {"app.exe /Port=", "/Port=", true, "", false},
      {"app.exe", "/X", false, "untouched", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line + " " + c.search);
    std::string arg = "untouched";
    EXPECT_EQ(Misc().CommandArg(c.line, c.search, &arg, "/", c.caseSensitive), c.found);
    EXPECT_EQ(arg, c.arg);
  }
  std::string file = "untouched";
  // The two blanks before the path and the one before "/Auto" are not part of the result.
  EXPECT_TRUE(Misc().CommandFileArg("app.exe  C:\\Data\\file.ini /Auto", file));
  EXPECT_EQ(file, "C:\\Data\\file.ini");
  file = "untouched";
  EXPECT_FALSE(Misc().CommandFileArg("app.exe /Auto", file));
  // A colon and backslash with no drive letter in front do not count as a file path.
  EXPECT_FALSE(Misc().CommandFileArg(":\\x", file));
  EXPECT_EQ(file, "untouched");
}

TEST(Misc, StartWebBrowserPassesTheAddressAsOneArgument) {
  struct Started {
    std::string program, url;
  };
  std::vector<Started> started;
  std::string found = "/usr/bin/xdg-open";
  int32_t code = 42;
  bool throws = false;
  // Both callbacks capture the locals by reference, so changing found, code or throws below
  // changes how the next call behaves without installing another launcher.
  auto old = clsUtil__Misc::SetBrowserLauncher(
      {[&] { return found; },
       [&](const std::string& p, const std::string& u) -> int32_t {
         if (throws) Raise(10000, "Launcher", "broken");
         started.push_back({p, u});
         return code;
       }});
  const std::string url = "http://example.invalid/a b?x=\"1\" --new-window";
  BoxRecorder boxes;
  EXPECT_TRUE(Misc().StartWebBrowser(Variant(), url).IsEmpty());
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(started[0].program, found);
  EXPECT_EQ(started[0].url, url);  // unchanged, one argument
  EXPECT_TRUE(boxes.boxes.empty());

  // Result 42 counted as started above, while 2 counts as a failure. Of the five calls that
  // follow, the two with the dialog switched off stay silent for an expected failure, and the
  // other three give the three boxes.
  code = 2;
  Misc().StartWebBrowser(Variant(), url);
  Misc().StartWebBrowser(Variant(), url, false);
  found = "";
  Misc().StartWebBrowser(Variant(), url);
  Misc().StartWebBrowser(Variant(), url, false);
  found = "/usr/bin/xdg-open";
  throws = true;
  Misc().StartWebBrowser(Variant(), url, false);  // shown whatever ErrorDialog_I says
  ASSERT_EQ(boxes.boxes.size(), 3u);
  EXPECT_EQ(boxes.boxes[0].Title, "Error - Starting Web Browser Failed  ( Error: 2002 )");
  EXPECT_EQ(boxes.boxes[0].Text, "Could not start web browser to show the page:         \n\n" + url);
  EXPECT_EQ(boxes.boxes[1].Title, "Error - Web Browser Not Found  ( Error: 1031 )");
  EXPECT_EQ(boxes.boxes[1].Text,
            "Could not find a web browser application on this computer to show the page:         \n\n" + url);
  EXPECT_EQ(boxes.boxes[2].Title, "Unexpected Error");
  EXPECT_EQ(boxes.boxes[2].Text, "Cannot show the page:           \n\n" + url + "\n\nError 10000: broken");
  for (const auto& b : boxes.boxes) EXPECT_EQ(b.Style, hooks::mbOKOnly | hooks::mbExclamation);
  // Needed before the test returns: the installed callbacks refer to locals that end with it.
  clsUtil__Misc::SetBrowserLauncher(old);
}

TEST(Misc, StartWebBrowserStartsTheDesktopOpenerWithoutAShell) {
  // A stand-in "xdg-open" on the PATH writes the arguments it got, one per line, and their count.
  filetest::TempDir dir;
  // The opener creates this file, and its appearance is the signal the wait loop looks for.
  const std::string out = dir / "args.txt";
  // The script writes to a temporary name and renames it when complete, so the waiting test cannot
  // read a half-written file.
  filetest::WriteBytes(dir / "xdg-open",
                       "#!/bin/sh\n{ echo \"$#\"; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > '" + out +
                           ".tmp'\nmv '" + out + ".tmp' '" + out + "'\n");
  ::chmod((dir / "xdg-open").c_str(), 0755);
  const char* oldPath = ::getenv("PATH");
  // Copied because setenv may invalidate the pointer that getenv returned.
  const std::string savedPath = oldPath ? oldPath : "";
  ::setenv("PATH", (dir.Path() + ":" + savedPath).c_str(), 1);
  auto old = clsUtil__Misc::SetBrowserLauncher({});  // the default launcher

  // Holds quotes, a blank, a semicolon, a command substitution and an option-like word. If a shell
  // interpreted it, the touch command could leave a file named "shell" in the test folder.
  const std::string url = "http://example.invalid/a b?x=\"1\";touch '" + dir.Path() + "/shell' $(id) --new-window";
  BoxRecorder boxes;
  // The return value says nothing about when the opener finishes; the loop below allows it up to
  // 600 × 50 ms = 30 s.
  EXPECT_TRUE(Misc().StartWebBrowser(Variant(), url).IsEmpty());
  // The opener runs detached: wait for what it wrote (bounded, generous for a loaded machine).
  for (int i = 0; i < 600 && !std::filesystem::exists(out); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ::setenv("PATH", savedPath.c_str(), 1);
  clsUtil__Misc::SetBrowserLauncher(old);

  EXPECT_TRUE(boxes.boxes.empty());
  // The leading 1 is the script's argument count, so a URL split at its blanks would show up as a
  // higher number.
  EXPECT_EQ(filetest::ReadBytes(out), "1\n" + url + "\n");  // one argument, unchanged
  EXPECT_FALSE(std::filesystem::exists(dir / "shell"));     // nothing of it was run
}
