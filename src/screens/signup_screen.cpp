/*
 * Builds a registration form, checks it field by field and sends it as one request from a
 * coroutine that outlives the click. The input first passes the validators set in the constructor;
 * the restaurant's part then travels as a JSON object beside the user's own data. While the
 * request runs, m_busy and the disabled button keep a second one out. Each outcome ends in a
 * message: a 201 answer also leaves the screen, and other answers are read for a text to show.
 */
#include "screens/signup_screen.h"

#include "core/errors.h"
#include "core/json.h"
#include "services/auth_service.h"
#include "ui/message_bar.h"
#include "ui/navigator.h"
#include "ui/page_layout.h"
#include "ui/text_field.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>

namespace {

// Validators return the error to show, and an empty string means the value is accepted. The
// message is captured by value because the lambda is kept by the field and runs long after this
// call has returned.
TextField::Validator required(const QString &message)
{
    return [message](const QString &v) { return v.isEmpty() ? message : QString(); };
}

} // namespace

SignupScreen::SignupScreen(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("signupScreen"));
    const FormPage page = buildFormPage(this, tr("Sign Up"), 480);
    QWidget *card = page.card;

    m_name = new TextField(tr("Full Name"), QStringLiteral("fullName"), card);
    m_name->setValidator(required(tr("Enter your name")));
    m_email = new TextField(tr("Email"), QStringLiteral("email"), card);
    m_email->setValidator(required(tr("Enter your email")));
    m_email->edit()->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    m_phone = new TextField(tr("Phone Number"), QStringLiteral("phone"), card);
    m_phone->edit()->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    m_phone->setValidator([](const QString &v) {
        // Ten digits, the first from 6 to 9: 9000000000 passes, 5000000000 fails on its first
        // digit, and a number with a country prefix fails on its length. Being static, the pattern
        // is built once and reused at each check.
        static const QRegularExpression indianMobile(QStringLiteral("^[6-9]\\d{9}$"));
        if (v.isEmpty())
            return tr("Enter phone number");
        return indianMobile.match(v).hasMatch() ? QString() : tr("Enter valid 10-digit Indian number");
    });
    m_password = new TextField(tr("Password"), QStringLiteral("password"), card);
    m_password->setMasked(true);
    // size() counts UTF-16 units: "abcde" gives 5 and is refused, "abcdef" gives 6 and passes.
    m_password->setValidator([](const QString &v) { return v.size() < 6 ? tr("Min 6 characters") : QString(); });
    m_confirm = new TextField(tr("Confirm Password"), QStringLiteral("confirmPassword"), card);
    m_confirm->setMasked(true);
    // Reads the password field when the check runs, not when the validator is set, so it compares
    // the two values as they stand at that moment.
    m_confirm->setValidator(
        [this](const QString &v) { return v != m_password->text() ? tr("Passwords do not match") : QString(); });

    auto *divider = new QFrame(card);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    divider->setStyleSheet(QStringLiteral("color: palette(midlight);"));
    auto *heading = new QLabel(tr("Restaurant Info"), card);
    heading->setObjectName(QStringLiteral("restaurantInfoHeading"));
    QFont bold = heading->font();
    bold.setBold(true);
    bold.setPixelSize(16);
    heading->setFont(bold);

    m_restaurantName = new TextField(tr("Restaurant Name"), QStringLiteral("restaurantName"), card);
    m_restaurantName->setValidator(required(tr("Enter restaurant name")));
    m_location = new TextField(tr("Restaurant Location"), QStringLiteral("restaurantLocation"), card);
    m_location->setValidator(required(tr("Enter location")));
    m_reviewLink = new TextField(tr("Google Review Link"), QStringLiteral("googleReviewLink"), card);
    m_reviewLink->setValidator(required(tr("Enter review link")));

    m_submitButton = new QPushButton(tr("Sign Up"), card);
    m_submitButton->setObjectName(QStringLiteral("signupButton"));
    m_submitButton->setProperty("role", QStringLiteral("primary"));

    // The casts give the braced list a single element type; with mixed pointer types the loop
    // would not compile. The order here is the order on the card.
    for (QWidget *w : {static_cast<QWidget *>(m_name), static_cast<QWidget *>(m_email), static_cast<QWidget *>(m_phone),
             static_cast<QWidget *>(m_password), static_cast<QWidget *>(m_confirm), static_cast<QWidget *>(divider),
             static_cast<QWidget *>(heading), static_cast<QWidget *>(m_restaurantName),
             static_cast<QWidget *>(m_location), static_cast<QWidget *>(m_reviewLink)}) {
        page.cardLayout->addWidget(w);
    }
    page.cardLayout->addSpacing(4);
    page.cardLayout->addWidget(m_submitButton);

    // The task starts at once and runs on by itself, so the returned object can be dropped.
    connect(m_submitButton, &QPushButton::clicked, this, [this] { (void)_submit(); });
}

QCoro::Task<> SignupScreen::_submit()
{
    // One sign-up at a time: a second click would register the restaurant twice.
    if (m_busy)
        co_return;
    // This comes before m_busy is set, so a refused form leaves the button usable without any
    // reset.
    if (!validateAll({m_name, m_email, m_phone, m_password, m_confirm, m_restaurantName, m_location, m_reviewLink}))
        co_return;

    Json restaurant = Json::object();
    restaurant["gmb_name"] = m_restaurantName->text().trimmed().toStdString();
    restaurant["gmb_location"] = m_location->text().trimmed().toStdString();
    restaurant["google_review_link"] = m_reviewLink->text().trimmed().toStdString();

    // The screen can be destroyed while the request is pending, yet the coroutine still resumes.
    // This pointer then reads null, which is why it is tested before a member is touched again.
    QPointer<QWidget> self(this);
    // Set before the first co_await: from there on the event loop can deliver another click.
    m_busy = true;
    m_submitButton->setEnabled(false);
    Http::Response response;
    try {
        response = co_await AuthService::signup(m_email->text().trimmed(), m_password->text(), m_name->text().trimmed(),
            m_phone->text().trimmed(), std::move(restaurant));
    } catch (...) {
        // signup gives a made-up answer for its own failures; this is the same case.
        response.status = 500;
        // Shaped like a real refusal so that one path below handles both: 500 is not 201, the body
        // parses as an object, and the user reads "Network error".
        response.contentType = "application/json; charset=utf-8";
        response.body = R"({"message":"Network error"})";
    }
    if (!isMounted(self))
        co_return;
    m_busy = false;
    m_submitButton->setEnabled(true);

    // Only 201 counts as success; even a 200 goes on to the message handling below.
    if (response.status == 201) {
        MessageBar::show(this, tr("Signup successful! Please log in."));
        // The user may have moved on during the request, and an unconditional pop would then close
        // some other page.
        if (auto *nav = Navigator::of(this); nav && nav->top() == this)
            nav->pop();
        co_return;
    }
    try {
        const Json data = JsonText::parse(response.text());
        // The message is looked up by key, which needs an object; an array or a bare string is
        // turned into an error here.
        if (!data.is_object())
            throw TypeException(QStringLiteral("the answer is not an object: ") + JsonText::textForm(data));
        const Json &message = JsonText::member(data, "message");
        MessageBar::show(this, message.is_null() ? tr("Signup failed") : JsonText::requireText(message, "message"));
    } catch (const Failure &e) {
        MessageBar::show(this, tr("Error during signup: ") + e.displayText());
    } catch (const std::exception &) {
        // Other standard exceptions get a fixed text, so their internal wording does not reach the
        // user.
        MessageBar::show(this, tr("Error during signup: ") + tr("unreadable answer"));
    }
}
