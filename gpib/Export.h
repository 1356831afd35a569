// Export macro of the GpibBridge15 shared library (built with hidden visibility).
#pragma once

#define GPIBBRIDGE15_API __attribute__((visibility("default")))
