// tarnell-sim's command line: a scene it does not have is refused with the list of those it has.
#include <filesystem>

#include <gtest/gtest.h>
#include <QProcess>

namespace {

TEST(SimMain, AnUnknownStartSceneIsRefusedWithTheSceneNames) {
  QProcess sim;
  const auto folder = std::filesystem::canonical("/proc/self/exe").parent_path();
  sim.start(QString::fromStdString((folder / "tarnell-sim").string()), {"--scene", "attic", "--port", "1"});
  ASSERT_TRUE(sim.waitForFinished(10000));
  EXPECT_EQ(sim.exitCode(), 2);
  const QString err = QString::fromUtf8(sim.readAllStandardError());
  EXPECT_TRUE(err.contains("no scene attic; the scenes are: time_leap ruins")) << err.toStdString();
  EXPECT_TRUE(err.contains("--scene SCENE")) << err.toStdString();
}

}  // namespace
