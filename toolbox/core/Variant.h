// Variant: the dynamically typed value that crosses the libraries' interfaces.
// VarType() gives the platform's numeric type codes so that bit tests on them work literally.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <typeinfo>
#include <variant>
#include <vector>

#include "toolbox/core/Currency.h"
#include "toolbox/core/Date.h"
#include "toolbox/core/Export.h"

namespace Toolbox37 {

enum VbVarType : int32_t {
  vbEmpty = 0,
  vbNull = 1,
  vbInteger = 2,
  vbLong = 3,
  vbSingle = 4,
  vbDouble = 5,
  vbCurrency = 6,
  vbDate = 7,
  vbString = 8,
  vbObject = 9,
  vbError = 10,
  vbBoolean = 11,
  vbVariant = 12,
  vbDataObject = 13,
  vbDecimal = 14,
  vbByte = 17,
  vbArray = 8192,
};

class Variant;

// An object reference held in a Variant (Nothing when ptr is empty).
struct TOOLBOX37_API ObjectRef {
  std::shared_ptr<void> ptr;
  const std::type_info* type = nullptr;

  template <class T>
  static ObjectRef Of(std::shared_ptr<T> p) {
    return ObjectRef{std::static_pointer_cast<void>(std::move(p)), &typeid(T)};
  }
  template <class T>
  std::shared_ptr<T> As() const {
    if (!ptr || !type || *type != typeid(T)) return nullptr;
    return std::static_pointer_cast<T>(ptr);
  }
  bool IsNothing() const { return !ptr; }
  bool operator==(const ObjectRef& o) const { return ptr == o.ptr; }
};

// An array held in a Variant: element type (a VbVarType, vbVariant for variant arrays), lower bound, items.
struct TOOLBOX37_API VariantArray {
  int32_t ElementType = vbVariant;
  int32_t LowerBound = 0;
  std::vector<Variant> Items;
  int32_t UpperBound() const;  // defined below, where Variant is complete
};

TOOLBOX37_API bool operator==(const VariantArray& a, const VariantArray& b);

// The "missing" error value of an optional argument that was not passed.
inline constexpr int32_t DispErrParamNotFound = static_cast<int32_t>(0x80020004u);

class TOOLBOX37_API Variant {
 public:
  struct EmptyT {
    bool operator==(const EmptyT&) const = default;
  };
  struct NullT {
    bool operator==(const NullT&) const = default;
  };
  struct ErrorT {
    int32_t Code = DispErrParamNotFound;
    bool operator==(const ErrorT&) const = default;
  };

  Variant() = default;
  Variant(bool v) : v_(v) {}
  Variant(uint8_t v) : v_(v) {}
  Variant(int16_t v) : v_(v) {}
  Variant(int32_t v) : v_(v) {}
  Variant(float v) : v_(v) {}
  Variant(double v) : v_(v) {}
  Variant(Currency v) : v_(v) {}
  Variant(Date v) : v_(v) {}
  Variant(std::string v) : v_(std::move(v)) {}
  Variant(const char* v) : v_(std::string(v)) {}
  Variant(ObjectRef v) : v_(std::move(v)) {}
  Variant(VariantArray v) : v_(std::move(v)) {}

  static Variant Null() { return Variant(NullT{}); }
  static Variant Empty() { return Variant(); }
  static Variant Missing() { return Variant(ErrorT{}); }
  static Variant ErrorValue(int32_t code) { return Variant(ErrorT{code}); }
  template <class T>
  static Variant Object(std::shared_ptr<T> p) {
    return Variant(ObjectRef::Of(std::move(p)));
  }
  static Variant Nothing() { return Variant(ObjectRef{}); }
  static Variant FromBytes(const std::vector<uint8_t>& bytes, int32_t lowerBound = 0);
  static Variant FromStrings(const std::vector<std::string>& items, int32_t lowerBound = 0);

