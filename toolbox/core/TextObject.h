// What the text helpers need of a text object (a control or form with a font, a width and text measuring),
// and the optional "font or text object" argument of the measuring members.
#pragma once

#include <memory>
#include <string_view>
#include <type_traits>

#include "toolbox/core/Error.h"
#include "toolbox/core/Hooks.h"

namespace Toolbox37 {

class TOOLBOX37_API TextObject {
 public:
  virtual ~TextObject() = default;
  virtual hooks::FontSpec Font() const = 0;
  virtual void Font(const hooks::FontSpec& value) = 0;
  // Width of the object and width of a text in its font, both in the object's units (twips for controls).
  virtual double Width() const = 0;
  virtual double TextWidth(std::string_view text) const = 0;
};

// Not passed, a font, or a text object (an empty object pointer counts as passed: reading it raises error 91).
class FontOrTextObject {
 public:
  FontOrTextObject() = default;
  FontOrTextObject(const hooks::FontSpec& font) : kind_(Kind::FontGiven), font_(font) {}
  template <class T>
    requires std::is_base_of_v<TextObject, T>
  FontOrTextObject(std::shared_ptr<T> object) : kind_(Kind::ObjectGiven), object_(std::move(object)) {}

  bool IsMissing() const { return kind_ == Kind::Missing; }
  // The font itself, or the object's font.
  hooks::FontSpec Font() const {
    if (kind_ == Kind::FontGiven) return font_;
    if (!object_) RaisePlatform(errObjectNotSet, "FontOrTextObject");
    return object_->Font();
  }

 private:
  enum class Kind { Missing, FontGiven, ObjectGiven };
  Kind kind_ = Kind::Missing;
  hooks::FontSpec font_;
  std::shared_ptr<TextObject> object_;
};

}  // namespace Toolbox37
