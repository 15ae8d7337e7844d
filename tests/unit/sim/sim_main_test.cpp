// tarnell-sim's command line: a scene it does not have is refused with the
// list of those it has; capture options out of their range are refused.
#include <filesystem>

#include <gtest/gtest.h>
#include <QProcess>

namespace {

// Looks for the simulator beside the test binary, whose path /proc/self/exe links to, so both must
// be built into one folder; the working directory does not matter. The refusal must also carry the
// usage text.
TEST(SimMain, AnUnknownStartSceneIsRefusedWithTheSceneNames) {
  QProcess sim;
  const auto folder = std::filesystem::canonical("/proc/self/exe").parent_path();
  sim.start(QString::fromStdString((folder / "tarnell-sim").string()), {"--scene", "attic", "--port", "1"});
  // False after ten seconds, so a simulator that took the scene and kept running fails here
  // instead of hanging the test.
  ASSERT_TRUE(sim.waitForFinished(10000));
  EXPECT_EQ(sim.exitCode(), 2);
  const QString err = QString::fromUtf8(sim.readAllStandardError());
  EXPECT_TRUE(err.contains("no scene attic; the scenes are: time_leap ruins")) << err.toStdString();
  EXPECT_TRUE(err.contains("--scene SCENE")) << err.toStdString();
}

TEST(SimMain, CaptureOptionsOutOfTheirRangeAreRefused) {
  // Values just past the limits: 14 lies between the allowed 12 and 16, 0 and 5 on either side of
  // 1 to 4; "1600" has no second side and "0x900" a zero one.
  const QStringList cases[] = {{"--png-level", "10"}, {"--raw-header", "14"}, {"--raw-format", "0"},
                               {"--raw-format", "5"}, {"--gzip", "maybe"},    {"--screen", "1600"},
                               {"--screen", "0x900"}};
  const auto folder = std::filesystem::canonical("/proc/self/exe").parent_path();
  for (const QStringList& arguments : cases) {
    QProcess sim;
    sim.start(QString::fromStdString((folder / "tarnell-sim").string()),
              arguments + QStringList{"--port", "1"});
    ASSERT_TRUE(sim.waitForFinished(10000));
    EXPECT_EQ(sim.exitCode(), 2) << arguments.join(' ').toStdString();
    const QString err = QString::fromUtf8(sim.readAllStandardError());
    EXPECT_TRUE(err.contains("[--raw-header 12|16] [--raw-format 1-4] [--gzip yes|no]")) << err.toStdString();
  }
}

}  // namespace
