// The NI-488.2 adapter against the simulated bus: trace of every member, texts, board opening, bus scan, receive
// trimming and the thread registration.
#include <gtest/gtest.h>

#include <span>
#include <string_view>
#include <thread>
#include <vector>

#include "gpib/clsNI1284.h"
#include "gpib/ni488/Ni488.h"
#include "gpib/ni488/Ni488Backend.h"
#include "gpib/tests/GpibTestSupport.h"

namespace GpibBridge15 {
namespace {

using testsupport::BusyRecorder;
using testsupport::ErrorOf;
using testsupport::OwnerRecorder;
using testsupport::SimBench;

// Board `board` online in the simulation and opened by the adapter.
struct OpenNI : SimBench {
  // The number is set before the open because an open board refuses a new one. Opening makes two
  // traced calls, ibonl and SendIFC, which tests that count calls have to allow for. The bus
  // belongs to the base, so it is attached before `ni` is built and outlives it.
  explicit OpenNI(int16_t board = 0) {
    bus.AddBoard(board);
    ni.BoardAddress_(board);
    ni.BoardOpen_(true);
  }
  clsNI1284 ni;
};

TEST(NI1284, StatusTextsJoinTheSetBitsFromTheTop) {
  clsNI1284 ni;
  // 0x8101 is 0x8000 + 0x0100 + 0x0001, so three texts come out, highest bit first, with a line
  // break between them and none after the last.
  EXPECT_EQ(ni.GetIBstaDescription(0x8101),
            "EERR - Error detected\r\nCMPL - I/O completed\r\nDCAS - Device clear state");
  EXPECT_EQ(ni.GetIBstaDescription(0), "");
  EXPECT_EQ(ni.GetIBstaDescription(0x10000), "");  // only the low 16 bits count
  EXPECT_EQ(ni.GetIBstaDescription(0x4200), "TIMO - Timeout\r\neevent - An event has occured");
  const std::string all = ni.GetIBstaDescription(0xFFFF);
  // 16 set bits give 16 texts and so 15 breaks; the last 25 characters are the text of the lowest
  // bit.
  EXPECT_EQ(std::count(all.begin(), all.end(), '\n'), 15);
  EXPECT_EQ(all.substr(all.size() - 25), "DCAS - Device clear state");
}

TEST(NI1284, ErrorTexts) {
  clsNI1284 ni;
  const std::pair<int16_t, const char*> cases[] = {
      {0, "EDVR - System error"},
      {1, "ECIC - Function requires GPIB board to be CIC"},
      {2, "ENOL - No listeners on the GPIB"},
      {3, "EADR - Interface board not addressed correctly"},
      {4, "EARG - Invalid argument to function call"},
      {5, "ESAC - Function requires GPIB board to be SAC"},
      {6, "EABO - I/O operation aborted ( timeout )"},
      {7, "ENEB - Non-existent GPIB board"},
      {8, "EDMA - DMA Error"},
      {10, "EOIP - I/O operation started before previous operation completed"},
      {11, "ECAP - No capability for intended operation"},
      {12, "EFSO - File system operation error"},
      {14, "EBUS - Command error during device call / GPIB bus error"},
      {15, "ESTB - Serial poll status byte lost / queue overflow"},
      {16, "ESRQ - SRQ remains asserted"},
      {20, "ETAB - The return buffer is full / table problem"},
      {21, "???"},
  };
  for (const auto& [code, text] : cases) EXPECT_EQ(ni.GetIBerrDescription(code), text) << code;
  for (const int16_t code : {9, 13, 17, 18, 19, 22, -1, 134}) {
    EXPECT_EQ(ni.GetIBerrDescription(code), "Unknown GPIB error") << code;
  }
}

TEST(NI1284, TaskNumberRunsTo32766ThenZero) {
  OpenNI b;
  ASSERT_EQ(std::get<int16_t>(b.ni.Info_(IBTaskNo_)), 2);  // ibonl and SendIFC
  // Each call adds one: 2 from the opening plus 32764 gives 32766. The next call goes to 0, not to
  // 32767, so the number stays inside int16_t.
  for (int i = 0; i < 32764; ++i) b.ni.IBDeviceClear_(1);
  EXPECT_EQ(std::get<int16_t>(b.ni.Info_(IBTaskNo_)), 32766);
  b.ni.IBDeviceClear_(1);
  EXPECT_EQ(std::get<int16_t>(b.ni.Info_(IBTaskNo_)), 0);
  b.ni.IBDeviceClear_(1);
  EXPECT_EQ(std::get<int16_t>(b.ni.Info_(IBTaskNo_)), 1);
}

TEST(NI1284, TimeOutShowsAsMarkedErrorInTheTraceAndToTheOwner) {
  OpenNI b(1);
  b.bus.AddInstrument(1, 5).silent = true;
  auto owner = std::make_shared<OwnerRecorder>();
  b.ni.EventOwner_(owner);
  EXPECT_EQ(b.ni.IBReceive_(5), "");
  // 134 is 0x80 + 6. The mark keeps code 0 (EDVR), traced as 128, apart from the 0 of a call that
  // did not fail. IBError_ gives the plain code 6.
  EXPECT_EQ(b.ni.Error_(), 134);
  EXPECT_EQ(std::get<int32_t>(b.ni.Info_(IBError_)), 6);
  EXPECT_EQ(std::get<std::string>(b.ni.Info_(IBErrorDescription_)), "EABO - I/O operation aborted ( timeout )");
  EXPECT_EQ(std::get<int32_t>(b.ni.Info_(IBStatus_)) & (ni488::ERR | ni488::TIMO), ni488::ERR | ni488::TIMO);
  EXPECT_NE(std::get<std::string>(b.ni.Info_(IBStatusDescription_)).find("TIMO - Timeout"), std::string::npos);
  EXPECT_EQ(owner->errors, std::vector<int16_t>{134});
  EXPECT_EQ(b.ni.EventOwner_(), owner);

  b.bus.Instrument(1, 5).silent = false;
  b.bus.Instrument(1, 5).QueueReply("OK\n");
  EXPECT_EQ(b.ni.IBReceive_(5), "OK\n");
  EXPECT_EQ(b.ni.Error_(), 0);
  // The owner is called after a successful receive as well, with 0, so a callback by itself does
  // not mean an error.
  EXPECT_EQ(owner->errors, (std::vector<int16_t>{134, 0}));
}

TEST(NI1284, EveryMemberTracesItsCallAsDocumented) {
  OpenNI b(2);
  b.bus.AddInstrument(2, 5).QueueReply("7\n");
  struct Case {
    const char* name;
    std::function<void(clsNI1284&)> call;
    int16_t address;
    const char* function;
    const char* message;
    const char* busOperation;
  };
  // Board 2 and instrument 5 differ so that the traced address tells them apart: receive, status
  // and clear trace the board's number, the other members the instrument's. The local case traces
  // "True" although false was passed. The receive case uses up the one queued reply.
  const Case cases[] = {
      {"send", [](clsNI1284& n) { n.IBSend_(5, "VOLT 1"); }, 5, "Send", "VOLT 1", "Send"},
      {"receive", [](clsNI1284& n) { n.IBReceive_(5); }, 2, "Receive", "7\n", "Receive"},
      {"status", [](clsNI1284& n) { n.IBDeviceStatus_(5); }, 2, "ReadStatusByte", "h0", "ReadStatusByte"},
      {"clear", [](clsNI1284& n) { n.IBDeviceClear_(5); }, 2, "DevClear", "", "DevClear"},
      {"remote", [](clsNI1284& n) { n.IBDeviceRemote_(5, true); }, 5, "SetRWLS", "\"True\"", "SetRWLS"},
      {"local", [](clsNI1284& n) { n.IBDeviceRemote_(5, false); }, 5, "EnableLocal", "\"True\"", "EnableLocal"},
      {"present", [](clsNI1284& n) { n.DevicePresent_(5); }, 5, "ibln", "", "ibln"},
      {"available", [](clsNI1284& n) { n.IBDeviceAvailable_(5); }, 5, "ibln", "", "ibln"},
  };
  for (const Case& c : cases) {
    // Dropping what the opening and the former case put on the bus leaves this case's call alone
    // in the list. It must go to instrument 5 even where the trace names the board.
    b.bus.ClearCalls();
    c.call(b.ni);
    EXPECT_EQ(std::get<int16_t>(b.ni.Info_(IBAddress_)), c.address) << c.name;
    EXPECT_EQ(std::get<std::string>(b.ni.Info_(IBFunction_)), c.function) << c.name;
    EXPECT_EQ(std::get<std::string>(b.ni.Info_(IBMessage_)), c.message) << c.name;
    EXPECT_EQ(b.ni.Error_(), 0) << c.name;
    ASSERT_EQ(b.bus.Calls().size(), 1u) << c.name;
    EXPECT_EQ(b.bus.Calls()[0].operation, c.busOperation) << c.name;
    EXPECT_EQ(b.bus.Calls()[0].board, 2) << c.name;
    EXPECT_EQ(b.bus.Calls()[0].address, 5) << c.name;
  }
}

TEST(NI1284, MembersActOnTheInstrument) {
  OpenNI b;
  GpibSim::SimInstrument& dvm = b.bus.AddInstrument(0, 9);
  dvm.statusByte = 0x42;
  b.ni.IBSend_(9, "*RST");
  ASSERT_EQ(dvm.written.size(), 1u);
  // The adapter appends the line feed itself and sends with the end flag set, so callers pass the
  // bare command.
  EXPECT_EQ(dvm.written[0].bytes, "*RST\n");
  EXPECT_TRUE(dvm.written[0].end);

  // 0x42 is the request bit 0x40 plus 0x02, which is why the second poll reads 0x02. The trace
  // writes the byte in hexadecimal after an "h".
  EXPECT_EQ(b.ni.IBDeviceStatus_(9), 0x42);
  EXPECT_EQ(std::get<std::string>(b.ni.Info_(IBMessage_)), "h42");
  EXPECT_EQ(b.ni.IBDeviceStatus_(9), 0x02);  // the poll cleared RQS

  b.ni.IBDeviceRemote_(9, true);
  EXPECT_TRUE(dvm.remote && dvm.lockout);
  b.ni.IBDeviceRemote_(9, false);
  EXPECT_FALSE(dvm.remote);

  // The reply is queued but not read, to show that a device clear discards waiting output which a
  // later receive would otherwise pick up.
  dvm.QueueReply("stale\n");
  b.ni.IBDeviceClear_(9);
  EXPECT_EQ(dvm.deviceClears, 1);
  EXPECT_TRUE(dvm.output.empty());

  EXPECT_TRUE(b.ni.DevicePresent_(9));
  EXPECT_EQ(b.ni.IBDeviceAvailable_(9), 1);
  EXPECT_FALSE(b.ni.DevicePresent_(10));
  EXPECT_EQ(b.ni.IBDeviceAvailable_(10), 0);
  EXPECT_EQ(b.ni.Error_(), 0);  // nobody listening is no error

  b.ni.IBSend_(10, "*RST");
  EXPECT_EQ(b.ni.Error_(), 0x80 | ni488::ENOL);
  b.ni.BoardOpen_(false);
  // The answer 0 stands for an absent instrument and for a failed query alike. Error_ tells them
  // apart: 0 for address 10 above, 0x80 + 7 = 135 here.
  EXPECT_EQ(b.ni.IBDeviceAvailable_(9), 0);  // offline board: a traced error
  EXPECT_EQ(b.ni.Error_(), 0x80 | ni488::ENEB);
}

TEST(NI1284, BoardOpensOnlyWhenOnlineAndInterfaceClearSucceed) {
  SimBench bench;
  clsNI1284 ni;
  ni.BoardAddress_(3);  // no such board
  ni.BoardOpen_(true);
  EXPECT_FALSE(ni.BoardOpen_());
  // The failed online call ends the opening, so no SendIFC follows and the trace still describes
  // that first step, with -1 as its address.
  EXPECT_EQ(std::get<std::string>(ni.Info_(IBFunction_)), "ilonl%");
  EXPECT_EQ(std::get<std::string>(ni.Info_(IBMessage_)), "\"True\"");
  EXPECT_EQ(std::get<int16_t>(ni.Info_(IBAddress_)), -1);
  EXPECT_EQ(ni.Error_(), 0x80 | ni488::ENEB);
  EXPECT_TRUE(bench.bus.CallsOf("SendIFC").empty());

  bench.bus.AddBoard(3);
  // The same adapter object tries again once the board exists. Both steps now succeed, so the
  // trace holds the second one, SendIFC.
  ni.BoardOpen_(true);
  EXPECT_TRUE(ni.BoardOpen_());
  EXPECT_EQ(std::get<std::string>(ni.Info_(IBFunction_)), "SendIFC");
  EXPECT_TRUE(bench.bus.Board(3).online);
  EXPECT_EQ(bench.bus.Board(3).interfaceClears, 1);

  // A refused number is raised as an Error and not traced, and the former number stays in force.
  const auto refused = ErrorOf([&] { ni.BoardAddress_(4); });
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->Number(), kLibError);
  EXPECT_EQ(refused->Source(), "clsNIB1284 - BoardAddress_");
  EXPECT_EQ(refused->Description(), "Can't change address when GPIB-board is active");
  EXPECT_EQ(ni.BoardAddress_(), 3);

