// Export macro of the Toolbox37 shared library (built with hidden visibility).
#pragma once

#define TOOLBOX37_API __attribute__((visibility("default")))
