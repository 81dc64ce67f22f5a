// The asset document on a device that takes no bytes: the loss shows in the debug log.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "document/CScanDB.h"
#include "support/RecordingDebugger.h"

namespace {

TEST(PosixDocumentFile, FullDeviceMakesTheEndAFailedWrite)
{
    std::FILE* probe = std::fopen("/dev/full", "wb");
    if (!probe)
        GTEST_SKIP() << "no /dev/full here";
    std::fclose(probe);

    RecordingDebugger log;
    ScopedDebugger installed(&log);
    CScanDB db;
    db.SetSaveFile(CWString("/dev/full"), true, false);
    ASSERT_TRUE(db.IsOpen());
    // The header fits the stream's buffer; the bytes meet the device when the end is flushed.
    db.Save();
    EXPECT_FALSE(db.IsOpen());
    EXPECT_EQ(log.Lines(), std::vector<std::string>{"CScanDB::Save fwrite failed"});
}

}  // namespace
