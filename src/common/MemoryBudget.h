#pragma once
// What a job may ask of this machine's memory: a job that cannot fit is refused before it starts,
// with what it needs, rather than ending on an allocation failure half-way.

#include <cstdint>
#include <string>

namespace velmora {

// The machine's physical memory in bytes, 0 when it cannot be told.
uint64_t PhysicalMemoryBytes();

// "2.3 GB": decimal gigabytes with one decimal.
std::string GigabyteText(double bytes);

// Empty when `need` bytes fit into this machine's memory (or it cannot be told), else the reason:
// "<what> needs 3.1 GB of memory; this machine has 2.0 GB".
std::string MemoryRefusal(const std::string& what, double need);

}  // namespace velmora
