#pragma once

#include <QString>
#include <QWidget>

#include <vector>

// The modules of one encoded QR code, row by row.
struct QrMatrix
{
    int size = 0; // modules per side
    int version = 0;
    std::vector<bool> dark;

    bool isDark(int x, int y) const { return dark[std::size_t(y) * std::size_t(size) + std::size_t(x)]; }

    // Byte mode (UTF-8 of text), error-correction level L with no boosting, the smallest version
    // that holds it. Throws std::length_error when no version can.
    static QrMatrix encode(const QString &text);
};

// A QR code drawn 180 x 180 logical pixels with a 10-pixel quiet margin: black square modules on
// a transparent background.
class QrCodeView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int side = 180;
    static constexpr int margin = 10;

    explicit QrCodeView(QWidget *parent = nullptr);

    void setMatrix(QrMatrix matrix);
    const QrMatrix &matrix() const { return m_matrix; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QrMatrix m_matrix;
};
