#include "platform/posix/wql/WqlWbemApi.h"

#include <map>
#include <memory>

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
    return text.size() >= suffix.size() && WqlSameName(text.substr(text.size() - suffix.size()), suffix);
}

class CWqlWbemApi : public CWbemApi {
public:
    CWqlWbemApi(std::shared_ptr<const CWqlProvider> provider, CWqlRefusalSink refused)
        : m_provider(std::move(provider)), m_refused(std::move(refused))
    {
    }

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
        // Any host names this machine: the provider is the machine that is asked.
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
        if (!WqlSameName(*reinterpret_cast<std::u16string*>(language), u"WQL"))
            return kInvalidQueryType;
        const std::u16string& text = *reinterpret_cast<std::u16string*>(query);
        CWqlResult result = ExecuteWql(text, *m_provider);
        if (result.status != kOk) {
            if (result.unsupported && m_refused)
                m_refused(result.reason, text);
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
            if (WqlSameName(property, name)) {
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

    std::shared_ptr<const CWqlProvider> m_provider;
    CWqlRefusalSink m_refused;
    std::map<Object, std::unique_ptr<Entry>> m_objects;
};

} // namespace

CWbemApi* NewWqlWbemApi(std::shared_ptr<const CWqlProvider> provider, CWqlRefusalSink refused)
{
    return new CWqlWbemApi(std::move(provider), std::move(refused));
}