  ni.BoardOpen_(false);
  EXPECT_FALSE(ni.BoardOpen_());
  EXPECT_FALSE(bench.bus.Board(3).online);
  EXPECT_EQ(std::get<std::string>(ni.Info_(IBMessage_)), "\"False\"");
  // After the close the number may change. 4 is taken although the bus has no such board; a
  // missing board shows up at the open, as 3 did above.
  ni.BoardAddress_(4);
  EXPECT_EQ(ni.BoardAddress_(), 4);
}

TEST(NI1284, InfoAnswersSubjects201To210Only) {
  clsNI1284 ni;
  EXPECT_EQ(std::get<int16_t>(ni.Info_(SoftwareVersion_)), 101);
  EXPECT_EQ(std::get<int16_t>(ni.Info_(IBTaskNo_)), 0);
  EXPECT_EQ(std::get<std::string>(ni.Info_(IBFailureReason_)), "");
  // 200 and 211 lie directly outside the answered range. An unknown subject raises an Error, so a
  // caller never gets an empty value for it.
  for (const int16_t subject : {0, 200, 211, -1}) {
    const auto error = ErrorOf([&] { ni.Info_(subject); });
    ASSERT_TRUE(error) << subject;
    EXPECT_EQ(error->Number(), kLibError);
    EXPECT_EQ(error->Source(), "clsNIB1284 - Info_");
    EXPECT_EQ(error->Description(), "Unknown subject!");
  }
}

TEST(NI1284, ReceiveTrimsTrailingBlanksOnlyAndReadsAtMost4096Bytes) {
  OpenNI b;
  GpibSim::SimInstrument& dvm = b.bus.AddInstrument(0, 4);
  // Blanks after the line feed go, but the line feed itself stays and so do leading blanks; a
  // reply of blanks alone becomes empty. Of 5000 bytes the first 4096 are returned.
  const std::pair<std::string, std::string> cases[] = {
      {"ABC\n      ", "ABC\n"},
      {"  X  ", "  X"},
      {"      ", ""},
      {std::string(5000, 'a'), std::string(4096, 'a')},
  };
  for (const auto& [reply, expected] : cases) {
    // Output left over from an earlier case would otherwise come before this reply.
    dvm.output.clear();
    dvm.QueueReply(reply);
    EXPECT_EQ(b.ni.IBReceive_(4), expected) << reply.substr(0, 10);
    EXPECT_EQ(std::get<std::string>(b.ni.Info_(IBMessage_)), expected);
  }
}

TEST(NI1284, BusScanListsTheInstrumentsBesideTheBoard) {
  OpenNI b;
  BusyRecorder busy;
  b.bus.AddInstrument(0, 3).idn = "  Example Instruments,Model 7\n  ";
  b.bus.AddInstrument(0, 12).blankIdn = true;
  EXPECT_FALSE(b.ni.FindDevices_());
  // One scan sets the busy cursor once and clears it once, however many instruments it asks.
  EXPECT_EQ(busy.states, (std::vector<bool>{true, false}));
  ASSERT_EQ(b.ni.DeviceListCount_(), 2);
  EXPECT_EQ(b.ni.DeviceListAddress_(0), 3);
  // The scan strips blanks on both sides of the answer, unlike IBReceive_, which keeps leading
  // ones; the line feed stays here too. An answer without text is replaced by the placeholder
  // checked below.
  EXPECT_EQ(b.ni.DeviceListDescriptor_(0), "Example Instruments,Model 7\n");
  EXPECT_EQ(b.ni.DeviceListAddress_(1), 12);
  EXPECT_EQ(b.ni.DeviceListDescriptor_(1), ">>> Unknown GPIB-device <<<");
  // Indexes 0 to 32 are valid even when the list is shorter: unused entries read -1 and "True".
  // Index 33 is the first to raise an Error, so the end of the list has to be found by
  // DeviceListCount_ or by -1.
  for (int16_t n = 2; n <= 32; ++n) {
    EXPECT_EQ(b.ni.DeviceListAddress_(n), -1) << n;
    EXPECT_EQ(b.ni.DeviceListDescriptor_(n), "True") << n;
  }
  EXPECT_EQ(ErrorOf([&] { b.ni.DeviceListAddress_(33); })->Number(), errSubscriptOutOfRange);
  EXPECT_EQ(b.bus.Instrument(0, 3).Commands(), std::vector<std::string>{"*IDN?"});
  EXPECT_TRUE(b.bus.Instrument(0, 3).written[0].end);
  // The board's own address 0 was found but not asked.
  const auto sends = b.bus.CallsOf("Send");
  ASSERT_EQ(sends.size(), 2u);
  EXPECT_EQ(sends[0].address, 3);
  // After the scan the trace describes the last instrument asked, here address 12.
  EXPECT_EQ(std::get<std::string>(b.ni.Info_(IBMessage_)), "Response to: *IDN?");
  EXPECT_EQ(std::get<int16_t>(b.ni.Info_(IBAddress_)), 12);
}

TEST(NI1284, ScanFailuresEndWithTrueAndKeepWhatWasStored) {
  OpenNI b;
  BusyRecorder busy;
  b.bus.AddInstrument(0, 3);
  b.bus.AddInstrument(0, 8);
  ASSERT_FALSE(b.ni.FindDevices_());
  ASSERT_EQ(b.ni.DeviceListCount_(), 2);

  // A failing listener search leaves the list as it was.
  b.bus.Board(0).online = false;
  // The search fails on the offline board before the list is touched, so the two entries of the
  // first scan survive.
  EXPECT_TRUE(b.ni.FindDevices_());
  EXPECT_EQ(std::get<std::string>(b.ni.Info_(IBFunction_)), "FindLstn");
  EXPECT_EQ(b.ni.DeviceListCount_(), 2);

  // An instrument that does not answer ends the scan; the entries before it stay.
  b.bus.Board(0).online = true;
  b.bus.Instrument(0, 8).silent = true;
  // This time the search succeeds, and the list is rebuilt from the start: instrument 3 answers
  // and is stored, 8 times out. The old second entry is gone, so index 1 reads -1 and not 8.
  EXPECT_TRUE(b.ni.FindDevices_());
  EXPECT_EQ(b.ni.Error_(), 0x80 | ni488::EABO);
  EXPECT_EQ(b.ni.DeviceListCount_(), 1);
  EXPECT_EQ(b.ni.DeviceListAddress_(0), 3);
  EXPECT_EQ(b.ni.DeviceListAddress_(1), -1);
  // Three scans give three pairs: the cursor is released on both failing paths as well.
  EXPECT_EQ(busy.states, (std::vector<bool>{true, false, true, false, true, false}));
}

TEST(NI1284, ScanSkipsTheEntryEqualToTheBoardNumber) {
  // The skip compares a listener's address with the board number, so on board 1 the board's own address 0 is
  // asked (and answers nothing) while an instrument at address 1 is left out.
  OpenNI b(1);
  b.bus.AddInstrument(1, 1);
  // The failed send to address 0 ends the scan, so the result is true and the trace holds ENOL.
  EXPECT_TRUE(b.ni.FindDevices_());
  EXPECT_EQ(b.ni.Error_(), 0x80 | ni488::ENOL);
  EXPECT_EQ(b.bus.CallsOf("Send").front().address, 0);
  EXPECT_TRUE(b.bus.Instrument(1, 1).written.empty());
}

// A driver whose listener search fills every entry it is given and then reports more listeners than that.
class OverstatingDriver final : public ni488::Backend {
 public:
  // The layer keeps a plain pointer to this object, so the destructor detaches it, and copies are
  // ruled out because a copy's destructor would detach the original.
  OverstatingDriver() { ni488::detail::SetBackend(this); }
  ~OverstatingDriver() override { ni488::detail::SetBackend(nullptr); }
  OverstatingDriver(const OverstatingDriver&) = delete;
  OverstatingDriver& operator=(const OverstatingDriver&) = delete;

