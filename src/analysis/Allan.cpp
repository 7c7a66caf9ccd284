#include "analysis/Allan.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "settings/NumberText.h"

namespace velmora {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Number of second differences of the integrated angle at cluster size m.
int64_t DifferenceCount(uint64_t n, int64_t m) { return static_cast<int64_t>(n) - 2 * m + 1; }

}  // namespace

std::vector<int64_t> AdevGrid(uint64_t n, double pointsPerDecade) {
    std::vector<int64_t> grid;
    const auto largest = static_cast<int64_t>(n / 2);
    if (pointsPerDecade <= 0.0) {
        for (int64_t m = 1; m <= largest; m *= 2) grid.push_back(m);
        return grid;
    }
    for (int j = 0;; ++j) {
        const auto m = static_cast<int64_t>(std::llround(std::pow(10.0, j / pointsPerDecade)));
        if (m > largest) break;
        if (grid.empty() || m != grid.back()) grid.push_back(m);
    }
    return grid;
}

std::vector<double> IntegratedAngle(const std::vector<TSample>& points, int axis) {
    const std::size_t n = points.size();
    long double sum = 0.0L;
    for (const TSample& s : points) sum += Rate(s, axis);
    const long double mean = n > 0 ? sum / static_cast<long double>(n) : 0.0L;
    std::vector<double> theta(n + 1);
    long double angle = 0.0L;
    theta[0] = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        angle += static_cast<long double>(Rate(points[i], axis)) - mean;
        theta[i + 1] = static_cast<double>(angle);
    }
    return theta;
}

double OverlappingAdev(const std::vector<double>& theta, int64_t m) {
    if (theta.empty() || m < 1) return kNaN;
    const uint64_t n = theta.size() - 1;
    const int64_t count = DifferenceCount(n, m);
    if (count < 1) return kNaN;
    const double* a = theta.data();
    const double* b = a + m;
    const double* c = a + 2 * m;
    // Short runs are summed in double, four lanes wide so that they vectorise; their sums go into
    // an extended-precision total, which keeps the rounding of the whole sum at the run's level.
    constexpr int64_t kRun = 512;
    long double sum = 0.0L;
    for (int64_t start = 0; start < count; start += kRun) {
        const int64_t stop = std::min(count, start + kRun);
        double s0 = 0.0, s1 = 0.0, s2 = 0.0, s3 = 0.0;
        int64_t i = start;
        for (; i + 4 <= stop; i += 4) {
            const double d0 = c[i] - 2.0 * b[i] + a[i];
            const double d1 = c[i + 1] - 2.0 * b[i + 1] + a[i + 1];
            const double d2 = c[i + 2] - 2.0 * b[i + 2] + a[i + 2];
            const double d3 = c[i + 3] - 2.0 * b[i + 3] + a[i + 3];
            s0 += d0 * d0;
            s1 += d1 * d1;
            s2 += d2 * d2;
            s3 += d3 * d3;
        }
        for (; i < stop; ++i) {
            const double d = c[i] - 2.0 * b[i] + a[i];
            s0 += d * d;
        }
        sum += static_cast<long double>((s0 + s1) + (s2 + s3));
    }
    const long double mm = static_cast<long double>(m);
    return static_cast<double>(std::sqrt(sum / (2.0L * mm * mm * static_cast<long double>(count))));
}

double AdevRelativeError(uint64_t n, int64_t m) {
    if (m < 1) return kNaN;
    const double clusters = static_cast<double>(n) / static_cast<double>(m);
    if (clusters <= 1.0) return std::numeric_limits<double>::infinity();
    return 1.0 / std::sqrt(2.0 * (clusters - 1.0));
}

const char* NoiseTermName(int term) {
    static constexpr const char* kNames[kTermCount] = {"Q", "N", "B", "K", "R"};
    return term >= 0 && term < kTermCount ? kNames[term] : "";
}

const char* NoiseTermUnit(int term) {
    // deg/h x s is one arc second, the usual unit of the quantization term.
    static constexpr const char* kUnits[kTermCount] = {"arcsec", "deg/sqrt(h)", "deg/h", "deg/h/sqrt(h)", "deg/h/h"};
    return term >= 0 && term < kTermCount ? kUnits[term] : "";
}

int NoiseTermExponent(int term) { return term - 2; }

double NoiseTermDeviation(const NoiseTerm& term, int id, double tau) {
    if (!term.found) return kNaN;
    return std::sqrt(term.coefficient * std::pow(tau, NoiseTermExponent(id)));
}

