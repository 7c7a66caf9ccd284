#include "platform/gui/LoadGauge.h"

#include <QAction>
#include <QCoreApplication>
#include <QProgressBar>
#include <limits>

namespace velmora {

void ProgressGauge::Show(int64_t maximum) {
    constexpr int64_t kIntMax = std::numeric_limits<int>::max();
    scale_ = maximum > kIntMax ? maximum / kIntMax + 1 : 1;
    bar_->setRange(0, static_cast<int>(maximum / scale_));
    bar_->setValue(0);
    SetVisible(true);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void ProgressGauge::SetProgress(int64_t progress) {
    bar_->setValue(static_cast<int>(progress / scale_));
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void ProgressGauge::Hide() { SetVisible(false); }

void ProgressGauge::SetVisible(bool visible) {
    // The toolbar follows its action only at its next layout pass; the bar itself changes now.
    if (holder_) holder_->setVisible(visible);
    bar_->setVisible(visible);
}

}  // namespace velmora
