#include "common/MemoryBudget.h"

#include <unistd.h>

#include <cstdio>

namespace velmora {

uint64_t PhysicalMemoryBytes() {
    const long pages = sysconf(_SC_PHYS_PAGES), size = sysconf(_SC_PAGESIZE);
    return pages > 0 && size > 0 ? static_cast<uint64_t>(pages) * static_cast<uint64_t>(size) : 0;
}

std::string GigabyteText(double bytes) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f GB", bytes / 1e9);
    return text;
}

std::string MemoryRefusal(const std::string& what, double need) {
    const double have = static_cast<double>(PhysicalMemoryBytes());
    if (!(have > 0.0) || need <= have) return {};
    return what + " needs " + GigabyteText(need) + " of memory; this machine has " + GigabyteText(have);
}

}  // namespace velmora
