// Where the tester keeps its files: the INI file, the test data files, the first-run flag, the error log and the
// reports. The program folder is the folder RZ5KTEST_APP_DIR names, when that is set; else, for an installed tester
// (the installation's data folder <prefix>/share/RZ5KTest beside its own folder <prefix>/bin, holding RZ5KTest.ini),
// the per-user folder RZ5KTest in the user's data folder ($XDG_DATA_HOME, else ~/.local/share), which its first
// start sets up from the installation's data folder; else the executable's own folder (a build tree).
#pragma once

#include <string>

namespace RZ5KTest {

// The files an installation's data folder gives a new per-user program folder.
inline constexpr const char* kInstalledProgramFiles[] = {"RZ5KTest.ini", "IUT_Ctl.dat", "IUT_Cbl.dat",
                                                        "IUT_Rlb.dat",  "TSysErr.log", "FirstRun.Flg"};

// Where the installation's data folder of a tester in executableFolder would be (<folder>/../share/RZ5KTest, as
// make install lays it out), whether it exists or not. Both in the system's form: the program only hands the data
// folder back to the system, so a name Windows-1252 cannot hold is no obstacle and never becomes another folder.
std::string InstalledDataPath(const std::string& executableFolder);

// The per-user program folder of an installed tester: RZ5KTest in the user's data folder ("" when that folder's name
// has no Windows-1252 form).
std::string PerUserProgramFolder();

// The program folder and, for an installed tester's per-user folder, the installation's data folder it is set up
// from (empty otherwise). The program keeps the program folder as text: a folder whose name has no Windows-1252 form
// leaves folder empty, and the start refuses it (PrepareProgramFolder), naming nativeFolder.
struct ProgramFolderChoice {
  std::string folder;
  std::string installedDataFolder;  // the system's form
  bool named = false;               // the folder RZ5KTEST_APP_DIR names
  std::string nativeFolder = {};    // the program folder in the system's form
};
// The choice for a value of RZ5KTEST_APP_DIR (empty: not set) and the executable's folder, both as the system gives
// them.
ProgramFolderChoice ChooseProgramFolder(const std::string& appDirVariable, const std::string& executableFolder);
// The choice of this process.
ProgramFolderChoice ProgramFolder();
// The folder of the running program file in the system's form ("." without an application object).
std::string ExecutableFolder();
// The reason a folder the program must keep as text is refused when its name has no Windows-1252 form: the folder,
// readable, and why.
std::string NoTextFormRefusal(const std::string& nativeFolder);

// Sets up a per-user program folder that does not exist yet with copies of the installation's files (writable by
// their owner): made whole in a new folder beside it and then renamed into place, so a failed set-up leaves nothing
// behind. An existing folder is left as it is. Returns "" or what failed. installedDataFolder in the system's form.
std::string SetUpProgramFolder(const std::string& folder, const std::string& installedDataFolder);

// Why the folder cannot be the program folder ("" when it can). The per-user folder must be a real folder (not a link)
// owned by the user and writable by no one else. A folder RZ5KTEST_APP_DIR names (a station folder) must be a folder
// (a link to one is followed) owned by the user or by root (a group may share a folder of root's through its group
// bits), that the user may read and write in and that not everyone may write in (sticky bit or not). In either, the
// files the program names there (kProgramFolderFiles) may be links only to files inside the folder.
std::string ProgramFolderRefusal(const std::string& folder, bool perUser);

// The files (and the report folder) the program itself names in its program folder.
inline constexpr const char* kProgramFolderFiles[] = {"RZ5KTest.ini", "IUT_Ctl.dat",   "IUT_Cbl.dat", "IUT_Rlb.dat",
                                                     "TSysErr.log",  "FirstRun.Flg",  "FirstRun~.Flg", "Reports"};

// Removes what a killed start of this user left: its set-up folders ".RZ5KTest.~setup-XXXXXX" beside the per-user
// folder (perUser; only the files a set-up copies in, then the folder if that emptied it) and the temporary files of
// its saves ".~<file>.saving-XXXXXX" of the program's files in the program folder (plain files only). Names a person
// would not choose, and only the user's own: a file or folder of the user's is never removed. Called while the
// instance lock is held, so no start of the same user is making them.
void RemoveLeftovers(const std::string& folder, bool perUser);

// Sets up the chosen folder when it is an installed tester's per-user folder and checks the per-user folder and a
// folder RZ5KTEST_APP_DIR names (ProgramFolderRefusal) before anything in it is read or written; the folder checked
// (or the executable's folder) is kept, opened, for the program's writes (KeepProgramFolder). A failure is
// reported (critical box, the program's title: "The program folder could not be set up!", the folder, why) and ends
// the program with status 1; returns false then.
bool PrepareProgramFolder(const ProgramFolderChoice& choice);

}  // namespace RZ5KTest
