// Export macro of the Telh55 shared library (built with hidden visibility).
#pragma once

#define TELH55_API __attribute__((visibility("default")))
