// Export macro of the RQBDrv25 shared library (built with hidden visibility).
#pragma once

#define RQBDRV25_API __attribute__((visibility("default")))
