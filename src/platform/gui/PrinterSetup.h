#pragma once
// The printer set-up dialog behind an interface, so that tests can answer it (for instance by
// choosing a PDF file) without a person.

class QPrinter;
class QWidget;

namespace velmora {

class PrinterSetup {
public:
    virtual ~PrinterSetup() = default;
    // Lets the user set up `printer`; false when cancelled.
    virtual bool Exec(QPrinter& printer, QWidget* parent) = 0;
};

// The real QPrintDialog.
class DesktopPrinterSetup : public PrinterSetup {
public:
    bool Exec(QPrinter& printer, QWidget* parent) override;
};

}  // namespace velmora
