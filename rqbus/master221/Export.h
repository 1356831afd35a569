// Export macro of the RQBusM221 shared library (built with hidden visibility).
#pragma once

#define RQBUSM221_API __attribute__((visibility("default")))
