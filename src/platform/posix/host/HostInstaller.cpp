#include "platform/posix/host/HostInstaller.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "diagnostics/CDebugger.h"
#include "foundation/CodePages.h"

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
    std::ifstream file(statusPath, std::ios::binary);
    if (!file) {
        log.Write("CHostInstaller cannot read ", statusPath.c_str());
        return {};
    }
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::vector<CHostInstaller::Product> products;
    for (const DpkgPackage& package : ParseDpkgStatus(text)) {
        CHostInstaller::Product product{Wide(package.name), Wide(package.version), Wide(package.maintainer), {}};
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

CHostInstaller::CHostInstaller(const std::string& root, CDebugger& log) : m_products(ReadDpkgProducts(root, log)) {}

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
