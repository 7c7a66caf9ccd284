// Run control: the settings applied to the toolbar, port and timer; Start and Stop in their order;
// the regulation program.

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QLabel>
#include <stdexcept>

#include "app/DisplayRules.h"
#include "app/MainForm.h"
#include "platform/gui/ChartAdapter.h"
#include "platform/gui/RegulationLauncher.h"
#include "platform/gui/UserPrompts.h"

namespace velmora {

void TMainFrm::CreateRunControl() {}

bool TMainFrm::Running() const { return running_; }

bool TMainFrm::FetchValues(TCurrentValues&) { return false; }

void TMainFrm::ShowRunStatus() {}

void TMainFrm::EndRunForClose() { running_ = false; }

void TMainFrm::ApplyOptions() {
    change_port->setCurrentIndex(std::clamp<int>(options.port, 0, change_port->count() - 1));
    change_sam->setCurrentIndex(std::clamp<int>(options.sampleIndex, 0, change_sam->count() - 1));
    portName_ = change_port->currentText();
    portSpeed_ = PortSpeed(options.baud);
    options.sampleRate = change_sam->currentText().toInt();
    chartStep = ApplyChartStep(options.quality, options.displayTime, chartStep);
    timerDelay_ = TimerDelayMs(options.sampleRate);
}

void TMainFrm::change_portChange(int index) {
    options.port = index;
    SaveOptions();
    portName_ = change_port->itemText(index);
}

void TMainFrm::change_samChange(int index) {
    options.sampleIndex = index;
    options.sampleRate = change_sam->itemText(index).toInt();
    SaveOptions();
    timerDelay_ = TimerDelayMs(options.sampleRate);
}

void TMainFrm::EnableControls(bool idle) {
    for (QAction* a : {ac_open, ac_print, ac_export, ac_start, ac_option, ac_calc}) a->setEnabled(idle);
    ac_stop->setEnabled(!idle);
    for (QWidget* w : std::initializer_list<QWidget*>{change_port, change_sam, e_mean, BtnApMean})
        w->setEnabled(idle);
    ch_temp->setVisible(idle);
}

void TMainFrm::ac_startExecute() {
    ClearSeries();
    Chart1->SetTitle(QString());
    Chart1->SetTitleVisible(false);
    Chart1->SetZoomAllowed(false);
    Chart1->Bottom().SetAutomatic(true);
    Chart1->Left().SetAutomatic(true);
    Chart1->Right().SetVisible(false);
    ch_temp->setChecked(false);  // its handler also hides the temperature series
    ch_temp->setVisible(false);
    pointCount = 0;
    firstTime = 0.0;
    firstSeen = false;
    chartCounter = 0;
    labelCounter = 0;
    const QString proposed = ProposedRecordName(clock_());
    if (openFile.loaded) openFile.Clear();
    recording = false;
    PrepareRun();
    const QString chosen =
        prompts_.SaveFileName(this, QStringLiteral("Save"), proposed, QStringLiteral("*.tra (*.tra)"));
    if (!chosen.isEmpty()) {
        recordFile = chosen;
        if (!recordFile.endsWith(QStringLiteral(".tra"), Qt::CaseInsensitive)) recordFile += QStringLiteral(".tra");
        recording = true;
        NameRecording(recordFile);
        setWindowTitle(QStringLiteral("Velmora - ") + recordFile);
    } else {
        setWindowTitle(QStringLiteral("Velmora - Untitled"));
    }
    OpenPort();  // an error here ends the start with the window idle
    if (PortOpen()) {
        EnableControls(false);
        MainMenu1->setVisible(false);
        BeginPolling();
        running_ = true;
    } else {
        ac_stopExecute();
    }
}

void TMainFrm::ac_stopExecute() {
    EndPolling();
    running_ = false;
    display = TCurrentValues{};
    UpdateLabels();
    EnableControls(true);
    MainMenu1->setVisible(true);
    ClosePort();
    ClearSeries();
    if (recording) {
        shownFile = recordFile;
        ShowRecording(ShowForm::AfterRun);
    } else {
        ac_calc->setEnabled(false);
        ac_export->setEnabled(false);
        ac_print->setEnabled(false);
        ch_temp->setVisible(false);
    }
    Chart1->Bottom().SetAutomatic(true);
    Chart1->Left().SetAutomatic(true);
    Chart1->Redraw();
}

void TMainFrm::ac_shellExecute() {
    if (Running()) ac_stopExecute();
    if (options.regulationPath.empty()) return;
    // Started directly with its arguments: a path with blanks or shell characters is only a path.
    regulation_->Launch(QFile::decodeName(QByteArray::fromStdString(options.regulationPath)),
                        change_port->currentIndex());
}

void TMainFrm::PrepareRun() {}
void TMainFrm::NameRecording(const QString&) {}
void TMainFrm::OpenPort() { throw std::runtime_error("Cannot open device " + portName_.toStdString()); }
bool TMainFrm::PortOpen() const { return false; }
void TMainFrm::BeginPolling() {}
void TMainFrm::EndPolling() {}
void TMainFrm::ClosePort() {}

}  // namespace velmora
