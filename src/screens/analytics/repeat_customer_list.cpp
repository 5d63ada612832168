#include "screens/analytics/repeat_customer_list.h"

#include "ui/icons.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Rows built before the list knows where it lies: enough to fill a tall window.
constexpr int firstRows = 16;

QLabel *textLabel(const QString &text, const QString &name, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// One repeat customer: person icon, name over phone, visits at the end.
QWidget *makeRow(const Analytics::RepeatCustomer &customer, const QPixmap &personIcon, QWidget *parent)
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
    texts->addWidget(textLabel(customer.name, QStringLiteral("customerNameLabel"), row));
    auto *phone = textLabel(customer.phone, QStringLiteral("customerPhoneLabel"), row);
    phone->setForegroundRole(QPalette::PlaceholderText);
    // An empty second line keeps every row the same height.
    phone->setMinimumHeight(phone->fontMetrics().height());
    texts->addWidget(phone);
    layout->addLayout(texts, 1);
    layout->addWidget(textLabel(customer.visits, QStringLiteral("visitsLabel"), row), 0, Qt::AlignVCenter);
    return row;
}

} // namespace

RepeatCustomerList::RepeatCustomerList(std::vector<Analytics::RepeatCustomer> customers, QWidget *parent)
    : QWidget(parent)
    , m_customers(std::move(customers))
    , m_rows(m_customers.size(), nullptr)
    , m_person(Icons::pixmap(QStringLiteral("person"), QColor(0x9E, 0x9E, 0x9E), 24)) // grey reads in both themes
{
    setObjectName(QStringLiteral("repeatCustomerList"));
    // Every row is measured as one whose texts reach into the emoji font, the tallest they can be.
    QWidget *probe = makeRow({QStringLiteral("Ág 😀"), QStringLiteral("0"), QStringLiteral("0x")}, m_person, this);
    m_rowHeight = std::max(1, probe->sizeHint().height());
    delete probe;
    setFixedHeight(m_rowHeight * customerCount());
    ensureBuilt(0, std::min(customerCount(), firstRows));
}

void RepeatCustomerList::setScrollArea(QAbstractScrollArea *area)
{
    if (m_viewport)
        m_viewport->removeEventFilter(this);
    // Only the viewport is kept: filter events still arrive while the scroll area is half destroyed,
    // when it is a QWidget no longer.
    m_viewport = area ? area->viewport() : nullptr;
    if (!area)
        return;
    m_viewport->installEventFilter(this);
    connect(area->verticalScrollBar(), &QScrollBar::valueChanged, this, &RepeatCustomerList::revealVisible);
}

QWidget *RepeatCustomerList::rowWidget(int index) const
{
    return index >= 0 && index < customerCount() ? m_rows[std::size_t(index)] : nullptr;
}

QSize RepeatCustomerList::sizeHint() const
{
    return {0, m_rowHeight * customerCount()};
}

void RepeatCustomerList::revealVisible()
{
    QWidget *viewport = m_viewport;
    if (!viewport || !isVisible() || customerCount() == 0)
        return;
    const QRect inView = QRect(mapTo(viewport, QPoint(0, 0)), size()).intersected(viewport->rect());
    if (inView.isEmpty())
        return;
    const int top = inView.top() - mapTo(viewport, QPoint(0, 0)).y();
    const int overscan = std::max(200, viewport->height() / 2);
    const int from = std::max(0, (top - overscan) / m_rowHeight);
    const int to = std::min(customerCount(), (top + inView.height() + overscan) / m_rowHeight + 1);
    ensureBuilt(from, to);
}

bool RepeatCustomerList::event(QEvent *event)
{
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::Show || event->type() == QEvent::Move)
        revealVisible();
    return handled;
}

bool RepeatCustomerList::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize && watched == m_viewport.data())
        revealVisible();
    return QWidget::eventFilter(watched, event);
}

void RepeatCustomerList::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i])
            m_rows[i]->setGeometry(0, int(i) * m_rowHeight, width(), m_rowHeight);
    }
    revealVisible();
}

void RepeatCustomerList::ensureBuilt(int from, int to)
{
    for (int i = from; i < to; ++i) {
        if (!m_rows[std::size_t(i)])
            m_rows[std::size_t(i)] = buildRow(i);
    }
}

QWidget *RepeatCustomerList::buildRow(int index)
{
    QWidget *row = makeRow(m_customers[std::size_t(index)], m_person, this);
    row->setGeometry(0, index * m_rowHeight, width(), m_rowHeight);
    if (isVisible())
        row->show();
    return row;
}
