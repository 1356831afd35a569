// The test language's outputs and expected inputs: output words with their keep bits, the harmless state after an
// evaluation, the expectations and their comparison with the controller's readings.
#include <algorithm>
#include <string>

#include "tester/commandset/clsShareTlgRZ5KCtrl_V550.h"
#include "tester/common/AppContext.h"
#include "tester/common/TesterError.h"
#include "tester/engine/cls_TestLanguage.h"
#include "tester/engine/detail/TestLanguageParts.h"
#include "toolbox/core/Error.h"
#include "toolbox/core/Format.h"
#include "toolbox/core/Hooks.h"

namespace RZ5KTest {
namespace {

using detail::CommandSet;
using Toolbox37::Variant;

// The range check comes before the table lookup, so an index outside 0 to ain_Count - 1 raises
// instead of reading past kAnalogRows.
std::string AnalogName(int32_t k) {
  if (k < 0 || k >= ain_Count) RaiseSwErr("110111");
  return std::string(detail::kAnalogRows[static_cast<size_t>(k)].name);
}

// The state of digital input k: the negated value of the command set.
bool ReadDigital(int32_t k) {
  if (k < 0 || k >= din_Count) RaiseSwErr("110121");
  return !CommandSet().Tlg_DigitalInput_Value_(k);
}

// The index k is the test language's own numbering. The table row translates it into the channel
// and conversion that the command set expects, so a change to a row changes which reading an
// expectation is compared with.
int32_t ReadAnalog(int32_t k) {
  if (k < 0 || k >= ain_Count) RaiseSwErr("110131");
  const detail::AnalogRow& row = detail::kAnalogRows[static_cast<size_t>(k)];
  return CommandSet().Tlg_AnalogInput_Value_(row.channel, row.conversion);
}

// Rounds for display only. CompareExpected compares readings with the unrounded limits and uses
// this text just for the list of test values.
std::string WholeNumber(double value) { return Toolbox37::Format(Variant(value), "0"); }

// Trailing blanks, then one trailing comma, removed.
std::string TrimListEnd(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  // At most one comma goes, and only when nothing but blanks follows it, so "X= 1 (1), " becomes
  // "X= 1 (1)". Text without a trailing comma loses only its blanks.
  if (!text.empty() && text.back() == ',') text.pop_back();
  return text;
}

// An unset limit gives empty text, which keeps it distinct from a limit of 0.
std::string LimitText(const std::optional<double>& limit) { return limit ? Toolbox37::GeneralNumberText(*limit) : ""; }

}  // namespace

// All values are handed over before the single command is issued. outputWords_ is left alone, so
// the keep bits of the last SetDigitalOut_ outlive a call from zzSetDigOutToHarmlessState.
void cls_TestLanguage::SendOutputs(const std::array<bool, kDigitalOutputCount>& on) {
  auto& tlg = CommandSet();
  for (int32_t k = 0; k < kDigitalOutputCount; ++k) tlg.Tlg_DigitalOutExternal_Value_(k, on[static_cast<size_t>(k)]);
  tlg.Tlg_DigitalOutExternal_Command_();  // a failure shows in the next evaluation's communication error count
}

void cls_TestLanguage::SetDigitalOut_(int32_t A0, int32_t A1, int32_t A2, int32_t A3, int32_t B0, int32_t B1,
                                      int32_t B2, int32_t B3, int32_t B4, int32_t B5, int32_t B6, int32_t B7,
                                      int32_t C1, int32_t C2, int32_t C3, int32_t D6, int32_t D7, int32_t HO3) {
  // The order of this list fixes the output index: A0 is 0, B0 is 4, C1 is 12, D6 is 15 and HO3 is
  // 17. The loop below and the names in ActiveOutputsText use the same index, so a reordering must
  // be made everywhere at once.
  outputWords_ = {A0, A1, A2, A3, B0, B1, B2, B3, B4, B5, B6, B7, C1, C2, C3, D6, D7, HO3};
  auto& tlg = CommandSet();
  for (int32_t k = 0; k < kDigitalOutputCount; ++k) {
    const int32_t word = outputWords_[static_cast<size_t>(k)];
    // The two keep bits exclude each other. The check runs before the command below, so a word
    // with both bits raises before this call issues it.
    if ((word & tlo_KeepAlways_) && (word & tlo_KeepIfPassed_))
      Toolbox37::Raise(kTesterError, "SetDigitalOut_", "Only one 'keep' option allowed!");
    // Only the on bit reaches the command set. The keep bits stay in outputWords_ until
    // zzSetDigOutToHarmlessState needs them.
    tlg.Tlg_DigitalOutExternal_Value_(k, (word & tlo_On_) != 0);
  }
  tlg.Tlg_DigitalOutExternal_Command_();  // a failure shows in the next evaluation's communication error count
}

// The range check relies on the result codes being numbered without gaps from tlc_Passed_ to
// tlc_SystemError_.
void cls_TestLanguage::zzSetDigOutToHarmlessState(int32_t Result_I) {
  if (Result_I < tlc_Passed_ || Result_I > tlc_SystemError_) RaiseSwErr("110101");
  // After a pass either keep bit holds an output; after any other result only tlo_KeepAlways_
  // does. An output set with tlo_On_ and tlo_KeepIfPassed_ therefore stays on after a pass and
  // goes off after a failure, while one with tlo_On_ alone goes off in both cases.
  const int32_t keep = Result_I == tlc_Passed_ ? (tlo_KeepAlways_ | tlo_KeepIfPassed_) : tlo_KeepAlways_;
  std::array<bool, kDigitalOutputCount> on{};
  // Both bits are required, so a keep bit on an output that was off does not switch it on.
  for (size_t k = 0; k < on.size(); ++k) on[k] = (outputWords_[k] & tlo_On_) && (outputWords_[k] & keep);
  SendOutputs(on);
}

// Clears the memory only and sends nothing to the controller. With every word at 0 no keep bit is
// left, so a later zzSetDigOutToHarmlessState would switch all outputs off.
void cls_TestLanguage::ForgetRunOutputs() {
  outputWords_.fill(0);
  expectedDigital_ = ExpectedDigital{};
  expectedAnalog_ = ExpectedAnalog{};
}

bool cls_TestLanguage::HoldsRunOutputs() const {
  const auto held = [](const auto& values) {
    // For an output word this tests for non-zero, for an expectation it tests whether a value is
    // set. An expected digital value of 0 or a limit of 0 therefore counts as held.
    return std::any_of(values.begin(), values.end(), [](const auto& v) { return static_cast<bool>(v); });
  };
  return held(outputWords_) || held(expectedDigital_.Expected) || held(expectedAnalog_.Min) ||
         held(expectedAnalog_.Max);
}

void cls_TestLanguage::ExpectedDigitalIn_(const ExpectedDigital& expected) { expectedDigital_ = expected; }

// Replaces the whole set, so a single limit that CompareExpected left in force ends here unless
// the new set contains it again.
void cls_TestLanguage::ExpectedAnalogIn_(const ExpectedAnalog& expected) { expectedAnalog_ = expected; }

cls_TestLanguage::Comparison cls_TestLanguage::CompareExpected() {
  Comparison out;
  bool mismatch = false;

  bool digitalCompared = false;
  for (int32_t k = 0; k < din_Count; ++k) {
    auto& expected = expectedDigital_.Expected[static_cast<size_t>(k)];
    // Inputs without an expectation are neither read nor listed.
    if (!expected) continue;
    digitalCompared = true;
    const bool state = ReadDigital(k);
    // Any non-zero expectation means on, so 1 and -1 are equivalent.
    const bool wanted = *expected != 0;
    out.testValues += std::string(detail::kDigitalInputNames[static_cast<size_t>(k)]) + "= " + (state ? "1" : "0") +
                      " (" + (wanted ? "1" : "0") + "), ";
    if (state != wanted) mismatch = true;
    // The expectation is used up after its reading was taken, so the next comparison skips this
    // input until ExpectedDigitalIn_ sets it again.
    expected.reset();
  }
  if (digitalCompared) out.errorText += "Digital input error, ";

  bool analogCompared = false;
  for (int32_t k = 0; k < ain_Count; ++k) {
    auto& min = expectedAnalog_.Min[static_cast<size_t>(k)];
    auto& max = expectedAnalog_.Max[static_cast<size_t>(k)];
    if (!min && !max) continue;
    analogCompared = true;
    const int32_t value = ReadAnalog(k);
    std::string range;
    if (min && max) {
      range = WholeNumber(*min) + "-" + WholeNumber(*max);
      // Both limits are inclusive: with 10 and 20, readings of 10 and 20 match while 9 and 21 do
      // not.
      if (value < *min || value > *max) mismatch = true;
      min.reset();  // a pair is consumed; a single limit stays in force
      max.reset();
    } else if (max) {
      range = "<=" + WholeNumber(*max);
      if (value > *max) mismatch = true;
    } else {
      range = ">=" + WholeNumber(*min);
      if (value < *min) mismatch = true;
    }
    // A reading of 512 with limits 500 and 600 adds "= 512 (500-600), " after the input's name.
    out.testValues += AnalogName(k) + "= " + WholeNumber(value) + " (" + range + "), ";
  }
  if (analogCompared) out.errorText += "Analog input error, ";

  out.errorText = TrimListEnd(out.errorText);
  out.testValues = TrimListEnd(out.testValues);
  // A mismatch does not end the loops, so the test values list every compared input. With no
  // expectation set nothing can mismatch and the result is passed.
  out.result = mismatch ? tlc_Failed_ : tlc_Passed_;
  return out;
}

std::string cls_TestLanguage::ActiveOutputsText() const {
  std::string text;
  bool keepIfPassed = false, keepAlways = false;
  for (size_t k = 0; k < outputWords_.size(); ++k) {
    const int32_t word = outputWords_[k];
    if (!(word & tlo_On_)) continue;
    text += detail::kOutputNames[k];
    if (word & tlo_KeepIfPassed_) {
      text += "*, ";
      keepIfPassed = true;
    } else if (word & tlo_KeepAlways_) {
      text += "!, ";
      keepAlways = true;
    } else {
      text += ", ";
    }
  }
  // The legend is added only for marks that occur. Outputs X (kept if passed) and Y (not kept)
  // give "X*, Y,  * = KeepIfPassed" once the last comma is trimmed.
  if (keepIfPassed) text += " * = KeepIfPassed, ";
  if (keepAlways) text += " ! = KeepUnconditionally, ";
  return TrimListEnd(text);
}

void cls_TestLanguage::xShowAnalog() {
  std::string text;
  for (int32_t k = 0; k < ain_Count; ++k)
    text += std::to_string(k) + ": " + LimitText(expectedAnalog_.Min[static_cast<size_t>(k)]) + ", " +
            LimitText(expectedAnalog_.Max[static_cast<size_t>(k)]) + "\n";
  Toolbox37::hooks::MsgBox(text, Toolbox37::hooks::mbOKOnly, "");
}

}  // namespace RZ5KTest
