#pragma once
// The rates and temperature a simulated three-axis gyroscope puts out: bias, the earth's rate, angle
// random walk, bias instability and a slow temperature ramp. Seeded, so a run repeats draw for draw.

#include <cstdint>

namespace velmora {

struct SimSignalConfig {
    double biasDegH[3] = {0.3, -0.2, 0.5};  // constant bias per axis, deg/h
    // X points north, Y east, Z up; the default latitude gives the vertical earth rate of 11.78 deg/h.
    double latitudeDeg = 51.55;
    double arwDegRtH = 0.01;             // angle random walk, deg/sqrt(h)
    double biasInstabilityDegH = 0.005;  // flicker floor of the Allan deviation, deg/h
    double biasCorrelationS = 100.0;     // correlation time of the bias wander, s
    double temperatureStartC = 25.0;
    double temperatureRampCH = 1.0;     // deg C per hour
    double temperatureCoeffDegHC = 0.01;  // rate change per deg C away from the start, deg/h
    double temperatureNoiseC = 0.02;     // sensor noise, standard deviation
    uint64_t seed = 1;
};

struct SimReading {
    double rate[3] = {0.0, 0.0, 0.0};  // deg/s
    double temperature = 0.0;           // deg C
};

inline constexpr double kEarthRateDegH = 15.041067;

// Portable normal deviates: the standard's distributions may differ between libraries, the engine not.
class SimRandom {
public:
    explicit SimRandom(uint64_t seed) : state_(seed) {}
    uint64_t Next();     // splitmix64
    double Uniform();    // [0, 1)
    double Gaussian();   // mean 0, deviation 1

private:
    uint64_t state_;
    double spare_ = 0.0;
    bool haveSpare_ = false;
};

class SimSignal {
public:
    explicit SimSignal(const SimSignalConfig& config);

    // The mean rates over (previous time, seconds] and the temperature at `seconds`, seconds counted
    // from the start of the simulation. Times must not go back; intervals below 1 ms count as 1 ms.
    SimReading Next(double seconds);

    // Rate noise deviation of one sample covering `dt` seconds, deg/s.
    static double WhiteRateDeviation(double arwDegRtH, double dt);
    double EarthRateDegH(int axis) const;

private:
    SimSignalConfig config_;
    SimRandom random_;
    double last_ = 0.0;
    double wander_[3] = {0.0, 0.0, 0.0};  // bias instability state, deg/h
};

}  // namespace velmora
