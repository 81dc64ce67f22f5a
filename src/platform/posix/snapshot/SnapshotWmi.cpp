#include "platform/posix/snapshot/SnapshotWmi.h"

#include <algorithm>

#include "diagnostics/CDebugger.h"
#include "platform/posix/snapshot/ExportText.h"
#include "platform/posix/wql/CimTypes.h"
#include "platform/posix/wql/WqlWbemApi.h"

std::u16string DumpClassName(const std::string& fileName)
{
    const std::string suffix = ".wmi";
    if (fileName.size() <= suffix.size() || fileName.compare(fileName.size() - suffix.size(), suffix.size(), suffix))
        return {};
    const std::string stem = fileName.substr(0, fileName.size() - suffix.size());
    const std::size_t dash = stem.rfind('-');
    return Utf16(dash == std::string::npos ? stem : stem.substr(dash + 1));
}

void CSnapshotWmi::Load(const std::string& bytes, const std::string& file, const std::u16string& className)
{
    auto& entry = m_classes[FoldName(className)];
    std::u16string& spelling = entry.first;
    std::vector<CWqlInstance>& instances = entry.second;
    if (!spelling.empty())
        throw CSnapshotError(file, 0, "a second dump of the class " + Utf8(className));
    spelling = className;
    const std::vector<std::u16string> lines = ExportLines(bytes);
    std::vector<std::u16string> names;  // every property of the class, in the dump's order
    CWqlInstance instance;
    auto finish = [&] {
        if (!instance.empty())
            instances.push_back(std::move(instance));
        instance.clear();
    };
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::u16string& line = lines[i];
        if (line.empty()) {
            finish();
            continue;
        }
        const std::size_t equals = line.find(u'=');
        const std::u16string name = line.substr(0, equals);
        const bool nameOk = equals != std::u16string::npos && !name.empty() &&
                            std::all_of(name.begin(), name.end(), [](char16_t c) {
                                return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') ||
                                       (c >= u'0' && c <= u'9') || c == u'_';
                            });
        if (!nameOk)
            throw CSnapshotError(file, int(i + 1), "not a Property=Value line");
        const std::u16string text = line.substr(equals + 1);
        CWmiValue value;
        if (const auto type = CimTypeOf(className, name)) {
            if (!CimValueFromText(*type, text, value))
                throw CSnapshotError(file, int(i + 1), "\"" + Utf8(text) + "\" is no value of the type of " + Utf8(name));
        } else {
            value = UntypedValueFromText(text);
        }
        if (std::any_of(instance.begin(), instance.end(), [&](const auto& entry) { return SameName(entry.first, name); }))
            throw CSnapshotError(file, int(i + 1), "the property " + Utf8(name) + " twice in one instance");
        if (std::none_of(names.begin(), names.end(), [&](const std::u16string& known) { return SameName(known, name); }))
            names.push_back(name);
        instance.emplace_back(name, std::move(value));
    }
    finish();
    // Every instance has every property of the class; one a dump leaves out is NULL.
    for (CWqlInstance& each : instances) {
        for (const std::u16string& name : names) {
            if (std::none_of(each.begin(), each.end(), [&](const auto& entry) { return SameName(entry.first, name); }))
                each.emplace_back(name, CWmiValue::Null());
        }
    }
}

const std::vector<CWqlInstance>* CSnapshotWmi::Instances(const std::u16string& className) const
{
    const auto found = m_classes.find(FoldName(className));
    return found == m_classes.end() ? nullptr : &found->second.second;
}

std::vector<std::u16string> CSnapshotWmi::Classes() const
{
    std::vector<std::u16string> names;
    for (const auto& [folded, entry] : m_classes)
        names.push_back(entry.first);
    return names;
}

CWbemApi* CSnapshotWmi::NewApi(std::shared_ptr<const CSnapshotWmi> wmi, CDebugger& log)
{
    auto refusals = wmi->m_refusals;
    return NewWqlWbemApi(wmi, [refusals, &log](const std::string& reason, const std::u16string& query) {
        const std::string line = "CSnapshotWbemApi::ExecQuery refused an unsupported query (" + reason + "): " + Utf8(query);
        log.Write(line.c_str());
        refusals->list.push_back(reason + ": " + Utf8(query));
    });
}
