// The one error type of every library of the kit: number, source and description.
#pragma once

#include <cstdint>
#include <exception>
#include <string>

#include "toolbox/core/Export.h"

namespace Toolbox37 {

// Library-wide public enumerations.
enum cuca_StdReturnError : int32_t { cuca_OK_ = 0, cuca_ERR_ = -1 };
enum conErrorNumbers : int32_t { ChangeOfPropertyNotAllowed_ = 10100 };
enum conModuleInfo : int32_t { Version_ = 100 };

// The general library error number.
inline constexpr int32_t LibError = 10000;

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
  errCommPortOpen = 8005,
  errCommInvalidPortNumber = 8002,
  errCommDeviceNotOpen = 8012,
  errCommPropertyNotAvailable = 8015,
  errExternalException = 32811,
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

// Raise helpers.
[[noreturn]] TOOLBOX37_API void Raise(int32_t number, const std::string& source, const std::string& description);
[[noreturn]] TOOLBOX37_API void RaisePlatform(int32_t number, const std::string& source);

}  // namespace Toolbox37
