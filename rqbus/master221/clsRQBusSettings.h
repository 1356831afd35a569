// clsRQBusSettings: a public class without members.
#pragma once

#include "rqbus/master221/Export.h"

namespace RQBusM221 {

class RQBUSM221_API clsRQBusSettings {};

}  // namespace RQBusM221
