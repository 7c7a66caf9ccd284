// The test procedures dialog as the main window opens it: every page starts with the shown recording.

#include "analysis/forms/ProceduresFrm.h"
#include "app/MainForm.h"

namespace velmora {

void TMainFrm::ac_proceduresExecute() {
    if (!view_->DialogPreconditions()) return;
    TProceduresFrm dialog(prompts_, this);
    dialog.SetRecording(view_->shownFile);
    dialog.exec();
}

}  // namespace velmora
