// The deviations of recorded spans against the bits they had before the noise analysis learnt to
// read its rates from the file one axis at a time: the expectations are fingerprints of the results
// of the code as it stood then. A changed fingerprint is a changed result, not a rounding to accept.

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "analysis/Allan.h"
#include "support/NoisySpans.h"
#include "support/TestFiles.h"

namespace velmora {
namespace {

// FNV-1a over every number, count and text of a result.
struct ResultPrint {
    uint64_t hash = 0xcbf29ce484222325ULL;
    void Bytes(const void* data, std::size_t size) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < size; ++i) hash = (hash ^ p[i]) * 0x100000001b3ULL;
    }
    template <typename T>
    void Add(const T& v) {
        Bytes(&v, sizeof v);
    }
    void Add(const AdevResult& r) {
        Add(r.cancelled), Add(r.samples), Add(r.tau0), Add(r.gaps), Add(r.gapTime), Add(r.points.size());
        for (const Stretch& s : r.stretches) Add(s.begin), Add(s.end);
        for (const std::string& w : r.warnings) Bytes(w.data(), w.size());
        for (const AdevPoint& p : r.points)
            Add(p.m), Add(p.tau), Add(p.adev), Add(p.error), Add(p.lo), Add(p.hi), Add(p.alpha), Add(p.edf);
        for (const NoiseTerms& axis : r.terms)
            for (const NoiseTerm& t : axis) Add(t.found), Add(t.value), Add(t.coefficient), Add(t.lo), Add(t.hi);
    }
};

// X white rate noise, Y white angle noise (a differenced white series), Z a random walk of the rate:
// the three ways the noise identification goes.
std::vector<TSample> ThreeNoises(const std::vector<double>& times, uint64_t seed) {
    std::mt19937_64 rng(seed);
    std::normal_distribution<double> normal(0.0, 1.0);
    std::vector<TSample> out;
    double previous = normal(rng), walk = 0.0;
    for (double t : times) {
        const double white = normal(rng);
        walk += 1e-3 * normal(rng);
        out.push_back(TSample{static_cast<float>(t), static_cast<float>(1e-3 + 2e-4 * normal(rng)),
                              static_cast<float>(-2e-3 + 3e-4 * (white - previous)), static_cast<float>(5e-4 + 1e-5 * walk),
                              20.0f});
        previous = white;
    }
    return out;
}

std::vector<double> With(std::vector<double> t, std::initializer_list<std::pair<std::size_t, double>> set) {
    for (auto [i, v] : set) t[i] = v;
    return t;
}

std::vector<double> Gapped(std::size_t stretches, std::size_t each, double dt, double gap) {
    std::vector<double> t;
    for (std::size_t s = 0; s < stretches; ++s)
        t = test::Joined(t, test::RegularTimes(each + s, 0.1 + static_cast<double>(s) * gap, dt));
    return t;
}

struct AdevCase {
    const char* name;
    std::vector<double> times;
    double begin, end;
    bool spiky;                   // every eleventh rate 2^32 times larger, else ThreeNoises
    std::size_t infiniteRateAt;   // 0: none; else the Y rate of that record is infinite
};

