/*
 * Signs users in and up and keeps the session in two places: the static token and role that other
 * code reads, and the secure store from which loadToken brings them back. Its requests go straight
 * to Http instead of through Backend, so they carry no bearer token and must set their own limits.
 * Login stores the token before the role and undoes the change when the store refuses either.
 * Login and sign-up turn failures into return values, while logout and the credential methods let
 * store failures through. The remembered email and password have their own keys and survive a
 * logout.
 */
#include "services/auth_service.h"

#include "core/console.h"
#include "core/env_file.h"
#include "core/errors.h"
#include "core/secure_store.h"
#include "services/backend.h"

namespace {

// These names tie the program to what is already stored: after a change, values saved under the
// old key are no longer found.
const QString tokenKeyQ = QString::fromLatin1(AuthService::tokenKey);
const QString roleKeyQ = QString::fromLatin1(AuthService::roleKey);
const QString emailKeyQ = QString::fromLatin1(AuthService::emailKey);
const QString passwordKeyQ = QString::fromLatin1(AuthService::passwordKey);

// Sets no timeout or body limit. Each caller must add both before sending, since Backend::send,
// which would fill in a timeout, is not used here.
Http::Request jsonPost(const QString &path, const Json &body)
{
    Http::Request request;
    request.method = "POST";
    request.url = Http::parseUrl(AuthService::baseUrl() + path);
    request.headers = {{"Content-Type", "application/json; charset=utf-8"}};
    request.body = JsonText::encode(body);
    // The body carries the password: it must not follow a redirect to another host.
    request.sameOriginRedirectsOnly = true;
    return request;
}

// Strips both ends and keeps inner spaces: "  a b " gives "a b". Login and sign-up both pass the
// password through it, and must go on doing the same, or a password typed with outer spaces would
// differ between the two.
std::string trimmed(const QString &text)
{
    return text.trimmed().toStdString();
}

// Carries a failure as a value, so that the caller decides: logout rethrows it, while loadToken
// and attemptLogin ignore it.
struct RemoveResult
{
    std::exception_ptr firstFailure; // null when every key is gone
};

// Tries to delete every key, also after one failed.
QCoro::Task<RemoveResult> removeKeys(QList<QString> keys)
{
    RemoveResult result;
    std::exception_ptr &firstFailure = result.firstFailure;
    for (const QString &key : std::as_const(keys)) {
        try {
            co_await secureStore().remove(key);
        } catch (...) {
            // Keeps the first failure only: if the first and third keys fail, the third's
            // exception is dropped.
            if (!firstFailure)
                firstFailure = std::current_exception();
        }
    }
    co_return result;
}

} // namespace

// Gives empty text where Backend::apiBaseUrl would throw, so a missing API_URL leaves only the
// path to be parsed as the URL.
QString AuthService::baseUrl()
{
    return Env::value(QStringLiteral("API_URL")).value_or(QString());
}

QCoro::Task<> AuthService::loadToken()
{
    // Carries the text out of the handlers, because C++ forbids co_await inside a catch block and
    // the clean-up below has to await.
    QString failure;
    try {
        token = co_await secureStore().read(tokenKeyQ);
        role = co_await secureStore().read(roleKeyQ);
        consoleLine(QStringLiteral("🔐 Loaded saved token: ") + (token ? QStringLiteral("YES") : QStringLiteral("NO")));
        consoleLine(QStringLiteral("👤 Loaded saved role: ") + role.value_or(QStringLiteral("null")));
        // An unset token or role is no failure: it is logged as NO or null, and the clean-up below
        // is skipped.
        co_return;
    } catch (const Failure &e) {
        failure = e.displayText();
    } catch (const std::exception &) {
        failure = QStringLiteral("StorageException: unexpected failure");
    }
    consoleLine(QStringLiteral("❌ Secure storage read failed: ") + failure);
    // The session stays empty in memory whatever the deletes give.
    const QList<QString> allKeys{tokenKeyQ, roleKeyQ, emailKeyQ, passwordKeyQ};
    (void)co_await removeKeys(allKeys);
    // The token may already be set here, when its read succeeded and the role's read then failed.
    token.reset();
    role.reset();
    consoleLine(QStringLiteral("🧹 Corrupted storage cleared"));
}

QCoro::Task<bool> AuthService::login(QString email, QString password)
{
    // Drops storageError, so a caller of login cannot tell a refusing store from a wrong password.
    const LoginOutcome outcome = co_await attemptLogin(std::move(email), std::move(password));
    co_return outcome.signedIn;
}

