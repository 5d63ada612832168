#pragma once

#include <QPageLayout>
#include <QString>

#include <memory>

class QDialog;
class QPagedPaintDevice;
class QWidget;

// Printers and the system's print dialog. Qt Print Support is loaded with the deferred library
// (core/deferred_library.h), which makes them.
namespace Printing {

class Parts
{
public:
    // A printer at its high resolution, or at dpi when that is above 0, with the page layout and
    // the document's name.
    virtual std::shared_ptr<QPagedPaintDevice> printer(
        const QPageLayout &layout, const QString &documentName, int dpi) const = 0;
    // The system's print dialog for printer, a child of parent; accepted means print. With
    // wholeDocumentOnly it offers no page ranges, selection or current page.
    virtual QDialog *dialog(QPagedPaintDevice *printer, bool wholeDocumentOnly, QWidget *parent) const = 0;
    // Painting starts at the paper's corner (no printer margins).
    virtual void setFullPage(QPagedPaintDevice *printer) const = 0;
    // Drops the job being painted.
    virtual void abort(QPagedPaintDevice *printer) const = 0;

protected:
    ~Parts() = default;
};

// The deferred library's entry point that gives its Parts.
inline constexpr char partsEntry[] = "vornexPrinting";

// Null when the library cannot be loaded.
const Parts *parts();

// What the user is told when printing cannot start.
QString unavailableText();

} // namespace Printing
