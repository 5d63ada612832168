#pragma once

#include <QColor>
#include <QWidget>

// A legend entry: a filled 12 × 12 square (or a dot) of the colour, a gap, and the label text.
class LegendItem : public QWidget
{
    Q_OBJECT
public:
    enum class Mark { Square, Dot };
    LegendItem(const QColor &colour, const QString &label, Mark mark = Mark::Square, QWidget *parent = nullptr);

    QColor colour() const { return m_colour; }
    QString label() const;

private:
    QColor m_colour;
};