  ni488::Outcome Online(int, bool) override { return done(); }
  ni488::Outcome Listen(int, int, int, bool& listening) override {
    listening = true;
    return done();
  }
  ni488::Outcome InterfaceClear(int) override { return done(); }
  // The size of `results` is the limit the adapter set. Filling all of it with 2, 3 and so on
  // gives 31 entries the addresses 2 to 32.
  ni488::Outcome FindListeners(int, std::span<const int16_t>, std::span<int16_t> results) override {
    for (std::size_t i = 0; i < results.size(); ++i) {
      results[i] = static_cast<int16_t>(2 + i);
      written.push_back(results[i]);
    }
    // The count is returned as the test set it, independent of how many entries were written.
    return {ni488::CMPL, 0, reported};
  }
  ni488::Outcome SendData(int, int16_t address, std::string_view, bool) override {
    sentTo.push_back(address);
    return done();
  }
  ni488::Outcome ReceiveData(int, int16_t, std::span<char> buffer, bool) override {
    // One byte with END makes a complete, non-blank answer, so no listener ends the scan early.
    buffer[0] = 'X';
    return {ni488::CMPL | ni488::END, 0, 1};
  }
  ni488::Outcome DeviceClear(int, int16_t) override { return done(); }
  ni488::Outcome RemoteWithLockout(int, std::span<const int16_t>) override { return done(); }
  ni488::Outcome GoToLocal(int, std::span<const int16_t>) override { return done(); }
  ni488::Outcome SerialPoll(int, int16_t, uint8_t&) override { return done(); }
  int RegisterThread() override { return ni488::kRegistered; }
  int UnregisterThread() override { return 0; }

