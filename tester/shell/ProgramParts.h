// The program's own parts: what the shell, the engine and the sequences build, put into the application
// controller's empty parts and factories before InitializeApp_. Parts and factories already filled (by a test)
// stay.
#pragma once

namespace RZ5KTest {

class cls__Main;

// The main window's parts (InstallMainWindowParts); the run control, troubleshooting wizard, report forms, report
// explorer (and its showing from the main window), test language, high-power warning and relay board model
// choice; the offline troubleshooting run of the development-mode options; the report windows (when neither
// window factory is filled) and the test sequences of the factories (only the controller sequence exists: the
// other kinds stay refused with 91).
void InstallProgramParts(cls__Main& app);

}  // namespace RZ5KTest
