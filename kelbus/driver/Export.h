// Export macro of the Kelbus55 shared library (built with hidden visibility).
#pragma once

#define KELBUS55_API __attribute__((visibility("default")))