  long reported = 0;
  std::vector<int16_t> written, sentTo;

 private:
  static ni488::Outcome done() { return {ni488::CMPL, 0, 0}; }
};

// The scan asks the listeners the driver wrote, at most the limit it gave (31), whatever count the driver reports.
TEST(NI1284, ScanAsksAtMostTheListenersTheDriverWrote) {
  // 31 matches the limit, 32 is one past it, and 70000 does not even fit in 16 bits, where it
  // would wrap to 4464. The outcome has to be the same for all of them.
  for (const long reported : {31L, 32L, 40L, 70000L}) {
    SCOPED_TRACE(reported);
    OverstatingDriver driver;
    driver.reported = reported;
    clsNI1284 ni;
    // Board 1 is not among the addresses 2 to 32, so the rule that skips the board's number leaves
    // out none of them.
    ni.BoardAddress_(1);
    ni.BoardOpen_(true);
    ASSERT_TRUE(ni.BoardOpen_());
    EXPECT_FALSE(ni.FindDevices_());
    EXPECT_EQ(driver.written.size(), 31u);
    // Equal lists prove that the listeners were asked in the order written, none twice and none
    // beyond the buffer.
    EXPECT_EQ(driver.sentTo, driver.written);
    EXPECT_EQ(ni.DeviceListCount_(), 31);
    EXPECT_EQ(ni.DeviceListAddress_(31), -1);
  }
}

// Runs one adapter call on a fresh thread (registration is once per thread) and returns its error.
std::optional<Error> firstCallOnNewThread(clsNI1284& ni) {
  std::optional<Error> error;
  // The Error is caught inside the worker, since an exception leaving a thread's function ends the
  // process. The join comes before `error` is read, so the two threads do not race for it.
  std::thread worker([&] { error = ErrorOf([&] { ni.IBDeviceClear_(1); }); });
  worker.join();
  return error;
}

TEST(NI1284, ThreadRegistrationResults) {
  struct Case {
    int result;
    const char* box;  // "" = none
    int unregistrations;
    int registrations;
  };
  // Result 0 goes straight on. Result 1 unregisters and registers once more, hence two
  // registrations, and the call then goes through. 2 and 3 unregister, show a box and raise an
  // Error; an unknown result such as 7 does the same without unregistering.
  const Case cases[] = {
      {0, "", 0, 1},
      {1, "", 1, 2},
      {2, "Operating System is not multi-threaded. Quitting the Program!", 1, 1},
      {3, "Unable to register GPIB thread globals. Quitting the Program!", 1, 1},
      {7, "Unknown Error for Registering GPIB Globals!!! Quitting the Program!", 0, 1},
  };
  for (const Case& c : cases) {
    OpenNI b;
    // The result is queued after OpenNI has opened its board, so a registration of the main thread
    // cannot use it up. For the same reason the counts below are differences and not totals.
    b.bus.QueueRegistrationResults({c.result});
    b.bus.ClearCalls();
    const int registrationsBefore = b.bus.Registrations();
    const int unregistrationsBefore = b.bus.Unregistrations();
    const std::optional<Error> error = firstCallOnNewThread(b.ni);
    EXPECT_EQ(b.bus.Registrations() - registrationsBefore, c.registrations) << c.result;
    EXPECT_EQ(b.bus.Unregistrations() - unregistrationsBefore, c.unregistrations) << c.result;
    if (std::string(c.box).empty()) {
      EXPECT_FALSE(error) << c.result;
      EXPECT_TRUE(b.boxes.boxes.empty()) << c.result;
      EXPECT_EQ(b.bus.CallsOf("DevClear").size(), 1u) << c.result;
      continue;
    }
    ASSERT_TRUE(error) << c.result;
    EXPECT_EQ(error->Number(), kLibError);
    EXPECT_EQ(error->Source(), "");
    EXPECT_EQ(error->Description(), "Abnormal termination!");
    ASSERT_EQ(b.boxes.boxes.size(), 1u) << c.result;
    EXPECT_EQ(b.boxes.boxes[0].prompt, c.box);
    EXPECT_EQ(b.boxes.boxes[0].icon, hooks::kBoxCritical);
    // The adapter call stops at the failed registration, so no DevClear reaches the bus.
    EXPECT_TRUE(b.bus.Calls().empty()) << c.result;
  }
}

TEST(NI1284, RegistrationHappensOncePerThreadAndIsRetriedAfterAFailure) {
  OpenNI b;
  // The first call gets 3 and raises; the second gets 0 and registers the thread; the third finds
  // it registered. Three calls therefore make two registrations. They share one worker because
  // registration belongs to the thread.
  b.bus.QueueRegistrationResults({3, 0});
  const int registrationsBefore = b.bus.Registrations();
  std::optional<Error> first;
  std::optional<Error> second;
  std::thread worker([&] {
    first = ErrorOf([&] { b.ni.IBDeviceClear_(1); });
    second = ErrorOf([&] { b.ni.IBDeviceClear_(1); });
    b.ni.IBDeviceClear_(1);
  });
  worker.join();
  EXPECT_TRUE(first);
  EXPECT_FALSE(second);
  EXPECT_EQ(b.bus.Registrations() - registrationsBefore, 2);
}

}  // namespace
}  // namespace GpibBridge15
