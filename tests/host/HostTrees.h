#pragma once

// Pieces of host trees the tests build below a temporary root: SMBIOS memory records and network
// interfaces as the kernel lays them out in /sys.

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>

// A type 17 record of SMBIOS 2.8 (0x28 bytes) with its strings.
inline std::string MemoryRecord(unsigned size, unsigned extendedMiB, unsigned char type, unsigned speed,
                                std::initializer_list<const char*> strings)
{
    std::string record(0x28, '\0');
    record[0] = 17;
    record[1] = 0x28;
    auto word = [&](std::size_t at, unsigned value) {
        record[at] = char(value & 0xFF);
        record[at + 1] = char(value >> 8 & 0xFF);
    };
    word(0x0C, size);
    word(0x1C, extendedMiB & 0xFFFF);
    word(0x1E, extendedMiB >> 16);
    record[0x12] = char(type);
    word(0x15, speed);
    // Device locator, bank locator, manufacturer, serial number, asset tag, part number.
    const unsigned char indexes[][2] = {{0x10, 1}, {0x11, 2}, {0x17, 3}, {0x18, 4}, {0x19, 5}, {0x1A, 6}};
    for (const auto& [offset, index] : indexes)
        record[offset] = char(index <= strings.size() ? index : 0);
    for (const char* text : strings)
        record += std::string(text) + '\0';
    return record + (strings.size() ? std::string(1, '\0') : std::string(2, '\0'));
}

inline void WriteFile(const std::filesystem::path& path, const std::string& text)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// One interface of /sys/class/net. A real one hangs below a PCI function (pciId "8086:100e") or,
// without one, below a device of another bus; a virtual one below /sys/devices/virtual/net.
struct FakeInterface {
    const char* name;
    unsigned index;
    bool real;
    int assignType;  // -1: no addr_assign_type file
    const char* address;
    const char* driver = "";
    const char* pciId = "";
    unsigned type = 1;
};

inline void AddInterface(const std::filesystem::path& root, const FakeInterface& net)
{
    namespace fs = std::filesystem;
    const std::string name = net.name;
    std::string parent = "devices/virtual";
    if (net.real) {
        const std::string function = "0000:00:" + std::to_string(10 + net.index) + ".0";
        parent = "devices/pci0000:00/" + function;
        const fs::path device = root / "sys" / parent;
        fs::create_directories(device);
        if (*net.pciId) {
            const std::string id = net.pciId;
            WriteFile(device / "vendor", "0x" + id.substr(0, 4) + "\n");
            WriteFile(device / "device", "0x" + id.substr(5, 4) + "\n");
            fs::create_directory_symlink("../../../bus/pci", device / "subsystem");
        } else {
            fs::create_directory_symlink("../../../bus/usb", device / "subsystem");
        }
        if (*net.driver)
            fs::create_directory_symlink(std::string("../../../bus/pci/drivers/") + net.driver, device / "driver");
    }
    const fs::path directory = root / "sys" / parent / "net" / name;
    WriteFile(directory / "ifindex", std::to_string(net.index) + "\n");
    WriteFile(directory / "type", std::to_string(net.type) + "\n");
    WriteFile(directory / "address", std::string(net.address) + "\n");
    if (net.assignType >= 0)
        WriteFile(directory / "addr_assign_type", std::to_string(net.assignType) + "\n");
    if (net.real)
        fs::create_directory_symlink("../../../" + fs::path(parent).filename().string(), directory / "device");
    fs::create_directories(root / "sys/class/net");
    fs::create_directory_symlink("../../" + parent + "/net/" + name, root / "sys/class/net" / name);
}

// A snap as snapd mounts it: /snap/<name>/<revision>/meta/snap.yaml, with `current` naming the
// active revision when `current` is true.
inline void AddSnap(const std::filesystem::path& root, const std::string& name, const std::string& revision,
                    const std::string& yaml, bool current = true)
{
    namespace fs = std::filesystem;
    WriteFile(root / "snap" / name / revision / "meta/snap.yaml", yaml);
    if (current) {
        fs::remove(root / "snap" / name / "current");
        fs::create_directory_symlink(revision, root / "snap" / name / "current");
    }
}

// An app or runtime deployed in a flatpak installation: app/<id>/x86_64/<branch>/<commit> with
// its metadata ("[Application]" or "[Runtime]" first) and a metainfo at `metainfoPath` below
// files/share (none when empty), `active` naming the deployment.
inline std::filesystem::path AddFlatpak(const std::filesystem::path& installation, const std::string& id,
                                        const std::string& group, const std::string& metainfoPath = "",
                                        const std::string& metainfo = "", const std::string& branch = "stable")
{
    namespace fs = std::filesystem;
    const fs::path deployments = installation / "app" / id / "x86_64" / branch;
    const fs::path deployment = deployments / "3b5c02e7d4f1a9";
    WriteFile(deployment / "metadata", "[" + group + "]\nname=" + id + "\nruntime=org.freedesktop.Platform/x86_64/24.08\n");
    if (!metainfoPath.empty())
        WriteFile(deployment / "files/share" / metainfoPath, metainfo);
    fs::create_directory_symlink("3b5c02e7d4f1a9", deployments / "active");
    return deployment;
}

inline std::string ReadText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
