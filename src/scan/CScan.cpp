#include "scan/CScan.h"

#include <string>

#include "diagnostics/CDebugger.h"
#include "foundation/MD5.h"
#include "foundation/TextPlatform.h"

namespace {

const char16_t kRunTimePrefix[] = u"<assetscan runtime=\"";
const char16_t kRunTimeMask[] = u"XXXXXXXXXXXX";
const char16_t kBootTimePrefix[] = u" LastBootUpTime=\"";
const char16_t kBootTimeMask[] = u"XXXXXXXXXXXXXX.XXXXXX+XXX";

}  // namespace

bool CScan::GetMD5OfUploadFile(const char* path, CWString& hash)
{
    CDebugger& log = HD_GetDebugger();
    std::string bytes;
    if (path == nullptr || !HD_ReadWholeFile(path, bytes))
        bytes.clear();
    // The text ends at the first NUL byte; the conversion stops there.
    CWString text(bytes.c_str());
    if (text.IsEmpty()) {
        log.WriteVerboseW(u"CScan::GetMD5OfUploadFile - assetscan file is empty, cant get md5");
        return false;
    }

    if (!text.OverwriteAfter(CWString(kRunTimePrefix), CWString(kRunTimeMask)))
        log.WriteW(u"CScan::GetMD5OfUploadFile - failed to overwrite runtime, may upload duplicate asset data");
    const bool bootTimeMasked = text.OverwriteAfter(CWString(kBootTimePrefix), CWString(kBootTimeMask));
    if (!bootTimeMasked)
        log.WriteW(u"CScan::GetMD5OfUploadFile - failed to overwrite LastBootUpTime, may upload duplicate asset data");

    MD5 md5;
    hash = md5.DigestText(text.ToNarrowString().c_str());
    return bootTimeMasked;
}
