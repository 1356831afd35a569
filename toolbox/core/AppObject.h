// What the library reads of a client program: its application object, reached through its global object.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "toolbox/core/Export.h"

namespace Toolbox37 {

class TOOLBOX37_API AppObject {
 public:
  virtual ~AppObject();
  virtual std::string Path() const = 0;      // installation folder, no trailing "/"
  virtual std::string EXEName() const = 0;   // program file name without extension
  virtual std::string Title() const = 0;
  virtual int32_t Major() const = 0;
  virtual int32_t Minor() const = 0;
  virtual int32_t Revision() const = 0;
  virtual std::string ModuleFileName() const = 0;  // full path of the running module
  // A resource of the program (wave sounds, icons) by type and id; nullopt when there is none.
  virtual std::optional<std::vector<uint8_t>> Resource(std::string_view type, std::string_view id) const;
  // The texts of the program's version information ("" when it has none).
  virtual std::string FileDescription() const { return ""; }
  virtual std::string Comments() const { return ""; }
  virtual std::string ProductName() const { return ""; }
  virtual std::string CompanyName() const { return ""; }
  virtual std::string LegalCopyright() const { return ""; }
  virtual std::string LegalTrademarks() const { return ""; }
};

class TOOLBOX37_API ClientGlobal {
 public:
  virtual ~ClientGlobal();
  // The client's application object, or nullptr when the object gives no access to one.
  virtual AppObject* App() = 0;
};

// A plain application object with fixed values (tests and simple hosts).
class TOOLBOX37_API SimpleAppObject : public AppObject {
 public:
  SimpleAppObject(std::string path, std::string exeName, std::string title, int32_t major, int32_t minor,
                  int32_t revision);
  std::string Path() const override { return path_; }
  std::string EXEName() const override { return exe_; }
  std::string Title() const override { return title_; }
  int32_t Major() const override { return major_; }
  int32_t Minor() const override { return minor_; }
  int32_t Revision() const override { return revision_; }
  std::string ModuleFileName() const override { return path_ + "/" + exe_; }

 private:
  std::string path_, exe_, title_;
  int32_t major_, minor_, revision_;
};

// A global object that hands out a fixed application object.
class TOOLBOX37_API SimpleClientGlobal : public ClientGlobal {
 public:
  explicit SimpleClientGlobal(std::shared_ptr<AppObject> app) : app_(std::move(app)) {}
  AppObject* App() override { return app_.get(); }

 private:
  std::shared_ptr<AppObject> app_;
};

}  // namespace Toolbox37
