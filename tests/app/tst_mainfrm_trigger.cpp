// A Trigger run against the simulated gyroscope: the device's impulse frequency, not the Sample
// item, sets the recording's header, the times and the rate the status bar measures against.

#include <QAction>
#include <QProcess>
#include <QtTest>

#include "recording/RecordFile.h"
#include "support/MainWindowFixture.h"

using namespace velmora;
using namespace velmora::test;

// Runs the main window in Trigger mode against a simulator process and checks what it shows and
// what it records. The process is started once for the class, and the port name it prints reaches
// the window through VELMORA_PORTS. The test then starts a run, waits until enough frames have
// arrived, stops it and reads the finished file back, so live display and stored records are
// checked on the same data.
class TestMainFrmTrigger : public QObject {
    Q_OBJECT

    QProcess sim_;

private slots:
    void initTestCase() {
        QLocale::setDefault(QLocale::c());
        QApplication::setQuitOnLastWindowClosed(false);
        // A skip raised in initTestCase skips the test functions of the class too, so a build
        // without the simulator reports no failure.
        if (QStringLiteral(VELMORA_SIM_PATH).isEmpty()) QSKIP("simulator not built");
        sim_.setProgram(QStringLiteral(VELMORA_SIM_PATH));
        sim_.setArguments({"--mode", "trigger", "--impulse-hz", "200", "--trigger-delay", "0"});
        sim_.start();
        // readLine does not wait for data; without waitForReadyRead the port name could still be
        // empty here.
        QVERIFY(sim_.waitForStarted(5000) && sim_.waitForReadyRead(5000));
        const QByteArray pty = sim_.readLine().trimmed();
        QVERIFY(!pty.isEmpty());
        qputenv("VELMORA_PORTS", pty);
    }

    void cleanupTestCase() {
        sim_.terminate();
        sim_.waitForFinished(3000);
    }

    void deviceRateSetsHeaderTimesAndStatus() {
        MainWindow m;
        WriteSettings(m.Settings(), [](TOptionPro& o) {
            o.modeWork = kModeTrigger;
            o.impulseFreq = 200;
            o.sampleIndex = 2;  // the Sample item says 10 Hz; the device sends 200 frames a second
            o.quality = 2000;
        });
        const QString file = QString::fromStdString(m.dir.File("trigger.tra"));
        m.prompts.fileNames.push_back(file);
        m.Show();
        m.Find<QAction>("ac_start")->trigger();
        QVERIFY(m.w->Running());
        QVERIFY(WaitUntil([&] { return m.Text("statusCounters").contains(" of 200 samples/s"); }));
        QVERIFY(m.Text("statusCounters").contains("implausible 0"));
        // More than 20 points is about 0.1 s of data at 200 frames a second.
        QVERIFY(WaitUntil([&] { return m.Series(0).Count() > 20; }));
        m.Find<QAction>("ac_stop")->trigger();
        m.Loaded();

        RecordingInfo info;
        std::vector<TSample> samples;
        QVERIFY(ReadAllRecords(file.toStdString(), info, samples));
        QCOMPARE(info.sampleRate, 200);
        QVERIFY(samples.size() > 20);
        // Times count from one period, not from zero: record 0 is at 1/200 = 0.005 s and record 19
        // at 0.1 s. At the Sample item's 10 Hz record 0 would already be at 0.1 s.
        for (std::size_t i = 0; i < samples.size(); ++i)
            QCOMPARE(samples[i].time, static_cast<float>(static_cast<double>(i + 1) / 200.0));
    }
};

QTEST_MAIN(TestMainFrmTrigger)
#include "tst_mainfrm_trigger.moc"
