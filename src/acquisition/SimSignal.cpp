#include "acquisition/SimSignal.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace velmora {

namespace {

constexpr double kMinStep = 1e-3;  // s; keeps the white noise of back-to-back answers finite
// A Gauss-Markov wander of deviation q peaks in the Allan deviation at 0.6174 q (near 1.89 times its
// correlation time); flicker noise of instability B has its floor at 0.664 B.
constexpr double kWanderPerInstability = 0.664 / 0.6174;

double Radians(double degrees) { return degrees * std::numbers::pi / 180.0; }

}  // namespace

uint64_t SimRandom::Next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

double SimRandom::Uniform() { return static_cast<double>(Next() >> 11) * 0x1.0p-53; }

double SimRandom::Gaussian() {
    if (haveSpare_) {
        haveSpare_ = false;
        return spare_;
    }
    double u = 0.0, v = 0.0, s = 0.0;
    do {
        u = 2.0 * Uniform() - 1.0;
        v = 2.0 * Uniform() - 1.0;
        s = u * u + v * v;
    } while (s >= 1.0 || s == 0.0);
    const double f = std::sqrt(-2.0 * std::log(s) / s);
    spare_ = v * f;
    haveSpare_ = true;
    return u * f;
}

SimSignal::SimSignal(const SimSignalConfig& config) : config_(config), random_(config.seed) {
    // Start the wander in its steady state, so the first hour looks like any other.
    const double q = kWanderPerInstability * config_.biasInstabilityDegH;
    for (double& w : wander_) w = q * random_.Gaussian();
}

double SimSignal::WhiteRateDeviation(double arwDegRtH, double dt) {
    // N deg/sqrt(h) is 60 N deg/h per sqrt(Hz); the mean over dt seconds deviates by that / sqrt(dt).
    return arwDegRtH * 60.0 / std::sqrt(dt) / 3600.0;
}

double SimSignal::EarthRateDegH(int axis) const {
    const double phi = Radians(config_.latitudeDeg);
    switch (axis) {
        case 0: return kEarthRateDegH * std::cos(phi);
        case 2: return kEarthRateDegH * std::sin(phi);
        default: return 0.0;
    }
}

SimReading SimSignal::Next(double seconds) {
    const double dt = std::max(seconds - last_, kMinStep);
    last_ = std::max(seconds, last_);

    const double q = kWanderPerInstability * config_.biasInstabilityDegH;
    const double tau = config_.biasCorrelationS > 0.0 ? config_.biasCorrelationS : 1.0;
    const double a = std::exp(-dt / tau);
    const double wanderStep = q * std::sqrt(1.0 - a * a);
    const double white = WhiteRateDeviation(config_.arwDegRtH, dt);

    SimReading r;
    const double warming = config_.temperatureRampCH * seconds / 3600.0;
    for (int axis = 0; axis < 3; ++axis) {
        wander_[axis] = a * wander_[axis] + wanderStep * random_.Gaussian();
        const double degH = config_.biasDegH[axis] + EarthRateDegH(axis) + wander_[axis] +
                            config_.temperatureCoeffDegHC * warming;
        r.rate[axis] = degH / 3600.0 + white * random_.Gaussian();
    }
    r.temperature = config_.temperatureStartC + warming + config_.temperatureNoiseC * random_.Gaussian();
    return r;
}

}  // namespace velmora
