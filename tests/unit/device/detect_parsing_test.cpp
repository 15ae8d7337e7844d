// Detection's pure parts on captured text: bluestacks.conf, a process list,
// the ADB server's device list, `wm size`, and the choice among candidates.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "device/detect/choice.h"
#include "device/detect/port_candidates.h"
#include "device/detect/port_listener_emulator.h"
#include "device/detect/screen_size.h"
#include "tests/unit/device/device_fixtures.h"

using namespace tarnell::device;
using namespace tarnell::tests;

namespace {

using ::testing::ElementsAre;

// Compares name and port alone, so a mismatch elsewhere in a parsed instance does not show here.
MATCHER_P2(Instance, name, port, "") { return arg.name == name && arg.port == port; }

TEST(BlueStacksConf, GivesEachInstanceWithAValidPort) {
  // ElementsAre fixes count and order as well as content, so an instance let through with a bad
  // port would fail the test as an extra element.
  EXPECT_THAT(ParseBlueStacksConf(DeviceFixture("bluestacks.conf")),
              ElementsAre(Instance("Pie64", 5555), Instance("Pie64_1", 5565), Instance("Nougat32", 5595)));
  EXPECT_TRUE(ParseBlueStacksConf("").empty());
}

// A second process with the same path must not give a second entry. The order matters too: the
// tests below index this list, BlueStacks at 0 and MuMu at 1.
TEST(ProcessList, FindsEachEmulatorOnceByItsFileName) {
  EXPECT_THAT(EmulatorsAmong(FixtureProcesses()),
              ElementsAre("C:\\Program Files\\BlueStacks_nxt\\HD-Player.exe",
                          "D:\\Games\\MuMuPlayer-12.0\\shell\\MuMuPlayer.exe"));
  // Only the whole file name decides, with either path separator and in either case. A MuMu folder
  // alone is not enough (MuMuVMMHeadless.exe gives nothing), nor is a name that merely contains
  // the right one (HD-Player.exe.txt) or lacks its extension (HD-Player).
  const struct {
    const char* path;
    std::optional<EmulatorFamily> family;
  } cases[] = {{"C:\\BlueStacks\\HD-Player.exe", EmulatorFamily::BlueStacks},
               {"/opt/emu/hd-player.EXE", EmulatorFamily::BlueStacks},
               {"D:\\MuMu\\shell\\MuMuPlayer.exe", EmulatorFamily::MuMu},
               {"D:/MuMu/nx_device/12.0/shell/MuMuNxDevice.exe", EmulatorFamily::MuMu},
               {"D:\\MuMu\\shell\\MuMuVMMHeadless.exe", std::nullopt},
               {"C:\\Downloads\\HD-Player.exe.txt", std::nullopt},
               {"HD-Player", std::nullopt}};
  for (const auto& c : cases) EXPECT_EQ(FamilyOf(c.path), c.family) << c.path;
}

TEST(ProcessList, TheListenerOfAPortNamesItsEmulator) {
  const std::vector<ProcessInfo> processes = FixtureProcesses();
  const std::vector<std::string> emulators = EmulatorsAmong(processes);
  const struct {
    std::int64_t pid;
    std::optional<std::string> emulator;
  } cases[] = {{1214, "C:\\Program Files\\BlueStacks_nxt\\HD-Player.exe"},
               {2290, "D:\\Games\\MuMuPlayer-12.0\\shell\\MuMuPlayer.exe"},
               {2291, std::nullopt},  // the VM of an install that shows no emulator
               {3100, std::nullopt},
               {9999, std::nullopt}};
  // The fixture's emulator paths are Windows ones, so the path rule is passed in explicitly. The
  // pid is printed to show which row failed.
  for (const auto& c : cases)
    EXPECT_EQ(EmulatorOfListener(c.pid, processes, emulators, PathRule::Windows), c.emulator) << c.pid;
}

TEST(AdbDeviceList, SerialsGiveTheirLocalPorts) {
  const std::vector<AdbDeviceEntry> devices = ParseDeviceList(DeviceFixture("adb_devices.txt"));
  // Keeps one result per listed device, including absent ones. Port 5555 therefore appears twice
  // here; dropping duplicates is left to CandidatePorts.
  std::vector<std::optional<std::uint16_t>> ports;
  for (const auto& d : devices) ports.push_back(PortOfSerial(d.serial));
  EXPECT_THAT(ports, ElementsAre(5555, 5555, 16384, std::nullopt, 7555));
  // An "emulator-N" serial names the console port, and ADB listens on N + 1. Here that would be
  // 65536, which does not fit in 16 bits and must not wrap to 0.
  EXPECT_EQ(PortOfSerial("emulator-65535"), std::nullopt);
  EXPECT_EQ(PortOfSerial("127.0.0.1:0"), std::nullopt);
  // The port is valid but the host is not this machine, so there is no local port to give.
  EXPECT_EQ(PortOfSerial("192.168.1.9:5555"), std::nullopt);
}

MATCHER_P3(Candidate, port, source, emulator, "") {
  return arg.port == port && arg.source == source && arg.emulator == emulator;
}

// The sources are taken in a fixed order: configured port, server list, bluestacks.conf, then
// MuMu's instance ports. A port met again keeps its first entry, so a reordering changes the
// reason shown to the user.
TEST(PortCandidates, EachPortOnceWithItsFirstReasonAndItsFamilysEmulator) {
  DetectSources sources;
  sources.emulators = EmulatorsAmong(FixtureProcesses());
  sources.bluestacks = ParseBlueStacksConf(DeviceFixture("bluestacks.conf"));
  sources.server_devices = ParseDeviceList(DeviceFixture("adb_devices.txt"));
  sources.configured_port = 16416;
  const std::string bluestacks = sources.emulators[0], mumu = sources.emulators[1];
  const std::vector<PortCandidate> candidates = CandidatePorts(sources);
  // One configured port, three distinct ones from the server's list (5555 is there twice, one
  // serial has none), two from BlueStacks (Pie64's 5555 is already listed), and MuMu's instances
  // less 16384 and 16416, which came earlier. An assertion that ends the test, because the lines
  // below index into the list.
  ASSERT_EQ(candidates.size(), 1u + 3 + 2 + kMuMuInstances - 2);
  // Port 5555 stays with the server list's reason and an empty emulator path, although Pie64 uses
  // it and a BlueStacks emulator was found.
  EXPECT_THAT(std::vector(candidates.begin(), candidates.begin() + 6),
              ElementsAre(Candidate(16416, "当前设置", ""), Candidate(5555, "adb设备列表", ""),
                          Candidate(16384, "adb设备列表", ""), Candidate(7555, "adb设备列表", ""),
                          Candidate(5565, "BlueStacks实例Pie64_1", bluestacks),
                          Candidate(5595, "BlueStacks实例Nougat32", bluestacks)));
  // MuMu's instance ports lie 32 apart: instance 2 is 16384 + 2 * 32 = 16448, and instance 7 is
  // 16384 + 7 * 32 = 16608.
  EXPECT_THAT(candidates[6], Candidate(16448, "MuMu实例2", mumu));
  EXPECT_THAT(candidates.back(), Candidate(16608, "MuMu实例7", mumu));

  // Nothing found: MuMu's ports, its classic one and BlueStacks' default; one emulator goes with every port.
  DetectSources bare;
  bare.emulators = {"/opt/emu/MuMuPlayer.exe"};
  const std::vector<PortCandidate> plain = CandidatePorts(bare);
  // With no duplicates, the instance ports take indexes 0 to kMuMuInstances - 1 and the two fixed
  // ports follow them.
  ASSERT_EQ(plain.size(), kMuMuInstances + 2u);
  EXPECT_THAT(plain.front(), Candidate(16384, "MuMu实例0", "/opt/emu/MuMuPlayer.exe"));
  EXPECT_THAT(plain[kMuMuInstances], Candidate(7555, "MuMu旧版端口", "/opt/emu/MuMuPlayer.exe"));
  // The only emulator is of the MuMu family, so the BlueStacks port carries an empty path.
  EXPECT_THAT(plain.back(), Candidate(5555, "BlueStacks默认端口", ""));
}

TEST(WmSize, TheOverrideIsWhatTheScreenShows) {
  // The override wins whether its line comes second or first, and a Windows line ending is
  // accepted. A shell error or empty output gives an absent size, not 0x0.
  const struct {
    const char* output;
    std::optional<ScreenSize> size;
  } cases[] = {{"Physical size: 900x1600\n", ScreenSize{900, 1600}},
               {"Physical size: 1600x900\r\n", ScreenSize{1600, 900}},
               {"Physical size: 1080x1920\nOverride size: 900x1600\n", ScreenSize{900, 1600}},
               {"Override size: 720x1280\nPhysical size: 900x1600\n", ScreenSize{720, 1280}},
               {"/system/bin/sh: wm: inaccessible or not found\n", std::nullopt},
               {"", std::nullopt}};
  for (const auto& c : cases) EXPECT_EQ(ParseWmSize(c.output), c.size) << c.output;
}

// Width and height are compared in order, so 1600x900 is wrong although it has the same pixels.
// The ending of the text differs: landscape is named as the cause, while a wrong portrait size
// gets the numbers to enter.
TEST(WmSize, AnythingButPortraitNineHundredBySixteenHundredSaysWhatToSet) {
  EXPECT_EQ(ScreenAdvice({900, 1600}), std::nullopt);
  EXPECT_EQ(ScreenAdvice({1600, 900}),
            "模拟器分辨率为1600x900, 请在模拟器设置中改为900x1600竖屏 (当前为横屏).");
  EXPECT_EQ(ScreenAdvice({720, 1280}),
            "模拟器分辨率为720x1280, 请在模拟器设置中改为900x1600竖屏 (宽900, 高1600).");
}

// Fills both structs by position, so a change in their field order must be followed here. The
// reason "x" and the empty emulator path are placeholders the choice does not depend on.
DetectedDevice Probed(std::uint16_t port, bool answers, std::optional<ScreenSize> screen, bool game,
                      std::string failure = "") {
  return {{port, "x", ""}, {answers, "127.0.0.1:" + std::to_string(port), screen, game, std::move(failure)}};
}

// Usable means answering, 900x1600 and with the game installed. Only 16448 and 16512 meet all
// three; each other entry misses at least one.
TEST(Choice, UsableFirstThenAnsweringThenSilentAndTheFirstUsableIsChosen) {
  const std::vector<DetectedDevice> devices = {
      Probed(5555, false, std::nullopt, false, "端口无应答"),
      Probed(16384, true, ScreenSize{1600, 900}, true),
      Probed(16416, true, ScreenSize{900, 1600}, false),
      Probed(16448, true, ScreenSize{900, 1600}, true),
      Probed(16480, true, std::nullopt, true),
      Probed(16512, true, ScreenSize{900, 1600}, true),
  };
  std::vector<std::uint16_t> order;
  for (const auto& d : Ranked(devices)) order.push_back(d.candidate.port);
  // Within each group the input order is kept: 16384, 16416 and 16480 stay as they were listed,
  // and 16448 comes before 16512.
  EXPECT_THAT(order, ElementsAre(16448, 16512, 16384, 16416, 16480, 5555));
  ASSERT_TRUE(BestChoice(devices));
  EXPECT_EQ(BestChoice(devices)->candidate.port, 16448);
  // Without a usable device there is no choice at all, rather than the best of the rest.
  EXPECT_EQ(BestChoice({devices[0], devices[1], devices[2]}), std::nullopt);

  // A silent device's verdict is the probe's own failure text. An answering one is judged by its
  // screen first, then by the game.
  EXPECT_EQ(Verdict(devices[0]), "端口无应答");
  EXPECT_EQ(Verdict(devices[1]), "模拟器分辨率为1600x900, 请在模拟器设置中改为900x1600竖屏 (当前为横屏).");
  EXPECT_EQ(Verdict(devices[2]), "未安装游戏, 请先在此模拟器中安装游戏");
  EXPECT_EQ(Verdict(devices[3]), "可用");
  EXPECT_EQ(Verdict(devices[4]), "无法读取分辨率 (wm size)");
  EXPECT_EQ(ScreenText(devices[1].probe), "1600x900");
  // A silent device could not be asked about the game, so the text is a dash and not "not
  // installed".
  EXPECT_EQ(GameText(devices[0].probe), "-");
  EXPECT_EQ(GameText(devices[2].probe), "未安装");
}

}  // namespace
