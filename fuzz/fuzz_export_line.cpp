// Export lines from any record bytes: the hand-written fixed formatting must equal printf exactly.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "export/ExportWriter.h"
#include "recording/RecordFile.h"

namespace {

std::string PrintfLine(const velmora::TSample& s, const velmora::ExportColumns& c) {
    char buf[512];
    int n = std::snprintf(buf, sizeof buf, "%-15.4f;", static_cast<double>(s.time));
    std::string line(buf, static_cast<std::size_t>(n));
    const auto rate = [&](bool on, float v) {
        if (!on) return;
        n = std::snprintf(buf, sizeof buf, "%-20.7f;", static_cast<double>(v));
        line.append(buf, static_cast<std::size_t>(n));
    };
    rate(c.rateX, s.rateX);
    rate(c.rateY, s.rateY);
    rate(c.rateZ, s.rateZ);
    if (c.temperature) {
        n = std::snprintf(buf, sizeof buf, "%-20.6f;", static_cast<double>(s.temperature));
        line.append(buf, static_cast<std::size_t>(n));
    }
    return line + "\n";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    for (std::size_t at = 0; at + velmora::kRecordSize + 1 <= size; at += velmora::kRecordSize + 1) {
        const velmora::TSample s = velmora::DecodeRecord(data + at);
        const uint8_t pick = data[at + velmora::kRecordSize];
        const velmora::ExportColumns c{(pick & 1) != 0, (pick & 2) != 0, (pick & 4) != 0, (pick & 8) != 0};
        char line[velmora::kMaxExportLine];
        const std::string fast(line, velmora::AppendExportLine(line, s, c));
        if (fast != PrintfLine(s, c)) std::abort();
    }
    return 0;
}
