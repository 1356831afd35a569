// The tester program's own Utl object, through which the engine, the sequences and the shell reach the utility
// library's helpers (sounds through Snd on the library's tone sink, strings, files, ...). Created on first use
// and initialised as for a component library, so it serves before start-up too (tests); the shell initialises it
// for the host program at start-up (Initialize_HostProgram).
#pragma once

namespace Toolbox37 {
class Utl;
}

namespace RZ5KTest {

Toolbox37::Utl& Utl();

}  // namespace RZ5KTest
