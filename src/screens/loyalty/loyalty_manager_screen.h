#pragma once

#include "core/loyalty_rules.h"

#include <QWidget>

#include <QCoro/QCoroTask>

class RefreshableScrollView;

// The loyalty programme for a manager: three summary figures and the top customers, loaded on
// opening and again on pull-to-refresh.
class LoyaltyManagerScreen : public QWidget
{
    Q_OBJECT
public:
    explicit LoyaltyManagerScreen(QWidget *parent = nullptr);

    // Loads the summary, then the top customers; applies both at once or nothing.
    QCoro::Task<> loadLoyaltyData();

    const LoyaltyRules::LoyaltyFigures &figures() const { return m_figures; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void rebuild();

    LoyaltyRules::LoyaltyFigures m_figures;
    quint64 m_loadGeneration = 0;
    bool m_started = false;
    RefreshableScrollView *m_list;
};
