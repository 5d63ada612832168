#pragma once

#include "core/json.h"

#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

class FeedbackCardList;
class OrderDetailsSheet;
class QLabel;
class QStackedWidget;

// The guests' feedback as cards, with each order's details in a sheet and the win-back dialog.
class FeedbackListScreen : public QWidget
{
    Q_OBJECT
public:
    explicit FeedbackListScreen(QWidget *parent = nullptr);

    // The order details shown in the sheet, if any.
    const std::optional<Json> &heldOrder() const { return m_order; }

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QCoro::Task<> _loadFeedback();
    QCoro::Task<> _showOrderDetails(QString tableNumber, QString feedbackTime);
    void _closeOrderDetails();
    void _openWinBackDialog(const Json &entry);

    void setHeldOrder(std::optional<Json> order);
    void onOrderDetailsPressed(int index);

    std::optional<Json> m_order;
    quint64 m_listGeneration = 0;
    bool m_started = false;

    QWidget *m_appBar;
    QWidget *m_body;
    QStackedWidget *m_listArea;
    QWidget *m_busyPage;
    QWidget *m_errorPage;
    QLabel *m_errorText;
    QWidget *m_emptyPage;
    FeedbackCardList *m_list;
    OrderDetailsSheet *m_sheet;
    QPointer<QWidget> m_dialog;
};
