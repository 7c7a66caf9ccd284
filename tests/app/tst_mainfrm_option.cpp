// The main window's "Setting" action: the dialog's copy becomes the live record only after OK.

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include "settings/forms/OptionFrm.h"
#include "support/MainWindowFixture.h"

using namespace velmora;
using namespace velmora::test;

// Tests both ways out of the settings dialog. Each function arms WhenShown and then triggers the
// action, which returns only after the dialog has closed. The result is read from the live record
// and from a fresh TOptionPro loaded from the settings file.
class TestMainFrmOption : public QObject {
    Q_OBJECT

    // Answers the modal dialog once it is up: types a random-walk time, then presses `button`.
    static void WhenShown(TMainFrm* w, const char* button) {
        // Must be armed before the trigger, because it runs inside the dialog's loop. With `w` as
        // its context, the call is dropped if the window is destroyed first.
        QTimer::singleShot(0, w, [w, button] {
            TOptionForm* dlg = w->OptionForm.get();
            QVERIFY(dlg != nullptr && dlg->isVisible());
            auto* edit = dlg->findChild<QLineEdit*>(QStringLiteral("e_trw"));
            // Selecting everything makes the typed 20 replace the old value instead of being added
            // to it.
            edit->selectAll();
            QTest::keyClicks(edit, QStringLiteral("20"));
            dlg->findChild<QPushButton*>(QString::fromLatin1(button))->click();
        });
    }

private slots:
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    void okTakesAndSavesTheCopy() {
        MainWindow m;
        m.Show();
        WhenShown(m.w.get(), "BtnOk");
        m.Find<QAction>("ac_option")->trigger();
        QCOMPARE(m.w->options.randomWalkTime, 20.0f);
        // The open file keeps its own copy of the options, so it must receive the new value too.
        QCOMPARE(m.w->View().openFile.option.randomWalkTime, 20.0f);
        TOptionPro saved;
        saved.fileName = m.Settings();
        saved.Load();
        QCOMPARE(saved.randomWalkTime, 20.0f);
    }

    void cancelChangesNothing() {
        MainWindow m;
        m.Show();
        // Queued beforehand, because leaving with a changed field raises this question while
        // trigger() is still running.
        m.prompts.answers.push_back(QMessageBox::Cancel);  // "save the changes?" - no
        WhenShown(m.w.get(), "BtnCancel");
        m.Find<QAction>("ac_option")->trigger();
        QCOMPARE(m.w->options.randomWalkTime, 10.0f);
        TOptionPro saved;
        saved.fileName = m.Settings();
        saved.Load();
        QCOMPARE(saved.randomWalkTime, 10.0f);
    }
};

QTEST_MAIN(TestMainFrmOption)
#include "tst_mainfrm_option.moc"
