/*
 * Stacks a coloured title over a food figure and a service figure inside a rounded frame that the
 * card paints itself. Both figures are turned into text once, by Analytics::ratingText, and are
 * kept only in their labels, from which foodText() and serviceText() read them back. The service
 * icon is one pixmap shared by the cards.
 */
#include "screens/analytics/rating_card.h"

#include "core/analytics_rules.h"
#include "screens/analytics/bold_label.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

QLabel *numberLabel(const QString &text, QWidget *parent)
{
    return boldLabel(text, 18, parent);
}

} // namespace

RatingCard::RatingCard(
    const QString &title, const Json &foodValue, const Json &serviceValue, const QColor &colour, QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("ratingCard"));
    setFixedWidth(120);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(0);

    auto *titleLabel = new QLabel(title, this);
    titleLabel->setObjectName(QStringLiteral("ratingTitleLabel"));
    titleLabel->setTextFormat(Qt::PlainText);
    QPalette pal = titleLabel->palette();
    pal.setColor(QPalette::WindowText, colour);
    titleLabel->setPalette(pal);
    QFont titleFont = titleLabel->font();
    titleFont.setBold(true);
    titleLabel->setFont(titleFont);
    column->addWidget(titleLabel);
    column->addSpacing(8);

    // The symbol is part of the label's text, so foodText() returns it too, while serviceText()
    // returns just the figure.
    m_food = numberLabel(QStringLiteral("🍽 ") + Analytics::ratingText(foodValue), this);
    m_food->setObjectName(QStringLiteral("foodLabel"));
    column->addWidget(m_food);
    column->addSpacing(4);

    auto *serviceRow = new QHBoxLayout;
    serviceRow->setSpacing(4);
    auto *icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("serviceIconLabel"));
    icon->setAccessibleName(tr("Service"));
    const QPixmap image = serviceImage();
    if (!image.isNull())
        icon->setPixmap(image);
    // The size is set even without an image, so the service figure keeps its place. An image of
    // another size is stretched to 24 × 24, whatever its proportions.
    icon->setFixedSize(24, 24);
    icon->setScaledContents(true);
    serviceRow->addWidget(icon, 0, Qt::AlignVCenter);
    m_service = numberLabel(Analytics::ratingText(serviceValue), this);
    m_service->setObjectName(QStringLiteral("serviceLabel"));
    serviceRow->addWidget(m_service, 0, Qt::AlignVCenter);
    serviceRow->addStretch(1);
    column->addLayout(serviceRow);
}

QString RatingCard::foodText() const
{
    return m_food->text();
}

QString RatingCard::serviceText() const
{
    return m_service->text();
}

QPixmap RatingCard::serviceImage()
{
    // Runs once, on the first call, and keeps whatever it got: after a missing file the null
    // pixmap stays until the program restarts.
    static const QPixmap image = [] {
        const QString path = QCoreApplication::applicationDirPath() + QStringLiteral("/assets/images/service.png");
        // A small icon: anything large is not ours and is not read.
        const QFileInfo info(path);
        if (!info.isFile() || info.size() > 512 * 1024)
            return QPixmap();
        return QPixmap(path);
    }();
    return image;
}

void RatingCard::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Colours are read from the palette at each paint, so the card follows a palette change. The
    // half-pixel inset below puts the 1-pixel outline on whole pixels.
    painter.setPen(QPen(palette().color(QPalette::Mid), 1));
    painter.setBrush(palette().color(QPalette::Base));
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    QFrame::paintEvent(event);
}
