// The part of Linux-GPIB's C interface (its user library libgpib.so.0) that the Linux-GPIB backends call, written
// from the library's documented API: the routines as function pointer types (resolved by name at run time), and
// the constants they take and give. Board descriptors are the boards' minor numbers (/dev/gpib<minor>).
#pragma once

namespace GpibBridge15::linuxgpib::api {

// A bus address: primary address in the low byte, secondary address in the high byte.
using Addr4882_t = unsigned short;
inline constexpr Addr4882_t NOADDR = 0xFFFF;

// Send's end modes.
inline constexpr int NULLend = 0;  // no EOI
inline constexpr int DABend = 1;   // EOI with the last byte
inline constexpr int NLend = 2;    // a newline appended, EOI with it
// Receive's termination: at EOI only (no end-of-string character).
inline constexpr int STOPend = 0x100;

// Status word bits and error codes (the same values as the NI-488.2 ones).
inline constexpr int ERR = 0x8000;
inline constexpr int TIMO = 0x4000;
inline constexpr int END = 0x2000;
inline constexpr int EDVR = 0;   // a system call failed; the count holds errno
inline constexpr int ECIC = 1;
inline constexpr int ENOL = 2;
inline constexpr int EADR = 3;
inline constexpr int EARG = 4;
inline constexpr int ESAC = 5;
inline constexpr int EABO = 6;   // aborted, a time-out among the reasons
inline constexpr int ENEB = 7;   // no such board, its driver not loaded, or not configured
inline constexpr int EBUS = 14;

// Time-out codes of ibtmo: TNONE (0) and 10 us (1) to 1000 s (17) in steps of 1, 3, 10.
inline constexpr int TNONE = 0;
inline constexpr int T1000s = 17;

extern "C" {
using ibonl_t = int (*)(int ud, int online);
using ibln_t = int (*)(int ud, int pad, int sad, short* found_listener);
using ibtmo_t = int (*)(int ud, int timeout);
using ibsre_t = int (*)(int board_desc, int enable);
using SendIFC_t = void (*)(int board_desc);
using FindLstn_t = void (*)(int board_desc, const Addr4882_t padList[], Addr4882_t resultList[], int maxNumResults);
using Send_t = void (*)(int board_desc, Addr4882_t address, const void* data, long count, int eot_mode);
using Receive_t = void (*)(int board_desc, Addr4882_t address, void* buffer, long count, int termination);
using DevClear_t = void (*)(int board_desc, Addr4882_t address);
using SetRWLS_t = void (*)(int board_desc, const Addr4882_t addressList[]);
using EnableRemote_t = void (*)(int board_desc, const Addr4882_t addressList[]);
using EnableLocal_t = void (*)(int board_desc, const Addr4882_t addressList[]);
using ReadStatusByte_t = void (*)(int board_desc, Addr4882_t address, short* result);
using ThreadIbsta_t = int (*)(void);
using ThreadIberr_t = int (*)(void);
using ThreadIbcntl_t = long (*)(void);
}

}  // namespace GpibBridge15::linuxgpib::api
