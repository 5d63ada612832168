#include "services/auth_service.h"

#include "core/console.h"
#include "core/env_file.h"
#include "core/errors.h"
#include "core/secure_store.h"

namespace {

const QString tokenKeyQ = QString::fromLatin1(AuthService::tokenKey);
const QString roleKeyQ = QString::fromLatin1(AuthService::roleKey);
const QString emailKeyQ = QString::fromLatin1(AuthService::emailKey);
const QString passwordKeyQ = QString::fromLatin1(AuthService::passwordKey);

Http::Request jsonPost(const QString &path, const Json &body)
{
    Http::Request request;
    request.method = "POST";
    request.url = Http::parseUrl(AuthService::baseUrl() + path);
    request.headers = {{"Content-Type", "application/json; charset=utf-8"}};
    request.body = JsonText::encode(body);
    return request;
}

std::string trimmed(const QString &text)
{
    return text.trimmed().toStdString();
}

QCoro::Task<> clearAllKeys()
{
    for (const QString &key : {tokenKeyQ, roleKeyQ, emailKeyQ, passwordKeyQ}) {
        try {
            co_await secureStore().remove(key);
        } catch (const Failure &) {
            // A store that fails one delete fails the rest too; the session stays empty in memory.
            co_return;
        }
    }
}

} // namespace

QString AuthService::baseUrl()
{
    return Env::value(QStringLiteral("API_URL")).value_or(QString());
}

QCoro::Task<> AuthService::loadToken()
{
    QString failure;
    try {
        token = co_await secureStore().read(tokenKeyQ);
        role = co_await secureStore().read(roleKeyQ);
        consoleLine(QStringLiteral("🔐 Loaded saved token: ") + (token ? QStringLiteral("YES") : QStringLiteral("NO")));
        consoleLine(QStringLiteral("👤 Loaded saved role: ") + role.value_or(QStringLiteral("null")));
        co_return;
    } catch (const Failure &e) {
        failure = e.displayText();
    }
    consoleLine(QStringLiteral("❌ Secure storage read failed: ") + failure);
    co_await clearAllKeys();
    token.reset();
    role.reset();
    consoleLine(QStringLiteral("🧹 Corrupted storage cleared"));
}

QCoro::Task<bool> AuthService::login(QString email, QString password)
{
    try {
        Json body = Json::object();
        body["email"] = trimmed(email);
        body["password"] = trimmed(password);
        Http::Request request = jsonPost(QStringLiteral("/api/login"), body);
        request.timeout = loginTimeout;
        const Http::Response response = co_await Http::send(std::move(request));

        consoleLine(QStringLiteral("🌐 Login Status: %1").arg(response.status));
        if (response.status != 200)
            co_return false;

        const Json data = JsonText::parse(response.text());
        if (!data.is_object())
            throw TypeException(QStringLiteral("login answer is not an object"));
        const Json &tokenValue = JsonText::member(data, "token");
        const Json &roleValue = JsonText::member(data, "role");
        consoleLine(tokenValue.is_null() ? QStringLiteral("❌ No token received") : QStringLiteral("✅ Token received"));
        consoleLine(QStringLiteral("👤 Role received from backend: ") + JsonText::textForm(roleValue));
        if (tokenValue.is_null() || roleValue.is_null())
            co_return false;

        // Both are checked before anything is stored, so a malformed answer leaves no session behind.
        const QString newToken = JsonText::requireText(tokenValue, "token");
        const QString newRole = JsonText::requireText(roleValue, "role");
        co_await _saveToken(newToken);
        role = newRole;
        co_await secureStore().write(roleKeyQ, newRole);
        co_return true;
    } catch (const TimeoutException &e) {
        consoleLine(QStringLiteral("⏱️ Timeout during login: ") + e.displayText());
    } catch (const Failure &e) {
        consoleLine(QStringLiteral("🔥 Login error: ") + e.displayText());
    }
    co_return false;
}

QCoro::Task<> AuthService::_saveToken(QString newToken)
{
    token = newToken;
    co_await secureStore().write(tokenKeyQ, newToken);
    consoleLine(QStringLiteral("✅ Token saved"));
}

QCoro::Task<> AuthService::saveCredentials(QString email, QString password)
{
    co_await secureStore().write(emailKeyQ, email);
    co_await secureStore().write(passwordKeyQ, password);
}

QCoro::Task<SavedCredentials> AuthService::getSavedCredentials()
{
    SavedCredentials saved;
    saved.email = co_await secureStore().read(emailKeyQ);
    saved.password = co_await secureStore().read(passwordKeyQ);
    co_return saved;
}

QCoro::Task<> AuthService::clearSavedCredentials()
{
    co_await secureStore().remove(emailKeyQ);
    co_await secureStore().remove(passwordKeyQ);
}

QCoro::Task<Http::Response> AuthService::signup(
    QString email, QString password, QString name, QString phone, Json restaurant)
{
    try {
        Json user = Json::object();
        user["email"] = trimmed(email);
        user["password"] = trimmed(password);
        user["name"] = trimmed(name);
        user["phone"] = trimmed(phone);
        Json body = Json::object();
        body["user"] = std::move(user);
        body["restaurant"] = std::move(restaurant);
        const Http::Response response = co_await Http::send(jsonPost(QStringLiteral("/api/signup"), body));

        consoleLine(QStringLiteral("📤 Signup Status: %1").arg(response.status));
        if (response.status == 201) {
            const Json data = JsonText::parse(response.text());
            if (!data.is_object())
                throw TypeException(QStringLiteral("sign-up answer is not an object"));
            const Json &tokenValue = JsonText::member(data, "token");
            if (!tokenValue.is_null())
                co_await _saveToken(JsonText::requireText(tokenValue, "token"));
        }
        co_return response;
    } catch (const Failure &e) {
        consoleLine(QStringLiteral("🔥 Signup Exception: ") + e.displayText());
    }
    Http::Response madeUp;
    madeUp.status = 500;
    madeUp.contentType = "application/json; charset=utf-8";
    madeUp.body = R"({"message":"Network error"})";
    co_return madeUp;
}

QCoro::Task<> AuthService::logout()
{
    token.reset();
    role.reset();
    co_await secureStore().remove(tokenKeyQ);
    co_await secureStore().remove(roleKeyQ);
}
