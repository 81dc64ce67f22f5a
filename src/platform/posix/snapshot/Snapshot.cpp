#include "platform/posix/snapshot/Snapshot.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/posix/snapshot/ExportText.h"

namespace {

// The operating system's own values, for a recording whose exports lack them but whose facts name
// the product: the scanner reads the name, version and build there as on the machine itself. The
// key may be there for its subkeys alone (an export of ProfileList).
void AddCurrentVersion(const CMachineFacts& facts, CSnapshotRegistry& registry)
{
    if (facts.productName.empty())
        return;
    CSnapshotRegistry::Key* key = registry.Root(HKEY_LOCAL_MACHINE);
    for (const char16_t* name : {u"SOFTWARE", u"Microsoft", u"Windows NT", u"CurrentVersion"})
        key = &key->MakeChild(name);
    if (key->FindValue(u"ProductName") || key->FindValue(u"CurrentVersion"))
        return;
    auto text = [&](const char16_t* name, const std::string& value) {
        key->values.emplace_back(name, CSnapshotRegistry::Value{REG_SZ, RegStringData(Utf16(value))});
    };
    // Windows 8.1 and later keep "6.3" here for old programs and give the true numbers beside it.
    const bool numbered = facts.major >= 10;
    text(u"ProductName", Utf8(facts.productName));
    text(u"CurrentVersion", numbered ? "6.3" : std::to_string(facts.major) + "." + std::to_string(facts.minor));
    text(u"CurrentBuildNumber", std::to_string(facts.build));
    text(u"CurrentBuild", std::to_string(facts.build));
    if (numbered) {
        key->values.emplace_back(u"CurrentMajorVersionNumber", CSnapshotRegistry::Value{REG_DWORD, RegDwordData(facts.major)});
        key->values.emplace_back(u"CurrentMinorVersionNumber", CSnapshotRegistry::Value{REG_DWORD, RegDwordData(facts.minor)});
    }
    if (!facts.csdVersion.empty())
        text(u"CSDVersion", facts.csdVersion);
}

} // namespace

CSnapshot CSnapshot::Load(const std::string& directory)
{
    namespace fs = std::filesystem;
    std::error_code error;
    std::vector<fs::path> files;
    for (fs::directory_iterator it(directory, error), end; !error && it != end; it.increment(error)) {
        if (it->is_regular_file(error))
            files.push_back(it->path());
    }
    if (error)
        throw CSnapshotError(directory, 0, "cannot be read: " + error.message());
    std::sort(files.begin(), files.end());

    CSnapshot snapshot;
    for (const fs::path& file : files) {
        const std::string name = file.filename().string();
        const std::string extension = file.extension().string();
        if (extension == ".reg") {
            snapshot.registry->Load(ReadSnapshotFile(file.string()), file.string());
        } else if (extension == ".wmi") {
            const std::u16string className = DumpClassName(name);
            if (className.empty())
                throw CSnapshotError(file.string(), 0, "no class name after the last \"-\"");
            snapshot.wmi->Load(ReadSnapshotFile(file.string()), file.string(), className);
        }
    }
    const fs::path ini = fs::path(directory) / "machine.ini";
    const std::string iniBytes = fs::exists(ini, error) ? ReadSnapshotFile(ini.string()) : std::string();
    *snapshot.facts = CMachineFacts::Resolve(iniBytes, ini.string(), *snapshot.wmi, *snapshot.registry);
    if (snapshot.facts->architectureGiven)
        snapshot.registry->SetWow64(snapshot.facts->x64);
    AddCurrentVersion(*snapshot.facts, *snapshot.registry);
    if (snapshot.facts->registryTime)
        snapshot.registry->SetLastWriteTime(*snapshot.facts->registryTime);
    const fs::path packageFiles = fs::path(directory) / "files";
    if (fs::is_directory(packageFiles, error))
        snapshot.files = packageFiles.string();
    return snapshot;
}
