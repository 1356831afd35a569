// The error type of the GPIB adapter handler: number, source and description. The library stands on its own
// (it does not use the utility library), so it carries its own type with the same three fields.
#pragma once

#include <cstdint>
#include <exception>
#include <string>

#include "gpib/Export.h"

namespace GpibBridge15 {

// The library's own name, the source of errors raised without a source of their own.
inline constexpr const char* kLibraryName = "GpibBridge15";

// The general library error number.
inline constexpr int32_t kLibError = 10000;

// Numbers of the platform errors that members let pass to their callers.
enum PlatformError : int32_t {
  errOverflow = 6,
  errSubscriptOutOfRange = 9,
  errObjectNotSet = 91,
};

class GPIBBRIDGE15_API Error : public std::exception {
 public:
  Error(int32_t number, std::string source, std::string description);

  int32_t Number() const noexcept { return number_; }
  const std::string& Source() const noexcept { return source_; }
  const std::string& Description() const noexcept { return description_; }
  const char* what() const noexcept override { return what_.c_str(); }

 private:
  int32_t number_;
  std::string source_;
  std::string description_;
  std::string what_;
};

// A platform error with its standard description and the library's name as source.
[[noreturn]] GPIBBRIDGE15_API void RaisePlatform(PlatformError number);

}  // namespace GpibBridge15
