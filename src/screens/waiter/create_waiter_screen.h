#pragma once

#include "core/outreach_rules.h"

#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

class QComboBox;
class QPushButton;
class TextField;

// Creates a waiter account for one of the restaurant's outlets.
class CreateWaiterScreen : public QWidget
{
    Q_OBJECT
public:
    explicit CreateWaiterScreen(QWidget *parent = nullptr);

    QCoro::Task<> loadOutlets();
    QCoro::Task<> submit();

    std::optional<qint64> selectedOutletId() const { return m_selectedOutletId; }
    const QList<OutreachRules::OutletChoice> &outlets() const { return m_outlets; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    QList<OutreachRules::OutletChoice> m_outlets;
    std::optional<qint64> m_selectedOutletId;
    bool m_started = false;

    TextField *m_name;
    TextField *m_email;
    TextField *m_password;
    QComboBox *m_outlet;
    QPushButton *m_create;
};
