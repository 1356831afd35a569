// Compiled as a core file: it must fail, since the core never sees a user-interface header.
#include "toolbox/core/Error.h"
#include "toolbox/ui/Twips.h"

int main() { return 0; }
