// An obsolete fixed-size record table: up to 64 records of up to 10 variant fields, the fields addressed by
// numeric identifiers 0 to 9.
#pragma once

#include <array>
#include <cstdint>

#include "toolbox/core/Export.h"
#include "toolbox/core/Variant.h"

namespace Toolbox37 {

class TOOLBOX37_API clsUtil_zObsolete_RecSet {
 public:
  int16_t RecCount() const { return recCount_; }
  // The value of record Idx_I (0-based) under a field identifier of the list; an identifier not in the list
  // raises error 10000 "Field-name not in list!".
  Variant FieldValue(int16_t Idx_I, const Variant& FieldNm_I) const;
  // The field identifiers (at most 10), from index 0 of the array.
  void SetFieldIDs(const Variant& ParamNames_I);
  // A new record: value k under the k-th field identifier (taken as a whole number).
  void AddRec(const Variant& ParamValues_I);

 private:
  static constexpr int kRecords = 64;
  static constexpr int kFields = 10;
  std::array<Variant, kFields> fieldIds_{};
  int16_t fieldCount_ = 0;
  std::array<std::array<Variant, kFields>, kRecords> table_{};
  int16_t recCount_ = 0;
};

}  // namespace Toolbox37
