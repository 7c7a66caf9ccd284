// Cursors A and B on a shown recording and their readout under the chart.

#include <QFile>
#include <QLabel>
#include <algorithm>
#include <memory>

#include "analysis/CursorSpan.h"
#include "app/MainForm.h"
#include "platform/gui/BackgroundTask.h"
#include "platform/gui/ChartAdapter.h"
#include "platform/gui/ChartCursors.h"

namespace velmora {

void TMainFrm::BuildCursors(QWidget* central) {
    cursors_ = new ChartCursors(Chart1->Widget());
    cursors_->setObjectName(QStringLiteral("cursors"));
    lab_cursors = new QLabel(central);
    lab_cursors->setObjectName(QStringLiteral("lab_cursors"));
    lab_cursors->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lab_cursors->setVisible(false);
    lab_cursors->setContentsMargins(6, 2, 6, 2);
    cursorTask_ = new BackgroundTask(this);
    // A held arrow key moves faster than a span can be read: moves during a read make one more.
    connect(cursors_, &ChartCursors::moved, this, &TMainFrm::UpdateCursorReadout);
}

void TMainFrm::ShowCursors(bool shown) {
    if (shown && columns_ && columns_->size() > 0)
        cursors_->SetTimes(columns_->time.data(), columns_->size());
    else
        cursors_->Hide();
    lab_cursors->setVisible(cursors_->Visible());
    if (cursors_->Visible()) UpdateCursorReadout();
}

// Read off the UI thread: a span of a day takes longer than a frame. Moves during a read are
// gathered into one more read when it ends.
void TMainFrm::UpdateCursorReadout() {
    if (!cursors_->Visible() || !openFile.loaded) return;
    if (cursorTask_->Busy()) {
        cursorReadoutPending_ = true;
        cursorTask_->Cancel();  // its span is stale: the read stops within a chunk and the next begins
        return;
    }
    const double a = cursors_->Time(ChartCursors::kA), b = cursors_->Time(ChartCursors::kB);
    const std::string path = QFile::encodeName(shownFile).toStdString();
    const TOptionPro option = openFile.option;
    auto span = std::make_shared<TCursorSpan>();
    auto read = std::make_shared<SpanRead>(SpanRead::Cancelled);
    cursorTask_->Start(
        [path, a, b, option, span, read](BackgroundTask::Control& control) {
            *read = ReadCursorSpan(path, std::min(a, b), std::max(a, b), option, *span, control.CancelFlag());
        },
        [this, a, b, span, read] {
            if (cursorReadoutPending_) {
                cursorReadoutPending_ = false;
                UpdateCursorReadout();
                return;
            }
            if (!cursors_->Visible() || *read == SpanRead::Cancelled) return;
            lab_cursors->setText(*read == SpanRead::Ok ? CursorReadoutText(a, b, *span, DecimalSeparator())
                                       : tr("Cursors: the recording cannot be read"));
        });
}

QString CursorReadoutText(double a, double b, const TCursorSpan& span, char separator) {
    auto q = [](const std::string& s) { return QString::fromStdString(s); };
    // Each part a text of its own: the readout is rich text, and a translator sees no markup.
    const QString gap = QStringLiteral("&nbsp;&nbsp; ");
    QString head = TMainFrm::tr("A %1 s").arg(q(CursorTimeText(a, separator))) + gap +
                   TMainFrm::tr("B %1 s").arg(q(CursorTimeText(b, separator))) + gap +
                   TMainFrm::tr("\u0394t %1 s").arg(q(CursorTimeText(std::abs(b - a), separator))) + gap +
                   TMainFrm::tr("%1 samples").arg(span.samples);
    if (!span.valid) return head;
    head += gap + TMainFrm::tr("mean temperature %1 °C").arg(q(CursorTemperatureText(span.meanTemperature, separator)));
    QString rows;
    const char axes[3] = {'X', 'Y', 'Z'};
    for (std::size_t i = 0; i < 3; ++i)
        rows += QStringLiteral("<tr><td>%1</td><td align=right>%2</td><td align=right>%3</td><td align=right>%4</td></tr>")
                    .arg(QLatin1Char(axes[i]))
                    .arg(q(CursorRateText(span.mean[i], separator)), q(CursorRateText(span.rms[i], separator)),
                         q(CursorRateText(span.angle[i], separator)));
    return QStringLiteral("%1<table cellspacing=0 cellpadding=1><tr><th></th><th>&nbsp;%2</th><th>&nbsp;%3</th>"
                          "<th>&nbsp;%4</th></tr>%5</table>")
        .arg(head, TMainFrm::tr("mean, \u00B0/h"), TMainFrm::tr("RMS, \u00B0/h"), TMainFrm::tr("angle, \u00B0"), rows);
}

}  // namespace velmora
