// frm_TestFinish: the report data form. At the end of a run the operator enters or confirms the device ID, the
// container ID, the dealer's and the operator's name and remarks; OK is refused while a field marked with a star
// is invalid. The entries live in this object; the window is built at each showing.
#pragma once

#include <QtCore/qglobal.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

QT_BEGIN_NAMESPACE
class QDialog;
QT_END_NAMESPACE

namespace RZ5KTest {

class TestFinishWindow;

class frm_TestFinish {
 public:
  // The text boxes: txtDeviceID(0), (1), txtContainerID(0), (1), txtOperatorName, txtDealerName, txtTestRemarks.
  enum Box : int32_t {
    kDeviceID0 = 0,
    kDeviceID1,
    kContainerID0,
    kContainerID1,
    kOperatorName,
    kDealerName,
    kTestRemarks,
    kBoxCount
  };
  // The fields with a star: imgDeviceIDStar, imgContainerIDStar, imgDealerNameStar.
  enum Star : int32_t { kDeviceIDStar = 0, kContainerIDStar, kDealerNameStar, kStarCount };

  frm_TestFinish();
  ~frm_TestFinish();
  frm_TestFinish(const frm_TestFinish&) = delete;
  frm_TestFinish& operator=(const frm_TestFinish&) = delete;

  // Prepares the fields and shows the window modally. Icon_I 1 green dot, 0 red dot; another value raises 20000
  // "Err: 131435" before anything is shown. A sound id other than 0 is played when the window opens.
  void Show_(int32_t Icon_I, const std::string& Caption_I, bool DeviceIDRequired_I, bool ContainerIDRequired_I,
             const std::string& DeviceID_I = "", const std::string& ContainerID_I = "",
             const std::string& DefaultOperatorName_I = "", const std::string& DefaultDealerName_I = "",
             int32_t SoundID_I = 0);
  bool CancelPressed_() const { return cancelPressed_; }
  // 0 device ID "YYWW-NNNN", 1 container ID, 2 operator name, 3 dealer name, 4 remarks (placeholders read as
  // empty); another identifier raises 20000 "SW-Err 105543".
  std::string GetDataField_(int32_t FieldID_I) const;

  // The operator's actions, as the window's controls make them (responders use them too).
  // A box's text as typed (the window's boxes take only the characters their rule lets through).
  void Text(Box box, const std::string& text);
  const std::string& Text(Box box) const { return text_[box]; }
  bool BoxEnabled(Box box) const { return enabled_[box]; }
  bool StarShown(Star star) const { return star_[star]; }
  // The window's caption and icon (1 green dot, 0 red dot) of the last showing.
  const std::string& Caption() const { return caption_; }
  int32_t Icon() const { return icon_; }
  // 0 OK (checks the fields), 1 Cancel.
  void cmdButton_Click(int32_t Index);
  // The one-shot timer: plays the sound and puts the focus on the first enabled box.
  void tmrRunOnce_Timer();

  // True from a showing's start until OK or Cancel ended it.
  bool Open() const { return open_; }
  QDialog* Window() const;

  // Tests: acts for the operator instead of the window; a showing left open ends as Cancel.
  using Responder = std::function<void(frm_TestFinish&)>;
  static Responder SetResponder(Responder responder);

 private:
  friend class TestFinishWindow;
  void CheckAll();
  bool CheckField(int32_t FieldID_I);
  std::string Joined(Box first, Box second) const;
  void Close(bool cancelled);

  std::array<std::string, kBoxCount> text_;
  std::array<bool, kBoxCount> enabled_{};
  std::array<bool, kStarCount> star_{};
  std::string caption_;
  int32_t icon_ = 0;
  int32_t soundId_ = 0;
  bool timerRunning_ = false;
  bool cancelPressed_ = false;
  bool open_ = false;
  std::unique_ptr<TestFinishWindow> window_;
};

}  // namespace RZ5KTest
