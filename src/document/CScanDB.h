#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>

#include "foundation/CWString.h"

class CClock;
class CMachine;
class CTimeWrapper;
class TiXmlElement;

// The asset document: the XML declaration, the "assetscan" root with its attributes, one machine
// element per printed machine and the closing tag. Every line ends in CR LF, on every platform;
// the document ends with "</assetscan>" and no line break. Machines that cannot be told apart by
// a MAC address are refused.
class CScanDB {
public:
    static constexpr const char* kAgentVersion = "10_12_5";
    // Why AddMachine refused a machine; the scan log's failure record carries it.
    static constexpr long kErrorNoMacAddress = 16;
    static constexpr long kErrorDuplicateMacAddress = 32;
    static constexpr long kErrorNoMachineElement = 128;

    // Stamps the run time from the local clock. The device identifier comes from the agent's
    // configuration when the document is opened.
    CScanDB();
    // The same with the caller's clock and time conversion (owned from here on) and device
    // identifier source.
    CScanDB(CClock* clock, CTimeWrapper* time, std::function<std::int32_t()> deviceId);
    virtual ~CScanDB();
    CScanDB(const CScanDB&) = delete;
    CScanDB& operator=(const CScanDB&) = delete;

    // Creates or truncates the document and writes the two header lines; it stays open. When
    // it cannot be opened nothing is written this run.
    virtual void SetSaveFile(const CWString& path, bool autoscan, bool forceVMAssetProcess);
    // A machine record for the address, or none with the reason in errorCode. The caller owns
    // the record.
    virtual CMachine* AddMachine(const CWString& ip, const CWString& name, const CWString& domain, long& errorCode);
    // How AddMachine builds a record (tests give records without the real collection steps);
    // by default a machine with the platform's objects and the inventory's steps.
    using MachineFactory = std::function<CMachine*(const CWString& ip, const CWString& name, const CWString& domain)>;
    void SetMachineFactory(MachineFactory factory) { m_newMachine = std::move(factory); }
    // The factory of every database given none of its own: a platform entry point whose machine
    // answers from other sources than the platform's objects sets it once at start-up.
    static void SetDefaultMachineFactory(MachineFactory factory);
    // Prints the machine element into the open document and remembers its MAC addresses.
    virtual void PrintMachine(CMachine* machine);
    // Writes the closing text and closes the document; nothing when it is closed already.
    // False when the document it closed is incomplete: a write, the flush or the close since
    // SetSaveFile failed (each failure was logged where it happened).
    virtual bool Save();

    const CWString& GetRunTime() const { return m_runTime; }
    const CWString& GetHeader() const { return m_header; }
    const TiXmlElement* GetMachineIndex() const { return m_index; }
    bool IsOpen() const { return m_document != nullptr; }

    // TinyXML's printing of an element at a depth (four blanks a level), every line break CR LF
    // and none after the closing tag.
    static std::string PrintElement(const TiXmlElement& element, int depth);

protected:
    // Creates or truncates the document file as a stream others may read; null when it cannot.
    virtual std::FILE* OpenDocument(const std::string& path);

private:
    MachineFactory m_newMachine;
    TiXmlElement* m_index;
    std::FILE* m_document = nullptr;
    bool m_writeFailed = false;
    CWString m_header;
    CWString m_runTime;
    std::function<std::int32_t()> m_deviceId;
};
