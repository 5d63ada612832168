// Printers and the print dialog behind ui/printing.h.
#include "ui/printing.h"

#include <QPrintDialog>
#include <QPrinter>

namespace {

QPrinter *asPrinter(QPagedPaintDevice *device)
{
    // Every device handed in was made by printer() below.
    return static_cast<QPrinter *>(device);
}

// Callers get the printer as a QPagedPaintDevice and the dialog as a plain QDialog, so no QPrinter
// type crosses this interface.
class PrintParts final : public Printing::Parts
{
public:
    std::shared_ptr<QPagedPaintDevice> printer(const QPageLayout &layout, const QString &documentName, int dpi) const override
    {
        auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
        // Zero or less keeps the resolution that HighResolution mode picked; 300, say, sets 300
        // dpi.
        if (dpi > 0)
            printer->setResolution(dpi);
        printer->setPageLayout(layout);
        printer->setDocName(documentName);
        // The shared pointer to the base class still deletes the object as the QPrinter it was
        // made as.
        return printer;
    }

    QDialog *dialog(QPagedPaintDevice *printer, bool wholeDocumentOnly, QWidget *parent) const override
    {
        auto *dialog = new QPrintDialog(asPrinter(printer), parent);
        if (wholeDocumentOnly) {
            dialog->setOption(QAbstractPrintDialog::PrintPageRange, false);
            dialog->setOption(QAbstractPrintDialog::PrintSelection, false);
            dialog->setOption(QAbstractPrintDialog::PrintCurrentPage, false);
        }
        return dialog;
    }

    void setFullPage(QPagedPaintDevice *printer) const override { asPrinter(printer)->setFullPage(true); }
    void abort(QPagedPaintDevice *printer) const override { asPrinter(printer)->abort(); }
};

} // namespace

// The C linkage keeps the exported name unmangled, so it can be looked up by that exact string.
// The caller gets a pointer to a static object and must not delete it.
extern "C" Q_DECL_EXPORT const Printing::Parts *vornexPrinting()
{
    static const PrintParts parts;
    return &parts;
}
