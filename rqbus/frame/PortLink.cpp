/*
 * Supplies the defaulted virtual destructor of the port interface, nothing more.
 */
#include "rqbus/frame/PortLink.h"

namespace RQBDrv25 {

PortLink::~PortLink() = default;

}  // namespace RQBDrv25
