#include "ui/message_bar.h"

#include "ui/theme.h"

#include <QEvent>

MessageBar::MessageBar(QWidget *host)
    : QLabel(host)
{
    setObjectName(QStringLiteral("messageBar"));
    setWordWrap(false);
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    restyle();
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        hide();
        clear();
    });
    host->installEventFilter(this);
    hide();
}

MessageBar *MessageBar::of(const QWidget *widget)
{
    if (!widget)
        return nullptr;
    return widget->window()->findChild<MessageBar *>(QStringLiteral("messageBar"));
}

void MessageBar::show(const QWidget *widget, const QString &text, int durationMs)
{
    if (auto *bar = of(widget))
        bar->showMessage(text, durationMs);
}

void MessageBar::showMessage(const QString &text, int durationMs)
{
    // One line: a multi-line server message is folded onto it.
    QString line = text;
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    setText(line);
    setAccessibleName(line);
    setToolTip(line);
    place();
    QLabel::show();
    raise();
    m_timer.start(durationMs);
    Q_EMIT messageShown(line);
}

QString MessageBar::currentText() const
{
    return isHidden() ? QString() : accessibleName();
}

bool MessageBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parent()
        && (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange))
        restyle();
    if (watched == parent() && (event->type() == QEvent::Resize || event->type() == QEvent::ChildAdded)) {
        place();
        if (isVisible())
            raise();
    }
    return QLabel::eventFilter(watched, event);
}

// The bar follows the theme of the window it sits in.
void MessageBar::restyle()
{
    const bool dark = Theme::isDark(parentWidget());
    if (m_styled && dark == m_dark)
        return;
    m_styled = true;
    m_dark = dark;
    const Theme::InverseSurface colors = Theme::inverseSurface(dark ? ThemeMode::Dark : ThemeMode::Light);
    setStyleSheet(QStringLiteral("QLabel#messageBar { background: %1; color: %2; padding: 12px 18px;"
                                 " border-radius: 4px; font-size: 14px; }")
                      .arg(colors.background.name(), colors.text.name()));
}

void MessageBar::place()
{
    auto *host = parentWidget();
    const int margin = 12;
    const int width = host->width() - 2 * margin;
    const int height = sizeHint().height();
    setGeometry(margin, host->height() - height - margin, width, height);
    // Long texts are elided on screen; the full text stays in the accessible name and tooltip.
    const QString full = accessibleName();
    const QString shown = fontMetrics().elidedText(full, Qt::ElideRight, width - 36);
    if (shown != text())
        QLabel::setText(shown);
}
