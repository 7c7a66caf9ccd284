// The chart adapter: the min/max pyramid and the per-pixel envelope against brute force, and the
// series operations the live chart and the recorded-run view rely on.

#include <QtTest>
#include <cmath>
#include <limits>
#include <random>

#include "platform/gui/ChartAdapter.h"
#include "platform/gui/MinMaxPyramid.h"

#include <qcustomplot.h>

using namespace velmora;

namespace {

std::pair<float, float> BruteMinMax(const std::vector<float>& v, std::size_t a, std::size_t b) {
    float mn = std::numeric_limits<float>::infinity(), mx = -mn;
    for (std::size_t i = a; i < b; ++i) {
        if (v[i] < mn) mn = v[i];
        if (v[i] > mx) mx = v[i];
    }
    return {mn, mx};
}

}  // namespace

class TestChartAdapter : public QObject {
    Q_OBJECT

private slots:
    void pyramidMatchesBruteForce_data() {
        QTest::addColumn<int>("count");
        for (int n : {0, 1, 15, 16, 17, 33, 1000, 4097, 65536 + 7}) QTest::newRow(qPrintable(QString::number(n))) << n;
    }
    void pyramidMatchesBruteForce() {
        QFETCH(int, count);
        std::mt19937 rng(count);
        std::normal_distribution<float> noise(0.0f, 1.0f);
        std::vector<float> v(static_cast<std::size_t>(count));
        for (float& x : v) x = noise(rng);
        if (count > 40) v[37] = std::numeric_limits<float>::quiet_NaN();  // skipped, never a bound
        MinMaxPyramid p;
        p.Build(v.data(), v.size());
        const std::size_t n = v.size();
        std::vector<std::pair<std::size_t, std::size_t>> ranges = {{0, n}, {0, 0}, {n, n}};
        std::uniform_int_distribution<std::size_t> pick(0, n);
        for (int i = 0; i < 300; ++i) {
            std::size_t a = pick(rng), b = pick(rng);
            ranges.emplace_back(std::min(a, b), std::max(a, b));
        }
        for (std::size_t a = 0; a < std::min<std::size_t>(n, 40); ++a) ranges.emplace_back(a, std::min(n, a + 17));
        for (const auto& [a, b] : ranges) {
            const auto got = p.MinMax(a, b);
            const auto want = BruteMinMax(v, a, b);
            QVERIFY2(got == want, qPrintable(QString("range %1..%2").arg(a).arg(b)));
        }
        QCOMPARE(p.MinMax(0, n + 100), BruteMinMax(v, 0, n));  // clamped to the data
    }

    void envelopeKeepsExtremesPerColumn() {
        const std::size_t n = 200000;
        std::vector<float> x(n), y(n);
        std::mt19937 rng(7);
        std::normal_distribution<float> noise(0.0f, 1.0f);
        for (std::size_t i = 0; i < n; ++i) {
            x[i] = static_cast<float>(i) * 0.01f;
            y[i] = noise(rng);
        }
        y[123456] = 50.0f;  // a spike one sample wide must still be drawn
        MinMaxPyramid p;
        p.Build(y.data(), n);
        SeriesView s;
        s.count = n;
        s.xf = x.data();
        s.yf = y.data();
        s.pyramid = &p;
        std::vector<double> keys, values;
        const int columns = 300;
        Envelope(s, 100.0, 1500.0, columns, keys, values);
        QVERIFY(keys.size() <= 4u * columns + 2);
        QVERIFY(std::is_sorted(keys.begin(), keys.end()));
        QVERIFY(keys.front() < 100.0 && keys.back() > 1500.0);  // the line reaches both edges
        QCOMPARE(*std::max_element(values.begin(), values.end()), 50.0);
        // Over the visible samples the envelope holds exactly their extremes.
        const std::size_t a = LowerIndex(s, 100.0), b = LowerIndex(s, 1500.0000001);
        const auto [mn, mx] = BruteMinMax(y, a, b);
        double emn = 1e9, emx = -1e9;
        for (std::size_t i = 0; i < keys.size(); ++i)
            if (keys[i] >= 100.0 && keys[i] <= 1500.0) {
                emn = std::min(emn, values[i]);
                emx = std::max(emx, values[i]);
            }
        QCOMPARE(emn, static_cast<double>(mn));
        QCOMPARE(emx, static_cast<double>(mx));
    }

