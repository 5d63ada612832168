#include "screens/loyalty/top_customer_card.h"

#include "core/loyalty_rules.h"
#include "screens/loyalty/tier_chip.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

QLabel *line(QWidget *parent, const QString &objectName, int pixelSize, bool bold)
{
    auto *label = new QLabel(parent);
    label->setObjectName(objectName);
    // Names come from guests: shown as they are, never as markup.
    label->setTextFormat(Qt::PlainText);
    // One line in a card of fixed height: a text too long for it is cut at the chip, never pushes it out.
    label->setMinimumWidth(1);
    QFont f = label->font();
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    label->setFont(f);
    return label;
}

} // namespace

TopCustomerCard::TopCustomerCard(QWidget *parent)
    : CardFrame(parent)
{
    setObjectName(QStringLiteral("topCustomerCard"));
    m_title = line(this, QStringLiteral("customerTitleLabel"), 16, true);
    m_details = line(this, QStringLiteral("customerDetailsLabel"), 14, false);
    m_details->setForegroundRole(QPalette::PlaceholderText);
    m_chip = new TierChip(QString(), LoyaltyRules::otherTierColor, this);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(m_title);
    texts->addWidget(m_details);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->setSpacing(12);
    layout->addLayout(texts, 1);
    layout->addWidget(m_chip, 0, Qt::AlignVCenter);
}

void TopCustomerCard::setCustomer(const Json &customer)
{
    const LoyaltyRules::CustomerLines lines = LoyaltyRules::customerLines(customer);
    const LoyaltyRules::TierChip tier = LoyaltyRules::tierChip(JsonText::member(customer, "tier"));
    setAccessibleName(lines.title);
    m_title->setText(lines.title);
    m_title->setAccessibleName(lines.title);
    m_details->setText(lines.details);
    m_details->setAccessibleName(lines.details);
    m_chip->setTier(tier.text, tier.color);
}
