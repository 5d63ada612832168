#pragma once

#include "core/json.h"

#include <QString>

#include <QCoro/QCoroTask>

namespace Http {
struct Response;
}

// Client for the feedback, order, win-back, outlet, waiter, SMS, loyalty and redemption requests.
// Operations throw ApiException with a fixed message, or let transport and decoding failures
// through (NetworkException, FormatException, TypeException).
class ApiService
{
public:
    ApiService() = delete;

    // List of feedback entry objects.
    static QCoro::Task<Json> getFeedbackList();
    // A list answer's body decoded: the list, whose items must be objects when itemsAreObjects.
    // Throws FormatException or TypeException.
    static Json decodeList(const Http::Response &response, bool itemsAreObjects);
    // The order details object.
    static QCoro::Task<Json> getOrderDetails(QString tableNumber, QString feedbackTime);
    static QCoro::Task<Json> winBackCustomer(QString message, QString customerPhone, qint64 points);
    // The decoded array of outlets.
    static QCoro::Task<Json> getOutlets();
    static QCoro::Task<> createWaiter(QString email, QString name, qint64 outletId, QString password);
    static QCoro::Task<> sendFeedbackSms(qint64 outletId, QString phone, QString table);
    static QCoro::Task<Json> getLoyaltySummary();
    static QCoro::Task<Json> getTopLoyaltyCustomers();
    static QCoro::Task<Json> getCustomerPoints(QString phone);
    static QCoro::Task<Json> getRedemptionOptions();
    static QCoro::Task<> sendRedemptionOtp(QString customerPhone, qint64 redemptionOptionId, QString tableNumber);
    static QCoro::Task<Json> verifyRedemptionOtp(
        QString customerPhone, QString otp, qint64 redemptionOptionId, QString tableNumber);
};
