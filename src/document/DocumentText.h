#pragma once

#include <cstdint>
#include <string>

#include "foundation/CWString.h"

// A text as the asset document carries it in attribute values and element texts: its narrow form
// in `codePage` with "?" for every character the code page lacks and for every control character
// other than tab, line feed and carriage return. XML 1.0 forbids the C0 controls even as
// character references, so one such character would make the whole document unreadable for a
// strict parser; DEL and the C1 controls go the same way. The text ends at its first NUL.
std::string HD_ToDocumentText(const CWString& text, std::uint32_t codePage);