  // The platform's type code (array flag 8192 plus element type for arrays).
  int32_t VarType() const;
  // Type name as the platform's TypeName gives it ("Integer", "String", "Byte()", ...).
  std::string TypeName() const;

  bool IsEmpty() const { return std::holds_alternative<EmptyT>(v_); }
  bool IsNull() const { return std::holds_alternative<NullT>(v_); }
  bool IsError() const { return std::holds_alternative<ErrorT>(v_); }
  bool IsMissing() const { return IsError() && std::get<ErrorT>(v_).Code == DispErrParamNotFound; }
  bool IsObject() const { return std::holds_alternative<ObjectRef>(v_); }
  bool IsArray() const { return std::holds_alternative<VariantArray>(v_); }
  bool IsString() const { return std::holds_alternative<std::string>(v_); }
  // Number, Boolean, Currency, Date, or Empty (the platform's IsNumeric also accepts numeric texts).
  bool IsNumericType() const;
  // The platform's IsNumeric: numeric types, Empty, and texts that convert to a number.
  bool IsNumeric() const;
  bool IsDate() const;

  // Coercions (the platform's CBool, CByte, CInt, CLng, CSng, CDbl, CCur, CDate, CStr):
  // type mismatch (13) where no conversion exists, overflow (6) out of range, invalid use of Null (94).
  // Rounding to integers is half to even. A text's number too small for a double is 0, one too large overflow;
  // CCur takes a text's decimal digits as written; CDate of a number outside the years 100..9999 is overflow.
  bool ToBool() const;
  uint8_t ToByte() const;
  int16_t ToInteger() const;
  int32_t ToLong() const;
  float ToSingle() const;
  double ToDouble() const;
  Currency ToCurrency() const;
  Date ToDate() const;
  std::string ToString() const;

  const ObjectRef& ToObject() const;
  const VariantArray& ToArray() const;
  VariantArray& ToArray();
  std::vector<uint8_t> ToBytes() const;
  int32_t ErrorCode() const;

  template <class T>
  bool Holds() const {
    return std::holds_alternative<T>(v_);
  }
  template <class T>
  const T& Get() const {
    return std::get<T>(v_);
  }

  // Exact equality of type and value (arrays element by element).
  bool operator==(const Variant& o) const { return v_ == o.v_; }

 private:
  using Storage = std::variant<EmptyT, NullT, ErrorT, bool, uint8_t, int16_t, int32_t, float, double, Currency, Date,
                               std::string, ObjectRef, VariantArray>;
  explicit Variant(NullT n) : v_(n) {}
  explicit Variant(ErrorT e) : v_(e) {}
  Storage v_;
};

inline int32_t VariantArray::UpperBound() const { return LowerBound + static_cast<int32_t>(Items.size()) - 1; }

// The platform's comparison of two variant values: numbers numerically, texts as texts (bytewise, or ignoring
// case), a number below a text, Empty as 0 or "". Returns -1, 0 or 1; Null compares unequal (returns 2).
TOOLBOX37_API int CompareVariants(const Variant& a, const Variant& b, bool ignoreCase = false);

// Parses a text as a number the way the platform's numeric coercion does: blanks around, sign, digits,
// '.' decimal point, exponent, "&H" hex and "&O" octal. Returns false when the text is no number or too large
// for a double (a coercion raises overflow for that); a number too small to represent reads as 0.
// Unlike Val (Val.h), which reads the number a text starts with, the whole text must be one number, and
// "&H" / "&O" values are the signed 16-bit or (above 16 bits or with a trailing "&") 32-bit values.
TOOLBOX37_API bool ParseNumber(std::string_view text, double& out);

namespace detail {
enum class TextNumber { Ok, NotANumber, OutOfRange };
// ParseNumber telling a value too large for a double from a text that is no number; `decimal` receives the
// decimal number's text (left empty for "&H" / "&O" values).
TextNumber ReadTextNumber(std::string_view text, double& out, std::string_view* decimal = nullptr);
}  // namespace detail

}  // namespace Toolbox37
