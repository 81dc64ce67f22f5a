#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "PackageFixtures.h"
#include "package/PackageReader.h"
#include "package/PriFile.h"

namespace {

using package::PriCandidate;
using package::PriFile;
using package_test::MemoryFiles;
using package_test::RealPackage;

uint32_t Get32(const std::string& bytes, size_t at)
{
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = value << 8 | static_cast<unsigned char>(bytes[at + size_t(i)]);
    return value;
}

void Put32(std::string& bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + size_t(i)] = static_cast<char>(value >> (8 * i));
}

void Put16(std::string& bytes, size_t at, uint16_t value)
{
    bytes[at] = static_cast<char>(value & 0xFF);
    bytes[at + 1] = static_cast<char>(value >> 8);
}

// Where a file's first section of the identifier starts (its header) and its table entry.
struct Located {
    size_t entry = 0;
    size_t header = 0;
    size_t data = 0;
};

Located Locate(const std::string& bytes, const char* identifier)
{
    const size_t toc = Get32(bytes, 16), first = Get32(bytes, 20);
    const size_t count = static_cast<unsigned char>(bytes[24]) | static_cast<unsigned char>(bytes[25]) << 8;
    for (size_t i = 0; i < count; ++i) {
        const size_t entry = toc + i * 32;
        if (bytes.compare(entry, std::strlen(identifier), identifier) == 0) {
            const size_t header = first + Get32(bytes, entry + 24);
            return {entry, header, header + 32};
        }
    }
    ADD_FAILURE() << "no section " << identifier;
    return {};
}

const char kKey[] = "Resources/AppDisplayName_Notepad";

