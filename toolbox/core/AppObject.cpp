/*
 * Supplies the out-of-line destructors of the two interfaces, a default resource lookup that finds
 * nothing, and a constructor that stores the fixed answers which a simple application object later
 * returns.
 */
#include "toolbox/core/AppObject.h"

namespace Toolbox37 {

AppObject::~AppObject() = default;
ClientGlobal::~ClientGlobal() = default;

std::optional<std::vector<uint8_t>> AppObject::Resource(std::string_view, std::string_view) const {
  return std::nullopt;
}

SimpleAppObject::SimpleAppObject(std::string path, std::string exeName, std::string title, int32_t major,
                                 int32_t minor, int32_t revision)
    : path_(std::move(path)),
      exe_(std::move(exeName)),
      title_(std::move(title)),
      major_(major),
      minor_(minor),
      revision_(revision) {}

}  // namespace Toolbox37
