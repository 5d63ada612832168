#include "screens/feedback/win_back_dialog.h"

#include "core/errors.h"
#include "core/failure_text.h"
#include "core/feedback_format.h"
#include "screens/feedback/feedback_labels.h"
#include "services/api_service.h"
#include "ui/busy_indicator.h"
#include "ui/message_bar.h"
#include "ui/navigator.h"
#include "ui/text_field.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using FeedbackLabels::plainLabel;
using FeedbackLabels::setPlainText;

namespace {

// A rounded surface in the palette's base colour.
class Surface : public QFrame
{
public:
    Surface(QWidget *parent, int radius)
        : QFrame(parent)
        , m_radius(radius)
    { }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(palette().color(QPalette::Base));
        p.drawRoundedRect(QRectF(rect()), m_radius, m_radius);
    }

private:
    int m_radius;
};

} // namespace

WinBackDialog::WinBackDialog(QWidget *screen, Json entry)
    : QWidget(screen)
    , m_entry(std::move(entry))
{
    using JsonText::member;
    using JsonText::textForm;
    setObjectName(QStringLiteral("winBackOverlay"));
    setAccessibleName(tr("Close dialog"));

    m_card = new Surface(this, 16);
    m_card->setObjectName(QStringLiteral("winBackDialog"));
    m_card->setAccessibleName(tr("Win Back Customer"));

    auto *title = plainLabel(m_card, QStringLiteral("winBackTitle"), 20, true);
    setPlainText(title, tr("Win Back Customer"));
    auto *customer = plainLabel(m_card, QStringLiteral("customerLabel"), 14);
    setPlainText(customer, QStringLiteral("Customer: ") + textForm(member(m_entry, "customer_name")));
    customer->setWordWrap(true);
    auto *phone = plainLabel(m_card, QStringLiteral("phoneLabel"), 14);
    setPlainText(phone, QStringLiteral("Phone: ") + textForm(member(m_entry, "customer_phone")));
    phone->setWordWrap(true);

    m_points = new TextField(tr("Points to Add"), QStringLiteral("points"), m_card);
    m_points->setText(QStringLiteral("20"));
    m_points->edit()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);

    m_save = new QPushButton(tr("Save Points"), m_card);
    m_save->setObjectName(QStringLiteral("savePointsButton"));
    m_save->setAccessibleName(m_save->text());
    m_save->setProperty("role", QStringLiteral("primary"));
    m_save->setMinimumWidth(m_save->sizeHint().width());
    m_saveBusy = new BusyIndicator(m_save, 20, 2.5);
    m_saveBusy->setObjectName(QStringLiteral("savePointsBusyIndicator"));
    m_saveBusy->hide();

    auto *messageCaption = new QLabel(tr("Message"), m_card);
    messageCaption->setProperty("role", QStringLiteral("fieldLabel"));
    m_message = new QPlainTextEdit(m_card);
    m_message->setObjectName(QStringLiteral("messageEdit"));
    m_message->setAccessibleName(tr("Message"));
    m_message->setTabChangesFocus(true);
    const int threeLines
        = m_message->fontMetrics().lineSpacing() * 3 + 2 * int(std::ceil(m_message->document()->documentMargin())) + 20;
    m_message->setFixedHeight(threeLines);

    m_cancel = new QPushButton(tr("Cancel"), m_card);
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    m_cancel->setAccessibleName(m_cancel->text());
    m_cancel->setProperty("role", QStringLiteral("text"));
    m_send = new QPushButton(tr("Send"), m_card);
    m_send->setObjectName(QStringLiteral("sendButton"));
    m_send->setAccessibleName(m_send->text());
    m_send->setProperty("role", QStringLiteral("primary"));

    auto *actions = new QHBoxLayout;
    actions->addStretch(1);
    actions->addWidget(m_cancel);
    actions->addWidget(m_send);

    auto *layout = new QVBoxLayout(m_card);
    layout->setContentsMargins(24, 22, 24, 18);
    layout->setSpacing(10);
    layout->addWidget(title);
    layout->addSpacing(4);
    layout->addWidget(customer);
    layout->addWidget(phone);
    layout->addWidget(m_points);
    layout->addWidget(m_save, 0, Qt::AlignLeft);
    layout->addSpacing(4);
    layout->addWidget(messageCaption);
    layout->addWidget(m_message);
    layout->addSpacing(6);
    layout->addLayout(actions);

    connect(m_save, &QPushButton::clicked, this, [this] { (void)_savePoints(); });
    connect(m_send, &QPushButton::clicked, this, [this] { (void)_send(); });
    connect(m_cancel, &QPushButton::clicked, this, &WinBackDialog::closeDialog);
    refresh();
}

