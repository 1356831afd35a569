// The control entry points of the fake Linux-GPIB library (libgpib.so.0 built from FakeLibGpib.cpp): tests find
// them with dlsym in the loaded library. The fake answers Linux-GPIB's C routines from a simulated bus that the
// test owns (SimGpibBus), reached through the two driver-layer interfaces it implements; a board can be made to
// fail as a missing or unusable one.
#pragma once

#include "gpib/ni488/Ni488Backend.h"
#include "gpib/sicl/SiclBackend.h"

extern "C" {
// Whether the bus has the board.
using fakegpib_has_board_t = bool (*)(int board, void* context);
// The bus behind the routines: its two sides and its board test (nullptr sides: none, every board missing).
using fakegpib_attach_t = void (*)(GpibBridge15::ni488::Backend* ni, GpibBridge15::sicl::Backend* sicl,
                                   fakegpib_has_board_t hasBoard, void* context);
// Every routine on the board fails with the error code and count (errno for EDVR) until cleared.
using fakegpib_fail_board_t = void (*)(int board, int iberr, long count);
using fakegpib_clear_failures_t = void (*)();
// The time-out code last set on a board with ibtmo (-1: none yet).
using fakegpib_timeout_code_t = int (*)(int board);
// FindLstn reports this many listeners more than it wrote into the result list (0: as many as it wrote).
using fakegpib_overstate_listeners_t = void (*)(int extra);
}

inline constexpr const char* kFakeGpibAttach = "fakegpib_attach";
inline constexpr const char* kFakeGpibFailBoard = "fakegpib_fail_board";
inline constexpr const char* kFakeGpibClearFailures = "fakegpib_clear_failures";
inline constexpr const char* kFakeGpibTimeoutCode = "fakegpib_timeout_code";
inline constexpr const char* kFakeGpibOverstateListeners = "fakegpib_overstate_listeners";
