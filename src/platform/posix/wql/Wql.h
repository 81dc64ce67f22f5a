#pragma once

// The subset of WQL the inventory speaks, over the typed instances of a provider (a recorded
// machine's dumps, or a host's own sources):
//
//   SELECT * | property {, property} FROM class [WHERE condition]
//   condition: NOT condition | condition AND condition | condition OR condition | ( condition )
//            | property (= | <> | !=) literal | property [NOT] LIKE 'pattern' | property IS [NOT] NULL
//   literal:  'text' | "text" | number | TRUE | FALSE | NULL
//
// Keywords, classes and properties compare ignoring case, and so do texts. "= NULL" and "<> NULL"
// test for NULL; any other comparison with a NULL property is false (and NOT of it true). LIKE
// patterns take % and _; a [set] is not supported. Anything outside this subset (other operators,
// ASSOCIATORS OF, REFERENCES OF, ISA, GROUP, ...) is refused with a reason, never answered.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/WmiValue.h"
#include "platform/win_types.h"

// One instance: its properties with their values.
using CWqlInstance = std::vector<std::pair<std::u16string, CWmiValue>>;

class CWqlProvider {
public:
    virtual ~CWqlProvider();
    // The instances of a class (name compared ignoring case); none for a class the provider has
    // no instances of. Every instance of a class has the same properties.
    virtual const std::vector<CWqlInstance>* Instances(const std::u16string& className) const = 0;
};

struct CWqlResult {
    static constexpr HRESULT kInvalidQuery = static_cast<HRESULT>(0x80041017);

    HRESULT status = 0;
    // The selected properties of each matching instance, in the order WMI enumerates them: by
    // name ignoring case.
    std::vector<CWqlInstance> rows;
    // Why the query was refused: a form outside the subset, or a property the class lacks.
    std::string reason;
    // True when the query uses a form this subset does not support (the caller says so loudly).
    bool unsupported = false;
};

// Names compared as WMI compares them: ignoring the case of ASCII and Latin-1 letters.
bool WqlSameName(std::u16string_view a, std::u16string_view b);

CWqlResult ExecuteWql(const std::u16string& query, const CWqlProvider& provider);
