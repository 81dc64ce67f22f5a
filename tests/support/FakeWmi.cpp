#include "support/FakeWmi.h"

#include <algorithm>

namespace {

using State = CFakeWmiService::State;
using Row = CFakeWmiService::Row;

constexpr HRESULT kOk = 0;
constexpr HRESULT kFalse = 1;
constexpr HRESULT kTimedOut = 0x40004;
constexpr HRESULT kNoMoreData = 0x40005;
constexpr HRESULT kNotFound = static_cast<HRESULT>(0x80041002);
constexpr HRESULT kInvalidParameter = static_cast<HRESULT>(0x80041008);
constexpr HRESULT kInvalidNamespace = static_cast<HRESULT>(0x8004100E);
constexpr HRESULT kInvalidClass = static_cast<HRESULT>(0x80041010);
constexpr HRESULT kInvalidQuery = static_cast<HRESULT>(0x80041017);
constexpr HRESULT kInvalidQueryType = static_cast<HRESULT>(0x80041018);
constexpr HRESULT kInvalidArg = static_cast<HRESULT>(0x80070057);
constexpr LONG kConnectUseMaxWait = 0x80;

std::u16string Upper(std::u16string text)
{
    for (char16_t& c : text) {
        if (c >= u'a' && c <= u'z')
            c = char16_t(c - 32);
    }
    return text;
}

bool SameName(const std::u16string& a, const std::u16string& b) { return Upper(a) == Upper(b); }

std::u16string Trim(const std::u16string& text)
{
    std::size_t begin = text.find_first_not_of(u" \t\r\n");
    if (begin == std::u16string::npos)
        return {};
    std::size_t end = text.find_last_not_of(u" \t\r\n");
    return text.substr(begin, end - begin + 1);
}

} // namespace

struct CFakeWmiService::Object {
    std::string kind;
    int references = 1;
    std::u16string nameSpace;
    std::u16string className;
    std::u16string method;
    Row row;                   // a record's properties; an instance's parameters
    std::vector<Row> rows;     // an enumerator's records
    std::size_t position = 0;  // the next record, or the next property while enumerating
    bool enumerating = false;
};

namespace {

using Object = CFakeWmiService::Object;
using FakeObject = CFakeWmiService::Object;

struct Call {
    State& state;
    const char* name;

    HRESULT Injected()
    {
        state.calls.emplace_back(name);
        auto it = state.failures.find(name);
        if (it == state.failures.end())
            return kOk;
        CFakeWmiService::Failure& failure = it->second;
        if (failure.skip > 0) {
            --failure.skip;
            return kOk;
        }
        if (failure.times == 0)
            return kOk;
        if (failure.times > 0)
            --failure.times;
        return failure.error;
    }

    Object* Find(CWbemApi::Object handle)
    {
        auto* object = reinterpret_cast<Object*>(handle);
        return state.objects.count(object) ? object : nullptr;
    }

    CWbemApi::Object Add(std::unique_ptr<Object> object)
    {
        Object* raw = object.get();
        state.objects.emplace(raw, std::move(object));
        return reinterpret_cast<CWbemApi::Object>(raw);
    }

    CWbemApi::Object Make(const std::string& kind, const Object* from = nullptr)
    {
        auto object = std::make_unique<Object>();
        object->kind = kind;
        if (from) {
            object->nameSpace = from->nameSpace;
            object->className = from->className;
            object->method = from->method;
        }
        return Add(std::move(object));
    }

