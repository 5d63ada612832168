/*
 * Holds the search result and the progress flags that the coroutines write and rebuild() reads. A
 * new search empties m_points and m_options, and m_customerLoaded turns true only once both are
 * filled again. The dialogs follow one another through m_dialog.
 */
#pragma once

#include "core/json.h"

#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

class BusyIndicator;
class PointsCard;
class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;
class ModalOverlay;
class TextField;

// Spends a guest's loyalty points on a reward: search by phone, pick an affordable reward,
// confirm the table, verify the one-time code and hand out the redemption code.
class RedeemPointsScreen : public QWidget
{
    Q_OBJECT
public:
    explicit RedeemPointsScreen(QWidget *parent = nullptr);

    // Also awaited after a successful redemption to refresh the balance.
    QCoro::Task<> searchCustomer();
    void confirmTableAndSendOtp(qint64 redemptionOptionId);
    // The table is passed by value because the dialog's handler keeps it for later.
    void showOtpDialog(qint64 redemptionOptionId, QString table);

    bool isSearching() const { return m_searching; }
    bool isVerifying() const { return m_verifying; }
    bool isCustomerLoaded() const { return m_customerLoaded; }
    // Empty before the first successful search, while one runs and after one fails, which is
    // distinct from a balance of zero.
    std::optional<qint64> points() const { return m_points; }
    const Json &options() const { return m_options; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void _showRedemptionCodeDialog(const QString &code);
    void _snack(const QString &message);
    QCoro::Task<> _sendOtp(qint64 redemptionOptionId, QString table);
    QCoro::Task<> _verifyOtp(qint64 redemptionOptionId, QString table);
    void _continueWithTable(qint64 redemptionOptionId);

    void openDialog(ModalOverlay *dialog);
    void rebuild();
    QString phoneText() const;

    bool m_searching = false;
    bool m_customerLoaded = false;
    bool m_verifying = false;
    std::optional<qint64> m_points;
    // Only the options the guest can afford, not the full list.
    Json m_options = Json::array();

    QWidget *m_appBar;
    QWidget *m_body;
    TextField *m_phone;
    QPushButton *m_search;
    BusyIndicator *m_searchBusy;
    PointsCard *m_pointsCard;
    QStackedWidget *m_area;
    QLabel *m_prompt;
    QLabel *m_empty;
    QScrollArea *m_optionScroll;
    QVBoxLayout *m_optionLayout;
    // Becomes null by itself once the closed dialog is deleted.
    QPointer<ModalOverlay> m_dialog;
};
