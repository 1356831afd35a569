/*
 * Records what the engine shows, asks for or saves, and answers from fields that a test sets
 * beforehand. The window face updates its state and adds a line to one shared call list, so the
 * order across different calls can be checked. The context keeps the viewers and previews made by
 * its factories, and holds test parameters in a map that the get and save methods share. Device
 * queries go out only while a command set is attached, and the transmission status is read from
 * the counters.
 */
#include "tester/testsupport/Fakes.h"

#include "tester/commandset/clsShareTlgRZ5KCtrl_V550.h"
#include "tester/common/Paths.h"
#include "tester/common/TesterError.h"
#include "toolbox/core/Error.h"

namespace RZ5KTest::testsupport {
namespace {

constexpr double kParameterDefault = 10;
constexpr double kParameterMin = 1;
constexpr double kParameterMax = 99999;

}  // namespace

std::string FakeSettings::FileLocation_(int32_t FileID_I) {
  if (FileID_I != 0) RaiseSwErr("105521", "FileLocation_");
  return JoinPath(SupportFolder, "TSysErr.log");
}

// Callers run this before touching their arrays, so a bad index raises the error with neither
// state nor call list changed. With a count of 3, indexes 0 to 2 pass.
void RecordingMainWindowFace::CheckIndex(int32_t index, int32_t count) {
  if (index < 0 || index >= count) Toolbox37::RaisePlatform(Toolbox37::errControlArrayElementMissing, "frm__Main");
}

void RecordingMainWindowFace::LineStatusVisible(bool visible) {
  LineStatusShown = visible;
  Calls.push_back(std::string("pnlLineStatus.Visible ") + (visible ? "True" : "False"));
}

void RecordingMainWindowFace::TestStatusBackColor(int32_t index, int32_t color) {
  CheckIndex(index, 3);
  StatusColor[index] = color;
  Calls.push_back("pnlTestStatus(" + std::to_string(index) + ").BackColor " + std::to_string(color));
}

void RecordingMainWindowFace::TestStatusCaption(int32_t index, const std::string& caption) {
  CheckIndex(index, 3);
  StatusCaption[index] = caption;
  Calls.push_back("pnlTestStatus(" + std::to_string(index) + ").Caption " + caption);
}

void RecordingMainWindowFace::RestoreTestStatus(int32_t index) {
  CheckIndex(index, 3);
  StatusColor[index] = kDefaultColor;
  // A fresh temporary face supplies the initial caption, so the texts stand only in the header's
  // initialisers; index 1 gives "Cables" again.
  StatusCaption[index] = RecordingMainWindowFace().StatusCaption[index];
  Calls.push_back("pnlTestStatus(" + std::to_string(index) + ") restored");
}

void RecordingMainWindowFace::TestReportVisible(int32_t index, bool visible) {
  // There are four report toolbars but three status panels, hence the different limit.
  CheckIndex(index, 4);
  ReportToolbarShown[index] = visible;
  Calls.push_back("tlbTestReport(" + std::to_string(index) + ").Visible " + (visible ? "True" : "False"));
}

std::optional<std::string> RecordingMainWindowFace::ShowSave(const SaveFileRequest& request) {
  SaveRequests.push_back(request);
  Calls.push_back("cdlMain.ShowSave " + request.DialogTitle);
  return SaveAnswer;
}

QIcon RecordingMainWindowFace::Icon(const std::string& key) {
  Calls.push_back("imlIcons " + key);
  return QIcon();
}

FakeAppContext::FakeAppContext() {
  for (auto& file : dataFiles) file = std::make_shared<Toolbox37::clsUtil_IniFile>();
  // The context keeps a shared pointer to each viewer, so a test can still read it after the
  // engine has let go. The lambdas capture this, so a copied context's factories would still fill
  // the original's lists.
  factories.ReportViewer = [this] { return Viewers.emplace_back(std::make_shared<RecordingReportViewer>()); };
  factories.PrintPreview = [this] { return Previews.emplace_back(std::make_shared<RecordingPrintPreview>()); };
}

void FakeAppContext::UpdateMain_(bool ForcedUpdate_I) {
  // The flag is only recorded; it does not affect whether the query is sent.
  UpdateMainCalls.push_back(ForcedUpdate_I);
  if (tlg) tlg->Tlg_DeviceInfo_Query_(0);
}

void FakeAppContext::TL_GetTestParameter(const std::string& TestTypeName_I, const std::string& TestDeviceName_I,
                                         const std::string& ParameterName_I, Toolbox37::Variant& ParameterValue_O,
                                         bool& EventConfirmed_O) {
  // The default is set first and replaced only by a stored value that passes every check, so a
  // missing section or name needs no branch of its own. Both limits are inclusive: 1 and 99999 are
  // returned, while 0 and 100000 leave 10.
  ParameterValue_O = Toolbox37::Variant(kParameterDefault);
  auto section = parameters.find(TestTypeName_I + "_" + TestDeviceName_I);
  if (section != parameters.end()) {
    auto key = section->second.find(ParameterName_I);
    if (key != section->second.end() && !key->second.IsEmpty() && key->second.IsNumeric()) {
      double value = key->second.ToDouble();
      if (value >= kParameterMin && value <= kParameterMax) ParameterValue_O = Toolbox37::Variant(value);
    }
  }
  EventConfirmed_O = true;
}

void FakeAppContext::TL_SaveTestParameter(const std::string& TestTypeName_I, const std::string& TestDeviceName_I,
                                          const std::string& ParameterName_I,
                                          const Toolbox37::Variant& ParameterValue_I, bool& EventConfirmed_O) {
  // Stores the value unchecked and replaces an earlier one; the range applies on reading. After
  // saving 0 the map holds 0, but TL_GetTestParameter returns 10.
  parameters[TestTypeName_I + "_" + TestDeviceName_I][ParameterName_I] = ParameterValue_I;
  EventConfirmed_O = true;
}

void FakeAppContext::OfflineTroubleShooting_GetTransmissionStatus(int32_t& TransmissionStatus_O) {
  // The query must come before the status is read, so that counters attached to the command set's
  // handler can include its outcome. Without a command set, the status is whatever the counters
  // already hold.
  if (tlg) tlg->Tlg_DeviceInfo_Query_(0);
  TransmissionStatus_O = counters.CommStatus_();
}

}  // namespace RZ5KTest::testsupport
