#pragma once

#include "core/feedback_format.h"

#include <QFrame>

class QLabel;
class QPushButton;

// One feedback entry as a card. Cards are reused for other entries as the list scrolls.
class FeedbackCard : public QFrame
{
    Q_OBJECT
public:
    explicit FeedbackCard(QWidget *parent = nullptr);

    // The entry shown, -1 before the first bind.
    int index() const { return m_index; }
    QPushButton *orderButton() const { return m_order; }
    QPushButton *winBackButton() const { return m_winBack; }

    void bind(int index, const FeedbackFormat::CardData &data);
    QColor cardColor() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *verdictLabel(const QString &objectName);

    int m_index = -1;
    FeedbackFormat::CardTone m_tone = FeedbackFormat::CardTone::Default;
    QLabel *m_title;
    QLabel *m_restaurant;
    QLabel *m_table;
    QLabel *m_comment;
    QLabel *m_date;
    QLabel *m_food;
    QLabel *m_foodVerdict;
    QLabel *m_service;
    QLabel *m_serviceVerdict;
    QPushButton *m_order;
    QPushButton *m_winBack;
};
