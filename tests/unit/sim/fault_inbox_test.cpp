// Scripts dropped into the inbox are taken once, whole files only.
#include <fstream>

#include <gtest/gtest.h>

#include "sim/fault_inbox.h"
#include "tests/support/temp_folder.h"

using namespace tarnell::sim;
using namespace tarnell::tests;

namespace {

// Fills a temporary folder with three .faults scripts and one .part file, takes the inbox once,
// and checks the faults, the errors and the files left behind. Two more calls, on the same folder
// and on one that does not exist, must both give no faults.
TEST(FaultInbox, TakesEachFinishedScriptOnceAndReportsBadOnes) {
  TempFolder inbox;
  // Written before 1.faults, so the order of creation cannot pass for the order of names.
  std::ofstream(inbox / "2.faults") << "retry capture 1\n";
  std::ofstream(inbox / "1.faults") << "nowhere screen 1 on=inn\nhang command 2\n";
  std::ofstream(inbox / "3.faults") << "explode capture 1\n";
  std::ofstream(inbox / "4.part") << "freeze time 0\n";

  const InboxDelivery delivery = TakeFaultInbox(inbox.path());
  ASSERT_EQ(delivery.faults.size(), 3u);
  EXPECT_EQ(delivery.faults[0].kind, FaultKind::Nowhere) << "files in the order of their names";
  EXPECT_EQ(delivery.faults[1].kind, FaultKind::Hang);
  EXPECT_EQ(delivery.faults[2].kind, FaultKind::Retry);
  EXPECT_EQ(delivery.errors, std::vector<std::string>{"3.faults: bad fault line: explode capture 1"});
  EXPECT_FALSE(std::filesystem::exists(inbox / "1.faults"));
  EXPECT_FALSE(std::filesystem::exists(inbox / "3.faults"));
  EXPECT_TRUE(std::filesystem::exists(inbox / "4.part")) << "a script still being written stays";

  EXPECT_TRUE(TakeFaultInbox(inbox.path()).faults.empty());
  EXPECT_TRUE(TakeFaultInbox(inbox / "missing").faults.empty());
}

}  // namespace
