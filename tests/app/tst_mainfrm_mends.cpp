// The main window's printout, its refusal of files that are no recording, the temperature axis
// labels and the status bar.

#include <QAction>
#include <QDir>
#include <QPrinter>
#include <QProcess>
#include <QStatusBar>
#include <QtTest>
#include <qcustomplot.h>

#include "platform/gui/ChartAdapter.h"
#include "platform/gui/PrinterSetup.h"
#include "support/MainWindowFixture.h"
#include "support/PdfPrinter.h"

using namespace velmora;
using namespace velmora::test;

namespace {

// One word of the page with its bounding box. PdfWords fills it by position, so the text must stay
// the first member and the four coordinates in this order.
struct Word {
    QString text;
    double xMin, yMin, xMax, yMax;  // points
};

// The words of the PDF with their boxes, from poppler's own reading of the page.
std::vector<Word> PdfWords(const QString& pdf, double& pageWidth, double& pageHeight) {
    // Runs pdftotext with -bbox, which writes one element per word with its coordinates, and picks
    // these out with regular expressions. The page size comes from the first page, the words from
    // all pages.
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    // If the tool does not start or finish, the list is empty and the two size arguments keep the
    // caller's values.
    if (!p.waitForFinished(30000)) return {};
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    const QRegularExpression page(R"re(<page width="([0-9.]+)" height="([0-9.]+)")re");
    const auto pm = page.match(html);
    pageWidth = pm.captured(1).toDouble();
    pageHeight = pm.captured(2).toDouble();
    // The text is taken as it stands in the markup: entities such as &amp; are not decoded, so
    // search for words without such characters.
    const QRegularExpression word(
        R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)">([^<]*)</word>)re");
    std::vector<Word> out;
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        out.push_back({m.captured(5), m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(),
                       m.captured(4).toDouble()});
    }
    return out;
}

}  // namespace

