// Without a sink, the inventory's lines reach the process-wide debug log.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "diagnostics/CDebugger.h"
#include "inventory/InventoryLog.h"
#include "platform/win_types.h"
#include "support/RecordingDebugger.h"

TEST(InventoryLog, LinesReachTheDebugLog)
{
    for (bool verbose : {true, false}) {
        SCOPED_TRACE(verbose ? "verbose" : "not verbose");
        RecordingDebugger debugger(verbose);
        ScopedDebugger scoped(&debugger);
        HD_InventoryWrite("CMachine::A ", "b");
        HD_InventoryWriteW(u"CMachine::C ", u"d");
        HD_InventoryWriteVerboseW(u"CMsOfficeProductKeyRetriever::E ", u"f");
        SetLastError(ERROR_FILE_NOT_FOUND);
        HD_InventoryWriteLastError("CMachine::G");
        const std::vector<std::string> lines = debugger.Lines();
        std::vector<std::string> expected = {"CMachine::A b", "CMachine::C d"};
        if (verbose)
            expected.push_back("CMsOfficeProductKeyRetriever::E f");
        ASSERT_EQ(lines.size(), expected.size() + 1);
        EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.end() - 1), expected);
        EXPECT_EQ(lines.back().rfind("CMachine::G: 0x00000002", 0), 0u) << lines.back();
    }
}