    std::u16string Text(CWbemApi::String text)
    {
        auto* string = reinterpret_cast<std::u16string*>(text);
        return string && state.strings.count(string) ? *string : std::u16string();
    }
};

// The properties after SELECT and the class after FROM, both as written.
bool ParseSelect(const std::u16string& query, std::vector<std::u16string>& properties, std::u16string& className)
{
    std::u16string upper = Upper(query);
    std::size_t select = upper.find(u"SELECT ");
    std::size_t from = upper.find(u" FROM ");
    if (select != 0 || from == std::u16string::npos)
        return false;
    std::u16string list = query.substr(7, from - 7);
    std::size_t start = 0;
    while (start <= list.size()) {
        std::size_t comma = list.find(u',', start);
        std::u16string item = Trim(list.substr(start, comma == std::u16string::npos ? std::u16string::npos
                                                                                     : comma - start));
        if (!item.empty())
            properties.push_back(item);
        if (comma == std::u16string::npos)
            break;
        start = comma + 1;
    }
    std::u16string rest = Trim(query.substr(from + 6));
    className = rest.substr(0, rest.find_first_of(u" \t\r\n"));
    return !properties.empty() && !className.empty();
}

const CWmiValue* FindProperty(const Row& row, const std::u16string& name)
{
    for (const auto& [property, value] : row) {
        if (SameName(property, name))
            return &value;
    }
    return nullptr;
}

// Whether the row meets every condition of a WHERE clause; false in `valid` for a clause that is
// not a conjunction of "Name = 'text'", "Name = number" and "Name <> null".
bool MeetsConditions(const Row& row, const std::u16string& clause, bool& valid)
{
    valid = true;
    bool meets = true;
    std::u16string rest = clause;
    while (!rest.empty()) {
        const std::size_t and_ = Upper(rest).find(u" AND ");
        const std::u16string condition = Trim(rest.substr(0, and_));
        rest = and_ == std::u16string::npos ? std::u16string() : rest.substr(and_ + 5);
        const bool notNull = Upper(condition).size() > 8 &&
                             Upper(condition).compare(condition.size() - 8, 8, u" <> NULL") == 0;
        const std::size_t equals = condition.find(u'=');
        if (!notNull && equals == std::u16string::npos) {
            valid = false;
            return false;
        }
        const std::u16string name = Trim(condition.substr(0, notNull ? condition.size() - 8 : equals));
        const CWmiValue* value = FindProperty(row, name);
        std::u16string text;
        const bool hasText = value && WmiValueToText(*value, u'.', text);
        if (notNull) {
            meets = meets && value && value->type != CWmiValue::kNull && value->type != CWmiValue::kEmpty;
            continue;
        }
        std::u16string wanted = Trim(condition.substr(equals + 1));
        if (wanted.size() >= 2 && wanted.front() == u'\'' && wanted.back() == u'\'')
            wanted = wanted.substr(1, wanted.size() - 2);
        meets = meets && hasText && Upper(text) == Upper(wanted);
    }
    return meets;
}

} // namespace

CFakeWmiService::CFakeWmiService() : state(std::make_shared<State>()) { AddNamespace(u"ROOT\\CIMV2"); }

void CFakeWmiService::EvaluateWhere() { state->evaluateWhere = true; }

CWbemApi* CFakeWmiService::NewApi() const { return new CFakeWbemApi(state); }

void CFakeWmiService::AddNamespace(const std::u16string& nameSpace) { state->namespaces[Upper(nameSpace)]; }

void CFakeWmiService::AddClass(const std::u16string& className, const std::u16string& nameSpace)
{
    state->namespaces[Upper(nameSpace)][Upper(className)];
}

void CFakeWmiService::AddRow(const std::u16string& className, Row row, const std::u16string& nameSpace)
{
    state->namespaces[Upper(nameSpace)][Upper(className)].push_back(std::move(row));
}

void CFakeWmiService::SetQueryRows(const std::u16string& query, std::vector<Row> rows)
{
    state->queryRows[query] = std::move(rows);
}

void CFakeWmiService::SetMethod(const std::u16string& className, const std::u16string& method, LONG returnValue)
{
    AddClass(className);
    state->methods[Upper(className)][Upper(method)] = returnValue;
}

void CFakeWmiService::FailHost(const std::u16string& host, HRESULT error) { state->hostFailures[Upper(host)] = error; }
void CFakeWmiService::RefuseCredentials(HRESULT error) { state->credentialsResult = error; }
void CFakeWmiService::RefuseMaxWait() { state->rejectMaxWait = true; }
void CFakeWmiService::TimeOutAt(int index) { state->timeoutAt = index; }
void CFakeWmiService::SetDecimalSeparator(char16_t separator) { state->decimalSeparator = separator; }

void CFakeWmiService::Fail(const std::string& operation, HRESULT error, int skip, int times)
{
    state->failures[operation] = Failure{error, skip, times};
}

int CFakeWmiService::LiveObjects() const { return static_cast<int>(state->objects.size()); }
int CFakeWmiService::LiveStrings() const { return static_cast<int>(state->strings.size()); }
int CFakeWmiService::BadReleases() const { return state->badReleases; }
int CFakeWmiService::CallCount(const std::string& operation) const
{
    return static_cast<int>(std::count(state->calls.begin(), state->calls.end(), operation));
}

