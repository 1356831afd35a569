// The control entry points of the fake Linux-GPIB library (libgpib.so.0 built from FakeLibGpib.cpp): tests find
// them with dlsym in the loaded library. The fake answers Linux-GPIB's C routines from a simulated bus that the
// test owns; a board can be made to fail as a missing or unusable one.
#pragma once

namespace GpibSim {
class SimGpibBus;
}

extern "C" {
// The bus behind the routines (nullptr: none, every board missing).
using fakegpib_attach_t = void (*)(GpibSim::SimGpibBus* bus);
// Every routine on the board fails with the error code and count (errno for EDVR) until cleared.
using fakegpib_fail_board_t = void (*)(int board, int iberr, long count);
using fakegpib_clear_failures_t = void (*)();
// The time-out code last set on a board with ibtmo (-1: none yet).
using fakegpib_timeout_code_t = int (*)(int board);
}

inline constexpr const char* kFakeGpibAttach = "fakegpib_attach";
inline constexpr const char* kFakeGpibFailBoard = "fakegpib_fail_board";
inline constexpr const char* kFakeGpibClearFailures = "fakegpib_clear_failures";
inline constexpr const char* kFakeGpibTimeoutCode = "fakegpib_timeout_code";
