// Layout items of the control-layout helpers: a control or a control group, reached through the same four
// edges (Left, Top, Width, Height in twips).
#pragma once

#include <memory>

#include "toolbox/core/Collection.h"
#include "toolbox/core/Variant.h"
#include "toolbox/ui/ControlModel.h"

namespace Toolbox37 {
class clsUtil_ControlGroup;
}

namespace Toolbox37::detail {

// The group or collection an object value holds; nullptr for anything else.
std::shared_ptr<clsUtil_ControlGroup> GroupOf(const Variant& value);
std::shared_ptr<Collection> CollectionOf(const Variant& value);

// An item's edge. A value that is neither a control nor a group raises 424 (object required); a control
// without the property (a line) raises 438; a group's Width and Height cannot be assigned (438).
double ItemEdge(const Variant& item, ui::Edge edge);
void SetItemEdge(const Variant& item, ui::Edge edge, double value);
// Any other property of a control item (X1 .. Y2 of a line); 438 for a group.
Variant ItemProperty(const Variant& item, const char* name);

}  // namespace Toolbox37::detail
