// The "Run information" dialog and its file: the gyro and test of the next run.

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>

#include "app/MainForm.h"
#include "app/forms/RunInfoFrm.h"
#include "app/RunPresenter.h"

namespace velmora {

void TMainFrm::BuildRunInfo() {
    ui_.ac_runinfo = new QAction(tr("Run information..."), this);
    ui_.ac_runinfo->setObjectName(QStringLiteral("ac_runinfo"));
    ui_.ac_runinfo->setStatusTip(tr("Gyro and test of the next run"));
    ui_.ac_runinfo->setToolTip(ui_.ac_runinfo->statusTip());
    for (QAction* menu : ui_.MainMenu1->actions())
        // Found by its content: the menu's title is in the user's language.
        if (menu->menu() != nullptr && menu->menu()->actions().contains(ui_.ac_calc)) {
            menu->menu()->insertAction(ui_.ac_calc, ui_.ac_runinfo);
            menu->menu()->insertSeparator(ui_.ac_calc);
        }
    ui_.statusSerial = new QLabel(this);
    ui_.statusSerial->setObjectName(QStringLiteral("statusSerial"));
    statusBar()->addPermanentWidget(ui_.statusSerial);
    RunInfoFrm = std::make_unique<TRunInfoFrm>();
}

void TMainFrm::ac_runinfoExecute() {
    TRunInfo& runInfo = run_->runInfo;
    RunInfoFrm->SetInfo(runInfo);
    if (RunInfoFrm->exec() != QDialog::Accepted) return;
    runInfo = RunInfoFrm->Info();
    if (!SaveRunInfo(RunInfoPath(settingsPath_), runInfo))
        statusBar()->showMessage(tr("The run information could not be saved to %1")
                                     .arg(RunInfoPath(settingsPath_)));
    run_->ShowRunSerial();
}

}  // namespace velmora
