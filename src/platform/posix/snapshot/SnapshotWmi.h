#pragma once

// A recorded machine's WMI: the instances of its wmic dumps, typed by the CIM schema, answered
// through the WQL subset behind CWbemApi. A class without a dump has no instances; a query the
// subset does not support fails with WBEM_E_INVALID_QUERY and a line in the debug log.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/CWbemApi.h"
#include "platform/posix/wql/Wql.h"

class CDebugger;

class CSnapshotWmi : public CWqlProvider {
public:
    // Adds the dump of one class: `wmic path <class> get [A,B,...] /format:list` output (its bytes;
    // `file` names it in errors). Lines beginning with "#" are skipped and values lose their XML
    // escapes. A value that is not of its property's type reads as NULL, and so do the class's
    // properties a dump of some of them leaves out; Notes() says so. A dump of an abstract class
    // mixes its subclasses' instances, each with its own properties (CreationClassName tells
    // them apart): an instance reads the properties only the others have as NULL. CSnapshotError
    // names the line of a malformed entry (no Property=Value shape, an instance cut off or out of
    // its class's order) and a second dump of the same class.
    void Load(const std::string& bytes, const std::string& file, const std::u16string& className);

    // What the dumps lacked or held garbled and was read as NULL, one line each, in load order.
    const std::vector<std::string>& Notes() const { return m_notes; }

    const std::vector<CWqlInstance>* Instances(const std::u16string& className) const override;
    std::vector<std::u16string> Classes() const;

    // The queries refused as outside the subset, with the reason, in the order they came.
    const std::vector<std::string>& Refusals() const { return m_refusals->list; }

    // A new client of this service, for a CWMI to own; it shares the service and logs refusals
    // to `log`.
    static CWbemApi* NewApi(std::shared_ptr<const CSnapshotWmi> wmi, CDebugger& log);

private:
    struct RefusalList {
        std::vector<std::string> list;
    };
    std::map<std::u16string, std::pair<std::u16string, std::vector<CWqlInstance>>> m_classes;  // by folded name
    std::shared_ptr<RefusalList> m_refusals = std::make_shared<RefusalList>();
    std::vector<std::string> m_notes;

};

// The class a dump's file name names: the text after the last "-" (or the whole name) before
// ".wmi"; empty for a name that does not end in ".wmi".
std::u16string DumpClassName(const std::string& fileName);
