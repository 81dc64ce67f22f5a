#pragma once

// The machine record of this Linux host: the inventory's own steps over the host's WMI answers
// and installed packages; registry and services stay the POSIX layer's (there are none).

#include <string>

#include "foundation/CWString.h"

class CMachine;

// Reads the host's sources below root ("/" on a real run) now, for one record.
CMachine* NewHostMachine(const std::string& root, const CWString& ip, const CWString& name, const CWString& domain);
