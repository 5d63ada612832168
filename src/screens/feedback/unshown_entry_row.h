#pragma once

#include <QFrame>

class QLabel;

// Stands in the list for an entry that has no readable date or ratings.
class UnshownEntryRow : public QFrame
{
    Q_OBJECT
public:
    explicit UnshownEntryRow(QWidget *parent = nullptr);

    int index() const { return m_index; }
    void bind(int index) { m_index = index; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_index = -1;
    QLabel *m_label;
};
