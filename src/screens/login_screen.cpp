/*
 * Builds the sign-in form and runs two coroutines on it: one fills the fields from the saved
 * credentials, the other signs in, stores or clears those credentials and swaps the page for the
 * dashboard. Either may outlive the widget, so after a co_await it checks a QPointer before it
 * touches a member. m_busy spans the whole login and blocks both a second login and the move to
 * sign-up.
 */
#include "screens/login_screen.h"

#include "core/errors.h"
#include "screens/dashboard_screen.h"
#include "screens/signup_screen.h"
#include "services/auth_service.h"
#include "ui/icons.h"
#include "ui/message_bar.h"
#include "ui/navigator.h"
#include "ui/page_layout.h"
#include "ui/text_field.h"
#include "ui/theme.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

namespace {

// An empty result means the value is accepted; the validators below pass this convention on to
// TextField.
QString required(const QString &value, const QString &message)
{
    return value.isEmpty() ? message : QString();
}

} // namespace

LoginScreen::LoginScreen(QWidget *parent, Start start)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("loginScreen"));
    const FormPage page = buildFormPage(this, tr("Login"), 400);

    auto *logo = new QLabel(page.card);
    logo->setPixmap(Icons::pixmap(QStringLiteral("restaurant"), QColor(Theme::primary), 56));
    logo->setAlignment(Qt::AlignCenter);
    page.cardLayout->addWidget(logo);

    m_email = new TextField(tr("Email"), QStringLiteral("email"), page.card);
    m_email->setValidator([](const QString &v) { return required(v, tr("Enter your email")); });
    m_email->edit()->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    m_password = new TextField(tr("Password"), QStringLiteral("password"), page.card);
    m_password->setMasked(true);
    m_password->setValidator([](const QString &v) { return required(v, tr("Enter your password")); });
    m_remember = new QCheckBox(tr("Remember Me"), page.card);
    m_remember->setObjectName(QStringLiteral("rememberCheckBox"));
    m_loginButton = new QPushButton(tr("Login"), page.card);
    m_loginButton->setObjectName(QStringLiteral("loginButton"));
    m_loginButton->setProperty("role", QStringLiteral("primary"));
    m_loginButton->setDefault(true);
    auto *signup = new QPushButton(tr("Don't have an account? Sign Up"), page.card);
    signup->setObjectName(QStringLiteral("signupLinkButton"));
    signup->setProperty("role", QStringLiteral("text"));
    signup->setCursor(Qt::PointingHandCursor);
    m_signupLink = signup;

    page.cardLayout->addWidget(m_email);
    page.cardLayout->addWidget(m_password);
    page.cardLayout->addWidget(m_remember);
    page.cardLayout->addSpacing(4);
    page.cardLayout->addWidget(m_loginButton);
    page.cardLayout->addWidget(signup, 0, Qt::AlignHCenter);

    connect(m_loginButton, &QPushButton::clicked, this, [this] { (void)_login(); });
    connect(m_password->edit(), &QLineEdit::returnPressed, this, [this] { (void)_login(); });
    connect(m_email->edit(), &QLineEdit::returnPressed, this, [this] { (void)_login(); });
    connect(signup, &QPushButton::clicked, this, &LoginScreen::_goToSignup);

    // The parameter hides the method of the same name, hence this->. With Prepared, no credentials
    // are read until start() is called from outside.
    if (start == Start::Now)
        this->start();
}

void LoginScreen::start()
{
    // The credentials are read once, so a repeated call cannot overwrite what the user has typed
    // since.
    if (m_started)
        return;
    m_started = true;
    (void)_loadSavedCredentials();
}

QCoro::Task<> LoginScreen::_loadSavedCredentials()
{
    // Taken before the coroutine first suspends: once the widget is deleted, this dangles and self
    // is the only way to notice.
    QPointer<QWidget> self(this);
    try {
        const SavedCredentials saved = co_await AuthService::getSavedCredentials();
        // Both halves are needed: an email stored without a password leaves the fields and the
        // check box as they were.
        if (!self || !saved.email || !saved.password)
            co_return;
        m_email->setText(*saved.email);
        m_password->setText(*saved.password);
        m_remember->setChecked(true);
    } catch (...) {
        // An unreadable store leaves the form empty.
    }
}

void LoginScreen::_setBusy(bool busy)
{
    // The flag is needed besides the disabled buttons, because Enter in either field calls
    // _login() directly.
    m_busy = busy;
    m_loginButton->setEnabled(!busy);
    m_signupLink->setEnabled(!busy);
}

QCoro::Task<> LoginScreen::_login()
{
    // One login at a time: a second one could leave one role's dashboard with another's token.
    if (m_busy)
        co_return;
    if (!validateAll({m_email, m_password}))
        co_return;
    // Copied before the co_await: the fields stay editable during the login, and the pair saved
    // afterwards has to be the one that was sent.
    const QString email = m_email->text().trimmed();
    const QString password = m_password->text().trimmed();

    QPointer<QWidget> self(this);
    _setBusy(true);
    LoginOutcome outcome;
    try {
        outcome = co_await AuthService::attemptLogin(email, password);
    } catch (...) {
        // attemptLogin turns its failures into an outcome; anything else is a failed login.
    }
    if (!isMounted(self))
        co_return;
    if (!outcome.signedIn) {
        _setBusy(false);
        MessageBar::show(this,
            outcome.storageError ? tr("Could not save the session: ") + *outcome.storageError
                                 : tr("Login failed. Please check credentials."));
        co_return;
    }
    // The form is still busy here, so no second login can start while the store is being written.
    // The box is read after the sign-in, so a change made meanwhile counts; unticked, it removes a
    // pair saved earlier.
    try {
        if (m_remember->isChecked())
            co_await AuthService::saveCredentials(email, password);
        else
            co_await AuthService::clearSavedCredentials();
    } catch (...) {
        // Remembering is a convenience; the session itself is already stored.
    }
    // Saving or clearing suspended the coroutine again, so the earlier check no longer proves that
    // the page exists.
    if (!isMounted(self))
        co_return;
    _setBusy(false);
    Navigator *nav = Navigator::of(this);
    // The dashboard replaces the login page only while that page is the one shown.
    if (!AuthService::role || nav->top() != nav->pageOf(this))
        co_return;
    nav->replaceTop(new DashboardScreen(*AuthService::role));
}

void LoginScreen::_goToSignup()
{
    if (m_busy)
        return;
    // Sign-up is pushed on top and leaves this page beneath it, whereas the dashboard takes this
    // page's place.
    if (auto *nav = Navigator::of(this))
        nav->push(new SignupScreen);
}
