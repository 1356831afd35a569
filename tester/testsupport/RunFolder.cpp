/*
 * Fills a run folder from the settings template and the shipped data, and wires the simulated
 * controller to its kit and message layer. The folder itself must already exist, since only the
 * report folder below it is created.
 */
#include "tester/testsupport/RunFolder.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace RZ5KTest::testsupport {

void PrepareRunFolder(const std::string& folder) {
  namespace fs = std::filesystem;
  const std::string data = RZ5K_SHIPPED_DATA_DIR;
  std::ifstream in(data + "/../shell/run/RZ5KTest.ini.in", std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  std::string ini = text.str();
  const std::string marker = "@REPORT_FOLDER@";
  const std::string reports = folder + "/Reports";
  // The search resumes behind the inserted path, so a path that itself contains the marker cannot
  // cause endless replacing.
  for (size_t at = ini.find(marker); at != std::string::npos; at = ini.find(marker, at + reports.size()))
    ini.replace(at, marker.size(), reports);
  std::ofstream(folder + "/RZ5KTest.ini", std::ios::binary) << ini;
  for (const char* name : {"IUT_Ctl.dat", "IUT_Cbl.dat", "IUT_Rlb.dat", "TSysErr.log"})
    fs::copy_file(data + "/" + name, folder + "/" + name, fs::copy_options::overwrite_existing);
  fs::create_directories(reports);
}

RunController::RunController() {
  controller.Identify(TestKit::HealthyIdentity(2));
  kit.Install(controller);
  controller.Attach(layer);
}

}  // namespace RZ5KTest::testsupport
