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

// How a login ended, for a screen that tells the reasons apart.
struct LoginOutcome
{
    bool signedIn = false;
    // Set when the backend accepted the credentials but the store refused the session; nothing of
    // the new session is then kept in memory.
    std::optional<QString> storageError;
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
    // login, telling a store that refused the session apart from the other failures.
    static QCoro::Task<LoginOutcome> attemptLogin(QString email, QString password);
    static QCoro::Task<> _saveToken(QString token);
    static QCoro::Task<> saveCredentials(QString email, QString password);
    // Throws StorageException when the store fails.
    static QCoro::Task<SavedCredentials> getSavedCredentials();
    static QCoro::Task<> clearSavedCredentials();
    // Never throws: a failure gives a made-up 500 response with {"message": "Network error"}.
    static QCoro::Task<Http::Response> signup(
        QString email, QString password, QString name, QString phone, Json restaurant);
    // Clears the session in memory, then tries to delete each stored key; throws the first
    // StorageException after all were tried.
    static QCoro::Task<> logout();

    // API_URL, or empty text when the key is absent.
    static QString baseUrl();
};
