#include "ui/modal_layer.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

ModalLayer::ModalLayer(QWidget *screen, const QString &objectName, OutsideClick outsideClick)
    : QWidget(screen)
    , m_outsideClick(outsideClick)
{
    setObjectName(objectName);
    hide();
    screen->installEventFilter(this);
}

void ModalLayer::open(const QList<QWidget *> &pageBeneath)
{
    for (QWidget *widget : pageBeneath) {
        if (widget && widget->isEnabled()) {
            widget->setEnabled(false);
            m_pageBeneath.append(widget);
        }
    }
    setGeometry(parentWidget()->rect());
    show();
    raise();
    if (m_focusTarget)
        m_focusTarget->setFocus();
}

void ModalLayer::closeDialog()
{
    if (m_closed)
        return;
    m_closed = true;
    hide();
    for (const QPointer<QWidget> &widget : std::as_const(m_pageBeneath)) {
        if (widget)
            widget->setEnabled(true);
    }
    m_pageBeneath.clear();
    Q_EMIT closed();
    deleteLater();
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
