#pragma once

// The installed packages of this Linux host behind the installer seam, so that the software
// list merges and orders them as it does Windows Installer products: Debian's package database
// below a root directory, then RPM's where rpm is installed, then the snaps (HostSnaps.h) and
// flatpak apps (HostFlatpaks.h). Each package is a product whose code is made up from its
// position; name, version (VersionString), maintainer or vendor (Publisher) and its install date
// (InstallDate, yyyymmdd local time) are its properties; its state is "installed". A database
// that is missing or unreadable holds no products and says so once in the debug log.

#include <string>
#include <vector>

#include "platform/CMSIWrapper.h"
#include "platform/posix/host/HostText.h"

class CDebugger;

class CHostInstaller : public CMSIWrapper {
public:
    struct Product {
        std::u16string name;
        std::u16string version;
        std::u16string publisher;
        std::u16string installDate;
    };

    CHostInstaller(const std::string& root, CDebugger& log);
    explicit CHostInstaller(std::vector<Product> products) : m_products(std::move(products)) {}

    UINT MsiEnumProductsW(DWORD index, LPWSTR productBuffer) override;
    UINT MsiGetProductInfoW(LPCWSTR product, LPCWSTR property, LPWSTR value, LPDWORD valueLength) override;
    INSTALLSTATE MsiQueryProductStateW(LPCWSTR product) override;

    const std::vector<Product>& Products() const { return m_products; }

private:
    // The snaps and flatpak apps after the packages: apps installed beside the package manager.
    void AddAppProducts(const std::string& root, CDebugger& log);
    const Product* Find(LPCWSTR product) const;

    std::vector<Product> m_products;
};

// The products of Debian's database: the installed packages of /var/lib/dpkg/status with the
// local date of their /var/lib/dpkg/info/<package>[:<architecture>].list.
std::vector<CHostInstaller::Product> ReadDpkgProducts(const std::string& root, CDebugger& log);

// The packages `rpm -qa` lists (with --root for another root than "/"): vendor as publisher, the
// local date of the install time; none, with a line in the debug log, without rpm, when it fails,
// or when it does not answer within the time.
std::vector<CHostInstaller::Product> ReadRpmProducts(const std::string& root, CDebugger& log, int timeoutMs = 120000);
