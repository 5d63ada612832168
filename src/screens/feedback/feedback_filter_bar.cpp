/*
 * Turns a search field, three rating chips and an exclusive period choice into one
 * FeedbackSearch::Filter and reports changes to it. The widgets themselves hold the state:
 * filter() reads them afresh, and filterChanged says only whether the search text caused the
 * change, so a listener calls filter() to learn the new value. While clear() resets the widgets,
 * m_clearing silences their handlers and one signal stands for the whole reset. The owner hands
 * the resulting counts back through setCounts().
 */
#include "screens/feedback/feedback_filter_bar.h"

#include "screens/feedback/feedback_card_list.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

using FeedbackSearch::Period;

namespace {

// Button ids of the period choice, in the order shown.
enum PeriodId { TodayId, SevenDaysId, ThirtyDaysId, AllId };

} // namespace

FeedbackFilterBar::FeedbackFilterBar(QWidget *shortcutScope, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("feedbackFilterBar"));
    setStyleSheet(QStringLiteral(R"(
QPushButton[role="chip"] {
    background: palette(base); color: palette(text); border: 1px solid palette(mid);
    border-radius: 14px; padding: 5px 12px;
}
QPushButton[role="chip"]:hover { background: palette(alternate-base); }
QPushButton[role="chip"]:checked {
    background: palette(link); color: palette(highlighted-text); border-color: palette(link);
}
QPushButton[role="chip"]:focus { border: 2px solid palette(link); padding: 4px 11px; }
)"));

    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("feedbackSearchField"));
    m_search->setPlaceholderText(tr("Search name, phone, table or comment"));
    m_search->setAccessibleName(m_search->placeholderText());
    m_search->setClearButtonEnabled(true);
    m_search->installEventFilter(this);
    // The clear button and Escape also change the text, so they arrive here and count as typed.
    connect(m_search, &QLineEdit::textChanged, this, [this] {
        if (!m_clearing)
            Q_EMIT filterChanged(true);
    });

    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("feedbackMatchCount"));
    m_count->setTextFormat(Qt::PlainText);
    m_count->hide();

    m_needsAttention = chip(tr("Needs attention"), QStringLiteral("needsAttentionChip"));
    m_food = chip(tr("Food ≤ 3"), QStringLiteral("foodAtMost3Chip"));
    m_service = chip(tr("Service ≤ 3"), QStringLiteral("serviceAtMost3Chip"));

    // Exclusive: checking one period unchecks the previous one, and a click on the checked period
    // leaves it checked.
    m_period = new QButtonGroup(this);
    m_period->setExclusive(true);
    const std::pair<QString, QString> periods[] = {
        {tr("Today"), QStringLiteral("todayPeriodChip")},
        {tr("7 days"), QStringLiteral("sevenDaysPeriodChip")},
        {tr("30 days"), QStringLiteral("thirtyDaysPeriodChip")},
        {tr("All"), QStringLiteral("allPeriodChip")},
    };
    // Ids are handed out by position, so the table above must keep the order of PeriodId: "Today"
    // gets 0, "7 days" 1, "30 days" 2 and "All" 3.
    int id = TodayId;
    for (const auto &[text, name] : periods)
        m_period->addButton(chip(text, name), id++);
    // Checked before the group is connected, so the starting state is not reported as a change.
    m_period->button(AllId)->setChecked(true);
    // Going from "All" to "Today" toggles two buttons, one off and one on; only the one switched
    // on is reported.
    connect(m_period, &QButtonGroup::idToggled, this, [this](int, bool checked) {
        if (checked && !m_clearing)
            Q_EMIT filterChanged(false);
    });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(FeedbackCardList::sideMargin, 10, FeedbackCardList::sideMargin, 2);
    layout->setSpacing(8);
    auto *searchRow = new QHBoxLayout;
    searchRow->setSpacing(12);
    searchRow->addWidget(m_search, 1);
    searchRow->addWidget(m_count);
    layout->addLayout(searchRow);
    auto *chipRow = new QHBoxLayout;
    chipRow->setSpacing(8);
    for (QPushButton *button : {m_needsAttention, m_food, m_service})
        chipRow->addWidget(button);
    // The stretch pushes the period buttons to the right edge; the fixed spacing keeps the two
    // groups apart when the window is narrow.
    chipRow->addStretch(1);
    chipRow->addSpacing(12);
    for (QAbstractButton *button : m_period->buttons())
        chipRow->addWidget(button);
    layout->addLayout(chipRow);

    // The shortcut belongs to the scope widget and works while the focus is on it or on one of its
    // children.
    auto *find = new QShortcut(QKeySequence::Find, shortcutScope);
    find->setContext(Qt::WidgetWithChildrenShortcut);
    connect(find, &QShortcut::activated, this, &FeedbackFilterBar::focusSearch);
}

