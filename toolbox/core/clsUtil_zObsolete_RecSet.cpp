/*
 * Stores records in a fixed table whose columns are chosen by numeric field identifiers.
 * SetFieldIDs has to come before AddRec, which files values under the current list; FieldValue
 * reads them back through the same identifiers.
 */
#include "toolbox/core/clsUtil_zObsolete_RecSet.h"

#include "toolbox/core/Error.h"

namespace Toolbox37 {

namespace {
size_t column(const Variant& id) {
  int16_t c = id.ToInteger();
  if (c < 0 || c > 9) RaisePlatform(errSubscriptOutOfRange, "clsUtil_zObsolete_RecSet");
  return static_cast<size_t>(c);
}
}  // namespace

Variant clsUtil_zObsolete_RecSet::FieldValue(int16_t Idx_I, const Variant& FieldNm_I) const {
  bool listed = false;
  // The list is searched before the index is checked, so an unlisted field raises its own error
  // even with a bad index.
  for (int16_t k = 0; k < fieldCount_ && !listed; ++k) listed = CompareVariants(fieldIds_[static_cast<size_t>(k)], FieldNm_I) == 0;
  if (!listed) Raise(LibError, "Function FieldValue", "Field-name not in list!");
  if (Idx_I < 0 || Idx_I >= kRecords) RaisePlatform(errSubscriptOutOfRange, "FieldValue");
  return table_[static_cast<size_t>(Idx_I)][column(FieldNm_I)];
}

void clsUtil_zObsolete_RecSet::SetFieldIDs(const Variant& ParamNames_I) {
  const VariantArray& ids = ParamNames_I.ToArray();
  if (ids.Items.size() > static_cast<size_t>(kFields)) RaisePlatform(errSubscriptOutOfRange, "SetFieldIDs");
  for (size_t k = 0; k < ids.Items.size(); ++k) fieldIds_[k] = ids.Items[k];
  fieldCount_ = static_cast<int16_t>(ids.UpperBound() + 1);
}

void clsUtil_zObsolete_RecSet::AddRec(const Variant& ParamValues_I) {
  const VariantArray& values = ParamValues_I.ToArray();
  if (recCount_ >= kRecords || values.Items.size() > static_cast<size_t>(kFields))
    RaisePlatform(errSubscriptOutOfRange, "AddRec");
  auto& record = table_[static_cast<size_t>(recCount_)];
  // The identifier picks the column, not the position: identifiers {3, 7} with values {a, b} fill
  // columns 3 and 7.
  for (size_t k = 0; k < values.Items.size(); ++k) record[column(fieldIds_[k])] = values.Items[k];
  // Counted last, so a record whose identifier column() rejects is not counted and its slot is
  // used again.
  ++recCount_;
}

}  // namespace Toolbox37
