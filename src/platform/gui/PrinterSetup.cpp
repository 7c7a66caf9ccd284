#include "platform/gui/PrinterSetup.h"

#include <QPrintDialog>
#include <QPrinter>

namespace velmora {

bool DesktopPrinterSetup::Exec(QPrinter& printer, QWidget* parent) {
    QPrintDialog dialog(&printer, parent);
    dialog.setObjectName(QStringLiteral("PrinterSetupDialog1"));
    return dialog.exec() == QDialog::Accepted;
}

}  // namespace velmora
