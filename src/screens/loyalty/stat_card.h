#pragma once

#include <QFrame>

class QLabel;

// One programme figure: the value in large bold type above its label, on light blue.
class StatCard : public QFrame
{
    Q_OBJECT
public:
    StatCard(const QString &label, const QString &value, QWidget *parent = nullptr);

    QString label() const;
    QString value() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_value;
    QLabel *m_label;
};
