// The utility library's client-side common procedures, as the tester uses them: the orderly end of the program,
// the location of the support files and the single-instance check.
#pragma once

#include <string>
#include <vector>

#include "tester/shell/ShellApp.h"
#include "toolbox/core/Hooks.h"

class QWidget;

namespace RZ5KTest {

// Unloads every window of the program (passes while more than one stays; after the eleventh the warning
// "Warning - EndApp" lists those still loaded), releases the instance lock and ends the process with the status.
// Returns at once when a shutdown is already under way (and, in tests, after the recorded end).
void EndApp(AppExitStatus status = kExitNormal);
// True once EndApp has begun (nothing clears it but ResetEndAppGuardForTest).
bool EndAppStarted();
void ResetEndAppGuardForTest();

// The program's loaded windows: its visible top-level windows, Qt's menus, tips and pop-ups excluded.
std::vector<QWidget*> LoadedWindows();

// The folder the support files are looked for in: the support-file folder ("AddFiles") inside the development
// environment; the configuration folder when the program folder is on a network drive and the program folder
// is not asked for; else the program folder.
std::string SupportFolderFor(bool designMode, bool remoteDrive, bool useAppFolder, const std::string& programFolder,
                             const std::string& supportFolder, const std::string& configFolder);

// The report of a support file that is missing (exists false) or cannot be read (the system's error number).
Toolbox37::hooks::MsgDlgRequest SupportFileErrorRequest(const std::string& path, bool exists, int readError,
                                                        bool allowContinue);

// The full path of a support file; a missing or unreadable file is reported ("Support-file Error") and, unless
// the operator may and does continue, ends the program (status 1).
std::string GetSupportFilePath(const std::string& FileName_I, bool UseAppFolder_I, bool AllowContinue_I);

// Ends the program (status 1) when another instance of it runs for this user; otherwise holds the instance lock
// until EndApp. The lock is the kernel's lock on the file "RZ5KTest.lock" in the user's runtime folder, else in
// "RZ5KTest" of the user's cache folder (~/.cache), made for the user alone: it ends with its process, so a file left
// behind (empty, old, of a killed tester) never blocks a start. Without either folder, or with a lock file that is
// a link or no regular file, the start ends (status 1) with "The instance lock could not be set up!" and why.
void CheckPrevInstance(const std::string& AppTitle_I);
// The folder of the instance lock (see CheckPrevInstance) in the system's form; "" and why (when asked) when there is
// none.
std::string InstanceLockFolder(std::string* why);
// The lock file's path in the system's form ("" without a lock folder).
std::string InstanceLockPath();
// Lets the lock go (EndApp; tests).
void ReleaseInstanceLock();

}  // namespace RZ5KTest
