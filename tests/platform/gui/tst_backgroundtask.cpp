// The one helper for work off the UI thread: completion on the UI thread, progress on the bar, Cancel,
// and no completion from work that a closing window stopped.

#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "platform/gui/BackgroundTask.h"

using namespace velmora;

namespace {

// As the program's application: what escapes an event handler is caught and told, not fatal.
class CatchingApplication : public QApplication {
public:
    using QApplication::QApplication;
    QString caught;
    bool notify(QObject* receiver, QEvent* event) override {
        try {
            return QApplication::notify(receiver, event);
        } catch (const std::exception& e) {
            caught = QString::fromUtf8(e.what());
        }
        return false;
    }
};

CatchingApplication* App() { return static_cast<CatchingApplication*>(QCoreApplication::instance()); }

}  // namespace

class TstBackgroundTask : public QObject {
    Q_OBJECT

private slots:
    void completionRunsOnTheUiThreadAfterTheWork() {
        BackgroundTask task;
        QProgressBar bar;
        task.SetGauge(&bar, true);
        std::atomic<bool> release{false};
        QThread* workThread = nullptr;
        QThread* doneThread = nullptr;
        task.Start(
            [&](BackgroundTask::Control& control) {
                workThread = QThread::currentThread();
                control.Progress(0.5);
                for (int i = 0; i < 2000 && !release; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
            },
            [&] { doneThread = QThread::currentThread(); });
        QVERIFY(task.Busy());
        QVERIFY(!bar.isHidden());
        QTRY_COMPARE_WITH_TIMEOUT(bar.value(), 500, 5000);  // the window stays live while the work runs
        release = true;
        QTRY_VERIFY_WITH_TIMEOUT(doneThread != nullptr, 5000);
        QCOMPARE(doneThread, QThread::currentThread());
        QVERIFY(workThread != QThread::currentThread());
        QVERIFY(!task.Busy());
        QVERIFY(bar.isHidden());
        QCOMPARE(bar.value(), 0);
    }

    void cancelButtonStopsTheWork() {
        BackgroundTask task;
        QPushButton cancel;
        task.SetCancelButton(&cancel);
        QVERIFY(!cancel.isEnabled());
        bool sawCancel = false, done = false;
        task.Start(
            [&](BackgroundTask::Control& control) {
                for (int i = 0; i < 2000 && !control.Cancelled(); ++i)
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                sawCancel = control.Cancelled();
            },
            [&] { done = true; });
        QVERIFY(cancel.isEnabled());
        cancel.click();
        QTRY_VERIFY_WITH_TIMEOUT(done, 5000);
        QVERIFY(sawCancel);
        QVERIFY(!cancel.isEnabled());
    }

    // A window that closes (or starts again) while its work runs waits for it and drops its completion.
    void stoppedWorkLeavesNoCompletion() {
        int completions = 0;
        auto endless = [](BackgroundTask::Control& control) {
            for (int i = 0; i < 2000 && !control.Cancelled(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        };
        {
            BackgroundTask task;
            task.Start(endless, [&] { ++completions; });
        }
        BackgroundTask task;
        task.Start(endless, [&] { completions += 10; });
        task.Start([](BackgroundTask::Control&) {}, [&] { completions += 100; });
        QTRY_VERIFY_WITH_TIMEOUT(!task.Busy(), 5000);
        QCOMPARE(completions, 100);
    }

    // Work that fails (a job too big for the memory) still ends: its completion runs, then the
    // error reaches the program's error display on the UI thread instead of ending the program.
    void failedWorkIsToldOnTheUiThread() {
        BackgroundTask task;
        QProgressBar bar;
        task.SetGauge(&bar, true);
        bool done = false;
        App()->caught.clear();
        task.Start([](BackgroundTask::Control&) { throw std::runtime_error("no room for the columns"); },
                   [&] { done = true; });
        QTRY_VERIFY_WITH_TIMEOUT(done, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(App()->caught, QStringLiteral("no room for the columns"), 5000);
        QVERIFY(!task.Busy());
        QVERIFY(bar.isHidden());
        task.Start([](BackgroundTask::Control&) {}, [&] { done = false; });  // and the task is usable again
        QTRY_VERIFY_WITH_TIMEOUT(!done, 5000);
    }
};

int main(int argc, char** argv) {
    CatchingApplication app(argc, argv);
    TstBackgroundTask test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_backgroundtask.moc"
