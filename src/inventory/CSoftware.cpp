#include "inventory/CSoftware.h"

#include <tinyxml.h>

#include <algorithm>
#include <vector>

#include "diagnostics/CDebugger.h"
#include "document/DocumentText.h"
#include "platform/CMSIWrapper.h"

std::u16string HD_FoldCase(const std::u16string& text)
{
    std::u16string folded(text);
    for (char16_t& c : folded) {
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
    }
    return folded;
}

namespace {

bool EqualsNoCase(const CWString& a, const CWString& b)
{
    return a.GetLength() == b.GetLength() && HD_FoldCase(a.GetWideString()) == HD_FoldCase(b.GetWideString());
}

void SetIfNotEmpty(CWString& field, const CWString& value)
{
    if (!value.IsEmpty())
        field = value;
}

void MergeField(CWString& field, const CWString& value)
{
    if (!value.IsEmpty() && !EqualsNoCase(field, value))
        field = value;
}

// The items in the ordinal order of their UTF-16 code units.
template <class Item>
std::vector<const Item*> SortedByKey(const std::deque<Item>& items, const CWString& (Item::*key)() const)
{
    std::vector<const Item*> sorted;
    sorted.reserve(items.size());
    for (const Item& item : items)
        sorted.push_back(&item);
    std::sort(sorted.begin(), sorted.end(), [key](const Item* a, const Item* b) {
        return (a->*key)().GetWideString() < (b->*key)().GetWideString();
    });
    return sorted;
}

}  // namespace

SoftwareItem::SoftwareItem(const CWString& name, const CWString& version, const CWString& installDate)
{
    SetName(name);
    SetVersion(version);
    SetInstallDate(installDate);
}

void SoftwareItem::SetName(const CWString& value) { SetIfNotEmpty(m_name, value); }
void SoftwareItem::SetVersion(const CWString& value) { SetIfNotEmpty(m_version, value); }
void SoftwareItem::SetInstallDate(const CWString& value) { SetIfNotEmpty(m_installDate, value); }
void SoftwareItem::SetManufacturer(const CWString& value) { SetIfNotEmpty(m_manufacturer, value); }
void SoftwareItem::SetInstallState(const CWString& value) { SetIfNotEmpty(m_installState, value); }

void SoftwareItem::Merge(const SoftwareItem& other)
{
    MergeField(m_name, other.m_name);
    MergeField(m_manufacturer, other.m_manufacturer);
    MergeField(m_version, other.m_version);
    MergeField(m_installDate, other.m_installDate);
    MergeField(m_installState, other.m_installState);
}

HotFixItem::HotFixItem(const CWString& description, const CWString& id) : m_id(id)
{
    if (!description.IsEmpty() && !id.IsEmpty()) {
        m_text = description;
        m_text.AppendText(u" for Windows (");
        m_text.Append(id);
        m_text.AppendChar(u')');
    }
}

CSoftware::CSoftware(uint32_t codePage) : CSoftware(nullptr, codePage) {}

CSoftware::CSoftware(CMSIWrapper* installer, uint32_t codePage)
    : m_installer(installer ? installer : new CMSIWrapper()), m_codePage(codePage)
{
}

CSoftware::~CSoftware() { delete m_installer; }

bool CSoftware::Contains(const SoftwareItem& item) const
{
    return m_productIndex.count(HD_FoldCase(item.GetName().GetWideString())) != 0;
}

bool CSoftware::Add(const SoftwareItem& item)
{
    // A product without a name would print as an empty item.
    if (item.GetName().IsBlank())
        return false;
    const std::u16string& name = item.GetName().GetWideString();
    if (!m_productIndex.try_emplace(HD_FoldCase(name), m_products.size()).second)
        return false;
    m_products.push_back(item);
    return true;
}

SoftwareItem* CSoftware::Find(const CWString& name)
{
    const auto found = m_productIndex.find(HD_FoldCase(name.GetWideString()));
    return found == m_productIndex.end() ? nullptr : &m_products[found->second];
}

bool CSoftware::ContainsHotFix(const HotFixItem& hotFix) const
{
    return m_hotFixIndex.count(HD_FoldCase(hotFix.GetText().GetWideString())) != 0;
}

bool CSoftware::AddHotFix(const CWString& description, const CWString& id)
{
    HotFixItem hotFix(description, id);
    const std::u16string& text = hotFix.GetText().GetWideString();
    if (!m_hotFixIndex.try_emplace(HD_FoldCase(text), m_hotFixes.size()).second)
        return false;
    m_hotFixes.push_back(std::move(hotFix));
    return true;
}

namespace {

// Windows Installer property names in the wrapper's wide type.
LPCWSTR Property(const char16_t* name) { return reinterpret_cast<LPCWSTR>(name); }

}  // namespace

