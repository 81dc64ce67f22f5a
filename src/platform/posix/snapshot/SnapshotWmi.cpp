#include "platform/posix/snapshot/SnapshotWmi.h"

#include <algorithm>

#include "diagnostics/CDebugger.h"
#include "platform/posix/snapshot/ExportText.h"
#include "platform/posix/wql/CimTypes.h"

namespace {

constexpr HRESULT kOk = 0;
constexpr HRESULT kFalse = 1;
constexpr HRESULT kNoMoreData = 0x40005;
constexpr HRESULT kNotImplemented = static_cast<HRESULT>(0x80004001);
constexpr HRESULT kInvalidArg = static_cast<HRESULT>(0x80070057);
constexpr HRESULT kNotFound = static_cast<HRESULT>(0x80041002);
constexpr HRESULT kInvalidNamespace = static_cast<HRESULT>(0x8004100E);
constexpr HRESULT kInvalidQueryType = static_cast<HRESULT>(0x80041018);
constexpr DWORD kPacketPrivacy = 6;

bool EndsWithIgnoringCase(std::u16string_view text, std::u16string_view suffix)
{
    return text.size() >= suffix.size() && SameName(text.substr(text.size() - suffix.size()), suffix);
}

} // namespace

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
    auto& [spelling, instances] = m_classes[FoldName(className)];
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

// ---- The client ----------------------------------------------------------------------------

class CSnapshotWbemApi : public CWbemApi {
public:
    CSnapshotWbemApi(std::shared_ptr<const CSnapshotWmi> wmi, CDebugger& log) : m_wmi(std::move(wmi)), m_log(log) {}

    HRESULT CreateLocator(Object* locator) override
    {
        *locator = Add(Kind::Locator);
        return kOk;
    }
    HRESULT ConnectServer(Object locator, String nameSpace, String, String, LONG, Object* services) override
    {
        *services = nullptr;
        if (!Is(locator, Kind::Locator) || !nameSpace)
            return kInvalidArg;
        // Any host names this machine: the recording is the machine that is asked.
        if (!EndsWithIgnoringCase(*reinterpret_cast<std::u16string*>(nameSpace), u"ROOT\\CIMV2"))
            return kInvalidNamespace;
        *services = Add(Kind::Services);
        return kOk;
    }
    HRESULT QueryAuthenticationLevel(Object proxy, DWORD* level) override
    {
        if (!Find(proxy))
            return kInvalidArg;
        *level = kPacketPrivacy;
        return kOk;
    }
    HRESULT SetProxyBlanket(Object proxy, DWORD, const Identity*) override { return Find(proxy) ? kOk : kInvalidArg; }
    HRESULT QueryUnknown(Object proxy, Object* unknown) override
    {
        *unknown = Find(proxy) ? Add(Kind::Unknown) : nullptr;
        return *unknown ? kOk : kInvalidArg;
    }
    HRESULT ExecQuery(Object services, String language, String query, LONG, Object* enumerator) override
    {
        *enumerator = nullptr;
        if (!Is(services, Kind::Services) || !language || !query)
            return kInvalidArg;
        if (!SameName(*reinterpret_cast<std::u16string*>(language), u"WQL"))
            return kInvalidQueryType;
        const std::u16string& text = *reinterpret_cast<std::u16string*>(query);
        CWqlResult result = ExecuteWql(text, *m_wmi);
        if (result.status != kOk) {
            if (result.unsupported) {
                const std::string line = "CSnapshotWbemApi::ExecQuery refused an unsupported query (" + result.reason +
                                         "): " + Utf8(text);
                m_log.Write(line.c_str());
                m_wmi->m_refusals->list.push_back(result.reason + ": " + Utf8(text));
            }
            return result.status;
        }
        *enumerator = Add(Kind::Enumerator);
        m_objects[*enumerator]->rows = std::move(result.rows);
        return kOk;
    }
    HRESULT Next(Object enumerator, LONG, Object* record, ULONG* returned) override
    {
        *record = nullptr;
        *returned = 0;
        if (!Is(enumerator, Kind::Enumerator))
            return kInvalidArg;
        Entry& entry = *m_objects[enumerator];
        if (entry.position >= entry.rows.size())
            return kFalse;
        *record = Add(Kind::Record);
        m_objects[*record]->properties = entry.rows[entry.position++];
        *returned = 1;
        return kOk;
    }
    HRESULT Get(Object object, const char16_t* name, CWmiValue* value) override
    {
        if (!Is(object, Kind::Record) || !name)
            return kInvalidArg;
        for (const auto& [property, held] : m_objects[object]->properties) {
            if (SameName(property, name)) {
                *value = held;
                return kOk;
            }
        }
        return kNotFound;
    }
    HRESULT BeginEnumeration(Object object, LONG) override
    {
        if (!Is(object, Kind::Record))
            return kInvalidArg;
        m_objects[object]->position = 0;
        return kOk;
    }
    HRESULT NextProperty(Object object, std::u16string* name, CWmiValue* value) override
    {
        if (!Is(object, Kind::Record))
            return kInvalidArg;
        Entry& entry = *m_objects[object];
        if (entry.position >= entry.properties.size())
            return kNoMoreData;
        const auto& [property, held] = entry.properties[entry.position++];
        *name = property;
        *value = held;
        return kOk;
    }
    HRESULT EndEnumeration(Object object) override { return Is(object, Kind::Record) ? kOk : kInvalidArg; }
    HRESULT GetObject(Object, String, Object* object) override
    {
        *object = nullptr;
        return kNotImplemented;
    }
    HRESULT GetMethod(Object, const char16_t*, Object* inSignature) override
    {
        *inSignature = nullptr;
        return kNotImplemented;
    }
    HRESULT SpawnInstance(Object, Object* instance) override
    {
        *instance = nullptr;
        return kNotImplemented;
    }
    HRESULT Put(Object, const char16_t*, const CWmiValue&) override { return kNotImplemented; }
    HRESULT ExecMethod(Object, String, String, Object, Object* outParams) override
    {
        if (outParams)
            *outParams = nullptr;
        return kNotImplemented;
    }
    void Release(Object object) override { m_objects.erase(object); }
    char16_t DecimalSeparator() override { return u'.'; }

private:
    enum class Kind { Locator, Services, Unknown, Enumerator, Record };
    struct Entry {
        Kind kind;
        std::vector<CWqlInstance> rows;
        CWqlInstance properties;
        std::size_t position = 0;
    };

    Object Add(Kind kind)
    {
        auto entry = std::make_unique<Entry>();
        entry->kind = kind;
        Object id = reinterpret_cast<Object>(entry.get());
        m_objects.emplace(id, std::move(entry));
        return id;
    }
    Entry* Find(Object object)
    {
        const auto found = m_objects.find(object);
        return found == m_objects.end() ? nullptr : found->second.get();
    }
    bool Is(Object object, Kind kind)
    {
        const Entry* entry = Find(object);
        return entry && entry->kind == kind;
    }

    std::shared_ptr<const CSnapshotWmi> m_wmi;
    CDebugger& m_log;
    std::map<Object, std::unique_ptr<Entry>> m_objects;
};

CWbemApi* CSnapshotWmi::NewApi(std::shared_ptr<const CSnapshotWmi> wmi, CDebugger& log)
{
    return new CSnapshotWbemApi(std::move(wmi), log);
}
