#include "platform/posix/snapshot/SnapshotWmi.h"

#include <algorithm>
#include <map>
#include <optional>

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
    // wmic writes every property of every instance of a class in one order: an instance that
    // differs was cut. A dump of an abstract class (wmic path CIM_LogicalDevice) mixes the
    // instances of its subclasses, each with its own properties; such a dump's first instance
    // names another class as its CreationClassName. There an instance is held to the order of
    // the first instance of its own subclass; in the dump of one class, to the first instance's.
    struct Order {
        std::u16string subclass;
        std::vector<std::u16string> names;
    };
    std::vector<Order> orders;  // the first instance's, then in a mixed dump one per other subclass
    std::vector<std::u16string> names;  // every property of the dump, in the order first met
    bool mixed = false;
    CWqlInstance instance;
    std::vector<int> propertyLines;  // the line of each property of the instance
    int instanceLine = 0;  // the line after the instance's last property
    auto subclassOf = [](const CWqlInstance& each) -> std::optional<std::u16string> {
        for (const auto& [name, value] : each) {
            if (SameName(name, u"CreationClassName"))
                return value.type == CWmiValue::kBstr && !value.isArray ? value.text : std::u16string();
        }
        return std::nullopt;
    };
    auto finish = [&] {
        if (instance.empty())
            return;
        const std::optional<std::u16string> subclass = subclassOf(instance);
        if (orders.empty())
            mixed = subclass && !SameName(*subclass, className);
        const Order* order = orders.empty() ? nullptr : &orders.front();
        if (order && mixed && subclass) {
            const auto own = std::find_if(orders.begin(), orders.end(),
                                          [&](const Order& each) { return SameName(each.subclass, *subclass); });
            order = own != orders.end() ? &*own : nullptr;
        }
        if (!order) {
            orders.push_back({subclass.value_or(std::u16string()), {}});
            for (const auto& property : instance) {
                orders.back().names.push_back(property.first);
                if (std::none_of(names.begin(), names.end(),
                                 [&](const std::u16string& name) { return SameName(name, property.first); }))
                    names.push_back(property.first);
            }
        } else {
            const std::string whose = order == &orders.front()
                                          ? "the class's first instance"
                                          : "the first " + Utf8(order->subclass) + " instance";
            const std::vector<std::u16string>& expected = order->names;
            for (std::size_t k = 0; k < instance.size(); ++k) {
                if (k >= expected.size() || !SameName(expected[k], instance[k].first)) {
                    throw CSnapshotError(file, propertyLines[k],
                                         "the property " + Utf8(instance[k].first) + " where " + whose + " has " +
                                             (k < expected.size() ? Utf8(expected[k]) : std::string("no more")));
                }
            }
            if (instance.size() < expected.size()) {
                throw CSnapshotError(file, instanceLine, "an instance cut off after " + std::to_string(instance.size()) +
                                                             " of the class's " + std::to_string(expected.size()) +
                                                             " properties");
            }
        }
        instances.push_back(std::move(instance));
        instance.clear();
        propertyLines.clear();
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
        propertyLines.push_back(number);
        instanceLine = number + 1;
    }
    finish();
    // Every instance answers each property of the dump: one of another subclass reads as NULL.
    if (orders.size() > 1) {
        // By folded name: a dump of all devices has hundreds of instances and properties.
        std::map<std::u16string, std::size_t> position;
        for (std::size_t k = 0; k < names.size(); ++k)
            position.emplace(FoldName(names[k]), k);
        for (CWqlInstance& each : instances) {
            std::vector<bool> present(names.size());
            for (const auto& entry : each)
                present[position.at(FoldName(entry.first))] = true;
            for (std::size_t k = 0; k < names.size(); ++k) {
                if (!present[k])
                    each.emplace_back(names[k], CWmiValue::Null());
            }
        }
        m_notes.push_back(file + ": the dump of " + Utf8(className) + " mixes " + std::to_string(orders.size()) +
                          " classes; the properties of one that another lacks read as NULL there");
    }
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