bool CSoftware::ScanMsiForSoftware()
{
    constexpr DWORD kInfoLength = 1024;
    // A value of a million characters or more is nobody's name or version: it stays unread, with
    // its log line, rather than held in memory.
    constexpr DWORD kMaxInfoLength = 1u << 20;
    UINT result = ERROR_SUCCESS;
    for (DWORD index = 0;; ++index) {
        WCHAR code[39] = {};
        result = m_installer->MsiEnumProductsW(index, code);
        if (result != ERROR_SUCCESS)
            break;
        code[38] = 0;
        const CWString productCode(reinterpret_cast<const char16_t*>(code));
        // Reads one product property; empty when it can't be read, with a log line naming it.
        auto read = [&](const char16_t* property, const char16_t* what, CWString& value) {
            std::vector<WCHAR> buffer(kInfoLength);
            DWORD length = kInfoLength;
            UINT error = m_installer->MsiGetProductInfoW(code, Property(property), buffer.data(), &length);
            // A longer value is read whole, once more into a buffer of the length it reported.
            if (error == ERROR_MORE_DATA && length >= kInfoLength && length < kMaxInfoLength) {
                buffer.assign(std::size_t(length) + 1, 0);
                length = DWORD(buffer.size());
                error = m_installer->MsiGetProductInfoW(code, Property(property), buffer.data(), &length);
            }
            value.Clear();
            if (error != ERROR_SUCCESS) {
                LogInstallerError(error, what, productCode);
                return false;
            }
            buffer.back() = 0;
            value = CWString(reinterpret_cast<const char16_t*>(buffer.data()));
            return true;
        };
        CWString name;
        if (!read(u"InstalledProductName", u"product name", name))
            continue;
        SoftwareItem item(name, CWString(), CWString());
        CWString value;
        if (read(u"Publisher", u"publisher", value))
            item.SetManufacturer(value);
        if (read(u"VersionString", u"version", value))
            item.SetVersion(value);
        if (read(u"InstallDate", u"installdate", value) && !value.IsEmpty()) {
            value.AppendText(u"000000.000000-000");
            item.SetInstallDate(value);
        }
        item.SetInstallState(CWString(static_cast<int>(m_installer->MsiQueryProductStateW(code))));
        if (SoftwareItem* listed = Find(item.GetName()))
            listed->Merge(item);
        else
            Add(item);
    }
    if (result == ERROR_NO_MORE_ITEMS)
        return true;
    LogEnumerationError(result);
    return false;
}

void CSoftware::LogInstallerError(UINT error, const char16_t* what, const CWString& productCode) const
{
    const std::u16string message = u"MsiGetProductInfo failed when getting " + std::u16string(what) + u" for product: ";
    HD_GetDebugger().WriteErrorW(error, u"CMachine::ScanMsiForSoftware ", message.c_str(), productCode.GetWideText());
}

void CSoftware::LogEnumerationError(UINT error) const
{
    HD_GetDebugger().WriteErrorW(error, u"CMachine::ScanMsiForSoftware ", u"MsiEnumProducts failed");
}

std::string CSoftware::ToDocumentText(const CWString& text) const
{
    return HD_ToDocumentText(text, m_codePage);
}

TiXmlElement* CSoftware::WriteTo(TiXmlElement* machine) const
{
    if (!machine)
        return nullptr;
    auto* software = new TiXmlElement("software");
    for (const SoftwareItem* listed : SortedByKey(m_products, &SoftwareItem::GetName)) {
        const SoftwareItem& product = *listed;
        auto* item = new TiXmlElement("item");
        const std::pair<const char*, const CWString*> attributes[] = {
            {"Manufacturer", &product.GetManufacturer()},
            {"Version", &product.GetVersion()},
            {"InstallDate", &product.GetInstallDate()},
            {"InstallState", &product.GetInstallState()},
        };
        for (const auto& [attribute, value] : attributes) {
            if (!value->IsEmpty())
                item->SetAttribute(attribute, ToDocumentText(*value).c_str());
        }
        item->LinkEndChild(new TiXmlText(ToDocumentText(product.GetName()).c_str()));
        software->LinkEndChild(item);
    }
    for (const HotFixItem* listed : SortedByKey(m_hotFixes, &HotFixItem::GetText)) {
        const HotFixItem& hotFix = *listed;
        auto* item = new TiXmlElement("item");
        if (!hotFix.GetId().IsEmpty())
            item->SetAttribute("kb", ToDocumentText(hotFix.GetId()).c_str());
        item->LinkEndChild(new TiXmlText(ToDocumentText(hotFix.GetText()).c_str()));
        software->LinkEndChild(item);
    }
    machine->LinkEndChild(software);
    return software;
}
