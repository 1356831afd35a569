// Export macro of the RQBusM45 shared library (built with hidden visibility).
#pragma once

#define RQBUSM45_API __attribute__((visibility("default")))
