// Messages and small system services.
#include <gtest/gtest.h>

#include <cstring>

#include "engine_deps.h"
#include "engine_env.h"
#include "instsup.h"

using namespace install;
using namespace engine_test;

namespace {

// Tests message formatting, directory creation, the free-space query and the restart request
// against the state of the engine fixture. Message calls leave title and text pairs in messages,
// and the tests compare these together with installstate and success.
class InstSupTest : public EngineTest {};

TEST_F(InstSupTest, ErrorMarksOnlyTheFirstFailureOfARun) {
    installstate = 1;
    error("Could not create %s!", "C:\\100%s\\X");
    EXPECT_EQ(success, 1);
    EXPECT_EQ(installstate, 2);
    success = 0;  // a second failure must not set it again
    // The run is already at installstate 2, so this failure is shown but leaves success at the 0
    // set above.
    error("again");
    EXPECT_EQ(success, 0);
    EXPECT_EQ(installstate, 2);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].first, "Test Installer");
    EXPECT_EQ(messages[0].second, "Could not create C:\\100%s\\X!");  // "%" shown as it stands
    EXPECT_EQ(messages[1].second, "again");
}

TEST_F(InstSupTest, MesgShowsWithoutTouchingTheRunState) {
    installstate = 1;
    std::string longtext(5000, 'm');
    EXPECT_EQ(mesg("No packages selected for installation!"), 38);
    // The result is the length of the formatted text, so 5000 here also shows that nothing was
    // cut.
    EXPECT_EQ(mesg("%s", longtext.c_str()), 5000);
    EXPECT_EQ(installstate, 1);
    EXPECT_EQ(success, 0);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0], std::make_pair(std::string("Test Installer"), std::string("No packages selected for installation!")));
    EXPECT_EQ(messages[1].second, longtext);
}

TEST_F(InstSupTest, StderrBoxShowsTitleAndText) {
    // Without a message box function, the text goes to stderr as title, colon, text and line end.
    set_message_box(nullptr);
    testing::internal::CaptureStderr();
    mesg("Disk %d full", 3);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Test Installer: Disk 3 full\n");
}

TEST_F(InstSupTest, MakedirCreatesOnce) {
    EXPECT_EQ(makedir("C:\\NEW"), 0);
    EXPECT_NE(makedir("C:\\NEW"), 0);
    // Only the last level is created: C:\MISSING does not exist, so the call fails.
    EXPECT_NE(makedir("C:\\MISSING\\CHILD"), 0);
    EXPECT_TRUE(exists_host(root + "/C/NEW"));
}

TEST_F(InstSupTest, DrivefreeOfPresentAndMissingDrives) {
    host("C:\\");
    // Drive numbers count from 1 for A:, so 3 is C: and 27 lies past Z:.
    EXPECT_GT(drivefree(3), 0.0L);
    EXPECT_EQ(drivefree(1), 0.0L);   // no A: here
    EXPECT_EQ(drivefree(27), 0.0L);  // no such drive number
}

TEST_F(InstSupTest, RebootAsksTheSystemToRestart) {
    EXPECT_EXIT(reboot(), ::testing::ExitedWithCode(0), "System restart requested.");
}

}  // namespace
