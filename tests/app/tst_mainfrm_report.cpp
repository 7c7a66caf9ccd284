// "Report..." in the Working menu: the shown recording judged against a limits file that the
// window remembers.

#include <QAction>
#include <QFile>
#include <QtTest>
#include <fstream>

#include "support/MainWindowFixture.h"
#include "support/SimRecording.h"

using namespace velmora;
using namespace velmora::test;

// Drives the report action end to end through scripted dialogs: a test shows a simulated
// recording, queues file names, triggers the action, waits for the report to end and reads the log
// of prompts. The names are queued in the order limits file, procedure result, PDF, and an empty
// name attaches no result. The last logged prompt carries the outcome, either the PDF path with
// its verdict or an error.
class TestMainFrmReport : public QObject {
    Q_OBJECT

    static std::string Limits(const MainWindow& m, const std::string& name, const std::string& text) {
        const std::string path = m.dir.File(name);
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the path is handed out.
        std::ofstream(path) << text;
        return path;
    }

    // The window with a simulated recording shown.
    static void Open(MainWindow& m) {
        m.Show();
        const std::string run = m.dir.File("run.tra");
        WriteSimRecording(run, 600, 10, SimSignalConfig());
        // Queued before the trigger, because the open dialog takes its answer from this list.
        m.prompts.fileNames.push_back(QString::fromStdString(run));
        m.Find<QAction>("ac_open")->trigger();
        m.Loaded();
    }

private slots:
    void reportOfTheShownRecordingRemembersItsLimits() {
        MainWindow m;
        Open(m);
        QVERIFY(m.Find<QAction>("ac_report")->isEnabled());

        const QString limits = QString::fromStdString(
            Limits(m, "limits.json", R"({"limits": [{"quantity": "temperature", "min": 15, "max": 35}]})"));
        const QString pdf = QString::fromStdString(m.dir.File("out.pdf"));
        m.prompts.fileNames = {limits, QString(), pdf};  // no procedure result attached
        m.Find<QAction>("ac_report")->trigger();
        // Keeps the event loop turning while the report runs; the checks below need its final
        // prompt and file.
        QTRY_VERIFY_WITH_TIMEOUT(!m.w->ReportRunning(), 30000);
        QVERIFY(m.prompts.asked.filter("save|Save report|").first().contains("run-report.pdf"));
        QCOMPARE(m.prompts.asked.last(), QStringLiteral("information|Report|%1\nPASS").arg(pdf));
        QFile out(pdf);
        QVERIFY(out.open(QIODevice::ReadOnly));
        QVERIFY(out.read(5) == "%PDF-");

        // The next report proposes the same limits; a broken file is told, not written.
        const QString broken = QString::fromStdString(Limits(m, "broken.json", "{\"limits\": [\n {\"quantity\": 1}]}"));
        m.prompts.fileNames = {broken, QString(), pdf};
        m.Find<QAction>("ac_report")->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(!m.w->ReportRunning(), 30000);
        // Both reports log this prompt, so last() picks the second one, which must carry the first
        // report's path.
        QVERIFY(m.prompts.asked.filter("open|Limits file|").last().contains("|" + limits + "|"));
        QVERIFY(m.prompts.asked.last().startsWith("error|"));
        QVERIFY(m.prompts.asked.last().contains("line 2, field \"quantity\""));
    }

    // The limit concerns a figure from the procedure result: without that file the verdict is
    // INCONCLUSIVE, and with it 12.5 lies within max_abs 100, so PASS.
    void attachedProcedureResultIsJudged() {
        MainWindow m;
        Open(m);
        const QString limits = QString::fromStdString(
            Limits(m, "limits.json", R"({"limits": [{"quantity": "scaleFactorPpm", "axes": "z", "max_abs": 100}]})"));
        const QString result = QString::fromStdString(Limits(
            m, "run_scalefactor.json",
            R"({"format": "velmora-procedure", "procedure": "scalefactor", "axes": {"z": {"scaleFactorPpm": 12.5}}})"));
        const QString pdf = QString::fromStdString(m.dir.File("out.pdf"));
        m.prompts.fileNames = {limits, QString(), pdf};
        m.Find<QAction>("ac_report")->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(!m.w->ReportRunning(), 30000);
        QCOMPARE(m.prompts.asked.last(), QStringLiteral("information|Report|%1\nINCONCLUSIVE").arg(pdf));
        m.prompts.fileNames = {limits, result, pdf};
        m.Find<QAction>("ac_report")->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(!m.w->ReportRunning(), 30000);
        QCOMPARE(m.prompts.asked.last(), QStringLiteral("information|Report|%1\nPASS").arg(pdf));
    }
};

QTEST_MAIN(TestMainFrmReport)
#include "tst_mainfrm_report.moc"