// One real index (notepad's, mrm_pri2), broken in one place each. Open refuses what breaks the
// file's frame; a broken structure inside is found by the lookup that needs it.
TEST(MalformedPri, EachBreakIsFoundWithItsReason)
{
    const std::string good = RealPackage("notepad").files["resources.pri"];
    struct Case {
        const char* what;
        std::function<void(std::string&)> change;
        bool opens;           // Open still succeeds
        const char* reason;   // part of the reason given by Open or by the lookup
    };
    const Case cases[] = {
        {"empty", [](std::string& b) { b.clear(); }, false, "shorter than a PRI header"},
        {"cut in the header", [](std::string& b) { b.resize(20); }, false, "shorter than a PRI header"},
        {"cut by one byte", [](std::string& b) { b.pop_back(); }, false, "cut"},
        {"cut in half", [](std::string& b) { b.resize(b.size() / 2); }, false, "cut"},
        {"another magic", [](std::string& b) { b.replace(0, 8, "mrm_prix"); }, false, "not a PRI file"},
        {"all zero", [](std::string& b) { b.assign(b.size(), '\0'); }, false, "not a PRI file"},
        {"zeroed after the magic", [](std::string& b) { std::fill(b.begin() + 8, b.end(), '\0'); }, false,
         "file size of 0 bytes"},
        {"a footer of another version", [](std::string& b) { b.back() = '0'; }, false, "footer"},
        {"a footer of another size", [](std::string& b) { Put32(b, b.size() - 12, 17); }, false, "footer"},
        {"table of sections past the end", [](std::string& b) { Put32(b, 16, 0xFFFFFFF0u); }, false,
         "table of sections"},
        {"too many sections", [](std::string& b) { Put16(b, 24, 0xFFFF); }, false, "table of sections"},
        {"a section longer than the file",
         [](std::string& b) { Put32(b, Locate(b, "[mrm_dataitem]").entry + 28, 0x7FFFFFFF); }, false,
         "outside the file"},
        {"a section placed past the end",
         [](std::string& b) { Put32(b, Locate(b, "[mrm_decn_info]").entry + 24, 0xFFFFFF00u); }, false,
         "outside the file"},
        {"a section header that is not its entry's",
         [](std::string& b) { b[Locate(b, "[mrm_res_map2_]").header + 3] = 'X'; }, false, "does not match"},
        {"a descriptor listing more sections than it holds",
         [](std::string& b) { Put16(b, Locate(b, "[mrm_pridescex]").data + 10, 0x7FFF); }, false, "lists more"},
        {"a map naming a data section as its schema",
         [](std::string& b) { Put16(b, Locate(b, "[mrm_res_map2_]").data + 4, 4); }, false, "no schema section"},
        {"a map with more candidates than bytes",
         [](std::string& b) { Put32(b, Locate(b, "[mrm_res_map2_]").data + 20, 0x00FFFFFF); }, false,
         "more candidates"},
        {"a schema with more names than bytes", [](std::string& b) {
             // The name count follows the two names, whose lengths are in the section's first words.
             const Located s = Locate(b, "[mrm_hschemaex]");
             const size_t unique = static_cast<unsigned char>(b[s.data + 2]), name = static_cast<unsigned char>(b[s.data + 4]);
             Put32(b, s.data + 8 + 16 + 20 + unique * 2 + name * 2 + 6, 0x00FFFFFF);
         }, false, "more names"},
        {"decisions with more entries than bytes",
         [](std::string& b) { Put16(b, Locate(b, "[mrm_decn_info]").data + 6, 0xFFFF); }, true,
         "decision section holds more"},
        {"qualifier sets that each take the whole index table",
         [](std::string& b) {
             // Every index 0 (a valid set and a valid qualifier), every set all of them: a
             // decision of n sets would visit n times the table.
             const size_t d = Locate(b, "[mrm_decn_info]").data;
             auto u16 = [&](size_t at) { return size_t(static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8); };
             const size_t distinct = u16(d), qualifiers = u16(d + 2), sets = u16(d + 4), decisions = u16(d + 6);
             const size_t indexes = u16(d + 8);
             const size_t setTable = d + 12 + 4 * decisions;
             for (size_t i = 0; i < sets; ++i) {
                 Put16(b, setTable + 4 * i, 0);
                 Put16(b, setTable + 4 * i + 2, static_cast<uint16_t>(indexes));
             }
             const size_t indexTable = setTable + 4 * sets + 8 * qualifiers + 12 * distinct;
             std::fill(b.begin() + long(indexTable), b.begin() + long(indexTable + 2 * indexes), '\0');
         },
         true, "visit more qualifiers"},
        {"a data item section holding more than its bytes",
         [](std::string& b) {
             const Located s = Locate(b, "[mrm_dataitem]");
             Put32(b, s.data + 8, 0x7FFFFFFF);
         },
         true, "data item section holds more"},
    };
    for (const Case& c : cases) {
        std::string bytes = good;
        c.change(bytes);
        PriFile pri;
        std::string reason;
        const bool opened = pri.Open(bytes, reason);
        ASSERT_EQ(opened, c.opens) << c.what << ": " << reason;
        if (opened) {
            std::vector<PriCandidate> candidates;
            EXPECT_FALSE(pri.Candidates(size_t(pri.PrimaryMap()), kKey, candidates, reason)) << c.what;
        }
        EXPECT_NE(reason.find(c.reason), std::string::npos) << c.what << ": " << reason;
    }
}

