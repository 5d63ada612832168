#pragma once

#include <QLabel>

// A customer's tier as a rounded chip in the tier's colour.
class TierChip : public QLabel
{
    Q_OBJECT
public:
    TierChip(const QString &text, QRgb color, QWidget *parent = nullptr);

    // Shows another tier, as a row that scrolls in does.
    void setTier(const QString &text, QRgb color);
    QColor chipColor() const { return m_color; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_color;
};
