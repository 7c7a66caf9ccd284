// A report cancelled on its way leaves no file behind and no verdict: neither a PDF nor a verdict
// table, whether the cancel came while reading or while the pages were being made.

#include <QFile>
#include <QtTest>
#include <atomic>

#include "platform/report/ReportJob.h"
#include "recording/SpanReader.h"
#include "support/NoisySpans.h"
#include "support/TestFiles.h"

using namespace velmora;

class TestReportJob : public QObject {
    Q_OBJECT

    test::TempDir dir;
    ReportJob job;

private slots:
    void init() {
        job = ReportJob{};
        job.recordings = {dir.File("run.tra")};
        test::WriteRecording(job.recordings[0], 125,
                             test::NoisySamples(test::RegularTimes(8 * SpanReader::kChunkRecords, 0.008, 0.008), 5));
        job.limitsPath = dir.File("limits.json");
        QFile limits(QString::fromStdString(job.limitsPath));
        QVERIFY(limits.open(QIODevice::WriteOnly));
        limits.write(R"({"name": "lot", "limits": [{"quantity": "bias", "axes": "z", "max_abs": 1.0}]})");
        limits.close();
        job.pdfPath = dir.File("report.pdf");
        job.jsonPath = dir.File("verdicts.json");
        QFile::remove(QString::fromStdString(job.pdfPath));
        QFile::remove(QString::fromStdString(job.jsonPath));
    }

    void withoutACancelBothFilesAreWritten() {
        std::atomic<bool> cancel{false};
        const ReportResult r = RunReport(job, {}, &cancel);
        QCOMPARE(int(r.outcome), int(ReportOutcome::Written));
        QVERIFY(QFile::exists(QString::fromStdString(job.pdfPath)));
        QVERIFY(QFile::exists(QString::fromStdString(job.jsonPath)));
    }

    // Where the cancel comes: before the first gate of the reading, or from a section being painted,
    // after every recording was read (a gate in the making of the pages).
    void aCancelLeavesNoFile_data() {
        QTest::addColumn<bool>("whilePainting");
        QTest::newRow("while reading") << false;
        QTest::newRow("while painting") << true;
    }
    void aCancelLeavesNoFile() {
        QFETCH(bool, whilePainting);
        std::atomic<bool> cancel{!whilePainting};
        int painted = 0;
        std::vector<ReportSection> extra;
        extra.push_back({QStringLiteral("gate"), [&](ReportCanvas&, const ReportUnit&, const ReportInput&) {
                             ++painted;
                             cancel = true;
                         }});
        const ReportResult r = RunReport(job, extra, &cancel);
        QCOMPARE(int(r.outcome), int(ReportOutcome::Cancelled));
        QCOMPARE(int(r.verdict), int(Verdict::Inconclusive));
        QCOMPARE(painted, whilePainting ? 1 : 0);  // the pages are not made a second time
        QVERIFY(!QFile::exists(QString::fromStdString(job.pdfPath)));
        QVERIFY(!QFile::exists(QString::fromStdString(job.jsonPath)));
    }
};

QTEST_MAIN(TestReportJob)
#include "tst_reportjob.moc"
