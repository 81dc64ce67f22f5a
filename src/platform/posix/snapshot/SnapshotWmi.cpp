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

namespace {

// wmic's list format passes values through an XSL transform that writes them as XML text; a bare
// "&" (from dumps made another way) stays as it is.
std::u16string DecodeEntities(const std::u16string& text)
{
    static const std::pair<std::u16string_view, char16_t> kEntities[] = {
        {u"&amp;", u'&'}, {u"&lt;", u'<'}, {u"&gt;", u'>'}, {u"&quot;", u'"'}, {u"&apos;", u'\''}};
    if (text.find(u'&') == std::u16string::npos)
        return text;
    std::u16string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        bool decoded = false;
        if (text[i] == u'&') {
            for (const auto& [entity, c] : kEntities) {
                if (std::u16string_view(text).substr(i, entity.size()) == entity) {
                    out += c;
                    i += entity.size() - 1;
                    decoded = true;
                    break;
                }
            }
        }
        if (!decoded)
            out += text[i];
    }
    return out;
}

// After an array's elements are split at their literal quotes: a quote inside one is "&quot;".
void DecodeTexts(CWmiValue& value)
{
    if (value.type == CWmiValue::kBstr && !value.isArray)
        value.text = DecodeEntities(value.text);
    for (CWmiValue& element : value.elements)
        DecodeTexts(element);
}

std::string Joined(const std::vector<std::u16string>& names)
{
    std::string out;
    for (const std::u16string& name : names)
        out += (out.empty() ? "" : ", ") + Utf8(name);
    return out;
}

} // namespace

void CSnapshotWmi::Load(const std::string& bytes, const std::string& file, const std::u16string& className)
{
    auto& entry = m_classes[FoldName(className)];
    std::u16string& spelling = entry.first;
    std::vector<CWqlInstance>& instances = entry.second;
    if (!spelling.empty())
        throw CSnapshotError(file, 0, "a second dump of the class " + Utf8(className));
    spelling = className;
    const std::vector<std::u16string> lines = ExportLines(bytes);
    std::vector<std::u16string> names;  // the class's properties in the dump's order, from its first instance
    CWqlInstance instance;
    int instanceLine = 0;  // the line after the instance's last property
    // wmic writes every property of every instance in one order: an instance that differs was cut.
    auto finish = [&] {
        if (instance.empty())
            return;
        if (instances.empty()) {
            for (const auto& property : instance)
                names.push_back(property.first);
        } else if (instance.size() < names.size()) {
            throw CSnapshotError(file, instanceLine, "an instance cut off after " + std::to_string(instance.size()) +
                                                         " of the class's " + std::to_string(names.size()) +
                                                         " properties");
        }
        instances.push_back(std::move(instance));
        instance.clear();
    };
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::u16string& line = lines[i];
        const int number = int(i + 1);
        if (!line.empty() && line[0] == u'#')
            continue;  // a note the collector added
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
            throw CSnapshotError(file, number, "not a Property=Value line");
        if (std::any_of(instance.begin(), instance.end(), [&](const auto& entry) { return SameName(entry.first, name); }))
            throw CSnapshotError(file, number, "the property " + Utf8(name) + " twice in one instance");
        if (!instances.empty() && (instance.size() >= names.size() || !SameName(names[instance.size()], name))) {
            throw CSnapshotError(file, number, "the property " + Utf8(name) + " where the class's first instance has " +
                                                   (instance.size() < names.size() ? Utf8(names[instance.size()])
                                                                                   : std::string("no more")));
        }
        const std::u16string text = line.substr(equals + 1);
        CWmiValue value;
        if (const auto type = CimTypeOf(className, name)) {
            // One cut or garbled value costs that value, not the machine.
            if (!CimValueFromText(*type, text, value)) {
                value = CWmiValue::Null();
                m_notes.push_back(file + ":" + std::to_string(number) + ": " + Utf8(name) +
                                  " is no value of its type; read as NULL");
            }
        } else {
            value = UntypedValueFromText(text);
        }
        DecodeTexts(value);
        instance.emplace_back(name, std::move(value));
        instanceLine = number + 1;
    }
    finish();
    // A dump of some of the properties (wmic ... get A,B): those of the class it leaves out are NULL.
    std::vector<std::u16string> missing;
    for (const std::u16string& property : CimClassProperties(className)) {
        if (std::none_of(names.begin(), names.end(), [&](const std::u16string& name) { return SameName(name, property); }))
            missing.push_back(property);
    }
    if (!missing.empty() && !instances.empty()) {
        for (CWqlInstance& each : instances) {
            for (const std::u16string& property : missing)
                each.emplace_back(property, CWmiValue::Null());
        }
        m_notes.push_back(file + ": the dump of " + Utf8(className) + " lacks " + Joined(missing) + "; read as NULL");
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