// ---- The client side -------------------------------------------------------------------

HRESULT CFakeWbemApi::CreateLocator(Object* locator)
{
    Call call{*m_state, "CreateLocator"};
    *locator = nullptr;
    if (HRESULT hr = call.Injected())
        return hr;
    *locator = call.Make("locator");
    return kOk;
}

CWbemApi::String CFakeWbemApi::AllocString(const char16_t* text)
{
    Call call{*m_state, "AllocString"};
    if (call.Injected())
        return nullptr;
    auto* string = new std::u16string(text ? text : u"");
    m_state->strings.insert(string);
    return reinterpret_cast<String>(string);
}

void CFakeWbemApi::FreeString(String text)
{
    auto* string = reinterpret_cast<std::u16string*>(text);
    if (!string)
        return;
    if (!m_state->strings.erase(string)) {
        ++m_state->badReleases;
        return;
    }
    delete string;
}

HRESULT CFakeWbemApi::ConnectServer(Object locator, String nameSpace, String user, String password,
                                    LONG securityFlags, Object* services)
{
    Call call{*m_state, "ConnectServer"};
    *services = nullptr;
    CFakeWmiService::Connect record{call.Text(nameSpace), user != nullptr, call.Text(user), password != nullptr,
                                    call.Text(password), securityFlags, kOk};
    HRESULT result = call.Injected();
    if (result == kOk && !call.Find(locator))
        result = kInvalidArg;

    std::u16string path = record.nameSpace;
    std::u16string host = u".";
    if (path.rfind(u"\\\\", 0) == 0 || path.rfind(u"//", 0) == 0) {
        std::size_t end = path.find_first_of(u"\\/", 2);
        host = path.substr(2, end == std::u16string::npos ? std::u16string::npos : end - 2);
        path = end == std::u16string::npos ? std::u16string() : path.substr(end + 1);
    }
    if (result == kOk) {
        auto hostFailure = m_state->hostFailures.find(Upper(host));
        if (hostFailure != m_state->hostFailures.end())
            result = hostFailure->second;
    }
    if (result == kOk && record.hasUser && !record.user.empty() && m_state->credentialsResult != kOk)
        result = m_state->credentialsResult;
    if (result == kOk && m_state->rejectMaxWait && (securityFlags & kConnectUseMaxWait))
        result = kInvalidParameter;
    if (result == kOk && !m_state->namespaces.count(Upper(path)))
        result = kInvalidNamespace;
    record.result = result;
    m_state->connects.push_back(record);
    if (result != kOk)
        return result;
    auto object = std::make_unique<FakeObject>();
    object->kind = "services";
    object->nameSpace = Upper(path);
    *services = call.Add(std::move(object));
    return kOk;
}

HRESULT CFakeWbemApi::QueryAuthenticationLevel(Object proxy, DWORD* authenticationLevel)
{
    Call call{*m_state, "QueryAuthenticationLevel"};
    if (HRESULT hr = call.Injected())
        return hr;
    if (!call.Find(proxy))
        return kInvalidArg;
    *authenticationLevel = m_state->authenticationLevel;
    return kOk;
}

HRESULT CFakeWbemApi::SetProxyBlanket(Object proxy, DWORD authenticationLevel, const Identity* identity)
{
    Call call{*m_state, "SetProxyBlanket"};
    FakeObject* object = call.Find(proxy);
    CFakeWmiService::Blanket blanket{object ? object->kind : "?", authenticationLevel, identity != nullptr,
                                     {}, {}, {}, 0, 0, 0};
    if (identity) {
        blanket.user = identity->user ? std::u16string(identity->user, identity->userLength) : u"";
        blanket.domain = identity->domain ? std::u16string(identity->domain, identity->domainLength) : u"";
        blanket.password = identity->password ? std::u16string(identity->password, identity->passwordLength) : u"";
        blanket.userLength = identity->userLength;
        blanket.domainLength = identity->domainLength;
        blanket.passwordLength = identity->passwordLength;
    }
    m_state->blankets.push_back(blanket);
    if (HRESULT hr = call.Injected())
        return hr;
    return object ? kOk : kInvalidArg;
}

