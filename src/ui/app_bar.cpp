/*
 * Builds and paints a page's title bar and keeps its leading button in step with the navigator's
 * stack. Each show, and each pagesChanged signal after it, leads to updateBackButton, which shows
 * the arrow only when another page lies below this one. A leading button set by the page turns
 * that off for good. Palette changes go through restyle, which colours the title and builds the
 * icons again.
 */
#include "ui/app_bar.h"

#include "ui/icons.h"
#include "ui/navigator.h"
#include "ui/theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>

AppBar::AppBar(const QString &title, QWidget *parent)
    : QWidget(parent)
    , m_title(new QLabel(title, this))
    , m_back(new QToolButton(this))
{
    setObjectName(QStringLiteral("appBar"));
    setFixedHeight(56);
    // The style's raised panel for a focused tool button is the palette's button colour: white in
    // the light theme, which hid the white icon on the blue bar. A light ring marks focus instead.
    setStyleSheet(QStringLiteral("QToolButton { background: transparent; border: none; border-radius: 22px; }"
                                 "QToolButton:hover { background: rgba(255, 255, 255, 38); }"
                                 "QToolButton:pressed { background: rgba(255, 255, 255, 64); }"
                                 "QToolButton:focus { border: 2px solid rgba(255, 255, 255, 170); }"));
    m_title->setObjectName(QStringLiteral("appBarTitle"));
    QFont f = m_title->font();
    f.setPixelSize(20);
    f.setWeight(QFont::Medium);
    m_title->setFont(f);

    m_back->setObjectName(QStringLiteral("backButton"));
    m_back->setText(tr("Back"));
    m_back->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_back->setAccessibleName(tr("Back"));
    m_back->setToolTip(tr("Back"));
    m_back->setAutoRaise(true);
    m_back->setIconSize(QSize(24, 24));
    // Half of 44 is the 22 px radius in the style sheet, so the hover and pressed backgrounds are
    // circles.
    m_back->setFixedSize(44, 44);
    m_back->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Left));
    m_back->hide();
    // The navigator is looked up at the click, since the bar need not be inside one when it is
    // built; without one the click does nothing.
    connect(m_back, &QToolButton::clicked, this, [this] {
        if (auto *nav = Navigator::of(this))
            nav->pop();
    });

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 0, 16, 0);
    layout->setSpacing(12);
    layout->addWidget(m_back);
    // The stretch gives the title all spare width, which pushes text actions added later to the
    // far end.
    layout->addWidget(m_title, 1);
    restyle();
}

QToolButton *AppBar::setLeadingAction(const QString &iconName, const QString &name)
{
    m_back->hide();
    // Frees Alt+Left, which would otherwise stay assigned to a button that is no longer used.
    m_back->setShortcut({});
    m_leading = new QToolButton(this);
    // The name "Menu" gives the object name "menuButton".
    m_leading->setObjectName(name.toLower() + QStringLiteral("Button"));
    // Kept on the button so that restyle can make the icon again without a member for its name.
    m_leading->setProperty("iconName", iconName);
    m_leading->setText(name);
    m_leading->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_leading->setAccessibleName(name);
    m_leading->setToolTip(name);
    m_leading->setAutoRaise(true);
    m_leading->setIconSize(QSize(24, 24));
    m_leading->setFixedSize(44, 44);
    // QLayout itself has no insertWidget; the cast holds because the constructor installs a
    // QHBoxLayout.
    static_cast<QHBoxLayout *>(layout())->insertWidget(0, m_leading);
    restyle();
    return m_leading;
}

QToolButton *AppBar::addTextAction(const QString &text, const QString &objectName)
{
    auto *button = new QToolButton(this);
    button->setObjectName(objectName);
    button->setText(text);
    button->setAccessibleName(text);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setAutoRaise(true);
    // Half of this height is the 18 px radius set below, which gives rounded ends. That sheet adds
    // to the bar's own, from which the hover, pressed and focus looks still come.
    button->setFixedHeight(36);
    button->setCursor(Qt::PointingHandCursor);
    // White on the bar in both themes; a disabled action fades.
    button->setStyleSheet(QStringLiteral("QToolButton { color: white; border-radius: 18px; padding: 0 12px; }"
                                         "QToolButton:disabled { color: rgba(255, 255, 255, 110); }"));
    layout()->addWidget(button);
    return button;
}

// Runs at every show, so the connection is made unique; otherwise each return to the page would
// add another call per signal.
void AppBar::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Pages below may be removed after this one is shown (a replace or a reset of the stack).
    if (auto *nav = Navigator::of(this))
        connect(nav, &Navigator::pagesChanged, this, &AppBar::updateBackButton, Qt::UniqueConnection);
    updateBackButton();
}

void AppBar::changeEvent(QEvent *event)
{
    // restyle sets the palette of the title, not of the bar, so it does not bring this event back
    // to the bar.
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        restyle();
}

void AppBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Theme::isDark(this) ? QColor(0x21, 0x21, 0x21) : QColor(Theme::primary));
    // A soft shadow line under the bar.
    p.fillRect(QRect(0, height() - 1, width(), 1), QColor(0, 0, 0, 40));
}

void AppBar::updateBackButton()
{
    if (m_leading)
        return;
    auto *nav = Navigator::of(this);
    const QWidget *page = nav ? nav->pageOf(this) : nullptr;
    // Index 0 is the bottom of the stack and has nothing to go back to. The const_cast only fits
    // the pointer to indexOf's parameter.
    const bool canGoBack = page && nav->indexOf(const_cast<QWidget *>(page)) > 0;
    m_back->setVisible(canGoBack);
    // Without the arrow the title starts 20 px from the edge; with it, the button's own padding
    // takes up part of that room and 8 is enough.
    layout()->setContentsMargins(canGoBack ? 8 : 20, 0, 16, 0);
}

// Also called by the constructor, when there is no leading button yet, hence the null test.
void AppBar::restyle()
{
    const QColor fg = Qt::white;
    QPalette pal = m_title->palette();
    pal.setColor(QPalette::WindowText, fg);
    m_title->setPalette(pal);
    m_back->setIcon(Icons::icon(QStringLiteral("arrow_back"), fg));
    if (m_leading)
        m_leading->setIcon(Icons::icon(m_leading->property("iconName").toString(), fg));
}