namespace {

// The value of a term in its unit from its coefficient in (deg/h)^2 s^n.
double TermValue(int id, double c) {
    switch (id) {
        case kTermQ: return std::sqrt(c / 3.0);
        case kTermN: return std::sqrt(c) / 60.0;
        case kTermB: return std::sqrt(c) / 0.664;
        case kTermK: return std::sqrt(3.0 * c) * 60.0;
        case kTermR: return std::sqrt(2.0 * c) * 3600.0;
        default: return kNaN;
    }
}

struct FitRow {
    double tau;
    double variance;  // sigma^2
    double spread;    // 1-sigma of sigma^2
};

// Least squares by Householder reflections on column-scaled data: tau^-2 and tau^+2 differ by many
// orders of magnitude, which the normal equations would not survive. False when rank deficient.
bool SolveLeastSquares(const std::vector<FitRow>& rows, const std::vector<int>& terms, std::vector<double>& coef) {
    const std::size_t r = rows.size(), k = terms.size();
    if (k == 0 || r < k) return false;
    std::vector<long double> a(r * k), b(r), scale(k, 0.0L);
    for (std::size_t i = 0; i < r; ++i) {
        for (std::size_t j = 0; j < k; ++j)
            a[i * k + j] = std::pow(static_cast<long double>(rows[i].tau), NoiseTermExponent(terms[j])) / rows[i].spread;
        b[i] = rows[i].variance / rows[i].spread;
    }
    for (std::size_t j = 0; j < k; ++j) {
        for (std::size_t i = 0; i < r; ++i) scale[j] += a[i * k + j] * a[i * k + j];
        scale[j] = std::sqrt(scale[j]);
        if (!(scale[j] > 0.0L)) return false;
        for (std::size_t i = 0; i < r; ++i) a[i * k + j] /= scale[j];
    }
    for (std::size_t j = 0; j < k; ++j) {
        long double norm = 0.0L;
        for (std::size_t i = j; i < r; ++i) norm += a[i * k + j] * a[i * k + j];
        norm = std::sqrt(norm);
        if (norm < 1e-12L) return false;
        const long double alpha = a[j * k + j] > 0 ? -norm : norm;
        std::vector<long double> v(r, 0.0L);
        for (std::size_t i = j; i < r; ++i) v[i] = a[i * k + j];
        v[j] -= alpha;
        long double vv = 0.0L;
        for (std::size_t i = j; i < r; ++i) vv += v[i] * v[i];
        if (vv == 0.0L) continue;
        for (std::size_t col = j; col < k; ++col) {
            long double dot = 0.0L;
            for (std::size_t i = j; i < r; ++i) dot += v[i] * a[i * k + col];
            for (std::size_t i = j; i < r; ++i) a[i * k + col] -= 2.0L * dot / vv * v[i];
        }
        long double dot = 0.0L;
        for (std::size_t i = j; i < r; ++i) dot += v[i] * b[i];
        for (std::size_t i = j; i < r; ++i) b[i] -= 2.0L * dot / vv * v[i];
    }
    std::vector<long double> x(k);
    for (std::size_t jj = k; jj-- > 0;) {
        long double s = b[jj];
        for (std::size_t col = jj + 1; col < k; ++col) s -= a[jj * k + col] * x[col];
        x[jj] = s / a[jj * k + jj];
    }
    coef.resize(k);
    for (std::size_t j = 0; j < k; ++j) coef[j] = static_cast<double>(x[j] / scale[j]);
    return true;
}

// How far a term rises above the scatter of the points: its largest share of sigma^2 in units of
// the points' uncertainty.
double Significance(const std::vector<FitRow>& rows, int id, double c) {
    double best = 0.0;
    for (const FitRow& row : rows) best = std::max(best, c * std::pow(row.tau, NoiseTermExponent(id)) / row.spread);
    return best;
}

constexpr double kSignificance = 2.0;

}  // namespace