// Tests separate behaviours of the main window, each with a window of its own, so no shown file,
// message or prompt carries over from one function to the next. Dialogs are answered from
// m.prompts: file names are queued before the action is triggered, and m.prompts.asked keeps what
// the window asked or said, as text with the kind first.
class TestMainFrmMends : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    void printIsReadableWithinAMargin() {
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) QSKIP("pdftotext not installed");
        MainWindow m;
        PdfPrinter printer;
        printer.path = QString::fromStdString(m.dir.File("chart.pdf"));
        m.Show(QString(), [&](TMainFrm& w) {
            w.SetPrinterSetup(&printer);
            // A fixed clock makes the printed date a known word, 2026-03-04, which is looked for
            // below.
            w.SetClock([] { return QDateTime(QDate(2026, 3, 4), QTime(9, 30)); });
        });
        const std::string path = m.dir.File("bench-run.tra");
        // At 10 Hz the 2000 samples run from 0.1 s to 200 s, the span that the header line must
        // name.
        WriteRecording(path, 10, RampSamples(2000, 10.0));
        m.w->View().shownFile = QString::fromStdString(path);
        m.ShowRecording(TMainFrm::ShowForm::Open);
        m.Find<QCheckBox>("ch_x")->setChecked(true);
        m.Find<QAction>("ac_print")->trigger();

        double width = 0, height = 0;
        const std::vector<Word> words = PdfWords(printer.path, width, height);
        // The loop below would pass on an empty list, so the page must first be shown to contain
        // text.
        QVERIFY2(words.size() > 10, "no text in the PDF");
        QVERIFY(width > height);  // landscape
        // 10 / 25.4 * 72 is 28.35 points; half a point is allowed for rounding, which leaves
        // 27.85.
        const double margin = 10.0 / 25.4 * 72.0 - 0.5;  // 10 mm in points
        bool header = false, axisTitle = false, date = false;
        for (const Word& w : words) {
            // The height of a word's box stands for its font size: below 8 points the print counts
            // as unreadable.
            QVERIFY2(w.yMax - w.yMin >= 8.0, qPrintable(QStringLiteral("'%1' is %2 pt high").arg(w.text).arg(w.yMax - w.yMin)));
            QVERIFY2(w.xMin >= margin && w.yMin >= margin && w.xMax <= width - margin && w.yMax <= height - margin,
                     qPrintable(w.text + " lies in the margin"));
            // pdftotext splits at blanks, so only single words can be compared: "Rate," with its
            // comma is the start of an axis title.
            header = header || w.text == QStringLiteral("bench-run.tra");
            axisTitle = axisTitle || w.text == QStringLiteral("Rate,");
            date = date || w.text == QStringLiteral("2026-03-04");
        }
        QVERIFY(header);
        QVERIFY(axisTitle);
        QVERIFY(date);
        // The header names the printed span.
        QVERIFY2(m.w->PrintHeaderLines(std::nullopt).first().contains("0.100 s to 200.000 s"),
                 qPrintable(m.w->PrintHeaderLines(std::nullopt).first()));
        // A given note becomes the second header line; value(1) would give an empty string if that
        // line were absent.
        QCOMPARE(m.w->PrintHeaderLines(QStringLiteral("Run 7, unit 12")).value(1), QStringLiteral("Run 7, unit 12"));
    }

    void fileThatIsNoRecordingLeavesTheViewAsItWas_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");
        QByteArray text;
        while (text.size() < 984) text += "Time;X;Y;Z;T;\n";
        // The loop adds 14-byte lines until 984 bytes are reached, so the text is 71 lines or 994
        // bytes. It is long enough for a header and records, and is refused for its content, not
        // its length.
        QTest::newRow("text") << text << "is not a plausible rate";
        QTest::newRow("empty") << QByteArray() << "shorter than the 4-byte header";
        // One record behind a proper header: only the infinite time can be the reason for the
        // refusal.
        const auto inf = RecordingBytes(10, {{std::numeric_limits<float>::infinity(), 1, 2, 3, 20}});
        QTest::newRow("infinite time") << QByteArray(reinterpret_cast<const char*>(inf.data()), static_cast<int>(inf.size()))
                                       << "is not a finite number";
    }
    void fileThatIsNoRecordingLeavesTheViewAsItWas() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        MainWindow m;
        m.Show();
        const QString good = QString::fromStdString(m.dir.File("good.tra"));
        WriteRecording(good.toStdString(), 10, RampSamples(30, 10.0));
        m.prompts.fileNames.push_back(good);
        m.Find<QAction>("ac_open")->trigger();
        m.Loaded();
        // Taken after the good file has loaded, so that the comparison at the end shows whether
        // the refused file touched the counters.
        const QString status = m.Text("statusCounters");

        const QString bad = QString::fromStdString(m.dir.File("renamed.tra"));
        QFile f(bad);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        // Closing writes the buffered bytes to disk before the window opens the file.
        f.close();
        m.prompts.fileNames.push_back(bad);
        m.Find<QAction>("ac_open")->trigger();
        m.Loaded();
        QVERIFY(m.prompts.asked.last().startsWith("error|" + bad + ": not a Velmora recording: "));
        QVERIFY2(m.prompts.asked.last().contains(reason), qPrintable(m.prompts.asked.last()));
        // Caption, chart title, curve, counters and the stored path are all checked, since each
        // could be changed separately before the file turns out to be unusable.
        QCOMPARE(m.w->windowTitle(), "Velmora - " + good);
        QCOMPARE(m.w->Chart().Title(), good);
        QCOMPARE(m.Series(0).Count(), 30u);
        QCOMPARE(m.Text("statusCounters"), status);
        QCOMPARE(m.w->View().shownFile, good);
    }

    void temperatureLabelsFollowASmallRange() {
        MainWindow m;
        m.Show();
        std::vector<TSample> samples = RampSamples(100, 10.0);
        // The temperature rises by 0.0007 per sample, 99 steps or about 0.07 in all. With one
        // decimal, ticks at 25.02 and 25.04 would both read 25.0.
        for (std::size_t i = 0; i < samples.size(); ++i) samples[i].temperature = 25.0f + 0.0007f * static_cast<float>(i);
        const std::string path = m.dir.File("warm.tra");
        WriteRecording(path, 10, samples);
        m.prompts.fileNames.push_back(QString::fromStdString(path));
        m.Find<QAction>("ac_open")->trigger();
        m.Loaded();
        m.Find<QCheckBox>("ch_temp")->setChecked(true);
        m.w->Chart().RedrawNow();
        QCPAxis* axis = m.w->Chart().Right().Axis();
        QVector<double> ticks;
        QVector<QString> labels;
        // The labels are asked from the axis's own ticker for the range now shown, since the drawn
        // plot offers no text to read.
        axis->ticker()->generate(axis->range(), QLocale::c(), QLatin1Char('f'), 6, ticks, nullptr, &labels);
        // With fewer than three labels, the check for distinct ones would say little.
        QVERIFY(labels.size() >= 3);
        // A set drops duplicates, so the sizes are equal only if no two labels are the same.
        QCOMPARE(QSet<QString>(labels.begin(), labels.end()).size(), labels.size());
    }

    // Open and the recording's save dialog start in the shown recording's folder, else the last one.
    void fileDialogsStartWhereTheUserWorks() {
        const QByteArray ports = qgetenv("VELMORA_PORTS");
        qputenv("VELMORA_PORTS", "/nonexistent/tty");
        // The environment belongs to the whole process. The guard puts the old value back even
        // when a failed check returns early.
        const auto restore = qScopeGuard([&] { qputenv("VELMORA_PORTS", ports); });
        MainWindow m;
        // The fixed clock determines the proposed file name: 1 February 2009, 10:05 becomes
        // 01022009_1005, day before month.
        m.Show(QString(), [](TMainFrm& w) { w.SetClock([] { return QDateTime(QDate(2009, 2, 1), QTime(10, 5)); }); });
        const QString folder = QString::fromStdString(m.dir.File("bench"));
        QDir().mkpath(folder);
        const QString rec = folder + "/a.tra";
        WriteRecording(rec.toStdString(), 10, RampSamples(5, 10.0));
        m.prompts.fileNames.push_back(rec);
        m.Find<QAction>("ac_open")->trigger();
        m.Loaded();
        // Before anything has been opened there is no folder to propose, so the name stands alone.
        QCOMPARE(m.prompts.asked.last(), "open|Open|Untitled|*.tra (*.tra);;*.enf (*.enf)");
        m.Find<QAction>("ac_open")->trigger();  // cancelled
        m.Loaded();
        QCOMPARE(m.prompts.asked.last(), "open|Open|" + folder + "/Untitled|*.tra (*.tra);;*.enf (*.enf)");

        // A file that is no recording is not shown, but its folder is the last one used.
        const QString other = QString::fromStdString(m.dir.File("other"));
        QDir().mkpath(other);
        const QString none = other + "/none.tra";
        // Creates an empty file, which is refused because it is shorter than the header.
        QFile(none).open(QIODevice::WriteOnly);
        m.prompts.fileNames.push_back(none);
        m.Find<QAction>("ac_open")->trigger();
        m.Loaded();
        m.Find<QAction>("ac_start")->trigger();  // no port behind the slot: the save dialog is asked all the same
        QVERIFY(!m.w->Running());
        // The save dialog uses the folder of the recording still shown, not that of the refused
        // file opened after it. The first "save|" entry is picked because other prompts may follow
        // it.
        QVERIFY(m.prompts.asked.filter("save|").value(0).startsWith("save|Save|" + folder + "/01022009_1005|"));
        m.Find<QAction>("ac_open")->trigger();
        m.Loaded();
        // After the attempted start, Open proposes the folder of the refused file, which shows
        // that a refusal still updates the last folder.
        QCOMPARE(m.prompts.asked.filter("open|").last(), "open|Open|" + other + "/Untitled|*.tra (*.tra);;*.enf (*.enf)");
    }

    // Hovering actions neither leaves their hints in the bar nor wipes a notice the program gave.
    void statusTipsLeaveNoStateBehind() {
        MainWindow m;
        m.Show();
        for (QAction* a : m.w->findChildren<QAction*>()) {
            a->hover();
            // Checked after every single action, since a later hover could replace or clear a hint
            // left by an earlier one.
            QCOMPARE(m.w->statusBar()->currentMessage(), QString());
        }
        // What a menu sends while the pointer crosses its items: their tips, and empty ones.
        m.w->statusBar()->showMessage(QStringLiteral("notice"));
        // By default QMainWindow shows the tip of such an event in its status bar, and an empty
        // tip clears the bar. Either would remove the notice, so both are sent.
        for (const QString& tip : {QStringLiteral("Close programm"), QString()}) {
            QStatusTipEvent event(tip);
            // sendEvent delivers at once, so the bar can be read on the next line without waiting.
            QApplication::sendEvent(m.w.get(), &event);
            QCOMPARE(m.w->statusBar()->currentMessage(), QStringLiteral("notice"));
        }
    }
};

QTEST_MAIN(TestMainFrmMends)
#include "tst_mainfrm_mends.moc"
