// The parallel-port helpers over simulated adapters bound into the port-I/O layer, and over an empty bus.
#include <gtest/gtest.h>

#include "sim/PtyPair.h"
#include "sim/TestPortMap.h"
#include "toolbox/core/Error.h"
#include "toolbox/core/PortIo.h"
#include "toolbox/core/clsUtil__LPT.h"
#include "toolbox/core/tests/TestSupport.h"

using namespace Toolbox37;
using testsupport::ErrorOf;

namespace {

clsUtil__LPT& Lpt() { return detail::Internal<clsUtil__LPT>(); }

// A parallel adapter: data, status, control, the EPP address register and the ECP extended control register,
// with the behaviour of each adapter kind at the points the detection tests look at.
class SimAdapter : public portio::PortIoBackend {
 public:
  // ControlAliasedAtEcr behaves as a standard port whose control register also appears at offset
  // 0x402, where an ECP adapter has its extended control register. Detection must not take it for
  // ECP.
  enum Kind { SPP, PS2, EPP, ECP, ControlAliasedAtEcr };
  SimAdapter(uint16_t base, Kind kind) : base_(base), kind_(kind) {}

  uint8_t Read(uint16_t port) override {
    switch (port - base_) {
      case 0:  // in input direction a bidirectional port reads the cable (pull-ups give 0xFF here)
        return Bidirectional() && (control & 0x20) ? 0xFF : data;
      case 1: return status;
      // Bits 6 and 7 read as 1. A standard port also hides bit 5: after writing 0xEC it reads
      // 0xCC, while a bidirectional one reads 0xEC. This is the difference that the direction test
      // looks for.
      case 2: return static_cast<uint8_t>(0xC0 | (control & ControlMask()));
      case 3: return kind_ == EPP ? eppAddress : 0xFF;
      case 0x402:
        // The two low bits report the FIFO and ignore what was written: 0x36 reads back as 0x35.
        // The ECP check depends on this.
        if (kind_ == ECP) return static_cast<uint8_t>((ecr & 0xFC) | 0x01);  // FIFO empty, not full
        if (kind_ == ControlAliasedAtEcr) return Read(base_ + 2);
        return 0xFF;
      default: return 0xFF;
    }
  }
  void Write(uint16_t port, uint8_t v) override {
    // Logged before the switch, so writes that the adapter ignores are in the list too.
    writes.push_back({static_cast<uint16_t>(port - base_), v});
    switch (port - base_) {
      case 0: data = v; break;
      case 1:
        if (kind_ == EPP && (v & 0x01)) status &= 0xFE;  // writing 1 clears the time-out flag
        break;
      case 2: control = v & 0x3F; break;  // bits 6 and 7 do not exist (they read as 1)
      case 3:
        if (kind_ == EPP) eppAddress = v;
        break;
      case 0x402:
        if (kind_ == ECP) ecr = v;
        if (kind_ == ControlAliasedAtEcr) control = v & 0x3F;
        break;
      default: break;
    }
  }

  // These are the values the restore checks expect to find again. Status 0x7F has bit 0 set, so an
  // EPP adapter starts with a time-out pending.
  uint8_t data = 0x12, status = 0x7F, control = 0x0C, eppAddress = 0x00, ecr = 0x15;
  std::vector<std::pair<uint16_t, uint8_t>> writes;  // (offset, value)