std::vector<AdevCase> Cases() {
    const double open = kSpanOpenBegin, all = kSpanOpenEnd;
    return {
        {"SpanStartsInside", test::RegularTimes(3000, 0.01, 0.1), 23.45, 250.0, true, 0},
        {"LongGap", test::Joined(test::RegularTimes(800, 0.1, 0.1), test::RegularTimes(801, 600.0, 0.1)), open, all, true, 0},
        {"NaNTime", With(test::RegularTimes(2001, 0.1, 0.1), {{17, NAN}, {1000, NAN}}), 0.0, 200.0, false, 0},
        {"OddLengths", test::RegularTimes(997, 0.013, 0.0731), 0.5, 71.9, false, 0},
        {"FallsBack", With(test::RegularTimes(1500, 5.0, 0.1), {{700, 1.0}}), 0.0, 160.0, true, 0},
        // Stretches too short for the longest times of the whole span.
        {"ShortStretches", Gapped(7, 301, 0.008, 40.0), open, all, false, 0},
        {"InfiniteRate", test::RegularTimes(1201, 0.1, 0.1), open, all, false, 333},
        {"TooFewSamples", test::RegularTimes(40, 0.1, 0.1), 3.0, 3.05, false, 0},
        // Longer than any reading chunk, on all cores, with NaN times on chunk edges and a
        // past-end time after several.
        {"ManyChunks",
         With(test::RegularTimes(300001, 0.004, 0.008), {{4095, NAN}, {65535, NAN}, {65536, NAN}, {131072, NAN}, {250000, 9e9}}),
         3.3, 2300.0, false, 0},
        {"ManyChunksSpiky", test::Joined(test::RegularTimes(150001, 0.004, 0.008), test::RegularTimes(120000, 1300.0, 0.008)),
         open, all, true, 0},
    };
}

// One per deviation kind in the order of AllDeviationKinds(), each over the octave grid and then
// ten points a decade.
using KindPrints = std::array<uint64_t, 7>;

// Filled in from the code that held the span's samples through the computation, case by case in
// the order of Cases().
const KindPrints kBefore[] = {
    {0xc5e5b0f32fb1f299ULL, 0x9dc32f9f3610a670ULL, 0xb34ae8e6eaa635f8ULL, 0x18b4b6c16b3870e9ULL, 0x2e9df9d4ef008ed4ULL, 0xeff118deb9d93d0aULL, 0xcc8f0271cc89f884ULL},  // SpanStartsInside
    {0x8b6cdce47d6b943eULL, 0x5236cf9ba24bd9f0ULL, 0x34d3224cd90ec3b2ULL, 0x3a01659af2eefff3ULL, 0xc140e99598a0f3a3ULL, 0x83d643e74380a400ULL, 0x3b1c6f078f27f318ULL},  // LongGap
    {0x37f9d96d13c85432ULL, 0xcce9c94169c2fd0fULL, 0x4805f34c65380443ULL, 0x253ad8b39cb9ca28ULL, 0x75ee2c3b37edee87ULL, 0xe8554e93ec402f93ULL, 0xe72a4ea71254e3feULL},  // NaNTime
    {0x2c0a0027c0008f0eULL, 0x6a0c68f09e23584eULL, 0x06e87057e5d86417ULL, 0xe5429382ed2c5168ULL, 0xbc6e50621bc284b3ULL, 0xd11bb7efac80a767ULL, 0xedcb38f446ac2715ULL},  // OddLengths
    {0x2afd6b685d5399deULL, 0xfbf4e7f99b627759ULL, 0x56fec52fd3f434c0ULL, 0x96f995281e6ec6a5ULL, 0x466a38ff86b714bbULL, 0x4ebf27699e885352ULL, 0x676f490dbe3cca88ULL},  // FallsBack
    {0x5cce915c24d4041cULL, 0x450143c85e48f8a6ULL, 0x7cd7d232396895a1ULL, 0x7b9d9dfeb24da497ULL, 0x27ad4098de8091f0ULL, 0x467e824937cc6802ULL, 0xcbe20b58431b870cULL},  // ShortStretches
    {0x55fc2cd9c69e3b08ULL, 0x2165899057125a2dULL, 0xc00ec47c24dccf8eULL, 0xb8f63f99aafbdc5aULL, 0xaf6ff2602877ace6ULL, 0xbd5b9a8216859069ULL, 0x4dbf2cc2c444569aULL},  // InfiniteRate
    {0x74802b02747e0b65ULL, 0x74802b02747e0b65ULL, 0x74802b02747e0b65ULL, 0x74802b02747e0b65ULL, 0x74802b02747e0b65ULL, 0x74802b02747e0b65ULL, 0x74802b02747e0b65ULL},  // TooFewSamples
    {0xa8fb4c191d40865fULL, 0xe1342cbf4853791dULL, 0x7403bf3bfe865bf0ULL, 0x5f0cf56b13932f58ULL, 0x013c24ce681a1e39ULL, 0x0ffb169fd08bf839ULL, 0xc9bd17ec0731ffb2ULL},  // ManyChunks
    {0x72c81c55bf8fa5a9ULL, 0x33a2456846774ca1ULL, 0x26708434e15ed74eULL, 0x1b7f2e5fb1502af5ULL, 0x096cd8226b59c398ULL, 0xf02391f8651388afULL, 0x7d3b90367f0c2316ULL},  // ManyChunksSpiky
};

