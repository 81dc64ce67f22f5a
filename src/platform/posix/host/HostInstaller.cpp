#include "platform/posix/host/HostInstaller.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <exception>
#include <filesystem>
#include <iterator>

#include "diagnostics/CDebugger.h"
#include "foundation/CodePages.h"
#include "platform/posix/host/HostFiles.h"
#include "platform/posix/host/HostFlatpaks.h"
#include "platform/posix/host/HostSnaps.h"

namespace fs = std::filesystem;

namespace {

std::u16string Wide(std::string_view utf8)
{
    std::u16string out;
    HD_PortableMultiByteToWide(HD_CP_UTF8, utf8, false, out);
    return out;
}

// {00000000-0000-0000-0000-<index>}: 38 characters, as the seam's buffer of 39 expects.
std::u16string ProductCode(std::size_t index)
{
    char text[40];
    std::snprintf(text, sizeof text, "{00000000-0000-0000-0000-%012zX}", index);
    return Wide(text);
}

bool Same(const char16_t* a, const char16_t* b)
{
    for (; *a && *b; ++a, ++b) {
        const char16_t x = (*a >= u'A' && *a <= u'Z') ? char16_t(*a + 32) : *a;
        const char16_t y = (*b >= u'A' && *b <= u'Z') ? char16_t(*b + 32) : *b;
        if (x != y)
            return false;
    }
    return *a == *b;
}

std::u16string LocalDate(std::time_t time)
{
    std::tm fields{};
    localtime_r(&time, &fields);
    char text[16];
    std::snprintf(text, sizeof text, "%04d%02d%02d", fields.tm_year + 1900, fields.tm_mon + 1, fields.tm_mday);
    return Wide(text);
}

} // namespace

std::vector<CHostInstaller::Product> ReadDpkgProducts(const std::string& root, CDebugger& log)
{
    const fs::path base = fs::path(root.empty() ? "/" : root) / "var/lib/dpkg";
    const fs::path statusPath = base / "status";
    const HostFile file = ReadHostFile(statusPath.string(), kPackageDatabaseLimit);
    if (!file.text) {
        log.Write("CHostInstaller cannot read ", statusPath.c_str(), ": ", file.reason.c_str());
        return {};
    }
    std::string_view text = *file.text;
    if (file.truncated) {
        log.Write("CHostInstaller read only the first ", std::to_string(kPackageDatabaseLimit).c_str(), " bytes of ",
                  statusPath.c_str());
        text = text.substr(0, text.rfind("\n\n") + 1);  // no package cut in half
    }
    std::vector<CHostInstaller::Product> products;
    const std::vector<DpkgPackage> packages = ParseDpkgStatus(text);
    const std::string native = NativeArchitecture(packages);
    for (const DpkgPackage& package : packages) {
        CHostInstaller::Product product{Wide(DpkgListName(package, native)), Wide(package.version),
                                        Wide(package.maintainer), {}};
        // Packages of more than one architecture name their list with the architecture.
        for (const std::string& list : {package.name + ".list", package.name + ":" + package.architecture + ".list"}) {
            struct stat info{};
            if (::stat((base / "info" / list).c_str(), &info) == 0) {
                product.installDate = LocalDate(info.st_mtim.tv_sec);
                break;
            }
        }
        products.push_back(std::move(product));
    }
    return products;
}

extern char** environ;