 private:
  bool Bidirectional() const { return kind_ != SPP && kind_ != ControlAliasedAtEcr; }
  uint8_t ControlMask() const { return Bidirectional() ? 0x3F : 0x1F; }
  uint16_t base_;
  Kind kind_;
};

struct Bound {
  // One adapter serves two ranges, as the extended register lies 0x400 above the base. The adapter
  // member must stay declared before the bindings, since members are initialised in that order and
  // both bindings use it.
  Bound(uint16_t base, SimAdapter::Kind kind)
      : adapter(std::make_shared<SimAdapter>(base, kind)),
        low(base, base + 7, adapter),
        high(base + 0x400, base + 0x407, adapter) {}
  std::shared_ptr<SimAdapter> adapter;
  portio::ScopedBinding low, high;
};

TEST(Lpt, DetectionOfEachAdapterKind) {
  portio::RequestRawAccess(false);
  struct Case {
    const char* name;
    SimAdapter::Kind kind;
    bool spp, bidir, epp, ecp;
    int32_t type;
  };
  const std::vector<Case> cases = {
      {"standard", SimAdapter::SPP, true, false, false, false, utl_TypeSPP_},
      {"PS/2 bidirectional", SimAdapter::PS2, true, true, false, false, utl_TypeBiDir_},
      {"EPP", SimAdapter::EPP, true, true, true, false, utl_TypeEPP_},
      {"ECP", SimAdapter::ECP, true, true, false, true, utl_TypeECP_},
      {"control mirrored at ECR", SimAdapter::ControlAliasedAtEcr, true, false, false, false, utl_TypeSPP_},
  };
  for (const auto& c : cases) {
    // 0x278 is the base of LPT2, so the calls below may pass either the number 2 or the address
    // and must agree.
    Bound b(0x278, c.kind);
    auto& a = *b.adapter;
    EXPECT_EQ(Lpt().ModeSPPAvailable(2), c.spp) << c.name;
    EXPECT_EQ(Lpt().ModeBiDirAvailable(2), c.bidir) << c.name;
    EXPECT_EQ(Lpt().ModeEPPAvailable(0x278), c.epp) << c.name;
    // On this kind the ECP check writes into the control register and keeps only its two low bits,
    // so it is left out of the restore rule.
    if (c.kind != SimAdapter::ControlAliasedAtEcr) {
      // Every test puts back what it changed.
      EXPECT_EQ(a.data, 0x12) << c.name;
      EXPECT_EQ(a.control, 0x0C) << c.name;
      EXPECT_EQ(a.eppAddress, 0x00) << c.name;
    }
    EXPECT_EQ(Lpt().ModeECPAvailable(2), c.ecp) << c.name;
    // An adapter with several modes is reported by its most capable one: the ECP case also passes
    // the standard and bidirectional tests.
    EXPECT_EQ(Lpt().LPTAdapterType(0x278), c.type) << c.name;
  }
  // Nothing answers at LPT3: every test fails.
  EXPECT_FALSE(Lpt().ModeSPPAvailable(3));
  EXPECT_FALSE(Lpt().ModeBiDirAvailable(3));
  EXPECT_FALSE(Lpt().ModeEPPAvailable(3));
  EXPECT_FALSE(Lpt().ModeECPAvailable(3));
  EXPECT_EQ(Lpt().LPTAdapterType(3), 0);
}

TEST(Lpt, WriteSequencesOfTheTests) {
  using W = std::vector<std::pair<uint16_t, uint8_t>>;
  {
    Bound b(0x378, SimAdapter::PS2);
    Lpt().ModeBiDirAvailable(1);
    // Control reads as 0xCC. Bit 4 is flipped and put back (DC, CC), then bit 5 selects input
    // (EC). AA and 55 then do not read back from the data register, because it shows the cable;
    // that proves the direction switch. Control and data are restored last.
    EXPECT_EQ(b.adapter->writes, (W{{2, 0xDC}, {2, 0xCC}, {2, 0xEC}, {0, 0xAA}, {0, 0x55}, {2, 0xCC}, {0, 0x12}}));
  }
  {
    Bound b(0x378, SimAdapter::SPP);
    Lpt().ModeBiDirAvailable(1);  // bit 5 does not stick: ends there, then restores
    EXPECT_EQ(b.adapter->writes, (W{{2, 0xDC}, {2, 0xCC}, {2, 0xEC}, {2, 0xCC}, {0, 0x12}}));
  }
  {
    Bound b(0x378, SimAdapter::EPP);
    b.adapter->status |= 0x01;  // a pending time-out
    b.adapter->eppAddress = 0x33;
    EXPECT_TRUE(Lpt().ModeEPPAvailable(1));
    // Clearing the time-out writes 0 and then 1 to the status register; the simulated flag goes
    // with the 1. It is repeated after each access that could set the flag again, and once more
    // after the restore, so none is left behind.
    const W clear{{1, 0}, {1, 1}};
    W expected = clear;
    expected.push_back({2, 0x04});
    expected.insert(expected.end(), clear.begin(), clear.end());
    expected.push_back({3, 0xAA});
    expected.insert(expected.end(), clear.begin(), clear.end());
    expected.push_back({3, 0x55});
    expected.insert(expected.end(), clear.begin(), clear.end());
    expected.push_back({2, 0xCC});
    expected.push_back({3, 0x33});
    expected.insert(expected.end(), clear.begin(), clear.end());
    EXPECT_EQ(b.adapter->writes, expected);
    EXPECT_EQ(b.adapter->status & 0x01, 0);
  }
  {
    // ECR mirrors the control register: the check inverts the low two bits, then writes the entry's low two
    // bits with bits 7 to 2 cleared (the control register keeps only those).
    Bound b(0x378, SimAdapter::ControlAliasedAtEcr);
    b.adapter->control = 0x0D;
    EXPECT_FALSE(Lpt().ModeECPAvailable(1));
    // Both registers read 0xCD at first. Writing 2 to control changes the value at 0x402 as well,
    // which shows that the two are one register.
    EXPECT_EQ(b.adapter->writes, (W{{2, 0x02}, {2, 0x01}}));
    EXPECT_EQ(b.adapter->control, 0x01);
  }
  {
    Bound b(0x378, SimAdapter::ECP);
    EXPECT_TRUE(Lpt().ModeECPAvailable(1));
    // 0x36 reads back as 0x35, since the low bits cannot be written; this identifies the ECP
    // register. The entry value 0x15 is then put back.
    EXPECT_EQ(b.adapter->writes, (W{{0x402, 0x36}, {0x402, 0x15}}));
  }
}

TEST(Lpt, RegistersAndLogicalLevels) {
  Bound b(0x378, SimAdapter::ECP);
  auto& a = *b.adapter;
  EXPECT_EQ(Lpt().LPTStdIOBaseAddr(1), 0x378);
  EXPECT_EQ(Lpt().LPTStdIOBaseAddr(2), 0x278);
  EXPECT_EQ(Lpt().LPTStdIOBaseAddr(3), 0x3BC);
  a.status = 0xFF;
  a.control = 0x0B;
  // LPTRead gives the raw level but drops register bits that carry no signal: status 0xFF becomes
  // 0xF8, and control keeps its low five bits. A register number of 3 reads as 0.
  EXPECT_EQ(Lpt().LPTRead(0x378, 1), 0xF8);
  EXPECT_EQ(Lpt().LPTRead(1, 2), 0xCB & 0x1F);
  EXPECT_EQ(Lpt().LPTRead(1, 0), 0x12);
  EXPECT_EQ(Lpt().LPTRead(1, 3), 0);
  // The logical level undoes the inverted lines: 0x0B in control, so 0xCB becomes 0xC0, and 0x80
  // in status, so 0xFF becomes 0x7F. LPTReadBit below stays with the raw level and finds busy set.
  EXPECT_EQ(Lpt().LPTGetState(1, utl_CtrlReg_), 0xCB ^ 0x0B);
  EXPECT_EQ(Lpt().LPTGetState(1, utl_StatReg_), 0x7F);
  EXPECT_EQ(Lpt().LPTGetState(1, utl_DataReg_), 0x12);
  EXPECT_EQ(Lpt().LPTReadBit(1, utl_StatReg_, utl_StatBusy_), 0x80);

  // Writing is inverted in the same way: logical 0 puts 0x0B into the register and reads back as
  // 0.
  Lpt().LPTSetState(1, 2, 0x00);
  EXPECT_EQ(a.control, 0x0B);
  EXPECT_EQ(Lpt().LPTGetState(1, utl_CtrlReg_) & 0x0F, 0);
  Lpt().LPTSetState(1, 0, 0xA5);
  EXPECT_EQ(a.data, 0xA5);
  Lpt().LPTWrite(1, 2, 0x04);
  EXPECT_EQ(a.control, 0x04);
  // Only bits in the mask change: 0xA5 keeps its upper half and takes 3 below, giving 0xA3.
  Lpt().LPTWriteBit(1, 0, 0x0F, 0x03);
  EXPECT_EQ(a.data, 0xA3);

  // Input direction: without an argument nothing changes.
  a.writes.clear();
  EXPECT_FALSE(Lpt().BiDirInputMode(1));
  EXPECT_TRUE(a.writes.empty());
  EXPECT_TRUE(Lpt().BiDirInputMode(1, Variant(true)));
  EXPECT_EQ(a.control, 0x24);
  // A Null argument is not the same as a missing one: it counts as false and clears bit 5, so 0x24
  // returns to 0x04.
  EXPECT_FALSE(Lpt().BiDirInputMode(1, Variant::Null()));
  EXPECT_EQ(a.control, 0x04);

  a.ecr = 0x35;
  // The mode sits in the top three bits. 0x35 becomes 0x95: the mode changes from 1 to 4 and the
  // low five bits, 0x15, stay.
  Lpt().ECPSetSubMode(1, utl_SubmodeEPP_);
  EXPECT_EQ(a.ecr, 0x95);
  EXPECT_EQ(Lpt().ECPGetSubMode(1), utl_SubmodeEPP_);
}

TEST(Lpt, Errors) {
  Bound b(0x378, SimAdapter::ECP);
  // Small values are taken as port numbers and not as addresses, so 255 fails like 0 and 4 do.
  for (int32_t n : {0, 4, 255}) {
    Error e = ErrorOf([&] { Lpt().LPTRead(n, 0); });
    EXPECT_EQ(e.Number(), LibError);
    EXPECT_EQ(e.Source(), "LPTStdBaseAddr");
    EXPECT_EQ(e.Description(), "Illegal LPT number!");
  }
  // Register 1 is status, which LPTSetState does not accept as a target.
  Error e = ErrorOf([] { Lpt().LPTSetState(1, 1, 0); });
  EXPECT_EQ(e.Source(), "LPTSetState");
  EXPECT_EQ(e.Description(), "Invalid reg-no.: 1");
  e = ErrorOf([] { Lpt().LPTPortAvailable(4); });
  EXPECT_EQ(e.Source(), "LPTPortAvailable");
  EXPECT_EQ(e.Description(), "Illegal LPT port number!");
  EXPECT_EQ(ErrorOf([] { Lpt().LPTPortAvailable(0); }).Number(), LibError);

  b.adapter->writes.clear();
  EXPECT_EQ(ErrorOf([] { Lpt().LPTWrite(1, 0, 256); }).Number(), errOverflow);
  EXPECT_EQ(ErrorOf([] { Lpt().LPTWrite(1, 0, -1); }).Number(), errOverflow);
  EXPECT_EQ(ErrorOf([] { Lpt().LPTSetState(1, 0, 300); }).Number(), errOverflow);
  // The mask and the value both lie outside the byte. The range check must come before the
  // hardware is touched, which the empty write list confirms.
  EXPECT_EQ(ErrorOf([] { Lpt().LPTWriteBit(1, 0, 0x100, 0x100); }).Number(), errOverflow);
  EXPECT_TRUE(b.adapter->writes.empty());
}

TEST(Lpt, PortAvailability) {
  sim::PtyPair pty;
  sim::TestPortMap map;
  map.Parallel(1, "/nonexistent/parport0");
  map.Parallel(2, pty.SlavePath());  // opens, but is no parallel port
  EXPECT_FALSE(Lpt().LPTPortAvailable(1));
  EXPECT_FALSE(Lpt().LPTPortAvailable(2));
  EXPECT_FALSE(Lpt().LPTPortAvailable(3));  // not in the map
}

}  // namespace