QPushButton *FeedbackFilterBar::chip(const QString &text, const QString &objectName)
{
    auto *button = new QPushButton(text, this);
    button->setObjectName(objectName);
    button->setAccessibleName(text);
    button->setProperty("role", QStringLiteral("chip"));
    button->setCheckable(true);
    button->setCursor(Qt::PointingHandCursor);
    // m_period is read when a button toggles, not here. The rating chips are made before the group
    // exists, so none of them may be toggled until the constructor has set it.
    connect(button, &QPushButton::toggled, this, [this, button] {
        // Period buttons report through their group, once per change rather than twice.
        if (!m_clearing && !m_period->buttons().contains(button))
            Q_EMIT filterChanged(false);
    });
    return button;
}

FeedbackSearch::Filter FeedbackFilterBar::filter() const
{
    FeedbackSearch::Filter filter;
    filter.query = m_search->text();
    filter.needsAttention = m_needsAttention->isChecked();
    filter.foodAtMost3 = m_food->isChecked();
    filter.serviceAtMost3 = m_service->isChecked();
    // With no period checked the id is -1, which the default branch reads as All.
    switch (m_period->checkedId()) {
    case TodayId:
        filter.period = Period::Today;
        break;
    case SevenDaysId:
        filter.period = Period::SevenDays;
        break;
    case ThirtyDaysId:
        filter.period = Period::ThirtyDays;
        break;
    default:
        filter.period = Period::All;
        break;
    }
    return filter;
}

void FeedbackFilterBar::clear()
{
    // Compared before the widgets are touched; afterwards the filter would equal the default one
    // in any case.
    const bool changed = filter() != FeedbackSearch::Filter{};
    // With a text typed and the food chip on, the resets below would otherwise send two signals,
    // each starting its own filtering.
    m_clearing = true;
    m_search->clear();
    for (QPushButton *button : {m_needsAttention, m_food, m_service})
        button->setChecked(false);
    m_period->button(AllId)->setChecked(true);
    m_clearing = false;
    if (changed)
        Q_EMIT filterChanged(false);
}

void FeedbackFilterBar::setCounts(int shown, int total)
{
    // Decided by the filter, not by the numbers: a search that lets everything through still reads
    // "40 of 40".
    const bool narrowed = filter().isActive();
    m_count->setText(narrowed ? tr("%1 of %2").arg(shown).arg(total) : QString());
    m_count->setAccessibleName(m_count->text());
    m_count->setVisible(narrowed);
}

void FeedbackFilterBar::focusSearch()
{
    // The bar can be hidden while the shortcut stays active; then the focus is left where it is.
    if (!m_search->isVisible())
        return;
    m_search->setFocus(Qt::ShortcutFocusReason);
    // With the old text selected, the next key typed replaces it.
    m_search->selectAll();
}

bool FeedbackFilterBar::eventFilter(QObject *watched, QEvent *event)
{
    // Escape empties the search; with nothing typed it goes on to whatever else it closes.
    const bool escape = (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride)
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape;
    if (watched == m_search && escape && !m_search->text().isEmpty()) {
        // Qt asks with ShortcutOverride before it runs a shortcut. Accepting it makes Escape come
        // back as a plain KeyPress, which is handled below, instead of setting off an Escape
        // shortcut elsewhere.
        if (event->type() == QEvent::ShortcutOverride) {
            event->accept();
            return false;
        }
        m_search->clear();
        // Handled here, so this Escape goes no further; a second one finds the field empty and
        // passes on.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
