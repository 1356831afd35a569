// The one error type of every library of the kit: number, source and description.
#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

#include "toolbox/core/Export.h"

namespace Toolbox37 {

// Library-wide public enumerations.
enum cuca_StdReturnError : int32_t { cuca_OK_ = 0, cuca_ERR_ = -1 };
enum conErrorNumbers : int32_t { ChangeOfPropertyNotAllowed_ = 10100 };
enum conModuleInfo : int32_t { Version_ = 100 };

// The library's own error numbers: 10000 the general library error (a refused argument or state, a failed
// action, with a describing text), 10100 a property change refused while an object is in use
// (ChangeOfPropertyNotAllowed_), 20000 a member of a component library called with an argument or in a state it
// refuses (the bus libraries, the command set and a few conversions).
inline constexpr int32_t LibError = 10000;
inline constexpr int32_t UsageError = 20000;

// Numbers of the platform errors that members let pass to their callers.
enum PlatformError : int32_t {
  errInvalidProcedureCall = 5,
  errOverflow = 6,
  errOutOfMemory = 7,
  errSubscriptOutOfRange = 9,
  errDivisionByZero = 11,
  errTypeMismatch = 13,
  errBadFileNameOrNumber = 52,
  errFileNotFound = 53,
  errBadFileMode = 54,
  errFileAlreadyOpen = 55,
  errDeviceIO = 57,
  errFileAlreadyExists = 58,
  errDiskFull = 61,
  errInputPastEnd = 62,
  errTooManyFiles = 67,
  errDeviceUnavailable = 68,
  errPermissionDenied = 70,
  errDiskNotReady = 71,
  errPathFileAccess = 75,
  errPathNotFound = 76,
  errObjectNotSet = 91,
  errInvalidPattern = 93,
  errInvalidUseOfNull = 94,
  errCantLoadDll = 48,
  errInvalidFileFormat = 321,
  errControlArrayElementMissing = 340,
  errNotAnArray = 343,
  errObjectNotLoaded = 364,
  errInvalidPropertyValue = 380,
  errInvalidPropertyArrayIndex = 381,
  errFormAlreadyDisplayed = 400,
  errPropertyReadOnly = 383,
  errPropertyWriteOnly = 394,
  errObjectDoesNotSupport = 438,
  errDuplicateKey = 457,
  errInvalidIndex = 360,
  errExternalException = 32811,
};

// The serial control's error numbers (the platform control's constants; the descriptions are PlatformErrorText's).
enum CommErrorConstants : int32_t {
  comInvalidPropertyValue = 380,  // a property value out of range, a settings text that does not parse
  comSetNotSupported = 383,
  comGetNotSupported = 394,
  comPortOpen = 8000,            // operation not valid while the port is open (CommPort, buffer sizes)
  comPortInvalid = 8002,         // no such port (outside 1 to 16, not mapped, no device, no permission)
  comPortAlreadyOpen = 8005,     // opening an open control, or a port in use elsewhere
  comNoOpen = 8012,              // the port is not open (input, output, counts, modem lines)
  comSetCommStateFailed = 8015,  // the device refused the settings (baud rate, data bits, stop bits)
  comPortNotOpen = 8018,
  comReadError = 8020,
};

// The standard description of a platform error number ("Application-defined or object-defined error" when unknown).
TOOLBOX37_API std::string PlatformErrorText(int32_t number);

class TOOLBOX37_API Error : public std::exception {
 public:
  Error(int32_t number, std::string source, std::string description);
  // A platform error with its standard description.
  Error(int32_t number, std::string source);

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

namespace detail {
// The two forms of a member's name in error texts, made from the class's one name constant: "clsDriver.Open_"
// (the procedure of a described error) and "clsDriver - Info" (an error source).
inline std::string ProcedureName(std::string_view cls, std::string_view member) {
  return std::string(cls) + "." + std::string(member);
}
inline std::string MemberSource(std::string_view cls, std::string_view member) {
  return std::string(cls) + " - " + std::string(member);
}
}  // namespace detail

// Raise helpers.
[[noreturn]] TOOLBOX37_API void Raise(int32_t number, const std::string& source, const std::string& description);
[[noreturn]] TOOLBOX37_API void RaisePlatform(int32_t number, const std::string& source);

}  // namespace Toolbox37
