// frm_UserResponse: the failed-test dialog. Puts a failed test item to the operator (picture, main text, two sub
// texts, optional details) and reports the pressed response button as its code. One instance serves every
// failure; its window is built at the first showing and hidden between showings.
#pragma once

#include <QIcon>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

QT_BEGIN_NAMESPACE
class QDialog;
QT_END_NAMESPACE

namespace RZ5KTest {

class UserResponseWindow;

class frm_UserResponse {
 public:
  // The button codes: the indexes of cmdUserButton and the bits of the button mask.
  enum Button : int32_t { kEnd = 1, kRetry = 2, kContinue = 4, kCancel = 8 };

  frm_UserResponse();
  ~frm_UserResponse();
  frm_UserResponse(const frm_UserResponse&) = delete;
  frm_UserResponse& operator=(const frm_UserResponse&) = delete;

  // Fills the dialog and shows it modally; returns when a button was pressed. End, Retry and Continue are
  // enabled by their bits of the mask, Cancel always; the close box and Esc press Cancel. A mask of 0 returns at
  // once without showing anything.
  void Show_(const std::string& Caption_I, const QIcon& Icon_I, const std::string& MainText_I,
             const std::string& SubText1_I, const std::string& SubText2_I, const std::string& Details_I,
             int32_t ButtonsEnabledMask_I);
  // The code of the pressed button (0 when none); reading resets it to 0.
  int32_t ButtonPressed_();

  // A press of a response button: stores its code and ends the showing.
  void cmdUserButton_Click(int32_t Index);

  // The window (nullptr before the first showing).
  QDialog* Window() const;

  // What a showing puts to the operator (responders read it).
  struct Showing {
    std::string Caption, MainText, SubText1, SubText2, Details;
    int32_t ButtonsEnabledMask = 0;
  };
  const Showing& LastShowing() const { return showing_; }

  // Tests: answers every showing instead of the window with a button code (-1, the close box, counts as Cancel).
  using Responder = std::function<int32_t(const frm_UserResponse&)>;
  static Responder SetResponder(Responder responder);

 private:
  friend class UserResponseWindow;
  void TakeAnswer(int32_t code);

  int32_t pressed_ = 0;
  Showing showing_;
  std::unique_ptr<UserResponseWindow> window_;
};

}  // namespace RZ5KTest
