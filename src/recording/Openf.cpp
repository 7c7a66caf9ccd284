#include "recording/Openf.h"

#include <algorithm>

#include "recording/RecordFile.h"

namespace velmora {
namespace {

constexpr std::size_t kChunkRecords = 65536;
constexpr int64_t kGaugeUpdates = 100;

}  // namespace

std::size_t TRecordingColumns::size() const { return time.size(); }

void TRecordingColumns::clear() {
    for (auto* c : {&time, &rateX, &rateY, &rateZ, &meanX, &meanY, &meanZ, &temperature}) {
        c->clear();
        c->shrink_to_fit();
    }
}

void TRecordingColumns::reserve(std::size_t n) {
    for (auto* c : {&time, &rateX, &rateY, &rateZ, &meanX, &meanY, &meanZ, &temperature}) c->reserve(n);
}

bool TOpenFile::LoadFile(TRecordingColumns& columns, TLoadGauge* gauge) {
    loaded = false;
    columns.clear();
    RecordReader reader;
    if (!reader.Open(openName)) return false;

    option.sampleRate = reader.Info().sampleRate;
    fastAverage.option.Assign(option);
    fastAverage.Reset();

    const auto records = static_cast<int64_t>(reader.Info().records);
    // Files of fewer than 100 records update the gauge at every record.
    const int64_t step = std::max<int64_t>(1, records / kGaugeUpdates);
    if (gauge != nullptr) gauge->Show(records);

    columns.reserve(static_cast<std::size_t>(records));
    const float scale = degPerSec ? 1.0f : 3600.0f;
    std::vector<TSample> chunk(static_cast<std::size_t>(std::min<int64_t>(records, kChunkRecords)));
    int64_t done = 0;
    while (done < records) {
        const std::size_t got = reader.Read(chunk.data(), chunk.size());
        if (got == 0) break;
        for (std::size_t i = 0; i < got; ++i) {
            const TSample& s = chunk[i];
            fastAverage.AddPoint(s);
            columns.time.push_back(s.time);
            columns.rateX.push_back(s.rateX * scale);
            columns.rateY.push_back(s.rateY * scale);
            columns.rateZ.push_back(s.rateZ * scale);
            columns.meanX.push_back(static_cast<float>(fastAverage.average[0] * scale));
            columns.meanY.push_back(static_cast<float>(fastAverage.average[1] * scale));
            columns.meanZ.push_back(static_cast<float>(fastAverage.average[2] * scale));
            columns.temperature.push_back(s.temperature);
            ++done;
            if (gauge != nullptr && done % step == 0) gauge->SetProgress(done);
        }
    }
    if (gauge != nullptr) {
        if (done % step != 0) gauge->SetProgress(done);  // the gauge ends full
        gauge->Hide();
    }
    loaded = done == records;
    return loaded;
}

void TOpenFile::Clear() {
    loaded = false;
    openName.clear();
    handle = -1;
}

}  // namespace velmora