std::vector<CHostInstaller::Product> ReadRpmProducts(const std::string& root, CDebugger& log, int timeoutMs)
{
    // The arguments go to rpm as they are, never through a shell.
    std::vector<std::string> arguments = {"rpm", "-qa", "--qf", kRpmQueryFormat};
    if (!root.empty() && root != "/") {
        arguments.push_back("--root");
        arguments.push_back(root);
    }
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    pid_t child = 0;
    const int spawned = posix_spawnp(&child, "rpm", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (spawned != 0) {
        close(out[0]);
        // Beside a Debian database, rpm is not expected: its absence is no news.
        std::error_code error;
        if (!fs::exists(fs::path(root.empty() ? "/" : root) / "var/lib/dpkg/status", error))
            log.Write("CHostInstaller rpm is not installed");
        return {};
    }
    // rpm's answer within a time and a size: a stale database lock can hold rpm for ever.
    std::string text;
    const char* cut = nullptr;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (char buffer[65536];;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd ready{out[0], POLLIN, 0};
        const int polled = left.count() > 0 ? poll(&ready, 1, int(left.count())) : 0;
        if (polled < 0 && errno == EINTR)
            continue;
        if (polled <= 0) {
            cut = polled == 0 ? "did not answer in time" : "could not be read";
            break;
        }
        const ssize_t got = read(out[0], buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        if (text.size() + std::size_t(got) > kPackageDatabaseLimit) {
            cut = "answered too much";
            break;
        }
        text.append(buffer, std::size_t(got));
    }
    close(out[0]);
    if (cut)
        kill(child, SIGKILL);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (cut) {
        log.Write("CHostInstaller rpm -qa ", cut);
        return {};
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        log.Write("CHostInstaller rpm -qa failed");
        return {};
    }
    std::vector<CHostInstaller::Product> products;
    for (const RpmPackage& package : ParseRpmQuery(text))
        products.push_back({Wide(package.name), Wide(package.version), Wide(package.vendor),
                            package.installTime ? LocalDate(std::time_t(package.installTime)) : std::u16string()});
    return products;
}

namespace {

// A database that fails in an unforeseen way costs its own products, never the inventory.
template <typename Reader>
std::vector<CHostInstaller::Product> Guarded(CDebugger& log, const char* what, Reader reader)
{
    try {
        return reader();
    } catch (const std::exception& exception) {
        log.Write("CHostInstaller ", what, " failed: ", exception.what());
    } catch (...) {
        log.Write("CHostInstaller ", what, " failed");
    }
    return {};
}

} // namespace

CHostInstaller::CHostInstaller(const std::string& root, CDebugger& log)
    : m_products(Guarded(log, "dpkg", [&] { return ReadDpkgProducts(root, log); }))
{
    std::vector<Product> rpm = Guarded(log, "rpm", [&] { return ReadRpmProducts(root, log); });
    m_products.insert(m_products.end(), std::make_move_iterator(rpm.begin()), std::make_move_iterator(rpm.end()));
    AddAppProducts(root, log);
}

void CHostInstaller::AddAppProducts(const std::string& root, CDebugger& log)
{
    for (auto* reader : {&ReadSnapProducts, &ReadFlatpakProducts}) {
        std::vector<Product> apps = Guarded(log, reader == &ReadSnapProducts ? "snaps" : "flatpaks",
                                            [&] { return reader(root, log); });
        m_products.insert(m_products.end(), std::make_move_iterator(apps.begin()), std::make_move_iterator(apps.end()));
    }
}

const CHostInstaller::Product* CHostInstaller::Find(LPCWSTR product) const
{
    if (!product)
        return nullptr;
    unsigned long long index = 0;
    std::string narrow;
    HD_PortableWideToMultiByte(HD_CP_UTF8, product, '?', narrow);
    if (std::sscanf(narrow.c_str(), "{00000000-0000-0000-0000-%12llX}", &index) != 1 || index >= m_products.size() ||
        ProductCode(std::size_t(index)) != product)
        return nullptr;
    return &m_products[std::size_t(index)];
}

UINT CHostInstaller::MsiEnumProductsW(DWORD index, LPWSTR productBuffer)
{
    if (!productBuffer)
        return ERROR_INVALID_PARAMETER;
    if (index >= m_products.size())
        return ERROR_NO_MORE_ITEMS;
    const std::u16string code = ProductCode(index);
    std::memcpy(productBuffer, code.c_str(), (code.size() + 1) * sizeof(char16_t));
    return ERROR_SUCCESS;
}

UINT CHostInstaller::MsiGetProductInfoW(LPCWSTR product, LPCWSTR property, LPWSTR value, LPDWORD valueLength)
{
    const Product* found = Find(product);
    if (!found)
        return ERROR_UNKNOWN_PRODUCT;
    const std::u16string* text = nullptr;
    if (property && Same(property, u"InstalledProductName"))
        text = &found->name;
    else if (property && Same(property, u"VersionString"))
        text = &found->version;
    else if (property && Same(property, u"Publisher"))
        text = &found->publisher;
    else if (property && Same(property, u"InstallDate"))
        text = &found->installDate;
    if (!text)
        return ERROR_UNKNOWN_PROPERTY;
    if (!valueLength)
        return ERROR_INVALID_PARAMETER;
    if (!value || *valueLength <= text->size()) {
        *valueLength = DWORD(text->size());
        return value ? UINT(ERROR_MORE_DATA) : UINT(ERROR_SUCCESS);
    }
    std::memcpy(value, text->c_str(), (text->size() + 1) * sizeof(char16_t));
    *valueLength = DWORD(text->size());
    return ERROR_SUCCESS;
}

INSTALLSTATE CHostInstaller::MsiQueryProductStateW(LPCWSTR product)
{
    return Find(product) ? INSTALLSTATE_DEFAULT : INSTALLSTATE_UNKNOWN;
}
