// Export macro of the PortZ15 shared library (built with hidden visibility).
#pragma once

#define PORTZ15_API __attribute__((visibility("default")))
