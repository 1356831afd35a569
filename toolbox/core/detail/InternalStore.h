// The definition behind detail::Internal<T>(): each part of the library instantiates it for its own helper
// classes (the core in Internal.cpp, the user-interface part in its own file), so the core never names a
// user-interface class.
#pragma once

#include <memory>

#include "toolbox/core/Helper.h"

namespace Toolbox37::detail {

template <class T>
T& Internal() {
  static std::unique_ptr<T> instance = std::make_unique<T>(InternalAccess::Key());
  return *instance;
}

}  // namespace Toolbox37::detail

#define TOOLBOX37_INTERNAL(T) template TOOLBOX37_API T& Internal<T>();
