#include "platform/gui/BackgroundTask.h"

#include <QAbstractButton>
#include <QProgressBar>
#include <QTimer>
#include <algorithm>
#include <utility>

namespace velmora {

void BackgroundTask::Control::Progress(double fraction) {
    permille_.store(static_cast<int>(1000.0 * std::clamp(fraction, 0.0, 1.0)));
}

BackgroundTask::BackgroundTask(QObject* parent) : QObject(parent), poll_(new QTimer(this)) {
    // The bar follows by polling; the worker's end is also posted, so the completion comes at once.
    poll_->setInterval(50);
    connect(poll_, &QTimer::timeout, this, &BackgroundTask::Poll);
}

BackgroundTask::~BackgroundTask() { Stop(); }

void BackgroundTask::SetGauge(QProgressBar* bar, bool hideWhenIdle) {
    bar_ = bar;
    hideWhenIdle_ = hideWhenIdle;
    bar_->setRange(0, 1000);
    ShowIdle();
}

void BackgroundTask::SetCancelButton(QAbstractButton* button) {
    cancelButton_ = button;
    connect(button, &QAbstractButton::clicked, this, &BackgroundTask::Cancel);
    button->setEnabled(Busy());
}

void BackgroundTask::Start(std::function<void(Control&)> work, std::function<void()> done) {
    Stop();
    control_ = std::make_unique<Control>();
    done_ = std::move(done);
    ended_ = false;
    if (bar_ != nullptr) {
        bar_->setValue(0);
        bar_->setVisible(true);
    }
    if (cancelButton_ != nullptr) cancelButton_->setEnabled(true);
    Control* control = control_.get();
    failure_ = nullptr;
    worker_ = std::thread([this, control, work = std::move(work)] {
        try {
            work(*control);
        } catch (...) {
            failure_ = std::current_exception();  // read only after ended_ is seen
        }
        ended_.store(true, std::memory_order_release);
        // The completion at once rather than at the next poll; an object gone meanwhile drops it.
        QMetaObject::invokeMethod(this, &BackgroundTask::Poll, Qt::QueuedConnection);
    });
    poll_->start();
}

void BackgroundTask::Cancel() {
    if (control_) control_->cancel_ = true;
}

void BackgroundTask::Stop() {
    poll_->stop();
    if (!worker_.joinable()) return;
    Cancel();
    worker_.join();
    done_ = nullptr;
    ShowIdle();
}

void BackgroundTask::Poll() {
    if (!worker_.joinable()) return;  // stopped, or completed by an earlier call
    if (bar_ != nullptr && control_) bar_->setValue(control_->Permille());
    if (!ended_.load(std::memory_order_acquire)) return;
    poll_->stop();
    worker_.join();
    ShowIdle();
    const std::function<void()> done = std::move(done_);
    done_ = nullptr;
    const std::exception_ptr failure = std::exchange(failure_, nullptr);
    if (done) done();
    emit finished();
    // What the work raised reaches the program's general error display, as from a handler.
    if (failure) std::rethrow_exception(failure);
}

void BackgroundTask::ShowIdle() {
    if (bar_ != nullptr) {
        bar_->setValue(0);
        if (hideWhenIdle_) bar_->setVisible(false);
    }
    if (cancelButton_ != nullptr) cancelButton_->setEnabled(false);
}

}  // namespace velmora
