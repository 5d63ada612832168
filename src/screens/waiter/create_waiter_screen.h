/*
 * Offers a form whose loading and submitting can be started by the widget itself or awaited by a
 * caller.
 */
#pragma once

#include "core/outreach_rules.h"

#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

class OutletPicker;
class QPushButton;
class TextField;

// Creates a waiter account for one of the restaurant's outlets.
class CreateWaiterScreen : public QWidget
{
    Q_OBJECT
public:
    explicit CreateWaiterScreen(QWidget *parent = nullptr);

    QCoro::Task<> loadOutlets();
    // Request errors derived from std::exception are handled inside, so an awaiting caller learns
    // that it ended, not whether it succeeded.
    QCoro::Task<> submit();

    std::optional<qint64> selectedOutletId() const;
    const QList<OutreachRules::OutletChoice> &outlets() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool m_started = false;

    TextField *m_name;
    TextField *m_email;
    TextField *m_password;
    OutletPicker *m_outlet;
    QPushButton *m_create;
};
