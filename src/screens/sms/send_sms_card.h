#pragma once

#include "core/outreach_rules.h"

#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

class BusyIndicator;
class QComboBox;
class QPushButton;
class TextField;

// Asks a guest for feedback by SMS: phone number, table number and outlet.
class SendSmsScreen : public QWidget
{
    Q_OBJECT
public:
    explicit SendSmsScreen(QWidget *parent = nullptr);

    bool isSending() const { return m_sending; }
    std::optional<qint64> selectedOutletId() const { return m_selectedOutletId; }
    const QList<OutreachRules::OutletChoice> &outlets() const { return m_outlets; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    QCoro::Task<> _fetchOutlets();
    QCoro::Task<> _sendSms();
    void refresh();

    QList<OutreachRules::OutletChoice> m_outlets;
    std::optional<qint64> m_selectedOutletId;
    bool m_sending = false;
    bool m_started = false;

    TextField *m_phone;
    TextField *m_table;
    QComboBox *m_outlet;
    QPushButton *m_send;
    BusyIndicator *m_sendBusy;
};
