#include "screens/loyalty/top_customer_card.h"

#include "core/loyalty_rules.h"
#include "screens/loyalty/tier_chip.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

QLabel *line(QWidget *parent, const QString &text, const QString &objectName, int pixelSize, bool bold)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(objectName);
    // Names come from guests: shown as they are, never as markup.
    label->setTextFormat(Qt::PlainText);
    label->setAccessibleName(text);
    label->setWordWrap(true);
    QFont f = label->font();
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    label->setFont(f);
    return label;
}

} // namespace

TopCustomerCard::TopCustomerCard(const Json &customer, QWidget *parent)
    : CardFrame(parent)
{
    setObjectName(QStringLiteral("topCustomerCard"));
    const LoyaltyRules::CustomerLines lines = LoyaltyRules::customerLines(customer);
    const LoyaltyRules::TierChip tier = LoyaltyRules::tierChip(JsonText::member(customer, "tier"));
    setAccessibleName(lines.title);
    m_title = line(this, lines.title, QStringLiteral("customerTitleLabel"), 16, true);
    m_details = line(this, lines.details, QStringLiteral("customerDetailsLabel"), 14, false);
    m_details->setForegroundRole(QPalette::PlaceholderText);
    m_chip = new TierChip(tier.text, tier.color, this);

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
