#pragma once
// Prompts that answer nothing, for the window benchmarks: they open their files directly.

#include "platform/gui/UserPrompts.h"

namespace velmora::bench {

class SilentPrompts : public UserPrompts {
public:
    QMessageBox::StandardButton Question(QWidget*, const QString&, const QString&,
                                         QMessageBox::StandardButtons) override {
        return QMessageBox::Cancel;
    }
    void Error(QWidget*, const QString&) override {}
    void Information(QWidget*, const QString&, const QString&) override {}
    QString OpenFileName(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
    QString SaveFileName(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
};

}  // namespace velmora::bench