QCoro::Task<LoginOutcome> AuthService::attemptLogin(QString email, QString password)
{
    // Starts as not signed in. Only the path on which both store writes succeeded changes that, so
    // the early returns can hand it back as it is.
    LoginOutcome outcome;
    try {
        Json body = Json::object();
        body["email"] = trimmed(email);
        body["password"] = trimmed(password);
        Http::Request request = jsonPost(QStringLiteral("/api/login"), body);
        // Both limits must be set before the request is moved into send.
        request.timeout = loginTimeout;
        request.maxBodyBytes = Http::documentBodyLimit;
        const Http::Response response = co_await Http::send(std::move(request));

        consoleLine(QStringLiteral("🌐 Login Status: %1").arg(response.status));
        if (response.status != 200)
            co_return outcome;

        const Json data = JsonText::parse(response.text());
        if (!data.is_object())
            throw TypeException(QStringLiteral("login answer is not an object"));
        // These refer into data, which has to outlive them.
        const Json &tokenValue = JsonText::member(data, "token");
        const Json &roleValue = JsonText::member(data, "role");
        consoleLine(tokenValue.is_null() ? QStringLiteral("❌ No token received") : QStringLiteral("✅ Token received"));
        consoleLine(QStringLiteral("👤 Role received from backend: ") + JsonText::textForm(roleValue));
        // A missing half counts as a plain failed login: storageError stays unset, and the session
        // held before is untouched.
        if (tokenValue.is_null() || roleValue.is_null())
            co_return outcome;

        // Both are checked before anything is stored, so a malformed answer leaves no session behind.
        const QString newToken = JsonText::requireText(tokenValue, "token");
        const QString newRole = JsonText::requireText(roleValue, "role");
        // Copied before the first write, because _saveToken replaces the token in memory before
        // the store has accepted it.
        const auto previousToken = token;
        const auto previousRole = role;
        bool tokenStored = false;
        // Carries the failure out of the handler, since the roll-back awaits removeKeys.
        std::optional<QString> storageError;
        try {
            co_await _saveToken(newToken);
            tokenStored = true;
            role = newRole;
            co_await secureStore().write(roleKeyQ, newRole);
        } catch (const Failure &e) {
            storageError = e.displayText();
        }
        if (storageError) {
            // Half a session must not stay behind, in memory or for the next start.
            token = previousToken;
            role = previousRole;
            // If the token write failed, the stored keys are left alone. If the role write failed,
            // the new token is already in the store, so both keys are deleted; the previous
            // session then lives on in memory only.
            if (tokenStored) {
                const QList<QString> sessionKeys{tokenKeyQ, roleKeyQ};
                (void)co_await removeKeys(sessionKeys);
            }
            consoleLine(QStringLiteral("🔥 Login error: ") + *storageError);
            outcome.storageError = storageError;
            co_return outcome;
        }
        outcome.signedIn = true;
        co_return outcome;
    } catch (const TimeoutException &e) {
        consoleLine(QStringLiteral("⏱️ Timeout during login: ") + e.displayText());
    } catch (const Failure &e) {
        consoleLine(QStringLiteral("🔥 Login error: ") + e.displayText());
    } catch (const std::exception &) {
        // Its text is not ours to vouch for: it might quote the answer.
        consoleLine(QStringLiteral("🔥 Login error: unexpected failure"));
    }
    // Reached only through the handlers, with signedIn still false.
    co_return outcome;
}

// Sets memory first, then the store. When the write throws, the new token stays in memory, and the
// caller has to put the old one back, as attemptLogin does.
QCoro::Task<> AuthService::_saveToken(QString newToken)
{
    token = newToken;
    co_await secureStore().write(tokenKeyQ, newToken);
    consoleLine(QStringLiteral("✅ Token saved"));
}

// Stores both values as given; attemptLogin trims them when they are used.
QCoro::Task<> AuthService::saveCredentials(QString email, QString password)
{
    co_await secureStore().write(emailKeyQ, email);
    co_await secureStore().write(passwordKeyQ, password);
}

// Each value is read on its own, so one may be set without the other, and callers must check both.
QCoro::Task<SavedCredentials> AuthService::getSavedCredentials()
{
    SavedCredentials saved;
    saved.email = co_await secureStore().read(emailKeyQ);
    saved.password = co_await secureStore().read(passwordKeyQ);
    co_return saved;
}

// Leaves token and role alone: forgetting the remembered login does not end the session.
QCoro::Task<> AuthService::clearSavedCredentials()
{
    co_await secureStore().remove(emailKeyQ);
    co_await secureStore().remove(passwordKeyQ);
}

// Sends {"user": {...}, "restaurant": ...}. The four user fields are trimmed, while the restaurant
// value is passed on as it came.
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
        Http::Request request = jsonPost(QStringLiteral("/api/signup"), body);
        // A backend that never answers must not hold the form for good.
        request.timeout = Backend::requestTimeout;
        request.maxBodyBytes = Http::documentBodyLimit;
        const Http::Response response = co_await Http::send(std::move(request));

        consoleLine(QStringLiteral("📤 Signup Status: %1").arg(response.status));
        // Only 201 is searched for a token; any other status goes back to the caller with its body
        // unread.
        if (response.status == 201) {
            const Json data = JsonText::parse(response.text());
            if (!data.is_object())
                throw TypeException(QStringLiteral("sign-up answer is not an object"));
            const Json &tokenValue = JsonText::member(data, "token");
            // The token is optional: without one the response is still returned and the session
            // stays as it was.
            if (!tokenValue.is_null())
                co_await _saveToken(JsonText::requireText(tokenValue, "token"));
        }
        co_return response;
    } catch (const Failure &e) {
        consoleLine(QStringLiteral("🔥 Signup Exception: ") + e.displayText());
    } catch (const std::exception &) {
        consoleLine(QStringLiteral("🔥 Signup Exception: unexpected failure"));
    }
    // Reached only after an exception. The answer is shaped like one from the backend, so callers
    // read status and message in one way.
    Http::Response madeUp;
    madeUp.status = 500;
    madeUp.contentType = "application/json; charset=utf-8";
    madeUp.body = R"({"message":"Network error"})";
    co_return madeUp;
}

QCoro::Task<> AuthService::logout()
{
    // Memory is cleared before the first await, so a request built while the deletions are running
    // no longer finds the token.
    token.reset();
    role.reset();
    const QList<QString> sessionKeys{tokenKeyQ, roleKeyQ};
    const RemoveResult removed = co_await removeKeys(sessionKeys);
    // A throw here means a stored key may remain, and a later loadToken could bring it back,
    // although the session in memory has ended.
    if (removed.firstFailure)
        std::rethrow_exception(removed.firstFailure);
}