NoiseTerms FitNoiseTerms(const std::vector<AdevPoint>& points, int axis) {
    NoiseTerms out{};
    if (axis < 0 || axis > 2) return out;
    std::vector<FitRow> rows;
    for (const AdevPoint& p : points) {
        const double s = p.adev[static_cast<std::size_t>(axis)];
        const double e = p.error[static_cast<std::size_t>(axis)];
        if (std::isfinite(s) && s > 0.0 && std::isfinite(e) && e > 0.0 && p.tau > 0.0 && std::isfinite(p.tau))
            rows.push_back({p.tau, s * s, 2.0 * e * s});  // d(sigma^2) = 2 sigma d(sigma)
    }
    std::vector<int> terms{kTermQ, kTermN, kTermB, kTermK, kTermR};
    std::vector<double> coef;
    while (!terms.empty()) {
        if (!SolveLeastSquares(rows, terms, coef)) return out;
        if (!std::all_of(coef.begin(), coef.end(), [](double c) { return std::isfinite(c); })) return out;
        // Drop the weakest term (a negative coefficient first) and fit again without it.
        std::size_t weakest = terms.size();
        double weakestScore = kSignificance;
        for (std::size_t j = 0; j < terms.size(); ++j) {
            const double score = coef[j] <= 0.0 ? -1.0 - Significance(rows, terms[j], -coef[j])
                                                : Significance(rows, terms[j], coef[j]);
            if (score < weakestScore) {
                weakestScore = score;
                weakest = j;
            }
        }
        if (weakest == terms.size()) break;
        terms.erase(terms.begin() + static_cast<std::ptrdiff_t>(weakest));
    }
    for (std::size_t j = 0; j < terms.size(); ++j) {
        NoiseTerm& t = out[static_cast<std::size_t>(terms[j])];
        t.found = true;
        t.coefficient = coef[j];
        t.value = TermValue(terms[j], coef[j]);
    }
    return out;
}

AdevResult ComputeAdev(const RateSpan& span, const AdevOptions& options) {
    AdevResult result;
    const std::size_t n = span.Size();
    result.samples = n;
    SpanTiming timing = AnalyseTiming(span.points);
    result.tau0 = timing.tau0;
    result.warnings = std::move(timing.warnings);
    if (n < 2 || result.tau0 <= 0.0) {
        result.warnings.push_back("too few samples in the span for an Allan deviation");
        return result;
    }
    const std::vector<int64_t> grid = AdevGrid(n, options.pointsPerDecade);
    result.points.resize(grid.size());
    uint64_t total = 3 * n;
    for (std::size_t j = 0; j < grid.size(); ++j) {
        result.points[j].m = grid[j];
        result.points[j].tau = static_cast<double>(grid[j]) * result.tau0;
        total += 3 * static_cast<uint64_t>(DifferenceCount(n, grid[j]));
    }
    std::atomic<uint64_t> done{0};
    std::array<bool, 3> notNumbers{};  // each thread writes its own element
    auto cancelled = [&] { return options.cancel != nullptr && options.cancel->load(std::memory_order_relaxed); };
    const bool ok = RunPerAxis(
        [&](int axis) {
            const auto a = static_cast<std::size_t>(axis);
            const std::vector<double> theta = IntegratedAngle(span.points, axis);
            notNumbers[a] = !std::isfinite(theta.back());
            done += n;
            for (AdevPoint& p : result.points) {
                if (cancelled()) return;
                p.adev[a] = OverlappingAdev(theta, p.m);
                p.error[a] = p.adev[a] * AdevRelativeError(n, p.m);
                done += static_cast<uint64_t>(DifferenceCount(n, p.m));
            }
        },
        [&] { return static_cast<double>(done.load()) / static_cast<double>(total); }, options.progress);
    if (cancelled()) {
        result.cancelled = true;
        result.points.clear();
        return result;
    }
    if (!ok) {
        result.points.clear();
        result.warnings.push_back("not enough memory for the Allan deviation of this span");
        return result;
    }
    for (int axis = 0; axis < 3; ++axis) {
        result.terms[static_cast<std::size_t>(axis)] = FitNoiseTerms(result.points, axis);
        if (notNumbers[static_cast<std::size_t>(axis)])
            result.warnings.push_back(std::string("rate ") + "XYZ"[axis] +
                                      " holds values that are not finite numbers; its deviation is undefined");
    }
    if (result.points.size() < kTermCount)
        result.warnings.push_back("too few averaging times to fit the noise terms");
    return result;
}

std::string AdevCsv(const AdevResult& result) {
    std::string out = "m,tau_s,x_deg_h,y_deg_h,z_deg_h,xErr_deg_h,yErr_deg_h,zErr_deg_h\n";
    for (const AdevPoint& p : result.points) {
        out += std::to_string(p.m) + ',' + RoundTripText(p.tau);
        for (double v : p.adev) out += ',' + RoundTripText(v);
        for (double v : p.error) out += ',' + RoundTripText(v);
        out += '\n';
    }
    return out;
}

}  // namespace velmora
