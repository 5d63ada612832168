/*
 * Supplies LazyRowList with two functions, one that makes an empty row and one that fills a row
 * with the customer at an index. Rows are reused, so filling must overwrite each text that depends
 * on the customer. The shared row height is measured in the constructor from a sample row, before
 * the delegate is set and resetRows is given the count.
 */
#include "screens/analytics/repeat_customer_list.h"

#include "ui/icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Object names by which showCustomer finds the labels that makeRow created: both must use the same
// ones.
const QString nameLabel = QStringLiteral("customerNameLabel");
const QString phoneLabel = QStringLiteral("customerPhoneLabel");
const QString visitsLabel = QStringLiteral("visitsLabel");

QLabel *textLabel(const QString &name, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// One repeat customer, texts still empty: person icon, name over phone, visits at the end.
QWidget *makeRow(const QPixmap &personIcon, QWidget *parent)
{
    auto *row = new QWidget(parent);
    row->setObjectName(QStringLiteral("repeatRow"));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(16, 6, 16, 6);
    layout->setSpacing(16);
    auto *icon = new QLabel(row);
    icon->setPixmap(personIcon);
    icon->setAccessibleName(QStringLiteral("Customer"));
    layout->addWidget(icon, 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(textLabel(nameLabel, row));
    auto *phone = textLabel(phoneLabel, row);
    phone->setForegroundRole(QPalette::PlaceholderText);
    // An empty second line keeps every row the same height.
    phone->setMinimumHeight(phone->fontMetrics().height());
    texts->addWidget(phone);
    layout->addLayout(texts, 1);
    layout->addWidget(textLabel(visitsLabel, row), 0, Qt::AlignVCenter);
    return row;
}

// The row must come from makeRow, or findChild gives null. The labels are direct children of the
// row although two sit in a nested layout, because a layout is never a widget's parent.
void showCustomer(QWidget *row, const Analytics::RepeatCustomer &customer)
{
    row->findChild<QLabel *>(nameLabel, Qt::FindDirectChildrenOnly)->setText(customer.name);
    row->findChild<QLabel *>(phoneLabel, Qt::FindDirectChildrenOnly)->setText(customer.phone);
    row->findChild<QLabel *>(visitsLabel, Qt::FindDirectChildrenOnly)->setText(customer.visits);
}

} // namespace

RepeatCustomerList::RepeatCustomerList(std::vector<Analytics::RepeatCustomer> customers, QWidget *parent)
    : LazyRowList(parent)
    , m_customers(std::move(customers))
    , m_person(Icons::pixmap(QStringLiteral("person"), QColor(0x9E, 0x9E, 0x9E), 24)) // grey reads in both themes
{
    setObjectName(QStringLiteral("repeatCustomerList"));
    // Every row is measured as one whose texts reach into the emoji font, the tallest they can be.
    QWidget *probe = makeRow(m_person, this);
    showCustomer(probe, {QStringLiteral("Ág 😀"), QStringLiteral("0"), QStringLiteral("0x")});
    // Kept at 1 or more, so a row never has zero height.
    const int rowHeight = std::max(1, probe->sizeHint().height());
    delete probe;
    // Both functions use this list's own members, so they are valid only while it lives.
    setRowDelegate(
        rowHeight, [this](QWidget *parent) { return makeRow(m_person, parent); },
        [this](QWidget *row, int index) { bindRow(row, index); });
    resetRows(customerCount());
}

void RepeatCustomerList::bindRow(QWidget *row, int index) const
{
    // The index must lie in 0 to customerCount() - 1: the vector does not check it.
    showCustomer(row, m_customers[std::size_t(index)]);
}
