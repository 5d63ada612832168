#include "screens/qr/qr_code_view.h"

#include <QPainter>
#include <QPainterPath>

#include <qrcodegen.hpp>

#include <stdexcept>

QrMatrix QrMatrix::encode(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    const std::vector<std::uint8_t> bytes(utf8.begin(), utf8.end());
    // encodeText/encodeBinary would raise the error-correction level where it fits for free; the
    // card's code stays at level L so that it is as coarse as possible.
    try {
        const auto code = qrcodegen::QrCode::encodeSegments({qrcodegen::QrSegment::makeBytes(bytes)},
            qrcodegen::QrCode::Ecc::LOW, qrcodegen::QrCode::MIN_VERSION, qrcodegen::QrCode::MAX_VERSION, -1, false);
        QrMatrix matrix;
        matrix.size = code.getSize();
        matrix.version = code.getVersion();
        matrix.dark.resize(std::size_t(matrix.size) * std::size_t(matrix.size));
        for (int y = 0; y < matrix.size; ++y) {
            for (int x = 0; x < matrix.size; ++x)
                matrix.dark[std::size_t(y) * std::size_t(matrix.size) + std::size_t(x)] = code.getModule(x, y);
        }
        return matrix;
    } catch (const qrcodegen::data_too_long &e) {
        throw std::length_error(e.what());
    }
}

QrCodeView::QrCodeView(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("qrCodeView"));
    setFixedSize(side, side);
    setAttribute(Qt::WA_TranslucentBackground);
}

void QrCodeView::setMatrix(QrMatrix matrix)
{
    m_matrix = std::move(matrix);
    update();
}

void QrCodeView::paintEvent(QPaintEvent *)
{
    if (m_matrix.size == 0)
        return;
    // One path of square modules filled without antialiasing: neighbouring modules meet without
    // seams at any pixel ratio.
    const qreal module = qreal(side - 2 * margin) / m_matrix.size;
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    for (int y = 0; y < m_matrix.size; ++y) {
        int x = 0;
        while (x < m_matrix.size) {
            if (!m_matrix.isDark(x, y)) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < m_matrix.size && m_matrix.isDark(x, y))
                ++x;
            path.addRect(QRectF(margin + start * module, margin + y * module, (x - start) * module, module));
        }
    }
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillPath(path, Qt::black);
}
