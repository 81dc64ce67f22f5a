// A machine the scan database refuses leaves a failure record with the database's reason.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "document/CMachine.h"
#include "document/CScanDB.h"
#include "platform/CClock.h"
#include "platform/CRecordFile.h"
#include "platform/CWinBaseWrapper.h"
#include "scan/CLog.h"
#include "support/FakeMachineSteps.h"
#include "support/LocalMachineFixture.h"
#include "support/NothrowNewFailure.h"
#include "support/TempDir.h"

namespace {

class FixedClock : public CClock {
public:
    std::int64_t time() override { return 1700000000; }
};

TEST(RefusalRecord, ReasonOfTheRefusalReachesTheScanLog)
{
    const struct {
        const char* what;
        std::vector<std::string> macs;
        bool printFirst;    // a first machine with the same MACs is printed before
        bool failElement;   // the machine element cannot be made
        long reason;
    } cases[] = {
        {"no MAC address", {}, false, false, CScanDB::kErrorNoMacAddress},
        {"MAC address already printed", {"00:11:22:33:44:55"}, true, false, CScanDB::kErrorDuplicateMacAddress},
        {"no machine element", {"00:11:22:33:44:55"}, false, true, CScanDB::kErrorNoMachineElement},
    };
    for (const auto& c : cases) {
        ScopedLocalMachine local(c.macs, {"127.0.0.1"});
        TempDir dir;
        CScanDB db;
        db.SetMachineFactory(NewMachineWithoutCollection);
        if (c.printFirst) {
            long ignored = 0;
            std::unique_ptr<CMachine> first(db.AddMachine(CWString("127.0.0.1"), CWString(), CWString(), ignored));
            ASSERT_NE(first, nullptr) << c.what;
            db.PrintMachine(first.get());
        }
        long reason = 0;
        CMachine* refused = nullptr;
        {
            std::unique_ptr<ScopedNothrowNewFailure> failure;
            if (c.failElement)
                failure = std::make_unique<ScopedNothrowNewFailure>();
            refused = db.AddMachine(CWString("127.0.0.1"), CWString(), CWString(), reason);
        }
        ASSERT_EQ(refused, nullptr) << c.what;
        EXPECT_EQ(reason, c.reason) << c.what;

        CLog log(dir.Path().string() + std::string(1, static_cast<char>(std::filesystem::path::preferred_separator)),
                 new CRecordFile(), new CWinBaseWrapper(), new FixedClock());
        ASSERT_TRUE(log.RecordFailure(static_cast<std::int32_t>(reason), CWString("127.0.0.1"), CWString()))
            << c.what;
        const std::string bytes = TempDir::ReadFile(log.GetPath());
        ASSERT_EQ(bytes.size(), CScanLogRecord::kSize) << c.what;
        const CScanLogRecord record = CScanLogRecord::Parse(reinterpret_cast<const std::uint8_t*>(bytes.data()));
        EXPECT_EQ(record.result, c.reason) << c.what;
        EXPECT_EQ(record.ip, "127.0.0.1") << c.what;
        EXPECT_EQ(record.flags, CScanLogRecord::kByAssetScan) << c.what;
    }
}

}  // namespace
