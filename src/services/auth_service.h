#pragma once

#include "core/http.h"
#include "core/json.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

struct SavedCredentials
{
    std::optional<QString> email;
    std::optional<QString> password;
};

// The signed-in session (token and role) in memory, mirrored in the secure credential store.
class AuthService
{
public:
    AuthService() = delete;

    static inline std::optional<QString> token;
    static inline std::optional<QString> role;

    static constexpr const char *tokenKey = "auth_token";
    static constexpr const char *roleKey = "user_role";
    static constexpr const char *emailKey = "remember_email";
    static constexpr const char *passwordKey = "remember_password";

    static constexpr std::chrono::milliseconds loginTimeout{15000};

    // Restores token and role from the store; a failing store is wiped and the session left empty.
    static QCoro::Task<> loadToken();
    // True when signed in; every failure gives false.
    static QCoro::Task<bool> login(QString email, QString password);
    static QCoro::Task<> _saveToken(QString token);
    static QCoro::Task<> saveCredentials(QString email, QString password);
    // Throws StorageException when the store fails.
    static QCoro::Task<SavedCredentials> getSavedCredentials();
    static QCoro::Task<> clearSavedCredentials();
    // Never throws: a failure gives a made-up 500 response with {"message": "Network error"}.
    static QCoro::Task<Http::Response> signup(
        QString email, QString password, QString name, QString phone, Json restaurant);
    static QCoro::Task<> logout();

    // API_URL, or empty text when the key is absent.
    static QString baseUrl();
};
