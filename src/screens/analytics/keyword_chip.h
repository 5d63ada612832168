#pragma once

#include <QColor>
#include <QLabel>

// A keyword on a rounded, coloured background; its text is its accessible name.
class KeywordChip : public QLabel
{
    Q_OBJECT
public:
    KeywordChip(const QString &word, const QColor &background, QWidget *parent = nullptr);

    QColor background() const { return m_background; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_background;
};
