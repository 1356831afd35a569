// The operator's answer to the report data form of a controller test.
// Header only: a test program that includes it links rz5k_engine besides rz5k_testsupport.
#pragma once

#include "tester/engine/cls_Test_Main.h"
#include "tester/engine/frm_TestFinish.h"
#include "tester/testsupport/ScriptedOperator.h"

namespace RZ5KTest::testsupport {

// Confirms the report data form, typing the IDs where the form asks for them.
inline void AnswerReportData(ScriptedOperator& op, cls_Test_Main* ctm) {
  op.Answer("frm_TestFinish", 0, [ctm] {
    frm_TestFinish& form = ctm->TestFinish();
    if (form.BoxEnabled(frm_TestFinish::kDeviceID0)) {
      form.Text(frm_TestFinish::kDeviceID0, "0601");
      form.Text(frm_TestFinish::kDeviceID1, "1234");
    }
    if (form.BoxEnabled(frm_TestFinish::kContainerID0)) {
      form.Text(frm_TestFinish::kContainerID0, "CSQU");
      form.Text(frm_TestFinish::kContainerID1, "3054383");
    }
  });
}

}  // namespace RZ5KTest::testsupport