    void envelopeOfFewPointsIsThePoints() {
        std::vector<double> x = {1, 2, 3, 4, 5}, y = {5, 4, 3, 2, 1};
        SeriesView s;
        s.count = x.size();
        s.xd = x.data();
        s.yd = y.data();
        std::vector<double> keys, values;
        Envelope(s, 2.0, 4.0, 100, keys, values);
        QCOMPARE(keys, (std::vector<double>{1, 2, 3, 4, 5}));  // the visible three and a neighbour each side
        QCOMPARE(values, (std::vector<double>{5, 4, 3, 2, 1}));
        Envelope(s, 10.0, 20.0, 100, keys, values);
        QCOMPARE(keys, (std::vector<double>{5}));
        Envelope(s, 0.0, 10.0, 1, keys, values);  // one column of five points: its envelope
        QCOMPARE(keys.size(), 4u);
        QCOMPARE(values, (std::vector<double>{5, 5, 1, 1}));
    }

    void liveSeriesDeletesFromTheFront() {
        QWidget parent;
        ChartAdapter chart(&parent);
        ChartSeries& s = chart.Series(0);
        for (int i = 0; i < 5000; ++i) s.Add(i, 2.0 * i);
        for (int i = 0; i < 4000; ++i) s.DeleteFirst();  // crosses the compaction
        QCOMPARE(s.Count(), 1000u);
        QCOMPARE(s.X(0), 4000.0);
        QCOMPARE(s.Y(999), 9998.0);
        for (int i = 0; i < 2000; ++i) s.DeleteFirst();
        QCOMPARE(s.Count(), 0u);
        s.Add(1.0, 1.0);
        QCOMPARE(s.Count(), 1u);
    }

    void boundSeriesReadsTheColumns() {
        QWidget parent;
        ChartAdapter chart(&parent);
        auto owner = std::make_shared<std::vector<float>>(std::vector<float>{1, 2, 3, 10, 20, 30});
        const float* x = owner->data();
        const float* y = owner->data() + 3;
        chart.ShowColumns(owner, x, {y, nullptr, nullptr, nullptr, nullptr, nullptr, y}, 3);
        QCOMPARE(chart.Series(0).Count(), 3u);
        QCOMPARE(chart.Series(0).Y(2), 30.0);
        QCOMPARE(chart.Series(1).Count(), 0u);
        chart.Series(0).SetActive(true);
        chart.RedrawNow();
        QCOMPARE(chart.Bottom().Minimum(), 1.0);
        QCOMPARE(chart.Bottom().Maximum(), 3.0);
        QCOMPARE(chart.Left().Maximum(), 30.0);
        chart.Series(0).Add(4.0, 40.0);  // a live point replaces a shown recording
        QCOMPARE(chart.Series(0).Count(), 1u);
        QCOMPARE(chart.Series(0).X(0), 4.0);
    }

    // A narrow range must not ask for ticks finer than the labels can show: a temperature that
    // varies by a tenth of a degree was labelled 25, 25, 25, 25.1.
    void tickLabelsStayDistinctOnANarrowRange_data() {
        QTest::addColumn<int>("decimals");
        QTest::addColumn<double>("smallestStep");
        QTest::addColumn<double>("lower");
        QTest::addColumn<double>("upper");
        QTest::newRow("temperature") << 1 << 0.1 << 24.99 << 25.11;
        QTest::newRow("rate in deg/sec") << 6 << 0.00001 << 0.00265 << 0.00268;
        QTest::newRow("wide range") << 1 << 0.1 << 0.0 << 100.0;
    }
    void tickLabelsStayDistinctOnANarrowRange() {
        QFETCH(int, decimals);
        QFETCH(double, smallestStep);
        QFETCH(double, lower);
        QFETCH(double, upper);
        QWidget parent;
        ChartAdapter chart(&parent);
        chart.Widget()->resize(600, 500);
        chart.Left().SetLabelFormat(decimals, smallestStep, true);
        chart.Left().SetRange(lower, upper);
        chart.RedrawNow();
        const QList<QString> labels = chart.Left().Axis()->tickVectorLabels();
        QVERIFY(!labels.isEmpty());
        QCOMPARE(QSet<QString>(labels.begin(), labels.end()).size(), labels.size());
        const QList<double> ticks = chart.Left().Axis()->tickVector();
        for (qsizetype i = 1; i < ticks.size(); ++i) QVERIFY(ticks[i] - ticks[i - 1] >= smallestStep * 0.999);
    }
};

QTEST_MAIN(TestChartAdapter)
#include "tst_chartadapter.moc"
