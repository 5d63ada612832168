#include "screens/update/update_dialog.h"

#include "core/update_rules.h"

#include <QEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QProgressBar>

UpdateDialog::UpdateDialog(QWidget *area, bool dismissible)
    : ModalOverlay(area, QStringLiteral("Update Available"), QStringLiteral("updateDialog"), OutsideClick::Close)
{
    setDismissible(dismissible);
    setMaximumCardWidth(340);
    setCardColorRole(QPalette::Window);
    card()->setObjectName(QStringLiteral("updateCard"));
    card()->layout()->setContentsMargins(28, 24, 28, 28);
    card()->layout()->setSpacing(20); // title to percentage

    QLabel *title = titleLabel();
    title->setObjectName(QStringLiteral("updateTitleLabel"));
    QFont titleFont = card()->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.45);
    titleFont.setBold(true);
    title->setFont(titleFont);

    m_percent = new QLabel(card());
    m_percent->setObjectName(QStringLiteral("updatePercentLabel"));
    QFont percentFont = m_percent->font();
    percentFont.setPointSizeF(percentFont.pointSizeF() * 1.15);
    m_percent->setFont(percentFont);

    m_bar = new QProgressBar(card());
    m_bar->setObjectName(QStringLiteral("updateProgressBar"));
    m_bar->setRange(0, 1000);
    m_bar->setTextVisible(false);
    m_bar->setFixedHeight(8);

    contentLayout()->setSpacing(10); // percentage to bar
    contentLayout()->addWidget(m_percent);
    contentLayout()->addWidget(m_bar);

    setProgress(0.0);
    // Keys grabbed while open go nowhere else once the dialog closes.
    connect(this, &ModalLayer::closed, this, &QWidget::releaseKeyboard);
}

void UpdateDialog::setProgress(double progress)
{
    m_progress = progress;
    const QString text = QString::number(UpdateRules::percentOf(progress)) + QLatin1Char('%');
    m_percent->setText(text);
    m_percent->setAccessibleName(text);
    m_bar->setValue(int(progress * 1000.0 + 0.5));
    m_bar->setAccessibleName(text);
}

void UpdateDialog::open()
{
    if (!isHidden() || isClosed())
        return;
    ModalOverlay::open();
    // Pages come and go beneath this dialog (a login replaces the start page), so it holds the
    // keyboard instead of disabling one page.
    grabKeyboard();
}

bool UpdateDialog::eventFilter(QObject *watched, QEvent *event)
{
    // Stays above what the covered area shows after it opened.
    if (watched == parent() && event->type() == QEvent::ChildAdded && !isHidden())
        raise();
    return ModalOverlay::eventFilter(watched, event);
}

void UpdateDialog::keyPressEvent(QKeyEvent *event)
{
    ModalOverlay::keyPressEvent(event);
    event->accept(); // the window beneath takes no keys while the dialog is open
}
