#pragma once

#include <QPageLayout>
#include <QPainter>
#include <QString>

#include <memory>

class QPagedPaintDevice;
class QPdfWriter;
class QSaveFile;

// Pages painted one after another onto a PDF file or a printer by the same painting code. The
// painter works in device pixels with its origin at the paper's corner (no printer margins). A
// PDF is written through a temporary file beside its path and renamed into place by finish(), so
// a cancelled or failed output leaves no file behind.
class PageOutput
{
public:
    // A PDF at path, drawn at dpi. Check isActive(): the file may not be writable.
    static std::unique_ptr<PageOutput> pdf(
        const QString &path, const QPageLayout &layout, const QString &title, int dpi = 300);
    // The caller's printer (made by Printing::Parts), which it keeps owning and which must outlive
    // the output.
    static std::unique_ptr<PageOutput> printer(QPagedPaintDevice *printer, const QPageLayout &layout);

    ~PageOutput();
    PageOutput(const PageOutput &) = delete;
    PageOutput &operator=(const PageOutput &) = delete;

    bool isActive() const { return m_painter.isActive(); }
    QPainter &painter() { return m_painter; }
    // The whole paper in painter coordinates.
    QRectF paperRect() const;
    // Device pixels in one millimetre.
    qreal pixelsPerMm() const;
    // Starts the next page; the first page needs none. False when the device refuses.
    bool newPage();
    // Ends painting and keeps the pages: renames the PDF into place, or hands the job to the
    // printer. False with errorText() when that fails, and nothing is left behind.
    bool finish();
    // Ends painting and drops the pages: no file is left, a print job is aborted.
    void cancel();
    QString errorText() const { return m_error; }

private:
    PageOutput() = default;
    void begin(QPagedPaintDevice *device, const QPageLayout &layout);

    std::unique_ptr<QSaveFile> m_file;
    std::unique_ptr<QPdfWriter> m_writer;
    QPagedPaintDevice *m_printer = nullptr;
    QPagedPaintDevice *m_device = nullptr;
    QPainter m_painter;
    QString m_error;
    bool m_done = false;
};
