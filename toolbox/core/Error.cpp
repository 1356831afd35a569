/*
 * Turns error numbers into the exceptions the kit throws. A raise helper builds an Error from
 * number and source; when no description is given, the constructor takes the standard text for the
 * number from a fixed table. Number, source and description are then joined once into the message
 * that what() hands out. The table keeps no state, so the same number gives the same text on every
 * call.
 */
#include "toolbox/core/Error.h"

namespace Toolbox37 {

// The cases are bare numbers, so a number changed in the enums of Error.h must be changed here
// too, or its errors fall through to the default text.
std::string PlatformErrorText(int32_t number) {
  switch (number) {
    case 3: return "Return without GoSub";
    case 5: return "Invalid procedure call or argument";
    case 6: return "Overflow";
    case 7: return "Out of memory";
    case 9: return "Subscript out of range";
    case 10: return "This array is fixed or temporarily locked";
    case 11: return "Division by zero";
    case 13: return "Type mismatch";
    case 14: return "Out of string space";
    case 28: return "Out of stack space";
    case 35: return "Sub or Function not defined";
    case 48: return "Error in loading DLL";
    case 49: return "Bad DLL calling convention";
    case 51: return "Internal error";
    case 52: return "Bad file name or number";
    case 53: return "File not found";
    case 54: return "Bad file mode";
    case 55: return "File already open";
    case 57: return "Device I/O error";
    case 58: return "File already exists";
    case 59: return "Bad record length";
    case 61: return "Disk full";
    case 62: return "Input past end of file";
    case 63: return "Bad record number";
    case 67: return "Too many files";
    case 68: return "Device unavailable";
    case 70: return "Permission denied";
    case 71: return "Disk not ready";
    case 74: return "Can't rename with different drive";
    case 75: return "Path/File access error";
    case 76: return "Path not found";
    case 91: return "Object variable or With block variable not set";
    case 92: return "For loop not initialized";
    case 93: return "Invalid pattern string";
    case 94: return "Invalid use of Null";
    case 321: return "Invalid file format";
    case 340: return "Control array element does not exist";
    case 343: return "Object not an array";
    case 360: return "Object already loaded";
    case 364: return "Object was unloaded";
    // 380, 383 and 394 are in both PlatformError and CommErrorConstants, so one text has to suit a
    // plain property error and the serial control.
    case 380: return "Invalid property value";
    case 381: return "Invalid property array index";
    case 383: return "Property is read-only";
    case 394: return "Property is write-only";
    case 400: return "Form already displayed; can't show modally";
    case 438: return "Object doesn't support this property or method";
    case 457: return "This key is already associated with an element of this collection";
    case 8000: return "Operation not valid while the port is opened";
    case 8002: return "Invalid port number";
    case 8005: return "Port already open";
    case 8010: return "The hardware is not available (locked by another device)";
    case 8012: return "The device is not open";
    case 8013: return "The device is already open";
    case 8015: return "Could not set comm state, there may be one or more invalid communication parameters";
    case 8018: return "Operation valid only when the port is open";
    case 8020: return "Error reading comm device";
    case 32811: return "Method failed";
    // Also reached by the library's own numbers such as LibError (10000), which therefore need a
    // description passed to Raise to say anything useful.
    default: return "Application-defined or object-defined error";
  }
}

Error::Error(int32_t number, std::string source, std::string description)
    : number_(number), source_(std::move(source)), description_(std::move(description)) {
  // Reads the members, since the parameters of the same meaning have been moved from. Built here
  // because what() is noexcept and returns a pointer into this string. Error 6 from "Currency"
  // reads "Currency: Overflow (6)".
  what_ = source_ + ": " + description_ + " (" + std::to_string(number_) + ")";
}

Error::Error(int32_t number, std::string source) : Error(number, std::move(source), PlatformErrorText(number)) {}

void Raise(int32_t number, const std::string& source, const std::string& description) {
  throw Error(number, source, description);
}

// Must not return: Currency's operator+ would otherwise go on to use the wrapped sum after an
// overflow.
void RaisePlatform(int32_t number, const std::string& source) { throw Error(number, source); }

}  // namespace Toolbox37
