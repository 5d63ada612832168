#include "ui/modal_layer.h"

#include "ui/focus_chain.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {

// The panel as screen readers see it: a modal dialog (a plain widget would be a "filler").
class ModalPanelAccessible : public QAccessibleWidget
{
public:
    explicit ModalPanelAccessible(QWidget *panel)
        : QAccessibleWidget(panel, QAccessible::Dialog)
    { }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.modal = true;
        return state;
    }
};

} // namespace

ModalLayer::ModalLayer(QWidget *screen, const QString &objectName, OutsideClick outsideClick)
    : QWidget(screen)
    , m_outsideClick(outsideClick)
{
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(&ModalLayer::accessibleFor);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    setObjectName(objectName);
    hide();
    screen->installEventFilter(this);
}

// Asked for every object whose interface is not cached yet; answers only for a layer's panel.
QAccessibleInterface *ModalLayer::accessibleFor(const QString &, QObject *object)
{
    const auto *layer = object ? qobject_cast<ModalLayer *>(object->parent()) : nullptr;
    if (layer && layer->m_panel == object)
        return new ModalPanelAccessible(layer->m_panel);
    return nullptr;
}

void ModalLayer::setPanel(QWidget *panel, const QString &title)
{
    m_panel = panel;
    panel->setAccessibleName(title);
}

void ModalLayer::open(const QList<QWidget *> &pageBeneath)
{
    // Taken before the page beneath is disabled, which moves the focus away from it.
    QWidget *before = window()->focusWidget();
    if (before != this && !isAncestorOf(before))
        m_focusBefore = before;
    for (QWidget *widget : pageBeneath) {
        if (widget && widget->isEnabled()) {
            widget->setEnabled(false);
            m_pageBeneath.append(widget);
        }
    }
    setGeometry(parentWidget()->rect());
    show();
    raise();
    sendDialogEvent(true);
    QWidget *target = m_focusTarget;
    if (!target) {
        const QList<QWidget *> stops = tabStops();
        target = stops.isEmpty() ? m_panel : stops.first();
    }
    if (target)
        target->setFocus(Qt::OtherFocusReason);
}

void ModalLayer::closeDialog()
{
    if (m_closed)
        return;
    m_closed = true;
    sendDialogEvent(false);
    // Focus that something else took while the layer was open (another dialog above) stays there.
    QWidget *current = window()->focusWidget();
    const bool focusInside = !current || current == this || isAncestorOf(current);
    hide();
    for (const QPointer<QWidget> &widget : std::as_const(m_pageBeneath)) {
        if (widget)
            widget->setEnabled(true);
    }
    m_pageBeneath.clear();
    // Before closed(), whose handlers may open the next dialog from here.
    if (focusInside && m_focusBefore && m_focusBefore->isVisible() && m_focusBefore->isEnabled())
        m_focusBefore->setFocus(Qt::OtherFocusReason);
    Q_EMIT closed();
    deleteLater();
}

// The panel's controls that Tab stops at, in the window's focus order.
QList<QWidget *> ModalLayer::tabStops() const
{
    return FocusChain::tabStopsWithin(m_panel);
}

// Tab and Shift+Tab from any control of the panel arrive here (each widget hands them to its
// parent) and go round the panel instead of on into the page beneath.
bool ModalLayer::focusNextPrevChild(bool next)
{
    // Hiding the layer while it holds the focus moves the focus on through here: out, as usual.
    if (m_closed || isHidden() || !m_panel)
        return QWidget::focusNextPrevChild(next);
    const Qt::FocusReason reason = next ? Qt::TabFocusReason : Qt::BacktabFocusReason;
    const QList<QWidget *> stops = tabStops();
    if (stops.isEmpty()) {
        m_panel->setFocus(reason);
        return true;
    }
    const qsizetype at = stops.indexOf(window()->focusWidget());
    QWidget *target
        = at < 0 ? (next ? stops.first() : stops.last()) : stops[(at + (next ? 1 : stops.size() - 1)) % stops.size()];
    target->setFocus(reason);
    return true;
}

void ModalLayer::sendDialogEvent(bool start)
{
    if (!m_panel)
        return;
    QAccessibleEvent event(m_panel, start ? QAccessible::DialogStart : QAccessible::DialogEnd);
    QAccessible::updateAccessibility(&event);
}

void ModalLayer::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(0, 0, 0, 138));
}

void ModalLayer::mousePressEvent(QMouseEvent *event)
{
    // The layer takes every click so that nothing beneath it reacts.
    event->accept();
    if (m_dismissible && m_outsideClick == OutsideClick::Close && m_panel
        && !m_panel->geometry().contains(event->position().toPoint()))
        closeDialog();
}

void ModalLayer::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        if (m_dismissible)
            closeDialog();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ModalLayer::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placePanel();
}

bool ModalLayer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parent() && event->type() == QEvent::Resize && !m_closed)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}