// Every cut of a small real index, and every 8-byte block of it zeroed, then set to 0xFF: each
// is refused or read within its bytes (the sanitizer builds and the fuzz target check the
// reads); a lookup gives at most the candidates the file can hold.
TEST(MalformedPri, CutsAndBrokenBlocksAreReadSafely)
{
    const std::string good = package_test::ReadDataFile(package_test::PackagesDir() + "/aethersx2/resources.pri");
    ASSERT_GT(good.size(), 1000u);
    const char* const paths[] = {"Resources/AppDisplayName", "Files/Assets/StoreLogo.png", "Files", ""};
    auto tryAll = [&](const std::string& bytes, const std::string& what) {
        PriFile pri;
        std::string reason;
        if (!pri.Open(bytes, reason)) {
            EXPECT_FALSE(reason.empty()) << what;
            return;
        }
        for (size_t map = 0; map < pri.Maps().size(); ++map)
            for (const char* path : paths) {
                std::vector<PriCandidate> candidates;
                if (pri.Candidates(map, path, candidates, reason)) {
                    EXPECT_LE(candidates.size(), bytes.size() / 8) << what;
                }
            }
    };
    for (size_t size = 0; size < good.size(); ++size) {
        PriFile pri;
        std::string reason;
        EXPECT_FALSE(pri.Open(good.substr(0, size), reason)) << "cut at " << size;
    }
    for (char fill : {'\0', '\xFF'})
        for (size_t at = 0; at + 8 <= good.size(); at += 8) {
            std::string bytes = good;
            std::fill(bytes.begin() + long(at), bytes.begin() + long(at + 8), fill);
            tryAll(bytes, "block at " + std::to_string(at) + " set to " + std::to_string(int(fill)));
        }
    // Garbage after a believable header.
    uint32_t state = 12345;
    for (int round = 0; round < 64; ++round) {
        std::string bytes = good.substr(0, 32);
        bytes.resize(good.size());
        for (size_t i = 32; i < bytes.size(); ++i) {
            state = state * 1103515245u + 12345u;
            bytes[i] = static_cast<char>(state >> 16);
        }
        tryAll(bytes, "garbage round " + std::to_string(round));
    }
}

// A broken index costs the names only: the identity stays, the names fall back, the reason says
// which file.
TEST(MalformedPri, ReadPackageFallsBackAndSaysWhy)
{
    struct Case {
        const char* what;
        std::function<void(MemoryFiles&)> change;
        const char* problem;
    };
    const Case cases[] = {
        {"index cut", [](MemoryFiles& f) { f.files["resources.pri"].resize(1000); }, "resources.pri: cut"},
        {"index garbage", [](MemoryFiles& f) { f.files["resources.pri"] = std::string(5000, 'x'); },
         "resources.pri: not a PRI file"},
        {"index missing", [](MemoryFiles& f) { f.files.erase("resources.pri"); }, "resources.pri: missing"},
        {"index too large to read", [](MemoryFiles& f) { f.files["resources.pri"].resize(65 * 1024 * 1024); },
         "resources.pri: too large"},
    };
    for (const Case& c : cases) {
        MemoryFiles files = RealPackage("bitcoinminer");
        c.change(files);
        const package::PackageInfo info = package::ReadPackage(files, {"en-US"});
        ASSERT_TRUE(info.manifestRead) << c.what;
        EXPECT_FALSE(info.whole) << c.what;
        EXPECT_NE(info.problem.find(c.problem), std::string::npos) << c.what << ": " << info.problem;
        EXPECT_EQ(info.fullName, "7475BEDA.BitcoinMiner_1.64.2.0_x64__" + package::PublisherId("CN=65642BA3-15A7-45F5-84DE-FCA74E8C6D69"));
        EXPECT_EQ(info.manifest.displayName, "7475BEDA BitcoinMiner") << c.what;
        EXPECT_EQ(info.manifest.publisherDisplayName, "GroupFabric Inc.") << c.what;
    }
    // A broken language pack beside a good index: the pack's texts are lost, the reason kept.
    MemoryFiles files = RealPackage("cloudexperiencehost-26100");
    files.files["pris/resources.de-DE.pri"].resize(4096);
    const package::PackageInfo info = package::ReadPackage(files, {"de-DE"});
    EXPECT_FALSE(info.whole);
    EXPECT_NE(info.problem.find("pris/resources.de-DE.pri: cut"), std::string::npos) << info.problem;
    EXPECT_EQ(info.manifest.displayName, "Microsoft Windows CloudExperienceHost");
}

}  // namespace
