#pragma once

// A WMI client over a provider's typed instances, as COM hands them out: any host connects to
// ROOT\CIMV2 (the provider is the machine that is asked), queries go through the WQL subset, and
// a query outside the subset fails with WBEM_E_INVALID_QUERY after the caller's sink has heard
// of it. Methods, object paths and new instances are not implemented.

#include <functional>
#include <memory>
#include <string>

#include "platform/CWbemApi.h"
#include "platform/posix/wql/Wql.h"

// Told the reason and the query text of each query refused as outside the subset.
using CWqlRefusalSink = std::function<void(const std::string& reason, const std::u16string& query)>;

// A new client, for a CWMI to own; it shares the provider.
CWbemApi* NewWqlWbemApi(std::shared_ptr<const CWqlProvider> provider, CWqlRefusalSink refused);
