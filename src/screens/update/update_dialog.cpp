#include "screens/update/update_dialog.h"

#include "core/update_rules.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QVBoxLayout>

namespace {

// The dialog's card: a rounded surface in the current palette.
class DialogCard : public QFrame
{
public:
    using QFrame::QFrame;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
        p.fillPath(path, palette().color(QPalette::Window));
        p.setPen(QPen(palette().color(QPalette::Mid), 1));
        p.drawPath(path);
    }
};

} // namespace

UpdateDialog::UpdateDialog(QWidget *area, bool dismissible)
    : QWidget(area)
    , m_dismissible(dismissible)
    , m_card(new DialogCard(this))
{
    setObjectName(QStringLiteral("updateDialog"));
    setAccessibleName(QStringLiteral("Update Available"));
    setFocusPolicy(Qt::StrongFocus);
    m_card->setObjectName(QStringLiteral("updateCard"));
    m_card->setFixedWidth(340);

    auto *layout = new QVBoxLayout(m_card);
    layout->setContentsMargins(28, 24, 28, 28);
    layout->setSpacing(0);
    auto *title = new QLabel(QStringLiteral("Update Available"), m_card);
    title->setObjectName(QStringLiteral("updateTitleLabel"));
    QFont titleFont = title->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.45);
    titleFont.setBold(true);
    title->setFont(titleFont);
    title->setAccessibleName(title->text());
    layout->addWidget(title);
    layout->addSpacing(20);

    m_percent = new QLabel(m_card);
    m_percent->setObjectName(QStringLiteral("updatePercentLabel"));
    QFont percentFont = m_percent->font();
    percentFont.setPointSizeF(percentFont.pointSizeF() * 1.15);
    m_percent->setFont(percentFont);
    layout->addWidget(m_percent);
    layout->addSpacing(10);

    m_bar = new QProgressBar(m_card);
    m_bar->setObjectName(QStringLiteral("updateProgressBar"));
    m_bar->setRange(0, 1000);
    m_bar->setTextVisible(false);
    m_bar->setFixedHeight(8);
    layout->addWidget(m_bar);

    setProgress(0.0);
    area->installEventFilter(this);
    hide();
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
    if (m_open)
        return;
    m_open = true;
    _placeOver();
    show();
    raise();
    setFocus();
    // Modal inside the window: keys go to the dialog, not to the screen underneath.
    grabKeyboard();
}

void UpdateDialog::closeDialog()
{
    if (!m_open)
        return;
    m_open = false;
    releaseKeyboard();
    hide();
    Q_EMIT closed();
    deleteLater();
}

bool UpdateDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parent() && (event->type() == QEvent::Resize || event->type() == QEvent::ChildAdded)) {
        _placeOver();
        if (m_open)
            raise();
    }
    return QWidget::eventFilter(watched, event);
}

void UpdateDialog::_placeOver()
{
    if (auto *area = parentWidget())
        setGeometry(area->rect());
    m_card->adjustSize();
    m_card->move((width() - m_card->width()) / 2, (height() - m_card->height()) / 2);
}

void UpdateDialog::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(0, 0, 0, 138)); // the dimmed window behind a modal card
}

void UpdateDialog::mousePressEvent(QMouseEvent *event)
{
    // Clicks inside the card reach the card; only clicks on the dimmed area get here.
    if (m_dismissible && !m_card->geometry().contains(event->position().toPoint()))
        closeDialog();
    event->accept();
}

void UpdateDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && m_dismissible)
        closeDialog();
    event->accept();
}