class AdevPaths : public ::testing::Test {
protected:
    std::string Write(const AdevCase& c) {
        std::vector<TSample> samples = c.spiky ? test::NoisySamples(c.times, 7) : ThreeNoises(c.times, 7);
        if (c.infiniteRateAt > 0) samples[c.infiniteRateAt].rateY = INFINITY;
        const std::string path = dir.File(std::string(c.name) + ".tra");
        test::WriteRecording(path, 125, samples);
        return path;
    }
    test::TempDir dir;
};

// Both ways in, the span's samples and the recording itself, and the latter with someone waiting
// on progress and able to cancel.
TEST_F(AdevPaths, GiveTheBitsTheyGaveBefore) {
    const std::vector<AdevCase> cases = Cases();
    ASSERT_EQ(cases.size(), std::size(kBefore));
    for (std::size_t k = 0; k < cases.size(); ++k) {
        const AdevCase& c = cases[k];
        const std::string path = Write(c);
        RateSpan span;
        ASSERT_EQ(ReadRateSpan(path, c.begin, c.end, span), SpanRead::Ok) << c.name;
        for (std::size_t kind = 0; kind < AllDeviationKinds().size(); ++kind) {
            ResultPrint fromSpan, fromFile, watched;
            std::atomic<bool> cancel{false};
            for (double perDecade : {0.0, 10.0}) {
                AdevOptions options;
                options.kind = AllDeviationKinds()[kind];
                options.pointsPerDecade = perDecade;
                fromSpan.Add(ComputeAdev(span, options));
                AdevResult r;
                ASSERT_EQ(ComputeAdev(path, c.begin, c.end, r, options), SpanRead::Ok) << c.name;
                fromFile.Add(r);
                options.cancel = &cancel;
                options.progress = [](double) {};
                ASSERT_EQ(ComputeAdev(path, c.begin, c.end, r, options), SpanRead::Ok) << c.name;
                watched.Add(r);
            }
            const std::string name = std::string(c.name) + " " + DeviationKindName(AllDeviationKinds()[kind]);
            EXPECT_EQ(fromSpan.hash, kBefore[k][kind]) << name << " from the span " << std::hex << fromSpan.hash;
            EXPECT_EQ(fromFile.hash, kBefore[k][kind]) << name << " from the file " << std::hex << fromFile.hash;
            EXPECT_EQ(watched.hash, kBefore[k][kind]) << name << " watched " << std::hex << watched.hash;
        }
    }
}

TEST_F(AdevPaths, FromTheFileSayWhyThereIsNoResult) {
    const std::string path = Write(Cases()[0]);
    const std::string stub = dir.File("stub.tra");
    test::WriteBytes(stub, {1, 0});
    AdevResult r;
    for (const std::string& notARecording : {stub, dir.File("missing.tra"), dir.Path().string()}) {
        EXPECT_EQ(ComputeAdev(notARecording, kSpanOpenBegin, kSpanOpenEnd, r), SpanRead::NotARecording) << notARecording;
        EXPECT_TRUE(r.points.empty());
    }
    std::atomic<bool> cancel{true};
    AdevOptions options;
    options.cancel = &cancel;
    EXPECT_EQ(ComputeAdev(path, kSpanOpenBegin, kSpanOpenEnd, r, options), SpanRead::Cancelled);
    EXPECT_TRUE(r.cancelled);
    EXPECT_TRUE(r.points.empty());
}

}  // namespace
}  // namespace velmora
