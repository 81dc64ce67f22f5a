// The machine element printed from names and values that come from outside (registry, WMI,
// installer): whatever they hold, the document stays well-formed XML 1.0 for a strict parser.
#include <expat.h>
#include <fuzzer/FuzzedDataProvider.h>
#include <tinyxml.h>

#include <cstdio>
#include <string>

#include "document/CMachine.h"
#include "document/CScanDB.h"
#include "fuzz/FuzzCheck.h"
#include "inventory/CComms.h"

namespace {

// A remote address whose MAC lookup finds nothing: no network traffic, no platform state.
class NoComms : public CComms {
public:
    bool GetMacAddress(CWString&, const CWString&) override { return false; }
    bool NTGetMacAddress(CWString&, const CWString&) override { return false; }
};

// Element and attribute names are the program's own; only their values come from outside.
const char* const kAttributes[] = {"Name", "Domain", "OS", "Version", "ProductKey", "Manufacturer", "Model",
                                   "SerialNumber", "UserName"};
const char* const kProperties[] = {"Name", "Caption", "Description", "Manufacturer", "SerialNumber", "Size"};

CWString Text(FuzzedDataProvider& input)
{
    const std::string bytes = input.ConsumeRandomLengthString(input.ConsumeBool() ? 40 : 4000);
    return CWString(Utf16FromBytes(bytes));
}

bool WellFormed(const std::string& document, std::string& error)
{
    XML_Parser parser = XML_ParserCreate(nullptr);
    const bool ok = XML_Parse(parser, document.data(), static_cast<int>(document.size()), 1) == XML_STATUS_OK;
    if (!ok) {
        error = std::string(XML_ErrorString(XML_GetErrorCode(parser))) + " at line " +
                std::to_string(XML_GetCurrentLineNumber(parser)) + ", column " +
                std::to_string(XML_GetCurrentColumnNumber(parser));
    }
    XML_ParserFree(parser);
    return ok;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    CMachine machine(CWString("10.1.2.3"), CWString(), CWString(), CMachine::kDocumentCodePage, nullptr, nullptr,
                     nullptr, nullptr, nullptr, new NoComms);
    FUZZ_CHECK(machine.GetMachine() != nullptr);
    while (input.remaining_bytes() > 0) {
        switch (input.ConsumeIntegralInRange(0, 3)) {
        case 0:
            machine.SetMachineAttribute(CWString(input.PickValueInArray(kAttributes)), Text(input));
            break;
        case 1:
            machine.AddHardwareItem(Text(input), input.ConsumeIntegral<long>());
            break;
        case 2:
            machine.AddItemProperty(CWString(input.PickValueInArray(kProperties)), Text(input));
            break;
        default: {
            SoftwareItem item(Text(input), Text(input), Text(input));
            item.SetManufacturer(Text(input));
            item.SetInstallState(Text(input));
            machine.GetSoftwareList().Add(item);
            machine.GetSoftwareList().AddHotFix(Text(input), Text(input));
            break;
        }
        }
    }
    machine.GetSoftwareList().WriteTo(machine.GetMachine());

    const std::string document = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>\r\n<assetscan>\r\n" +
                                 CScanDB::PrintElement(*machine.GetMachine(), 1) + "\r\n</assetscan>";
    std::string error;
    if (!WellFormed(document, error)) {
        std::fprintf(stderr, "not well-formed: %s\n", error.c_str());
        FUZZ_CHECK(!"the document is well-formed XML 1.0");
    }
    return 0;
}
