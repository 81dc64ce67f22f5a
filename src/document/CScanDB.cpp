#include "document/CScanDB.h"

#include <tinyxml.h>

#include <ctime>
#include <memory>

#include "diagnostics/CDebugger.h"
#include "document/CMachine.h"
#include "platform/CClock.h"
#include "platform/CTimeWrapper.h"
#include "platform/SharedFile.h"

namespace {

const char* const kEndText = "\r\n</assetscan>";

CWString LocalRunTime(CClock& clock, CTimeWrapper& time)
{
    const std::int64_t now = clock.time();
    std::tm local{};
    if (time.localtime64_s(&local, &now) != 0)
        return CWString("000000000000");
    CWString text;
    text.Format(u"%04d%02d%02d%02d%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                local.tm_min);
    return text;
}

// The header's characters are ASCII; each becomes one byte.
std::string HeaderBytes(const CWString& header)
{
    std::string bytes;
    for (char16_t c : header.GetWideString())
        bytes += static_cast<char>(c);
    return bytes;
}

}  // namespace

CScanDB::CScanDB()
    // The device identifier joins from the agent context when it is available; until then the
    // document carries the value of a device that was never configured.
    : CScanDB(new CClock(), new CTimeWrapper(), [] { return 0; })
{
}

CScanDB::CScanDB(CClock* clock, CTimeWrapper* time, std::function<std::int32_t()> deviceId)
    : m_index(new TiXmlElement("assetscan")), m_deviceId(std::move(deviceId))
{
    std::unique_ptr<CClock> ownedClock(clock);
    std::unique_ptr<CTimeWrapper> ownedTime(time);
    m_runTime = LocalRunTime(*ownedClock, *ownedTime);
}

CScanDB::~CScanDB()
{
    delete m_index;
    Save();
}

void CScanDB::SetSaveFile(const CWString& path, bool autoscan, bool forceVMAssetProcess)
{
    Save();  // a document still open is finished first, not leaked
    m_writeFailed = false;
    const std::string narrowPath = path.GetNarrowString();
    m_document = OpenDocument(narrowPath);
    if (!m_document) {
        HD_GetDebugger().WriteW(u"CScanDB::SetSaveFile fopen w failed");
        return;
    }

    m_header.Format(u"<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>\r\n"
                    u"<assetscan runtime=\"%s\" deviceid=\"%li\" autoscan=\"%s\" agentversion=\"%hs\" "
                    u"ForceVMAssetProcess=\"%s\">\r\n",
                    m_runTime.GetWideText(), static_cast<std::int32_t>(m_deviceId ? m_deviceId() : 0),
                    autoscan ? u"true" : u"false", kAgentVersion, forceVMAssetProcess ? u"true" : u"false");
    const std::string bytes = HeaderBytes(m_header);
    if (std::fwrite(bytes.data(), 1, bytes.size(), m_document) != bytes.size() || std::ferror(m_document)) {
        m_writeFailed = true;
        HD_GetDebugger().WriteW(u"CScanDB::SetSaveFile fwrite failed");
    }
}

std::FILE* CScanDB::OpenDocument(const std::string& path)
{
    return HD_OpenSharedFile(path.c_str(), "wb");
}

namespace {
CScanDB::MachineFactory& DefaultMachineFactory()
{
    static CScanDB::MachineFactory factory;
    return factory;
}
} // namespace

void CScanDB::SetDefaultMachineFactory(MachineFactory factory) { DefaultMachineFactory() = std::move(factory); }

CMachine* CScanDB::AddMachine(const CWString& ip, const CWString& name, const CWString& domain, long& errorCode)
{
    const MachineFactory& factory = m_newMachine ? m_newMachine : DefaultMachineFactory();
    auto* machine = factory ? factory(ip, name, domain) : new CMachine(ip, name, domain, CMachine::kDocumentCodePage);
    if (!machine->GetMachine()) {
        HD_GetDebugger().WriteW(u"CScanDB::AddMachine pMachine->GetMachine()==nullptr");
        errorCode = kErrorNoMachineElement;
        delete machine;
        return nullptr;
    }
    if (!machine->HasMacAddress()) {
        HD_GetDebugger().WriteW(u"CScanDB::AddMachine pMachine->HasMacAddress()==FALSE");
        errorCode = kErrorNoMacAddress;
        delete machine;
        return nullptr;
    }
    for (const TiXmlElement* printed = m_index->FirstChildElement(); printed;
         printed = printed->NextSiblingElement()) {
        for (long i = 1; i <= 3; ++i) {
            const char* mac = printed->Attribute(("mac" + std::to_string(i)).c_str());
            if (mac && *mac && machine->ContainsMacAddress(CWString(mac))) {
                errorCode = kErrorDuplicateMacAddress;
                delete machine;
                return nullptr;
            }
        }
    }
    return machine;
}

void CScanDB::PrintMachine(CMachine* machine)
{
    if (!machine || !machine->GetMachine())
        return;
    const TiXmlElement& element = *machine->GetMachine();
    if (m_document) {
        const std::string text = PrintElement(element, 1);
        if (std::fwrite(text.data(), 1, text.size(), m_document) != text.size()) {
            m_writeFailed = true;
            HD_GetDebugger().WriteW(u"CScanDB::PrintMachine fwrite failed");
        }
    }
    auto* entry = new TiXmlElement("machine");
    for (long i = 1; i <= 3; ++i) {
        const std::string name = "mac" + std::to_string(i);
        const char* mac = element.Attribute(name.c_str());
        if (mac && *mac)
            entry->SetAttribute(name.c_str(), mac);
    }
    m_index->LinkEndChild(entry);
}

bool CScanDB::Save()
{
    if (!m_document)
        return true;
    // Buffered bytes reach the file only now: a failed flush is a failed write of the document.
    const size_t length = std::char_traits<char>::length(kEndText);
    const bool written = std::fwrite(kEndText, 1, length, m_document) == length && std::fflush(m_document) == 0;
    if (!written)
        HD_GetDebugger().WriteW(u"CScanDB::Save fwrite failed");
    // A network share or a quota may report a delayed write only here.
    const bool closed = std::fclose(m_document) == 0;
    if (!closed)
        HD_GetDebugger().WriteW(u"CScanDB::Save fclose failed");
    m_document = nullptr;
    if (!written || !closed)
        m_writeFailed = true;
    return !m_writeFailed;
}

std::string CScanDB::PrintElement(const TiXmlElement& element, int depth)
{
    // TinyXML's memory printer gives the element at depth 0 with a line break after its closing
    // tag; the document wants it at `depth`, without that break, and with CR LF. Text and
    // attribute values never hold a raw line break (the printer escapes control characters), so
    // every LF is a break between lines.
    TiXmlPrinter printer;
    printer.SetIndent("    ");
    printer.SetLineBreak("\n");
    element.Accept(&printer);
    std::string flat = printer.Str();
    if (!flat.empty() && flat.back() == '\n')
        flat.pop_back();

    const std::string indent(static_cast<size_t>(depth > 0 ? depth : 0) * 4, ' ');
    std::string out = indent;
    out.reserve(flat.size() + flat.size() / 8);
    for (char c : flat) {
        if (c == '\n') {
            out += "\r\n";
            out += indent;
        } else {
            out += c;
        }
    }
    return out;
}
