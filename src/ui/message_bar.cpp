/*
 * Shows short messages in a bar laid over the bottom of its host widget, optionally with one
 * button. The static show() finds the bar by object name in the caller's window and passes the
 * text on; each message restarts a single-shot timer that hides the bar again. The accessible name
 * holds the full text, while the label's own text may be a shortened copy that place() recomputes
 * from it. An event filter on the host keeps position, stacking order and colours up to date.
 */
#include "ui/message_bar.h"

#include "ui/theme.h"

#include <QEvent>
#include <QPushButton>

#include <algorithm>

MessageBar::MessageBar(QWidget *host)
    : QLabel(host)
    , m_action(new QPushButton(this))
{
    setObjectName(QStringLiteral("messageBar"));
    setWordWrap(false);
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_action->setObjectName(QStringLiteral("messageBarAction"));
    m_action->setCursor(Qt::PointingHandCursor);
    m_action->hide();
    connect(m_action, &QPushButton::clicked, this, &MessageBar::runAction);
    restyle();
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        hide();
        clear();
        setAction({}, nullptr, {});
    });
    // The host is dereferenced here and must not be null; its resizes, new children and palette
    // changes arrive through this filter.
    host->installEventFilter(this);
    hide();
}

MessageBar *MessageBar::of(const QWidget *widget)
{
    if (!widget)
        return nullptr;
    // Searches the caller's own top-level window, so a widget in a separate dialog window does not
    // find the main window's bar.
    return widget->window()->findChild<MessageBar *>(QStringLiteral("messageBar"));
}

void MessageBar::show(const QWidget *widget, const QString &text, int durationMs)
{
    if (auto *bar = of(widget))
        bar->showMessage(text, durationMs);
}

void MessageBar::showMessage(const QString &text, int durationMs)
{
    // Drops the previous message's button and callback, which must not outlive their message.
    setAction({}, nullptr, {});
    // One line: a multi-line server message is folded onto it.
    QString line = text;
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    setText(line);
    // Must be set before place(), which elides from this name and not from the label's text.
    setAccessibleName(line);
    setToolTip(line);
    place();
    // Qualified, because the static show() of this class hides the inherited one.
    QLabel::show();
    raise();
    m_timer.start(durationMs);
    Q_EMIT messageShown(line);
}

void MessageBar::showMessage(const QString &text, const QString &actionText, const QObject *context,
    std::function<void()> onAction, int durationMs)
{
    showMessage(text, durationMs);
    // Has to follow the plain overload, which clears any action; messageShown has thus been
    // emitted before the button exists.
    setAction(actionText, context, std::move(onAction));
    // The first placement had no button to allow for; this one makes room and shortens the text
    // further.
    place();
}

QPushButton *MessageBar::action() const
{
    return m_action->isHidden() ? nullptr : m_action;
}

void MessageBar::setAction(const QString &text, const QObject *context, std::function<void()> onAction)
{
    m_actionContext = context;
    m_onAction = std::move(onAction);
    // Tests the member, since the parameter has just been moved from. Without a label or a
    // callback there is no button.
    const bool shown = !text.isEmpty() && m_onAction;
    m_action->setText(text);
    m_action->setAccessibleName(text);
    m_action->setVisible(shown);
    // Clicks go through a bar with nothing to press, and reach its button when it has one.
    setAttribute(Qt::WA_TransparentForMouseEvents, !shown);
}

void MessageBar::runAction()
{
    // Callback and context state are taken out first, because setAction() below resets both. The
    // callback runs last, so a message it shows is not cleared again by this clean-up. A null
    // context counts as gone: the press then just hides the bar.
    const auto onAction = std::move(m_onAction);
    const bool live = !m_actionContext.isNull();
    m_timer.stop();
    hide();
    clear();
    setAction({}, nullptr, {});
    if (live && onAction)
        onAction();
}

QString MessageBar::currentText() const
{
    // The accessible name survives hiding, so the hidden state decides whether it still counts as
    // current.
    return isHidden() ? QString() : accessibleName();
}

bool MessageBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parent()
        && (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange))
        restyle();
    // A hidden bar is placed when it shows; the window's pages come and go far more often.
    if (watched == parent() && (event->type() == QEvent::Resize || event->type() == QEvent::ChildAdded)
        && isVisible()) {
        place();
        // A child added to the host is stacked on top of the bar, which has to come back above it.
        raise();
    }
    return QLabel::eventFilter(watched, event);
}

// The bar follows the theme of the window it sits in.
void MessageBar::restyle()
{
    const bool dark = Theme::isDark(parentWidget());
    // Palette changes that stay on the same side, light or dark, need no new style sheet; the
    // first call gets past this through m_styled.
    if (m_styled && dark == m_dark)
        return;
    m_styled = true;
    m_dark = dark;
    const Theme::InverseSurface colors = Theme::inverseSurface(dark ? ThemeMode::Dark : ThemeMode::Light);
    setStyleSheet(QStringLiteral("QLabel#messageBar { background: %1; color: %2; padding: 12px 18px;"
                                 " border-radius: 4px; font-size: 14px; }"
                                 " QPushButton#messageBarAction { background: transparent; color: %2;"
                                 " border: 1px solid %2; border-radius: 4px; padding: 4px 12px; font-size: 14px;"
                                 " font-weight: 600; }"
                                 " QPushButton#messageBarAction:hover { background: %3; }")
                      .arg(colors.background.name(), colors.text.name(), colors.background.lighter(130).name()));
}

void MessageBar::place()
{
    auto *host = parentWidget();
    const int margin = 12;
    // For a host 400 wide the bar is 376. An 80-wide button takes 92 with its gap and sits at x =
    // 376 - 80 - 12 = 284; the text gets 376 - 36 - 92 = 248, where 36 is the style sheet's
    // padding of 18 on both sides.
    const int width = host->width() - 2 * margin;
    const int height = sizeHint().height();
    const bool withAction = !m_action->isHidden();
    const int actionWidth = withAction ? m_action->sizeHint().width() + 12 : 0;
    const int barHeight = withAction ? std::max(height, m_action->sizeHint().height() + 12) : height;
    setGeometry(margin, host->height() - barHeight - margin, width, barHeight);
    if (withAction) {
        const QSize button = m_action->sizeHint();
        // The member height() is the bar's new height, set just above; the local of that name is
        // the label's hint alone and may be smaller.
        m_action->setGeometry(
            width - button.width() - 12, (this->height() - button.height()) / 2, button.width(), button.height());
    }
    // Long texts are elided on screen; the full text stays in the accessible name and tooltip.
    const QString full = accessibleName();
    // Eliding the full text anew lets a shortened message grow back when the window widens.
    const QString shown = fontMetrics().elidedText(full, Qt::ElideRight, width - 36 - actionWidth);
    if (shown != text())
        QLabel::setText(shown);
}
