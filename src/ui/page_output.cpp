/*
 * Two factories prepare either a PDF file or the caller's printer, and both go through begin(),
 * which starts the one painter on that device. An output ends once, by finish() or cancel(), and
 * m_done records it so that a later call to either changes nothing. A failed start sets m_done
 * too, so the caller still gets an object, inactive and carrying its error text.
 */
#include "ui/page_output.h"

#include "ui/printing.h"

#include <QPdfWriter>
#include <QSaveFile>

std::unique_ptr<PageOutput> PageOutput::pdf(const QString &path, const QPageLayout &layout, const QString &title, int dpi)
{
    std::unique_ptr<PageOutput> output(new PageOutput);
    output->m_file = std::make_unique<QSaveFile>(path);
    if (!output->m_file->open(QIODevice::WriteOnly)) {
        output->m_error = output->m_file->errorString();
        output->m_done = true;
        return output;
    }
    output->m_writer = std::make_unique<QPdfWriter>(output->m_file.get());
    output->m_writer->setResolution(dpi);
    output->m_writer->setTitle(title);
    output->m_writer->setCreator(QStringLiteral("VORNEX Dashboard"));
    output->begin(output->m_writer.get(), layout);
    return output;
}

std::unique_ptr<PageOutput> PageOutput::printer(QPagedPaintDevice *printer, const QPageLayout &layout)
{
    std::unique_ptr<PageOutput> output(new PageOutput);
    const Printing::Parts *parts = Printing::parts();
    if (!parts) {
        output->m_error = Printing::unavailableText();
        output->m_done = true;
        return output;
    }
    output->m_printer = printer;
    // The paper's corner is the origin, as on the PDF; the layout keeps the pages off the edges.
    parts->setFullPage(printer);
    output->begin(printer, layout);
    return output;
}

void PageOutput::begin(QPagedPaintDevice *device, const QPageLayout &layout)
{
    m_device = device;
    // Set before painting begins so that the first page already has this layout.
    device->setPageLayout(layout);
    if (!m_painter.begin(device)) {
        m_error = QStringLiteral("Could not start the pages");
        m_done = true;
        if (m_file)
            m_file->cancelWriting();
        return;
    }
    m_painter.setRenderHint(QPainter::Antialiasing);
}

PageOutput::~PageOutput()
{
    if (!m_done)
        cancel();
}

QRectF PageOutput::paperRect() const
{
    if (!m_device)
        return {};
    return QRectF(0, 0, m_device->width(), m_device->height());
}

// At 300 dpi this is 300 / 25.4, about 11.8; without a device it is 1, so dividing by it still
// works.
qreal PageOutput::pixelsPerMm() const
{
    return m_device ? m_device->logicalDpiX() / 25.4 : 1.0;
}

// Once the output has ended the painter is inactive, so the device is not touched.
bool PageOutput::newPage()
{
    return m_device && isActive() && m_device->newPage();
}

bool PageOutput::finish()
{
    if (m_done)
        return false;
    // Set before the outcome is known, so that after a failure the destructor does not cancel
    // again.
    m_done = true;
    const bool painted = m_painter.end();
    if (m_printer) {
        if (!painted)
            m_error = QStringLiteral("The printer did not take the pages");
        return painted;
    }
    // The writer still points at the file, so it goes before the file is committed.
    m_writer.reset();
    if (!painted) {
        m_error = QStringLiteral("Could not write the pages");
        m_file->cancelWriting();
        m_file->commit();
        return false;
    }
    if (!m_file->commit()) {
        m_error = m_file->errorString();
        return false;
    }
    return true;
}

void PageOutput::cancel()
{
    if (m_done)
        return;
    m_done = true;
    if (m_printer) {
        // Aborted before the painter ends, because ending it would normally complete the print
        // job.
        if (const Printing::Parts *parts = Printing::parts())
            parts->abort(m_printer);
    }
    if (m_painter.isActive())
        m_painter.end();
    m_writer.reset();
    if (m_file) {
        // Removes the temporary file; the final name was never touched.
        m_file->cancelWriting();
        m_file->commit();
        m_file.reset();
    }
}
