#pragma once

// The IPv4 addresses of this system's interfaces, shared by the network sources of the POSIX build.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace posix {

// Each interface's IPv4 address with the interface's name, in getifaddrs' order, each as the
// address table holds it: network byte order, the first part in the lowest byte. False when the
// interfaces cannot be listed.
bool InterfaceIpv4Addresses(std::vector<std::pair<std::string, std::uint32_t>>& addresses);

}  // namespace posix
