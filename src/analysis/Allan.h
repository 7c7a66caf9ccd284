#pragma once
// Overlapping Allan deviation of the three rates of a span, and the noise terms of the IEEE gyro model
// fitted to it.

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "analysis/RateSpan.h"

namespace velmora {

// Cluster sizes m (tau = m x tau0) for n samples, up to n / 2: powers of two when pointsPerDecade is 0,
// otherwise round(10^(j / pointsPerDecade)) without repeats.
std::vector<int64_t> AdevGrid(uint64_t n, double pointsPerDecade = 0.0);

// Integrated angle of the mean-free rates, in rate x samples: theta[0] = 0, theta[i + 1] = theta[i] + x[i] - mean.
std::vector<double> IntegratedAngle(const std::vector<TSample>& points, int axis);

// Overlapping Allan deviation for cluster size m from the integrated angle (n + 1 values), in the rate's unit.
double OverlappingAdev(const std::vector<double>& theta, int64_t m);

// 1-sigma relative uncertainty of a deviation from n samples at cluster size m.
double AdevRelativeError(uint64_t n, int64_t m);

struct AdevPoint {
    int64_t m = 0;
    double tau = 0.0;                  // s
    std::array<double, 3> adev{};      // X, Y, Z, deg/h
    std::array<double, 3> error{};     // 1-sigma, deg/h
};

// The five terms in the order of their slopes on the log-log plot: -1, -1/2, 0, +1/2, +1.
enum NoiseTermId { kTermQ, kTermN, kTermB, kTermK, kTermR, kTermCount };

struct NoiseTerm {
    bool found = false;
    double value = 0.0;        // in the unit of NoiseTermUnit; meaningless when not found
    double coefficient = 0.0;  // C_n of sigma^2 = sum C_n tau^n, (deg/h)^2 s^n; 0 when not found
};

using NoiseTerms = std::array<NoiseTerm, kTermCount>;

const char* NoiseTermName(int term);  // "Q", "N", "B", "K", "R"
const char* NoiseTermUnit(int term);
int NoiseTermExponent(int term);      // n of C_n tau^n
// The term's own deviation line sqrt(C_n tau^n), deg/h.
double NoiseTermDeviation(const NoiseTerm& term, int id, double tau);

// Weighted least-squares fit of sigma^2 = sum C_n tau^n over the points of one axis; a term whose
// coefficient comes out negative or that stands out nowhere above the scatter is not found.
NoiseTerms FitNoiseTerms(const std::vector<AdevPoint>& points, int axis);

struct AdevOptions {
    double pointsPerDecade = 0.0;  // 0: octave grid
    const std::atomic<bool>* cancel = nullptr;
    ProgressFn progress;
};

struct AdevResult {
    bool cancelled = false;
    uint64_t samples = 0;
    double tau0 = 0.0;  // s, mean interval of the span's record times
    std::vector<AdevPoint> points;
    std::array<NoiseTerms, 3> terms{};
    std::vector<std::string> warnings;
};

// Each axis on its own thread; progress and cancel are seen on the calling thread.
AdevResult ComputeAdev(const RateSpan& span, const AdevOptions& options = {});

// "m,tau,x,y,z,xErr,yErr,zErr" lines, deviations in deg/h; for saving and the command line.
std::string AdevCsv(const AdevResult& result);

}  // namespace velmora
