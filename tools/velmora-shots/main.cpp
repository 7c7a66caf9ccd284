// Pictures of the main window for the README: a live run against the simulated gyroscope and the
// recording it made, shown after Stop. Runs offscreen:
//   velmora-shots SIMULATOR OUTDIR

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

#include "app/Language.h"
#include "app/MainForm.h"
#include "platform/gui/ChartAdapter.h"
#include "platform/gui/UserPrompts.h"
#include "settings/Optionpro.h"

namespace {

// Proposes the recording's file and answers every question with OK.
class ShotPrompts : public velmora::UserPrompts {
public:
    QString recordFile;
    QMessageBox::StandardButton Question(QWidget*, const QString&, const QString&,
                                         QMessageBox::StandardButtons) override {
        return QMessageBox::Ok;
    }
    void Error(QWidget*, const QString& text) override { std::fprintf(stderr, "%s\n", qPrintable(text)); }
    void Information(QWidget*, const QString&, const QString&) override {}
    QString OpenFileName(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
    QString SaveFileName(QWidget*, const QString&, const QString&, const QString&) override { return recordFile; }
};

void Run(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    velmora::InstallTranslation(app, velmora::UiLanguage::English);  // the README is in English
    if (argc != 3) {
        std::fprintf(stderr, "usage: velmora-shots SIMULATOR OUTDIR\n");
        return 2;
    }
    QProcess sim;
    sim.start(QString::fromLocal8Bit(argv[1]), {"--mode", "normal", "--seed", "7", "--arw", "0.05"});
    if (!sim.waitForStarted(5000) || !sim.waitForReadyRead(5000)) return 1;
    qputenv("VELMORA_PORTS", sim.readLine().trimmed());

    QTemporaryDir dir;
    velmora::TOptionPro o;
    o.fileName = QDir(dir.path()).filePath("Velmora.ini").toStdString();
    o.sampleIndex = 11;  // 100 polls per second
    o.showX = o.showY = o.showZ = o.showMeanX = o.showMeanY = o.showMeanZ = 1;
    o.meanTime = 5;
    o.Save();

    ShotPrompts prompts;
    prompts.recordFile = QDir(dir.path()).filePath("run.tra");
    velmora::TMainFrm window(prompts);
    window.SetSettingsPath(QString::fromStdString(o.fileName));
    window.resize(1000, 600);
    window.show();
    Run(200);
    const QString out = QString::fromLocal8Bit(argv[2]);
    window.findChild<QAction*>(QStringLiteral("ac_start"))->trigger();
    Run(12000);
    const bool live = window.grab().save(QDir(out).filePath("live-run.png"));
    window.findChild<QAction*>(QStringLiteral("ac_stop"))->trigger();
    Run(300);
    const bool shown = window.grab().save(QDir(out).filePath("recording.png"));
    sim.terminate();
    sim.waitForFinished(3000);
    return live && shown ? 0 : 1;
}
