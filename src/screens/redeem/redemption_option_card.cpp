/*
 * Turns one option's JSON into a row with title, points and, where possible, a redeem button.
 * LoyaltyRules::optionView() does the reading, so this code deals only with ready texts and an
 * optional id.
 */
#include "screens/redeem/redemption_option_card.h"

#include "core/loyalty_rules.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

RedemptionOptionCard::RedemptionOptionCard(const Json &option, QWidget *parent)
    : CardFrame(parent)
{
    setObjectName(QStringLiteral("redemptionOptionCard"));
    const LoyaltyRules::OptionView view = LoyaltyRules::optionView(option);
    setAccessibleName(view.title);

    auto *title = new QLabel(view.title, this);
    title->setObjectName(QStringLiteral("optionTitleLabel"));
    // The title comes from data, so it is shown literally and not interpreted as rich text.
    title->setTextFormat(Qt::PlainText);
    title->setAccessibleName(view.title);
    title->setWordWrap(true);
    QFont tf = title->font();
    tf.setPixelSize(16);
    tf.setWeight(QFont::Medium);
    title->setFont(tf);
    auto *points = new QLabel(view.pointsText, this);
    points->setObjectName(QStringLiteral("optionPointsLabel"));
    points->setTextFormat(Qt::PlainText);
    points->setAccessibleName(view.pointsText);
    points->setForegroundRole(QPalette::PlaceholderText);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(title);
    texts->addWidget(points);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(18, 12, 14, 12);
    layout->setSpacing(12);
    layout->addLayout(texts, 1);

    // An option without an id is still listed, but gets no button because there would be nothing
    // to send.
    if (view.redeemId) {
        m_redeem = new QPushButton(tr("Redeem Now"), this);
        m_redeem->setObjectName(QStringLiteral("redeemNowButton"));
        m_redeem->setAccessibleName(m_redeem->text());
        // The buttons in a list all share one name; the description tells a screen reader which
        // reward each belongs to.
        m_redeem->setAccessibleDescription(view.title);
        m_redeem->setProperty("role", QStringLiteral("primary"));
        m_redeem->setCursor(Qt::PointingHandCursor);
        layout->addWidget(m_redeem, 0, Qt::AlignVCenter);
        // The id is copied into the handler, since view ends with the constructor.
        connect(m_redeem, &QPushButton::clicked, this, [this, id = *view.redeemId] { Q_EMIT redeemRequested(id); });
    }
}