void WinBackDialog::open()
{
    setGeometry(parentWidget()->rect());
    show();
    raise();
    m_points->edit()->setFocus();
}

void WinBackDialog::closeDialog()
{
    if (m_closed)
        return;
    m_closed = true;
    hide();
    Q_EMIT closed();
    deleteLater();
}

void WinBackDialog::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(0, 0, 0, 138));
}

void WinBackDialog::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    if (!m_card->geometry().contains(event->position().toPoint()))
        closeDialog();
}

void WinBackDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        closeDialog();
        return;
    }
    QWidget::keyPressEvent(event);
}

void WinBackDialog::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int w = std::min(440, std::max(200, width() - 48));
    int h = m_card->heightForWidth(w);
    if (h <= 0)
        h = m_card->sizeHint().height();
    h = std::min(h, height() - 24);
    m_card->setGeometry((width() - w) / 2, (height() - h) / 2, w, h);
}

// A finished request acts only on a dialog that is still open on a shown screen.
bool WinBackDialog::stillOpen(const QPointer<QWidget> &self)
{
    const auto *dialog = static_cast<const WinBackDialog *>(self.data());
    return dialog && !dialog->m_closed && isMounted(self);
}

QCoro::Task<> WinBackDialog::_savePoints()
{
    if (m_saving || m_pointsSaved)
        co_return;
    m_saving = true;
    refresh();
    const qint64 points = FeedbackFormat::parseIntegerOrZero(m_points->text());
    QPointer<QWidget> self(this);
    try {
        const QString phone = JsonText::requireText(JsonText::member(m_entry, "customer_phone"), "customer_phone");
        (void)co_await ApiService::winBackCustomer(QString(), phone, points);
        if (!stillOpen(self))
            co_return;
        m_saving = false;
        m_pointsSaved = true;
        m_message->setPlainText(FeedbackFormat::winBackMessage(points));
        refresh();
        MessageBar::show(this, tr("Points saved to DB"), 2000);
    } catch (const std::exception &error) {
        if (!stillOpen(self))
            co_return;
        m_saving = false;
        refresh();
        MessageBar::show(this, tr("Failed: ") + displayTextOf(error));
    }
}

QCoro::Task<> WinBackDialog::_send()
{
    // One send at a time: a double click must not send the message (and the points) twice.
    if (m_sending || !m_pointsSaved)
        co_return;
    m_sending = true;
    refresh();
    QPointer<QWidget> self(this);
    try {
        const QString pointsText = m_points->text();
        const auto points = FeedbackFormat::parseInteger(pointsText);
        if (!points)
            throw FormatException(QStringLiteral("Points to Add is not an integer: \"%1\"").arg(pointsText));
        const QString phone = JsonText::requireText(JsonText::member(m_entry, "customer_phone"), "customer_phone");
        (void)co_await ApiService::winBackCustomer(m_message->toPlainText(), phone, *points);
        if (!stillOpen(self))
            co_return;
        MessageBar::show(this, tr("Message sent successfully"));
        closeDialog();
    } catch (const std::exception &error) {
        if (!stillOpen(self))
            co_return;
        m_sending = false;
        refresh();
        MessageBar::show(this, tr("Error: ") + displayTextOf(error));
    }
}

void WinBackDialog::refresh()
{
    m_points->edit()->setEnabled(!m_pointsSaved);
    m_save->setEnabled(!m_pointsSaved && !m_saving);
    m_save->setText(m_saving ? QString() : tr("Save Points"));
    m_saveBusy->move((m_save->width() - m_saveBusy->width()) / 2, (m_save->height() - m_saveBusy->height()) / 2);
    m_saveBusy->setVisible(m_saving);
    m_message->setEnabled(m_pointsSaved);
    m_send->setEnabled(m_pointsSaved && !m_sending);
}
