#include "platform/posix/snapshot/Snapshot.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/posix/snapshot/ExportText.h"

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
    if (snapshot.facts->registryTime)
        snapshot.registry->SetLastWriteTime(*snapshot.facts->registryTime);
    return snapshot;
}
