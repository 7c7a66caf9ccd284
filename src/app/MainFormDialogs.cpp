// The settings, export and calculation dialogs as the main window opens them.

#include "analysis/Calculate.h"
#include "app/MainForm.h"
#include "export/Export.h"
#include "platform/gui/UserPrompts.h"
#include "settings/OptionFrm.h"

namespace velmora {

// After OK the dialog's working copy becomes the live record; the caller saves and applies it.
bool TMainFrm::RunOptionDialog() {
    // A form of its own, so it is centred over the window by hand.
    OptionForm->move(frameGeometry().center() - OptionForm->rect().center());
    if (!OptionForm->Edit(options)) return false;
    options.Assign(OptionForm->option);
    return true;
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
