// The whole road over a pty: the simulator answers, `velmora-cli record` writes the file, and the
// file must hold every good answer the simulator logged, once, in order, with the time its time
// rule gives, and nothing else.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "ChildProcess.h"
#include "support/CliRun.h"
#include "support/TestFiles.h"

namespace velmora {
namespace {

enum class Timing {
    Exact,    // the device's time or the impulse count: the simulator logs the very value
    PlusOne,  // k / sampleRate
    Counter,  // the host's clock since the first tick: close to the simulator's clock
};

struct Case {
    const char* name;
    std::vector<std::string> sim;
    std::vector<std::string> record;
    int rate;
    double seconds;
    Timing timing;
    bool faults;
    float lastTimeAbove = 0.0f;  // a fall-back must have moved the times on by the fault time
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// Answers the simulator wrote just before the port closed may not have been read any more.
constexpr std::size_t kInFlight = 3;

std::vector<TSample> Records(const std::string& path, int32_t& rate) {
    RecordingInfo info;
    std::vector<TSample> s;
    EXPECT_TRUE(ReadAllRecords(path, info, s)) << path;
    EXPECT_EQ(info.trailingBytes, 0u);
    rate = info.sampleRate;
    return s;
}

bool SameValues(const TSample& a, const TSample& b) {
    return a.rateX == b.rateX && a.rateY == b.rateY && a.rateZ == b.rateZ && a.temperature == b.temperature;
}

long long JsonField(const std::string& json, const std::string& name) {
    const auto at = json.find("\"" + name + "\":");
    return at == std::string::npos ? -1 : std::stoll(json.substr(at + name.size() + 3));
}

class EndToEnd : public ::testing::TestWithParam<Case> {};

TEST_P(EndToEnd, FileHoldsEveryGoodAnswerOnceInOrder) {
    const Case& c = GetParam();
    if (std::string(VELMORA_SIM_PATH).empty()) GTEST_SKIP() << "no simulator in this build";
    test::TempDir dir;
    const std::string log = dir.File("sim.tra"), out = dir.File("run.tra");
    std::vector<std::string> simArgs = c.sim;
    for (const std::string& a : {std::string("--log"), log, std::string("--log-rate"), std::to_string(c.rate)})
        simArgs.push_back(a);
    test::Child sim(VELMORA_SIM_PATH, simArgs, dir.File("sim.err"));
    ASSERT_TRUE(sim.Running());
    const std::string pty = sim.ReadLine();
    ASSERT_FALSE(pty.empty());

    std::vector<std::string> args{"record", "--port", pty, "--out", out, "--sample-rate", std::to_string(c.rate),
                                  "--duration", std::to_string(c.seconds)};
    args.insert(args.end(), c.record.begin(), c.record.end());
    const test::CliResult r = test::RunCli(VELMORA_CLI_PATH, args);
    sim.Signal(SIGTERM);
    sim.Wait();
    ASSERT_EQ(r.exitCode, 0) << r.err;

    int32_t logRate = 0, fileRate = 0;
    const std::vector<TSample> sent = Records(log, logRate);
    const std::vector<TSample> got = Records(out, fileRate);
    EXPECT_EQ(fileRate, c.rate);
    ASSERT_GT(sent.size(), static_cast<std::size_t>(c.seconds * c.rate / 2));

    // With the host's clock the first answer can come before the second tick, at time 0.0: no sample.
    std::size_t skip = 0;
    if (c.timing == Timing::Counter && !got.empty() && !SameValues(got[0], sent[0])) skip = 1;
    ASSERT_LE(got.size() + skip, sent.size());
    EXPECT_GE(got.size() + skip + kInFlight, sent.size()) << "answers lost";
    for (std::size_t i = 0; i < got.size(); ++i) {
        const TSample& want = sent[i + skip];
        ASSERT_TRUE(SameValues(got[i], want)) << "record " << i;
        switch (c.timing) {
            case Timing::Exact: ASSERT_EQ(got[i].time, want.time) << "record " << i; break;
            case Timing::PlusOne:
                ASSERT_NEAR(got[i].time, static_cast<double>(i + 1) / c.rate, 1e-3) << "record " << i;
                break;
            case Timing::Counter:
                ASSERT_NEAR(got[i].time, want.time, 0.1) << "record " << i;
                if (i > 0) {
                    ASSERT_GE(got[i].time, got[i - 1].time) << "record " << i;
                }
                break;
        }
    }
    EXPECT_EQ(JsonField(r.out, "recorded"), static_cast<long long>(got.size()));
    EXPECT_EQ(JsonField(r.out, "samples"), static_cast<long long>(got.size()));
    if (c.lastTimeAbove > 0.0f) {
        ASSERT_FALSE(got.empty());
        EXPECT_GT(got.back().time, c.lastTimeAbove);
    }
    if (c.faults) {
        EXPECT_GT(JsonField(r.out, "badFrames"), 0);
    } else {
        EXPECT_EQ(JsonField(r.out, "badFrames"), 0);
    }
}

const std::vector<std::string> kFaults{"--bad-crc", "0.05", "--noise", "0.2", "--split", "0.2", "--drop", "0.05"};

std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

INSTANTIATE_TEST_SUITE_P(
    Modes, EndToEnd,
    ::testing::Values(
        Case{"NormalFloat", {}, {"--time-mode", "float"}, 100, 2.0, Timing::Exact, false},
        Case{"NormalUlongWithFaults", Join({"--time", "ulong"}, kFaults), {"--time-mode", "ulong"}, 125, 2.0,
             Timing::Exact, true},
        Case{"NormalCounter", {}, {"--time-mode", "counter"}, 100, 2.0, Timing::Counter, false},
        Case{"NormalPlusOneWithFaults", kFaults, {"--time-mode", "plus-one"}, 50, 2.0, Timing::PlusOne, true},
        Case{"OneCommandWithNoiseAndSplits", {"--mode", "one-command", "--noise", "0.3", "--split", "0.3"},
             {"--mode", "one-command"}, 100, 2.0, Timing::Exact, false},
        Case{"Trigger", {"--mode", "trigger", "--impulse-hz", "100"}, {"--mode", "trigger"}, 100, 2.0, Timing::Exact,
             false},
        Case{"TriggerWithFaults", Join({"--mode", "trigger", "--impulse-hz", "100"}, {"--bad-crc", "0.05", "--noise", "0.2", "--split", "0.2"}),
             {"--mode", "trigger"}, 100, 2.0, Timing::Exact, true},
        Case{"DeviceTimeFallsBack", {"--fallback-every", "5.5"}, {}, 100, 7.0, Timing::Exact, false, 100.0f}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velmora
