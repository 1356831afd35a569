/*
 * Builds the library's exception with its what() text composed once in the constructor, and throws
 * platform errors under the library's name with a standard wording chosen by number.
 */
#include "gpib/Error.h"

namespace GpibBridge15 {

Error::Error(int32_t number, std::string source, std::string description)
    : number_(number), source_(std::move(source)), description_(std::move(description)) {
  // Reads the members because the parameters have been moved from; number 6 gives "6
  // (GpibBridge15): Overflow".
  what_ = std::to_string(number_) + " (" + source_ + "): " + description_;
}

void RaisePlatform(PlatformError number) {
  const char* text = "Application-defined or object-defined error";
  switch (number) {
    case errOverflow: text = "Overflow"; break;
    case errSubscriptOutOfRange: text = "Subscript out of range"; break;
    case errObjectNotSet: text = "Object variable or With block variable not set"; break;
  }
  throw Error(number, kLibraryName, text);
}

}  // namespace GpibBridge15
