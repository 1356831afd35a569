// Export macro of the Chk15_01 shared library (built with hidden visibility).
#pragma once

#define CHK15_01_API __attribute__((visibility("default")))
