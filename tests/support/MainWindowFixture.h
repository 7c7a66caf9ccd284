#pragma once
// The main window as a user meets it: a private settings file, scripted message boxes and dialogs,
// shown offscreen. Controls are found by objectName.

#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QTimer>
#include <QTest>
#include <memory>

#include "app/LiveDisplay.h"
#include "app/MainForm.h"
#include "app/RunPresenter.h"
#include "platform/gui/ChartAdapter.h"
#include "support/ScriptedPrompts.h"
#include "support/TestFiles.h"

namespace velmora::test {

struct MainWindow {
    TempDir dir;
    ScriptedPrompts prompts;
    std::unique_ptr<TMainFrm> w;

    std::string Settings() const { return dir.File("Velmora.ini"); }

    // `prepare` may write the settings file or set up the window before its first show.
    template <typename Prepare>
    void Show(const QString& tail, Prepare prepare) {
        w = std::make_unique<TMainFrm>(prompts);
        w->SetSettingsPath(QString::fromStdString(Settings()));
        w->SetCommandLineTail(tail);
        prepare(*w);
        w->show();
        QCoreApplication::processEvents();
        Loaded();  // a recording named on the command line
    }
    void Show(const QString& tail = QString()) {
        Show(tail, [](TMainFrm&) {});
    }

    template <typename T = QWidget>
    T* Find(const char* name) const {
        T* found = w->findChild<T*>(QString::fromLatin1(name));
        if (!found) qFatal("no control %s", name);
        return found;
    }
    QString Text(const char* label) const { return Find<QLabel>(label)->text(); }
    ChartSeries& Series(int i) const { return w->Chart().Series(i); }

    // A recording loads off the UI thread: these wait (bounded) until the load has ended.
    bool Loaded(int timeoutMs = 10000) const;
    bool ShowRecording(TMainFrm::ShowForm form) const {
        return w->ShowRecording(form) && Loaded() && w->View().openFile.loaded;
    }
};

// Runs the event loop as the program does, blocking between events, so that the idle refresh
// (which runs when the loop is about to block) takes part; QTest::qWait never blocks.
template <typename Predicate>
bool WaitUntil(Predicate done, int timeoutMs = 10000) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs) return false;
        QEventLoop loop;
        QTimer::singleShot(20, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

inline bool MainWindow::Loaded(int timeoutMs) const {
    return WaitUntil([this] { return !w->Loading(); }, timeoutMs);
}

// Settings written through the program's own settings record.
template <typename Edit>
void WriteSettings(const std::string& path, Edit edit) {
    TOptionPro o;
    o.fileName = path;
    edit(o);
    o.Save();
}

// Settings of a quick live run: 125 polls per second, the chart refreshed often, rate X shown.
inline void FastRun(TOptionPro& o) {
    o.sampleIndex = 12;  // 125 polls per second
    o.quality = 2000;
    o.displayTime = 10;
    o.showX = 1;
}

}  // namespace velmora::test
