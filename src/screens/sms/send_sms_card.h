/*
 * Offers a self-loading SMS form as a widget, with read-only access to its sending state, its
 * outlets and the chosen one.
 */
#pragma once

#include "core/outreach_rules.h"

#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

class BusyIndicator;
class OutletPicker;
class QPushButton;
class TextField;

// Asks a guest for feedback by SMS: phone number, table number and outlet.
class SendSmsScreen : public QWidget
{
    Q_OBJECT
public:
    explicit SendSmsScreen(QWidget *parent = nullptr);

    bool isSending() const { return m_sending; }
    std::optional<qint64> selectedOutletId() const;
    const QList<OutreachRules::OutletChoice> &outlets() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QCoro::Task<> _fetchOutlets();
    QCoro::Task<> _sendSms();
    // Call after each change of m_sending; the button does not follow the flag by itself.
    void refresh();

    bool m_sending = false;
    // Set by the first show, before the load begins.
    bool m_started = false;

    TextField *m_phone;
    TextField *m_table;
    OutletPicker *m_outlet;
    QPushButton *m_send;
    BusyIndicator *m_sendBusy;
};
