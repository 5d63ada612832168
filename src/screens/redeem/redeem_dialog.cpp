/*
 * Builds a dialog as a child widget that covers its parent, with the dimming painted by the widget
 * itself and the card placed by hand in resizeEvent(). Subclasses fill contentLayout() and
 * addAction() before open() is called. Closing is final: closeDialog() hides the widget and
 * schedules its deletion, so each showing needs a new object.
 */
#include "screens/redeem/redeem_dialog.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

RedeemDialog::RedeemDialog(QWidget *screen, const QString &title, const QString &objectName)
    : QWidget(screen)
{
    setObjectName(objectName);
    setAccessibleName(title);
    hide();
    m_card = new QFrame(this);
    m_card->setObjectName(QStringLiteral("dialogCard"));
    m_card->setStyleSheet(QStringLiteral(
        "QFrame#dialogCard { background: palette(base); border-radius: 14px; border: 1px solid palette(mid); }"));
    m_title = new QLabel(title, m_card);
    m_title->setObjectName(QStringLiteral("dialogTitle"));
    m_title->setAccessibleName(title);
    QFont f = m_title->font();
    f.setPixelSize(20);
    f.setWeight(QFont::Medium);
    m_title->setFont(f);
    m_content = new QVBoxLayout;
    m_content->setSpacing(8);
    m_actions = new QHBoxLayout;
    m_actions->setSpacing(8);
    // The leading stretch pushes the buttons to the end of the row, in the order they are added.
    m_actions->addStretch(1);

    auto *layout = new QVBoxLayout(m_card);
    layout->setContentsMargins(24, 22, 24, 16);
    layout->setSpacing(16);
    layout->addWidget(m_title);
    layout->addLayout(m_content);
    layout->addLayout(m_actions);
}

QString RedeemDialog::title() const
{
    return m_title->text();
}

QPushButton *RedeemDialog::addAction(const QString &text, const QString &objectName, bool primary)
{
    auto *button = new QPushButton(text, m_card);
    button->setObjectName(objectName);
    button->setAccessibleName(text);
    button->setProperty("role", primary ? QStringLiteral("primary") : QStringLiteral("text"));
    button->setCursor(Qt::PointingHandCursor);
    m_actions->addWidget(button);
    return button;
}

void RedeemDialog::open()
{
    setGeometry(parentWidget()->rect());
    show();
    raise();
    if (m_focusTarget)
        m_focusTarget->setFocus();
}

// The flag makes repeated calls harmless, such as Escape pressed after a button has already closed
// the dialog. Deletion is deferred because the call may come from a signal of one of the dialog's
// own children, which must outlive its handler.
void RedeemDialog::closeDialog()
{
    if (m_closed)
        return;
    m_closed = true;
    hide();
    Q_EMIT closed();
    deleteLater();
}

void RedeemDialog::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // Alpha 138 of 255 is about 54% black, so the screen stays visible underneath.
    p.fillRect(rect(), QColor(0, 0, 0, 138));
}

// Accepting the press also stops it from travelling on to the parent screen.
void RedeemDialog::mousePressEvent(QMouseEvent *event)
{
    // A tap beside the card does not close the dialog.
    event->accept();
}

void RedeemDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        closeDialog();
        return;
    }
    QWidget::keyPressEvent(event);
}

void RedeemDialog::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The card keeps 24 pixels free on each side within limits of 200 and 420: a width of 360
    // gives 312, and 1000 gives 420.
    const int w = std::min(420, std::max(200, width() - 48));
    int h = m_card->heightForWidth(w);
    // heightForWidth() returns -1 when the layout's height does not depend on its width; the size
    // hint is used then.
    if (h <= 0)
        h = m_card->sizeHint().height();
    h = std::min(h, height() - 24);
    m_card->setGeometry((width() - w) / 2, (height() - h) / 2, w, h);
}
