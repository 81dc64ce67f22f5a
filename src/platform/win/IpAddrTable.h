#pragma once

#include <winsock2.h>
#include <windows.h>
#include <iphlpapi.h>

#include <cstdint>
#include <functional>
#include <vector>

// GetIpAddrTable as the address table asks it: the size, then the rows into a zeroed block of
// that size. The table exists once the block does; when the second call fails it is the empty
// table of the zeroed block, in which the loopback address still counts as local. False only
// when the size is 0 or the block cannot be had.
using IpAddrTableCall = std::function<DWORD(MIB_IPADDRTABLE* table, ULONG* size, BOOL order)>;
bool HD_ReadIpAddrTable(const IpAddrTableCall& call, std::vector<std::uint32_t>& addresses);
