/*
 * Builds the labels, buttons and layouts of a card once and then refills them for whichever entry
 * bind is given. bind sets the texts, shows or hides the win-back button and, when the tone
 * differs from the last one, switches label palettes and button styling and asks for a repaint.
 * The tone is kept in m_tone, from which cardColor derives the fill that paintEvent draws. Clicks
 * are left to the owner, which reaches the buttons through accessors.
 */
#include "screens/feedback/feedback_card.h"

#include "screens/feedback/feedback_labels.h"
#include "ui/card_frame.h"
#include "ui/emoji_picture.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

using FeedbackFormat::CardData;
using FeedbackFormat::CardTone;
using FeedbackLabels::plainLabel;
using FeedbackLabels::setPlainText;

namespace {

// Readable on the light card colours in both themes.
const QColor darkText(0x21, 0x21, 0x21);

} // namespace

FeedbackCard::FeedbackCard(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("feedbackCard"));
    m_title = plainLabel(this, QStringLiteral("titleLabel"), 16, true);
    m_title->setWordWrap(true);
    m_restaurant = plainLabel(this, QStringLiteral("restaurantLabel"), 14);
    m_table = plainLabel(this, QStringLiteral("tableLabel"), 14);
    m_comment = plainLabel(this, QStringLiteral("commentLabel"), 14);
    m_date = plainLabel(this, QStringLiteral("dateLabel"), 14);
    // Wrapping makes the card's height depend on its width, so a long comment makes the card
    // taller instead of being cut off.
    for (QLabel *line : {m_restaurant, m_table, m_comment, m_date})
        line->setWordWrap(true);

    m_food = plainLabel(this, QStringLiteral("foodLabel"), 14, true);
    m_service = plainLabel(this, QStringLiteral("serviceLabel"), 14, true);
    m_foodVerdict = verdictLabel(QStringLiteral("foodVerdictLabel"));
    m_serviceVerdict = verdictLabel(QStringLiteral("serviceVerdictLabel"));

    m_order = new QPushButton(tr("Order Details"), this);
    m_order->setObjectName(QStringLiteral("orderDetailsButton"));
    m_order->setAccessibleName(m_order->text());
    // A dynamic property that style sheet selectors can match; it has to be set before the button
    // is first polished to count without a repolish.
    m_order->setProperty("role", QStringLiteral("cardAction"));
    m_order->setCursor(Qt::PointingHandCursor);
    m_winBack = new QPushButton(tr("Win Back Customer"), this);
    m_winBack->setObjectName(QStringLiteral("winBackButton"));
    m_winBack->setAccessibleName(m_winBack->text());
    m_winBack->setProperty("role", QStringLiteral("winBack"));
    m_winBack->setCursor(Qt::PointingHandCursor);

    auto *left = new QVBoxLayout;
    left->setSpacing(4);
    left->addWidget(m_title);
    left->addSpacing(2);
    for (QLabel *line : {m_restaurant, m_table, m_comment, m_date})
        left->addWidget(line);

    auto *right = new QVBoxLayout;
    right->setSpacing(2);
    for (QLabel *label : {m_food, m_foodVerdict, m_service, m_serviceVerdict})
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    right->addWidget(m_food, 0, Qt::AlignRight);
    right->addWidget(m_foodVerdict, 0, Qt::AlignRight);
    right->addSpacing(8);
    right->addWidget(m_service, 0, Qt::AlignRight);
    right->addWidget(m_serviceVerdict, 0, Qt::AlignRight);
    right->addStretch(1);

    auto *top = new QHBoxLayout;
    top->setSpacing(12);
    // The left column takes the spare width through its stretch of 1, so the ratings stay as
    // narrow as their texts.
    top->addLayout(left, 1);
    top->addLayout(right, 0);

    auto *actions = new QHBoxLayout;
    actions->setSpacing(8);
    actions->addStretch(1);
    actions->addWidget(m_order);
    actions->addWidget(m_winBack);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(16, 14, 16, 14);
    outer->setSpacing(10);
    outer->addLayout(top);
    outer->addLayout(actions);
}

// May be called again and again on the same card, so whatever one entry sets the next has to
// overwrite: texts and button visibility are set without a condition, tone styling only on a
// change.
void FeedbackCard::bind(int index, const CardData &data)
{
    m_index = index;
    setAccessibleName(data.title);
    setPlainText(m_title, data.title);
    setPlainText(m_restaurant, data.restaurant);
    setPlainText(m_table, data.table);
    setPlainText(m_comment, data.comment);
    setPlainText(m_date, data.date);
    setPlainText(m_food, data.food);
    setPlainText(m_service, data.service);
    EmojiPicture::setText(m_foodVerdict, data.foodVerdict);
    EmojiPicture::setText(m_serviceVerdict, data.serviceVerdict);
    m_winBack->setVisible(data.winBack);
    // m_tone starts as Default, matching the untouched look from the constructor, so a first entry
    // with the Default tone can skip this block.
    if (data.tone != m_tone) {
        m_tone = data.tone;
        QPalette textColours;
        if (m_tone != CardTone::Default) {
            textColours.setColor(QPalette::WindowText, darkText);
            textColours.setColor(QPalette::Text, darkText);
        }
        // Set on every label: under a style sheet, a theme change does not pass a parent's
        // palette on to its children. An empty palette drops the override.
        const QPalette labels = m_tone == CardTone::Default ? QPalette() : textColours;
        for (QLabel *label : findChildren<QLabel *>())
            label->setPalette(labels);
        // The screen's sheet gives buttons on a light card their light-theme look in both themes;
        // a sheet reads a changed property only when the widget is polished again.
        setProperty("lightCard", m_tone != CardTone::Default);
        for (QPushButton *button : {m_order, m_winBack}) {
            button->style()->unpolish(button);
            button->style()->polish(button);
        }
        // The background is painted from m_tone, which Qt does not know about, so the repaint has
        // to be requested.
        update();
    }
}

// Unhappy and happy cards have fixed colours in either theme, while a default card reads the
// palette at the time of the call and so follows a theme change.
QColor FeedbackCard::cardColor() const
{
    switch (m_tone) {
    case CardTone::Unhappy:
        return QColor::fromRgba(FeedbackFormat::unhappyColor);
    case CardTone::Happy:
        return QColor::fromRgba(FeedbackFormat::happyColor);
    case CardTone::Default:
        break;
    }
    return palette().color(QPalette::Base);
}

void FeedbackCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    paintCardFrame(p, this, cardColor(), 12);
}

QLabel *FeedbackCard::verdictLabel(const QString &objectName)
{
    auto *label = new QLabel(this);
    label->setObjectName(objectName);
    label->setTextFormat(Qt::RichText);
    QFont f = label->font();
    f.setPixelSize(12);
    label->setFont(f);
    return label;
}