HRESULT CFakeWbemApi::QueryUnknown(Object proxy, Object* unknown)
{
    Call call{*m_state, "QueryUnknown"};
    *unknown = nullptr;
    if (HRESULT hr = call.Injected())
        return hr;
    FakeObject* object = call.Find(proxy);
    if (!object)
        return kInvalidArg;
    *unknown = call.Make("unknown", object);
    return kOk;
}

HRESULT CFakeWbemApi::ExecQuery(Object services, String language, String query, LONG flags, Object* enumerator)
{
    (void)flags;
    Call call{*m_state, "ExecQuery"};
    *enumerator = nullptr;
    std::u16string text = call.Text(query);
    m_state->queries.push_back(text);
    if (HRESULT hr = call.Injected())
        return hr;
    FakeObject* connection = call.Find(services);
    if (!connection || connection->kind != "services")
        return kInvalidArg;
    if (!SameName(call.Text(language), u"WQL"))
        return kInvalidQueryType;

    std::vector<Row> rows;
    auto exact = m_state->queryRows.find(text);
    if (exact != m_state->queryRows.end()) {
        rows = exact->second;
    } else {
        std::vector<std::u16string> properties;
        std::u16string className;
        if (!ParseSelect(text, properties, className))
            return kInvalidQuery;
        auto& classes = m_state->namespaces[connection->nameSpace];
        auto found = classes.find(Upper(className));
        if (found == classes.end())
            return kInvalidClass;
        bool all = properties.size() == 1 && properties[0] == u"*";
        for (const Row& row : found->second) {
            Row selected;
            for (const auto& [name, value] : row) {
                bool wanted = all || std::any_of(properties.begin(), properties.end(), [&](const std::u16string& p) {
                                  return SameName(p, name);
                              });
                if (wanted)
                    selected.emplace_back(name, value);
            }
            for (const std::u16string& property : properties) {
                if (!all && !FindProperty(row, property))
                    return kInvalidQuery;
            }
            const std::size_t where = Upper(text).find(u" WHERE ");
            if (m_state->evaluateWhere && where != std::u16string::npos) {
                bool valid = true;
                const bool meets = MeetsConditions(row, text.substr(where + 7), valid);
                if (!valid)
                    return kInvalidQuery;
                if (!meets)
                    continue;
            }
            rows.push_back(std::move(selected));
        }
    }
    auto object = std::make_unique<FakeObject>();
    object->kind = "enumerator";
    object->nameSpace = connection->nameSpace;
    object->rows = std::move(rows);
    *enumerator = call.Add(std::move(object));
    return kOk;
}

HRESULT CFakeWbemApi::Next(Object enumerator, LONG timeout, Object* record, ULONG* returned)
{
    Call call{*m_state, "Next"};
    *record = nullptr;
    *returned = 0;
    m_state->nextTimeouts.push_back(timeout);
    if (HRESULT hr = call.Injected())
        return hr;
    FakeObject* query = call.Find(enumerator);
    if (!query || query->kind != "enumerator")
        return kInvalidArg;
    if (m_state->timeoutAt >= 0 && query->position == static_cast<std::size_t>(m_state->timeoutAt))
        return kTimedOut;
    if (query->position >= query->rows.size())
        return kFalse;
    auto object = std::make_unique<FakeObject>();
    object->kind = "record";
    object->row = query->rows[query->position++];
    *record = call.Add(std::move(object));
    *returned = 1;
    return kOk;
}

HRESULT CFakeWbemApi::Get(Object object, const char16_t* name, CWmiValue* value)
{
    Call call{*m_state, "Get"};
    if (HRESULT hr = call.Injected())
        return hr;
    FakeObject* target = call.Find(object);
    if (!target)
        return kInvalidArg;
    const CWmiValue* found = FindProperty(target->row, name ? name : u"");
    if (!found)
        return kNotFound;
    *value = *found;
    return kOk;
}

HRESULT CFakeWbemApi::BeginEnumeration(Object object, LONG flags)
{
    Call call{*m_state, "BeginEnumeration"};
    m_state->enumerationFlags.push_back(flags);
    if (HRESULT hr = call.Injected())
        return hr;
    FakeObject* target = call.Find(object);
    if (!target)
        return kInvalidArg;
    target->enumerating = true;
    target->position = 0;
    return kOk;
}

HRESULT CFakeWbemApi::NextProperty(Object object, std::u16string* name, CWmiValue* value)
{
    Call call{*m_state, "NextProperty"};
    if (HRESULT hr = call.Injected())
        return hr;
    FakeObject* target = call.Find(object);
    if (!target || !target->enumerating)
        return kInvalidArg;
    if (target->position >= target->row.size())
        return kNoMoreData;
    *name = target->row[target->position].first;
    *value = target->row[target->position].second;
    ++target->position;
    return kOk;
}

