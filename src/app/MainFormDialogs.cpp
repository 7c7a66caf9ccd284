// The settings, export and calculation dialogs as the main window opens them.

#include "app/MainForm.h"
#include "platform/gui/UserPrompts.h"

namespace velmora {

bool TMainFrm::RunOptionDialog() {
    prompts_.Information(this, QStringLiteral("Setting"), QStringLiteral("The settings dialog is not available yet."));
    return false;
}

void TMainFrm::RunExportDialog(const TOptionPro&, const QString&, double, double) {
    prompts_.Information(this, QStringLiteral("Export"), QStringLiteral("The export dialog is not available yet."));
}

void TMainFrm::RunCalculationDialog(const TOptionPro&, const QString&, double, double) {
    prompts_.Information(this, QStringLiteral("Calculation basic parameter"),
                         QStringLiteral("The calculation dialog is not available yet."));
}

}  // namespace velmora
