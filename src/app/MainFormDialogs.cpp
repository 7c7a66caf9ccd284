// The settings, export and calculation dialogs as the main window opens them.

#include "analysis/Calculate.h"
#include "app/MainForm.h"
#include "export/Export.h"
#include "platform/gui/UserPrompts.h"

namespace velmora {

bool TMainFrm::RunOptionDialog() {
    prompts_.Information(this, QStringLiteral("Setting"), QStringLiteral("The settings dialog is not available yet."));
    return false;
}

namespace {

template <typename Dialog>
void Hand(Dialog& dialog, const TOptionPro& option, const QString& dataFile, double begTime, double endTime) {
    dialog.option.Assign(option);
    dialog.dataFile = dataFile;
    dialog.begTime = begTime;
    dialog.endTime = endTime;
    dialog.exec();
}

}  // namespace

void TMainFrm::RunExportDialog(const TOptionPro& option, const QString& dataFile, double begTime, double endTime) {
    Hand(*ExportFrm, option, dataFile, begTime, endTime);
}

void TMainFrm::RunCalculationDialog(const TOptionPro& option, const QString& dataFile, double begTime,
                                    double endTime) {
    Hand(*CalculFrm, option, dataFile, begTime, endTime);
}

}  // namespace velmora