HRESULT CFakeWbemApi::EndEnumeration(Object object)
{
    Call call{*m_state, "EndEnumeration"};
    if (HRESULT hr = call.Injected())
        return hr;
    FakeObject* target = call.Find(object);
    if (!target)
        return kInvalidArg;
    target->enumerating = false;
    return kOk;
}

HRESULT CFakeWbemApi::GetObject(Object services, String path, Object* object)
{
    Call call{*m_state, "GetObject"};
    *object = nullptr;
    if (HRESULT hr = call.Injected())
        return hr;
    FakeObject* connection = call.Find(services);
    if (!connection || connection->kind != "services")
        return kInvalidArg;
    std::u16string className = Upper(call.Text(path));
    auto& classes = m_state->namespaces[connection->nameSpace];
    if (!classes.count(className))
        return kNotFound;
    auto result = std::make_unique<FakeObject>();
    result->kind = "class";
    result->nameSpace = connection->nameSpace;
    result->className = className;
    *object = call.Add(std::move(result));
    return kOk;
}

HRESULT CFakeWbemApi::GetMethod(Object objectClass, const char16_t* name, Object* inSignature)
{
    Call call{*m_state, "GetMethod"};
    *inSignature = nullptr;
    if (HRESULT hr = call.Injected())
        return hr;
    FakeObject* target = call.Find(objectClass);
    if (!target || target->kind != "class")
        return kInvalidArg;
    auto methods = m_state->methods.find(target->className);
    std::u16string method = Upper(name ? name : u"");
    if (methods == m_state->methods.end() || !methods->second.count(method))
        return kNotFound;
    auto result = std::make_unique<FakeObject>();
    result->kind = "signature";
    result->nameSpace = target->nameSpace;
    result->className = target->className;
    result->method = method;
    *inSignature = call.Add(std::move(result));
    return kOk;
}

HRESULT CFakeWbemApi::SpawnInstance(Object objectClass, Object* instance)
{
    Call call{*m_state, "SpawnInstance"};
    *instance = nullptr;
    if (HRESULT hr = call.Injected())
        return hr;
    FakeObject* target = call.Find(objectClass);
    if (!target)
        return kInvalidArg;
    *instance = call.Make("instance", target);
    return kOk;
}

HRESULT CFakeWbemApi::Put(Object object, const char16_t* name, const CWmiValue& value)
{
    Call call{*m_state, "Put"};
    if (HRESULT hr = call.Injected())
        return hr;
    FakeObject* target = call.Find(object);
    if (!target)
        return kInvalidArg;
    target->row.emplace_back(name ? name : u"", value);
    return kOk;
}

HRESULT CFakeWbemApi::ExecMethod(Object services, String objectPath, String method, Object inParams,
                                 Object* outParams)
{
    Call call{*m_state, "ExecMethod"};
    if (outParams)
        *outParams = nullptr;
    FakeObject* parameters = call.Find(inParams);
    m_state->methodCalls.push_back({call.Text(objectPath), call.Text(method), parameters ? parameters->row : Row()});
    if (HRESULT hr = call.Injected())
        return hr;
    if (!call.Find(services))
        return kInvalidArg;
    auto methods = m_state->methods.find(Upper(call.Text(objectPath)));
    if (methods == m_state->methods.end() || !methods->second.count(Upper(call.Text(method))))
        return kNotFound;
    if (outParams) {
        auto result = std::make_unique<FakeObject>();
        result->kind = "output";
        result->row.emplace_back(u"ReturnValue",
                                 CWmiValue::Integer(CWmiValue::kI4, methods->second[Upper(call.Text(method))]));
        *outParams = call.Add(std::move(result));
    }
    return kOk;
}

void CFakeWbemApi::Release(Object object)
{
    auto* target = reinterpret_cast<CFakeWmiService::Object*>(object);
    auto it = m_state->objects.find(target);
    if (it == m_state->objects.end()) {
        ++m_state->badReleases;
        return;
    }
    if (--target->references == 0)
        m_state->objects.erase(it);
}

char16_t CFakeWbemApi::DecimalSeparator() { return m_state->decimalSeparator; }
