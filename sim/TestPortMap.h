// A port map for one test: a temporary map file in which no port exists until the test adds one, named by
// the port map's environment variable for the lifetime of the object (the former value is restored).
#pragma once

#include <map>
#include <string>

namespace sim {

class TestPortMap {
 public:
  TestPortMap();
  ~TestPortMap();
  TestPortMap(const TestPortMap&) = delete;
  TestPortMap& operator=(const TestPortMap&) = delete;

  // Maps COMn / LPTn to a device path (an empty path removes the port again).
  void Serial(int port, const std::string& path);
  void Parallel(int port, const std::string& path);
  const std::string& File() const { return file_; }

 private:
  void Save();
  std::string file_;
  std::map<std::string, std::string> entries_;
  bool hadOld_ = false;
  std::string old_;
};

}  // namespace sim
