#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <unordered_map>

#include "foundation/CWString.h"
#include "platform/win_types.h"

class CMSIWrapper;
class TiXmlElement;

// One installed product. The name is the identity; every setter ignores an empty value, so a
// field once filled only ever changes to another non-empty value.
class SoftwareItem {
public:
    SoftwareItem() = default;
    SoftwareItem(const CWString& name, const CWString& version, const CWString& installDate);

    void SetName(const CWString& value);
    void SetVersion(const CWString& value);
    void SetInstallDate(const CWString& value);
    void SetManufacturer(const CWString& value);
    void SetInstallState(const CWString& value);

    const CWString& GetName() const { return m_name; }
    const CWString& GetVersion() const { return m_version; }
    const CWString& GetInstallDate() const { return m_installDate; }
    const CWString& GetManufacturer() const { return m_manufacturer; }
    const CWString& GetInstallState() const { return m_installState; }

    // Takes each of other's fields (name, manufacturer, version, install date, install state)
    // that is not empty and differs from ours ignoring case.
    void Merge(const SoftwareItem& other);

private:
    CWString m_name;
    CWString m_version;
    CWString m_installDate;
    CWString m_manufacturer;
    CWString m_installState;
};

// One installed hot fix, printed as "<description> for Windows (<id>)" with the id as `kb`.
class HotFixItem {
public:
    HotFixItem() = default;
    // The text stays empty unless both the description and the id are non-empty.
    HotFixItem(const CWString& description, const CWString& id);

    const CWString& GetId() const { return m_id; }
    const CWString& GetText() const { return m_text; }

private:
    CWString m_id;
    CWString m_text;
};

// The installed products and hot fixes of one machine, without duplicates. Names and hot-fix
// texts are matched ignoring (ASCII) case and the first of a name wins; both lists print in the
// ordinal order of their UTF-16 code units (upper case before lower case). Lookups go through a
// case-folded index, so they do not depend on how many products are listed.
class CSoftware {
public:
    static constexpr uint32_t kDocumentCodePage = 28591;

    // The real installer functions.
    explicit CSoftware(uint32_t codePage = kDocumentCodePage);
    // Takes ownership of the installer functions given (none: the real ones).
    CSoftware(CMSIWrapper* installer, uint32_t codePage);
    virtual ~CSoftware();

    CSoftware(const CSoftware&) = delete;
    CSoftware& operator=(const CSoftware&) = delete;

    bool Contains(const SoftwareItem& item) const;
    // Lists the item unless a product of that name (ignoring case) is listed already. A blank
    // name is not a product and is refused. True when the item was listed.
    bool Add(const SoftwareItem& item);
    // The listed product whose name equals name ignoring case; none when there is none.
    SoftwareItem* Find(const CWString& name);

    bool ContainsHotFix(const HotFixItem& hotFix) const;
    // True when the hot fix was listed.
    bool AddHotFix(const CWString& description, const CWString& id);

    // Lists the Windows Installer's products, each merged into the listed product of its name
    // when there is one; true when the enumeration ran to its end.
    bool ScanMsiForSoftware();

    // Builds the `software` element (products, then hot fixes) and appends it to the machine
    // element, which owns it from then on; returns it. None without a machine element.
    TiXmlElement* WriteTo(TiXmlElement* machine) const;

    // The installer functions ScanMsiForSoftware calls (owned here).
    CMSIWrapper* GetInstaller() const { return m_installer; }

    size_t GetProductCount() const { return m_products.size(); }
    size_t GetHotFixCount() const { return m_hotFixes.size(); }

private:
    std::string ToDocumentText(const CWString& text) const;
    void LogInstallerError(UINT error, const char16_t* what, const CWString& productCode) const;
    void LogEnumerationError(UINT error) const;

    // Kept in the order they were listed (a deque keeps Find's results valid) and sorted only
    // when written: a scan may list tens of thousands of products.
    std::deque<SoftwareItem> m_products;
    std::deque<HotFixItem> m_hotFixes;
    CMSIWrapper* m_installer;
    uint32_t m_codePage;
    // Case-folded name (text) -> position in the list.
    std::unordered_map<std::u16string, size_t> m_productIndex;
    std::unordered_map<std::u16string, size_t> m_hotFixIndex;
};

// The ASCII-case-folded form used to match product names and hot-fix texts.
std::u16string HD_FoldCase(const std::u16string& text);
