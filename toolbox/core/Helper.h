// Helper classes reached through Utl cannot be created by clients: their constructors take a key that
// only Utl and the library's internal-instance store can make.
#pragma once

#include "toolbox/core/Export.h"

namespace Toolbox37 {

class Utl;
namespace detail {
struct InternalAccess;
}

class HelperKey {
  HelperKey() = default;
  friend class Utl;
  friend struct detail::InternalAccess;
};

namespace detail {

struct InternalAccess {
  static HelperKey Key() { return HelperKey(); }
};

// The library's own process-wide instance of a helper class, created on first use and kept until the
// library is unloaded (never shared with a client's Utl).
template <class T>
TOOLBOX37_API T& Internal();

}  // namespace detail
}  // namespace Toolbox37
