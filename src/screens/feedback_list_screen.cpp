/*
 * Shows feedback entries as a virtual list of cards, with a sheet for the order behind a card and
 * a dialog for winning the customer back. The screen loads the entries when first shown and
 * switches between busy, error, empty and list pages. The list builds widgets only near the
 * visible range and reuses them; card buttons reach the screen as signals with an entry index.
 * Opening or closing an order goes through setHeldOrder(), which also reloads the list. Network
 * calls are coroutines that check after waiting whether their owner is still there.
 */
#include "screens/feedback_list_screen.h"

#include "core/errors.h"
#include "core/feedback_format.h"
#include "services/api_service.h"
#include "ui/app_bar.h"
#include "ui/busy_indicator.h"
#include "ui/icons.h"
#include "ui/message_bar.h"
#include "ui/navigator.h"
#include "ui/text_field.h"
#include "ui/theme.h"

#include <QApplication>
#include <QGraphicsDropShadowEffect>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

using FeedbackFormat::CardData;
using FeedbackFormat::CardTone;

namespace {

// Readable on the light card colours in both themes.
const QColor darkText(0x21, 0x21, 0x21);

// Callers catch std::exception by reference, so the real type is still there for the cast. A
// Failure supplies its own display text, and what() of other exceptions is read as UTF-8.
QString failureText(const std::exception &error)
{
    if (const auto *failure = dynamic_cast<const Failure *>(&error))
        return failure->displayText();
    return QString::fromUtf8(error.what());
}

// Qt ignores the emoji variation selector, so the leading emoji of a verdict is drawn with the
// colour emoji font explicitly ("⚠️" would otherwise come out as a monochrome glyph).
QString verdictRichText(const QString &verdict)
{
    // "⚠️ Too slow" splits into the emoji and " Too slow", which keeps its leading space as the
    // separator. Without a space indexOf() gives -1, and left(-1) returns the whole text as the
    // emoji part.
    const qsizetype space = verdict.indexOf(QLatin1Char(' '));
    const QString emoji = verdict.left(space);
    const QString words = space < 0 ? QString() : verdict.mid(space);
    // Both parts are escaped, as the label renders markup and a "<" in a verdict would otherwise
    // start a tag.
    return QStringLiteral("<span style=\"font-family:'Noto Color Emoji'\">") + emoji.toHtmlEscaped()
        + QStringLiteral("</span>") + words.toHtmlEscaped();
}

QLabel *plainLabel(QWidget *parent, const QString &objectName, int pixelSize, bool bold = false)
{
    auto *label = new QLabel(parent);
    label->setObjectName(objectName);
    // Backend texts are shown as they are, never interpreted as markup.
    label->setTextFormat(Qt::PlainText);
    QFont f = label->font();
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    label->setFont(f);
    return label;
}

// Sets both texts together, so a screen reader does not announce the previous entry after a card
// has been reused.
void setPlainText(QLabel *label, const QString &text)
{
    label->setText(text);
    label->setAccessibleName(text);
}

// A rounded surface in the palette's base colour.
class Surface : public QFrame
{
public:
    Surface(QWidget *parent, int radius)
        : QFrame(parent)
        , m_radius(radius)
    { }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(palette().color(QPalette::Base));
        p.drawRoundedRect(QRectF(rect()), m_radius, m_radius);
    }

private:
    int m_radius;
};

// One feedback entry as a card. Cards are reused for other entries as the list scrolls.
class FeedbackCard : public QFrame
{
public:
    // Creates the child widgets once. bind() later changes only their texts, visibility and
    // colours, which keeps reuse cheap while scrolling.
    explicit FeedbackCard(QWidget *parent)
        : QFrame(parent)
    {
        setObjectName(QStringLiteral("feedbackCard"));
        m_title = plainLabel(this, QStringLiteral("titleLabel"), 16, true);
        m_title->setWordWrap(true);
        m_restaurant = plainLabel(this, QStringLiteral("restaurantLabel"), 14);
        m_table = plainLabel(this, QStringLiteral("tableLabel"), 14);
        m_comment = plainLabel(this, QStringLiteral("commentLabel"), 14);
        m_date = plainLabel(this, QStringLiteral("dateLabel"), 14);
        // Wrapped lines make the card's height depend on its width, which is why the list measures
        // cards with heightForWidth().
        for (QLabel *line : {m_restaurant, m_table, m_comment, m_date})
            line->setWordWrap(true);

        m_food = plainLabel(this, QStringLiteral("foodLabel"), 14, true);
        m_service = plainLabel(this, QStringLiteral("serviceLabel"), 14, true);
        m_foodVerdict = verdictLabel(QStringLiteral("foodVerdictLabel"));
        m_serviceVerdict = verdictLabel(QStringLiteral("serviceVerdictLabel"));

        // The card has no Q_OBJECT and thus no translation context of its own, so its texts are
        // looked up under FeedbackListScreen.
        m_order = new QPushButton(FeedbackListScreen::tr("Order Details"), this);
        m_order->setObjectName(QStringLiteral("orderDetailsButton"));
        m_order->setAccessibleName(m_order->text());
        // Selects a rule in the style sheet that FeedbackListScreen sets. Qt evaluates such
        // selectors when a widget is polished, so the property is set during construction.
        m_order->setProperty("role", QStringLiteral("cardAction"));
        m_order->setCursor(Qt::PointingHandCursor);
        m_winBack = new QPushButton(FeedbackListScreen::tr("Win Back Customer"), this);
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
        // The text column takes the spare width and wraps within it, while the verdict column
        // keeps its natural width.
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

    int index() const { return m_index; }
    QPushButton *orderButton() const { return m_order; }
    QPushButton *winBackButton() const { return m_winBack; }

    // Turns the card over to another entry. Each text is overwritten, because a reused card still
    // carries the old ones, and the new index is what its buttons report from now on.
    void bind(int index, const CardData &data)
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
        m_foodVerdict->setText(verdictRichText(data.foodVerdict));
        // The accessible name gets the plain verdict, so the markup is not read out.
        m_foodVerdict->setAccessibleName(data.foodVerdict);
        m_serviceVerdict->setText(verdictRichText(data.serviceVerdict));
        m_serviceVerdict->setAccessibleName(data.serviceVerdict);
        m_winBack->setVisible(data.winBack);
        // Skipped when the tone stays the same. A new card starts as Default, so binding it to a
        // Default entry sets no palette and its labels keep following the theme.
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
            update();
        }
    }

    // The two toned backgrounds are fixed in both themes and go with darkText. Default cards take
    // the palette's base colour and so follow the theme.
    QColor cardColor() const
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

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Leaves 1 pixel at the sides and 2 below the card for its shadow, which is the same shape
        // moved down by 1.5. The shadow is more opaque in the dark theme, where a faint one would
        // be lost.
        const QRectF r = QRectF(rect()).adjusted(1, 0, -1, -2);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, Theme::isDark(this) ? 90 : 30));
        p.drawRoundedRect(r.translated(0, 1.5), 12, 12);
        p.setBrush(cardColor());
        p.drawRoundedRect(r, 12, 12);
    }

private:
    // These labels render markup, unlike those from plainLabel(), so their text has to come from
    // verdictRichText(), which escapes it.
    QLabel *verdictLabel(const QString &objectName)
    {
        auto *label = new QLabel(this);
        label->setObjectName(objectName);
        label->setTextFormat(Qt::RichText);
        QFont f = label->font();
        f.setPixelSize(12);
        label->setFont(f);
        return label;
    }

    // -1 until the first bind().
    int m_index = -1;
    CardTone m_tone = CardTone::Default;
    QLabel *m_title;
    QLabel *m_restaurant;
    QLabel *m_table;
    QLabel *m_comment;
    QLabel *m_date;
    QLabel *m_food;
    QLabel *m_foodVerdict;
    QLabel *m_service;
    QLabel *m_serviceVerdict;
    QPushButton *m_order;
    QPushButton *m_winBack;
};

// Stands in the list for an entry that has no readable date or ratings.
class UnshownRow : public QFrame
{
public:
    // The notice is the same for each entry, so reuse needs nothing but a new index.
    explicit UnshownRow(QWidget *parent)
        : QFrame(parent)
    {
        setObjectName(QStringLiteral("unshownEntryRow"));
        m_label = plainLabel(this, QStringLiteral("unshownEntryLabel"), 13);
        setPlainText(m_label, FeedbackListScreen::tr("This feedback entry could not be shown."));
        m_label->setWordWrap(true);
        m_label->setForegroundRole(QPalette::PlaceholderText);
        setAccessibleName(m_label->text());
        auto *layout = new QHBoxLayout(this);
        layout->setContentsMargins(16, 10, 16, 10);
        layout->addWidget(m_label);
    }

    int index() const { return m_index; }
    void bind(int index) { m_index = index; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(palette().color(QPalette::Mid), 1, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        // Insets by half pixels keep the 1-pixel dashes sharp and unclipped.
        p.drawRoundedRect(QRectF(rect()).adjusted(1.5, 0.5, -1.5, -0.5), 10, 10);
    }

private:
    int m_index = -1;
    QLabel *m_label;
};

// Maps a child of the viewport back to its entry for followFocus(). A null pointer or a widget of
// another type fails both casts and gives -1.
int entryIndexOf(const QWidget *item)
{
    if (const auto *card = dynamic_cast<const FeedbackCard *>(item))
        return card->index();
    if (const auto *row = dynamic_cast<const UnshownRow *>(item))
        return row->index();
    return -1;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// FeedbackCardList

namespace {
// Applies to each kind separately: up to 4 hidden cards and 4 hidden rows wait for reuse, and
// release() deletes the rest.
constexpr std::size_t spareLimit = 4;
} // namespace

FeedbackCardList::FeedbackCardList(QWidget *parent)
    : QAbstractScrollArea(parent)
{
    setObjectName(QStringLiteral("feedbackCardList"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setBackgroundRole(QPalette::Window);
    // The default step of 1 pixel would make arrow keys and the wheel crawl over cards of this
    // height.
    verticalScrollBar()->setSingleStep(48);
    // Tabbing onto a card half out of view brings it in, which builds the cards beyond it.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) { followFocus(now); });
}

// Shares ownership of the entries and starts at the top. A null pointer or a value that is not an
// array counts as an empty list, see entryCount().
void FeedbackCardList::setEntries(std::shared_ptr<const Json> entries)
{
    clear();
    m_entries = std::move(entries);
    const int n = entryCount();
    // One slot per entry, where 0 means that its height has not been measured yet.
    m_measured.assign(std::size_t(n), 0);
    m_offsetsDirty = true;
    verticalScrollBar()->setValue(0);
    layoutItems();
}

// Returns the list to its empty state. The built widgets go to the spare pools or are deleted, so
// cards can be reused by the next setEntries().
void FeedbackCardList::clear()
{
    for (auto &[index, widget] : m_built)
        release(index, widget);
    m_built.clear();
    m_entries.reset();
    m_measured.clear();
    m_offsets.clear();
    m_offsetsDirty = true;
    m_measuredSum = 0;
    m_measuredCount = 0;
    // A first guess for entries not measured yet; layoutItems() replaces it by an average of real
    // heights.
    m_estimate = 230;
    // Without entries the range shrinks to 0, which moves the scroll value back as well. The
    // nested layoutItems() this may cause finds nothing to place and stops.
    updateScrollRange();
}

// Needs entries and an index from 0 to entryCount() - 1. The reference points into m_entries, so
// whoever keeps the entry past the next setEntries() or clear() has to copy it.
const Json &FeedbackCardList::entry(int index) const
{
    return (*m_entries)[std::size_t(index)];
}

int FeedbackCardList::entryCount() const
{
    return m_entries && m_entries->is_array() ? int(m_entries->size()) : 0;
}

// Adds room below the last entry for the sheet that covers the list, so the last card can be
// scrolled clear of it. The early return saves a layout when the sheet reports the same height
// again.
void FeedbackCardList::setBottomInset(int pixels)
{
    if (pixels == m_bottomInset)
        return;
    m_bottomInset = pixels;
    layoutItems();
}

// Null for an entry outside the built range, which is the normal case for most of a long list.
QWidget *FeedbackCardList::itemWidget(int index) const
{
    const auto it = m_built.find(index);
    return it == m_built.end() ? nullptr : it->second;
}

// The indices come out in ascending order, because the map is sorted by index.
std::vector<int> FeedbackCardList::builtIndices() const
{
    std::vector<int> indices;
    for (const auto &[index, widget] : m_built)
        indices.push_back(index);
    return indices;
}

// Works through the scroll bar: a new value reaches layoutItems() by way of scrollContentsBy(),
// which builds and measures the entry. An index out of range is ignored.
void FeedbackCardList::ensureIndexVisible(int index)
{
    if (index < 0 || index >= entryCount())
        return;
    // Twice: the first pass may replace the estimate by the measured height.
    for (int pass = 0; pass < 2; ++pass) {
        if (m_offsetsDirty)
            recomputeOffsets();
        const qint64 top = verticalScrollBar()->value();
        const qint64 itemTop = m_offsets[std::size_t(index)];
        const qint64 itemBottom = itemTop + heightOf(index);
        const int viewHeight = viewport()->height();
        // An entry above the view moves to just below its top edge. One ending below it moves up
        // until its end shows, unless its top would leave the view. With a gap of 10 and a view of
        // 600 at 0, an entry from 500 to 700 scrolls to min(490, 110) = 110, and one from 500 to
        // 1300 to min(490, 710) = 490.
        if (itemTop < top)
            verticalScrollBar()->setValue(int(itemTop - gap));
        else if (itemBottom > top + viewHeight)
            verticalScrollBar()->setValue(int(std::min(itemTop - gap, itemBottom + gap - viewHeight)));
        else
            return;
    }
}

void FeedbackCardList::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    layoutItems();
}

void FeedbackCardList::scrollContentsBy(int, int)
{
    // Cards are placed from the scroll value; nothing is blitted.
    layoutItems();
}

bool FeedbackCardList::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::Resize) {
        // The viewport also changes size when the scroll bar comes or goes, and that can happen
        // inside layoutItems(). A direct call would be turned away by m_inLayout there, so it is
        // queued to run afterwards.
        if (m_inLayout)
            QMetaObject::invokeMethod(this, &FeedbackCardList::layoutItems, Qt::QueuedConnection);
        else
            layoutItems();
    }
    return QAbstractScrollArea::viewportEvent(event);
}

// Measured heights are at least 1, which leaves 0 free to mean unmeasured.
int FeedbackCardList::heightOf(int index) const
{
    const int measured = m_measured[std::size_t(index)];
    return measured > 0 ? measured : m_estimate;
}

// Fills n + 1 positions, the last being the end of the content. With a gap of 10 and heights of
// 100 and 50 they are 10, 120 and 180. The sums are 64-bit, since a long list may exceed the range
// of an int.
void FeedbackCardList::recomputeOffsets()
{
    const int n = entryCount();
    m_offsets.resize(std::size_t(n) + 1);
    qint64 y = gap;
    for (int i = 0; i < n; ++i) {
        m_offsets[std::size_t(i)] = y;
        y += heightOf(i) + gap;
    }
    m_offsets[std::size_t(n)] = y;
    m_offsetsDirty = false;
}

// Needs up-to-date offsets. upper_bound() finds the first entry starting below y, and the one
// before it is the answer. With starts at 10 and 120, y 119 gives entry 0, y 120 gives entry 1,
// and y 5 is clamped from -1 to 0.
int FeedbackCardList::indexAtY(qint64 y) const
{
    const int n = entryCount();
    const auto end = m_offsets.begin() + n;
    const auto it = std::upper_bound(m_offsets.begin(), end, y);
    return std::clamp(int(it - m_offsets.begin()) - 1, 0, std::max(0, n - 1));
}

void FeedbackCardList::updateScrollRange()
{
    const int n = entryCount();
    // After clear() m_offsets is empty, so it is computed and read only when there are entries.
    if (n > 0 && m_offsetsDirty)
        recomputeOffsets();
    const qint64 content = n > 0 ? m_offsets[std::size_t(n)] + m_bottomInset : 0;
    const int viewHeight = viewport()->height();
    // Content shorter than the view gives a maximum of 0, and the scroll bar then stays away.
    const qint64 maximum = std::max<qint64>(0, content - viewHeight);
    // The bar counts in int while positions are 64-bit, so a huge list is cut off at the largest
    // int instead of wrapping to a negative range.
    verticalScrollBar()->setRange(0, int(std::min<qint64>(maximum, std::numeric_limits<int>::max())));
    verticalScrollBar()->setPageStep(std::max(1, viewHeight));
}

// Builds the widgets near the view and places them. A new width first discards the measured
// heights; then passes build and measure until nothing new turns up; the last loop sets the
// geometry from the final offsets. As measuring shifts the entries, the scroll value is corrected
// along the way to keep the one at the top in place.
void FeedbackCardList::layoutItems()
{
    // Setting the bar's range or value below calls back through scrollContentsBy(). Without this
    // test a nested layout would start while m_built is half rebuilt.
    if (m_inLayout)
        return;
    const QScopedValueRollback<bool> guard(m_inLayout, true);
    const int n = entryCount();
    if (n == 0) {
        updateScrollRange();
        return;
    }

    // At least 1, because a viewport narrower than the two margins would give a negative width.
    const int width = std::max(1, viewport()->width() - 2 * sideMargin);
    if (width != m_itemWidth) {
        // Heights depend on the width: measure again, keeping the entry at the top in place.
        if (m_offsetsDirty)
            recomputeOffsets();
        const qint64 top = verticalScrollBar()->value();
        const int anchor = indexAtY(top);
        // A distance in pixels, not a ratio. With the anchor at 1000 and the view at 1030 it is
        // 30; if the new heights put the anchor at 1200, the view goes to 1230.
        const qint64 fraction = top - m_offsets[std::size_t(anchor)];
        std::fill(m_measured.begin(), m_measured.end(), 0);
        m_measuredSum = 0;
        m_measuredCount = 0;
        m_itemWidth = width;
        recomputeOffsets();
        // The new range has to be in place before the value is set, or the bar would clamp the
        // value to the old maximum.
        updateScrollRange();
        verticalScrollBar()->setValue(int(m_offsets[std::size_t(anchor)] + fraction));
    }

    const int viewHeight = viewport()->height();
    // Half a view, but at least 200 pixels, is built beyond each edge. A view 600 high at scroll
    // value 1000 covers 700 to 1900, so cards are ready before they scroll in and Tab finds a next
    // button to go to.
    const int overscan = std::max(200, viewHeight / 2);
    // Real heights change the estimate and the offsets, which can bring further entries into
    // range, hence another pass. The limit ends the work even if the sizes do not settle.
    for (int pass = 0; pass < 8; ++pass) {
        if (m_offsetsDirty)
            recomputeOffsets();
        updateScrollRange();
        const qint64 top = verticalScrollBar()->value();
        const int anchor = indexAtY(top);
        // Taken before the offsets change, to put the anchor back at the same place after
        // measuring.
        const qint64 anchorShift = top - m_offsets[std::size_t(anchor)];
        const qint64 from = std::max<qint64>(0, top - overscan);
        const qint64 to = top + viewHeight + overscan;

        // Widgets still in range move from m_built to keep. What is left in m_built after the loop
        // is out of range and is released.
        std::map<int, QWidget *> keep;
        bool measuredNew = false;
        qint64 y = m_offsets[std::size_t(indexAtY(from))];
        for (int i = indexAtY(from); i < n && y < to; ++i) {
            QWidget *widget = nullptr;
            if (const auto it = m_built.find(i); it != m_built.end()) {
                widget = it->second;
                m_built.erase(it);
            } else {
                widget = acquire(i);
            }
            keep.emplace(i, widget);
            if (m_measured[std::size_t(i)] == 0) {
                // Applies the style and its fonts first; a widget that has not been shown yet
                // could otherwise report a size without them.
                widget->ensurePolished();
                int h = widget->hasHeightForWidth() ? widget->heightForWidth(width) : -1;
                if (h <= 0)
                    h = widget->sizeHint().height();
                // The minimum hint keeps the content from being squeezed, and the 1 keeps a
                // measured entry from looking unmeasured.
                h = std::max({h, widget->minimumSizeHint().height(), 1});
                m_measured[std::size_t(i)] = h;
                m_measuredSum += h;
                ++m_measuredCount;
                measuredNew = true;
            }
            // Goes on from the height just measured, not from the offsets, which were computed
            // with the estimate.
            y += heightOf(i) + gap;
        }
        for (auto &[index, widget] : m_built)
            release(index, widget);
        m_built = std::move(keep);
        // Without new heights the offsets still hold, and the widgets can be placed.
        if (!measuredNew)
            break;
        // Entries not built yet are guessed at the average height seen so far.
        m_estimate = int(m_measuredSum / m_measuredCount);
        // The new estimate also applies to unmeasured entries above the view, so the anchor's
        // position can move. Offsets, range and value are therefore renewed in this order, which
        // leaves the anchor where the user saw it.
        recomputeOffsets();
        updateScrollRange();
        verticalScrollBar()->setValue(int(m_offsets[std::size_t(anchor)] + anchorShift));
    }

    // Read again, because the last pass may have moved the value.
    const qint64 top = verticalScrollBar()->value();
    for (auto &[index, widget] : m_built) {
        // Turns a position in the content into one in the viewport: an entry at 1200 with the
        // scroll value 1150 sits at y 50. Entries built above the view get a negative y.
        widget->setGeometry(sideMargin, int(m_offsets[std::size_t(index)] - top), width, heightOf(index));
        // Needed for spares, which release() has hidden, and for new widgets, which start hidden
        // in a viewport already on screen.
        widget->show();
    }
}

// Takes a widget of the fitting kind from the spares or creates one in the viewport. It comes back
// bound to the entry but neither sized nor shown, which is left to layoutItems().
QWidget *FeedbackCardList::acquire(int index)
{
    const CardData data = FeedbackFormat::cardData(entry(index));
    if (!data.drawable) {
        UnshownRow *row;
        if (!m_spareRows.empty()) {
            row = static_cast<UnshownRow *>(m_spareRows.back());
            m_spareRows.pop_back();
        } else {
            row = new UnshownRow(viewport());
        }
        row->bind(index);
        return row;
    }
    FeedbackCard *card;
    if (!m_spareCards.empty()) {
        card = static_cast<FeedbackCard *>(m_spareCards.back());
        m_spareCards.pop_back();
    } else {
        card = new FeedbackCard(viewport());
        // Connected once, when the card is made. The lambda asks for the index at the time of the
        // click, so a reused card needs no new connection.
        connect(card->orderButton(), &QPushButton::clicked, this,
            [this, card] { Q_EMIT orderDetailsRequested(card->index()); });
        connect(card->winBackButton(), &QPushButton::clicked, this,
            [this, card] { Q_EMIT winBackRequested(card->index()); });
    }
    card->bind(index, data);
    return card;
}

void FeedbackCardList::release(int, QWidget *widget)
{
    widget->hide();
    // The two pools must not mix, because acquire() casts what it takes from them without a check.
    auto &spares = dynamic_cast<FeedbackCard *>(widget) ? m_spareCards : m_spareRows;
    // deleteLater() and not delete, since the key press that moves the focus away can still be
    // running in a button of this very card.
    if (spares.size() < spareLimit)
        spares.push_back(widget);
    else
        widget->deleteLater();
}

void FeedbackCardList::followFocus(QWidget *focused)
{
    // Only keyboard focus scrolls: a press that focuses a button must not move it away from the
    // pointer before the release.
    if (!focused || !viewport()->isAncestorOf(focused) || QGuiApplication::mouseButtons() != Qt::NoButton)
        return;
    QWidget *item = focused;
    // Climbs to the viewport's direct child, which is the card or row itself. The isAncestorOf()
    // test above guarantees that the climb ends there.
    while (item->parentWidget() != viewport())
        item = item->parentWidget();
    const int index = entryIndexOf(item);
    // The second test rejects a widget that is not the one now built for its index, such as a
    // spare with an old number.
    if (index >= 0 && itemWidget(index) == item)
        ensureIndexVisible(index);
}

// ---------------------------------------------------------------------------------------------
// Order details sheet

// The order behind a feedback, in a sheet anchored at the bottom of the screen's body. Its
// height can be dragged between half and 95 % of the body.
class OrderDetailsSheet : public QFrame
{
public:
    // The share of the body a newly opened sheet takes; setHeldOrder() applies it.
    static constexpr double openFraction = 0.8;
    static constexpr double minFraction = 0.5;
    static constexpr double maxFraction = 0.95;

    // onClose runs on a press of the close button, and hiding the sheet is left to it.
    // onHeightChanged may be empty; otherwise it gets the covered height after each relayout().
    OrderDetailsSheet(QWidget *body, std::function<void()> onClose, std::function<void(int)> onHeightChanged)
        : QFrame(body)
        , m_onHeightChanged(std::move(onHeightChanged))
    {
        setObjectName(QStringLiteral("orderDetailsSheet"));
        setAccessibleName(FeedbackListScreen::tr("Order Details"));
        auto *shadow = new QGraphicsDropShadowEffect(this);
        shadow->setBlurRadius(28);
        // Shifted up towards the list, because the lower edge of the sheet lies on the bottom of
        // the body.
        shadow->setOffset(0, -2);
        shadow->setColor(QColor(0, 0, 0, 90));
        setGraphicsEffect(shadow);

        // Paints nothing itself. paintEvent() of the sheet draws the pill behind it, so the
        // position there has to fit within this height of 22.
        m_handle = new QWidget(this);
        m_handle->setObjectName(QStringLiteral("sheetDragHandle"));
        m_handle->setAccessibleName(FeedbackListScreen::tr("Resize order details"));
        m_handle->setAccessibleDescription(FeedbackListScreen::tr("Drag, or use the up and down arrow keys"));
        m_handle->setFixedHeight(22);
        m_handle->setCursor(Qt::SizeVerCursor);
        // Lets the handle be reached with Tab; without focus it would not get the arrow keys that
        // eventFilter() handles.
        m_handle->setFocusPolicy(Qt::StrongFocus);

        m_header = new QWidget(this);
        m_header->setObjectName(QStringLiteral("sheetHeader"));
        auto *title = plainLabel(m_header, QStringLiteral("orderDetailsTitle"), 18, true);
        setPlainText(title, FeedbackListScreen::tr("Order Details"));
        m_close = new QToolButton(m_header);
        m_close->setObjectName(QStringLiteral("closeOrderDetailsButton"));
        m_close->setAccessibleName(FeedbackListScreen::tr("Close"));
        m_close->setToolTip(m_close->accessibleName());
        m_close->setAutoRaise(true);
        m_close->setIconSize(QSize(24, 24));
        m_close->setFixedSize(40, 40);
        connect(m_close, &QToolButton::clicked, this, std::move(onClose));
        auto *headerLayout = new QHBoxLayout(m_header);
        headerLayout->setContentsMargins(20, 0, 10, 6);
        headerLayout->addWidget(title, 1);
        headerLayout->addWidget(m_close);

        m_lines = new QScrollArea(this);
        m_lines->setObjectName(QStringLiteral("orderLinesScroll"));
        m_lines->setWidgetResizable(true);
        m_lines->setFrameShape(QFrame::NoFrame);
        m_lines->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_lines->viewport()->setBackgroundRole(QPalette::Base);

        m_footerHost = new QWidget(this);
        m_footerHost->setObjectName(QStringLiteral("orderFooter"));
        auto *footerLayout = new QVBoxLayout(m_footerHost);
        // Without margins the host takes no height while it holds no summary.
        footerLayout->setContentsMargins(0, 0, 0, 0);

        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addWidget(m_handle);
        layout->addWidget(m_header);
        // Alone in having a stretch, the lines absorb each change of the sheet's height, and the
        // footer stays visible.
        layout->addWidget(m_lines, 1);
        layout->addWidget(m_footerHost);
        restyle();
        hide();
        // Dragging the handle or the header resizes; the wheel over the lines first grows the sheet.
        m_handle->installEventFilter(this);
        m_header->installEventFilter(this);
        m_lines->viewport()->installEventFilter(this);
    }

    double fraction() const { return m_fraction; }

    // Out-of-range requests are clamped, not refused, so a drag beyond a limit simply stops there.
    void setFraction(double fraction)
    {
        m_fraction = std::clamp(fraction, minFraction, maxFraction);
        relayout();
    }

    // Places the sheet at the bottom of the body at its current fraction.
    void relayout()
    {
        // The sheet is in no layout, so its place is computed here: in a body 900 high, 0.8 gives
        // a height of 720 and a top at 180.
        const QWidget *body = parentWidget();
        const int h = int(std::lround(m_fraction * body->height()));
        setGeometry(0, body->height() - h, body->width(), h);
        if (m_onHeightChanged)
            m_onHeightChanged(isHidden() ? 0 : h);
    }

    // Builds new rows and a new summary and swaps them in for the old ones. The sheet is neither
    // shown nor placed here, which setHeldOrder() does afterwards.
    void showOrder(const Json &order)
    {
        using JsonText::member;
        using JsonText::textForm;

        // Has no parent yet; the scroll area becomes its owner in setWidget().
        auto *lines = new QWidget;
        lines->setObjectName(QStringLiteral("orderLines"));
        auto *linesLayout = new QVBoxLayout(lines);
        linesLayout->setContentsMargins(0, 4, 0, 4);
        linesLayout->setSpacing(0);
        const Json &items = member(order, "items");
        // A value that is not an array gets a note instead of rows, and the footer is filled in
        // either case.
        if (items.is_array()) {
            for (const Json &item : items)
                linesLayout->addWidget(lineRow(item, lines));
        } else {
            auto *note = plainLabel(lines, QStringLiteral("orderLinesUnavailable"), 14);
            setPlainText(note, FeedbackListScreen::tr("Order lines unavailable"));
            note->setForegroundRole(QPalette::PlaceholderText);
            note->setContentsMargins(20, 12, 20, 12);
            linesLayout->addWidget(note);
        }
        // Takes the spare height, so a short order stays at the top instead of spreading its rows
        // over the viewport.
        linesLayout->addStretch(1);
        // Takes the old rows out before setWidget() can delete them on the spot; deleteLater()
        // waits until events under way are done.
        if (QWidget *old = m_lines->takeWidget())
            old->deleteLater();
        m_lines->setWidget(lines);

        // Has to come before the new summary is added, as it removes all direct children of the
        // host.
        clearFooter();
        auto *footer = new QWidget(m_footerHost);
        footer->setObjectName(QStringLiteral("orderSummary"));
        auto *footerLayout = new QVBoxLayout(footer);
        footerLayout->setContentsMargins(20, 10, 20, 16);
        footerLayout->setSpacing(2);
        auto *paymentHeading = plainLabel(footer, QStringLiteral("paymentHeading"), 15, true);
        setPlainText(paymentHeading, FeedbackListScreen::tr("Payment:"));
        auto *payment = plainLabel(footer, QStringLiteral("paymentLabel"), 15);
        const Json &paymentType = member(order, "payment_type");
        // Only a string counts as a payment type; a number or a null shows the fallback.
        setPlainText(payment,
            paymentType.is_string() ? JsonText::toQString(paymentType) : FeedbackListScreen::tr("Not available"));
        auto *totalHeading = plainLabel(footer, QStringLiteral("grandTotalHeading"), 15, true);
        setPlainText(totalHeading, FeedbackListScreen::tr("Grand Total:"));
        auto *total = plainLabel(footer, QStringLiteral("grandTotalLabel"), 15);
        // The amount appears in the form textForm() gives it, with no rounding or digit grouping
        // added here.
        setPlainText(total, QStringLiteral("₹") + textForm(member(order, "grand_total")));
        footerLayout->addWidget(paymentHeading);
        footerLayout->addWidget(payment);
        footerLayout->addSpacing(10);
        footerLayout->addWidget(totalHeading);
        footerLayout->addWidget(total);
        m_footerHost->layout()->addWidget(footer);
    }

    // Frees the rows and the summary but changes neither size nor visibility. On an empty sheet it
    // does nothing.
    void clearOrder()
    {
        if (QWidget *old = m_lines->takeWidget())
            old->deleteLater();
        clearFooter();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Rounded top corners only: the bottom edge sits on the window's edge.
        const qreal radius = 16;
        QPainterPath path;
        // Made 16 pixels taller than the sheet, so the clip below cuts off the lower round
        // corners.
        path.addRoundedRect(QRectF(0, 0, width(), height() + radius), radius, radius);
        p.setClipRect(rect());
        p.fillPath(path, palette().color(QPalette::Base));
        // 40 pixels wide and centred: in a sheet 400 wide it spans 180 to 220. Its colour is the
        // handle's only sign of focus.
        const QRect pill(width() / 2 - 20, 9, 40, 4);
        p.setPen(Qt::NoPen);
        p.setBrush(m_handle->hasFocus() ? palette().color(QPalette::Highlight) : palette().color(QPalette::Mid));
        p.drawRoundedRect(pill, 2, 2);
    }

    void changeEvent(QEvent *event) override
    {
        // The base class handles the change first. Only the icon needs renewing, since
        // paintEvent() reads its colours from the palette each time.
        QFrame::changeEvent(event);
        if (event->type() == QEvent::PaletteChange)
            restyle();
    }

    // Handles events for three watched widgets: the wheel on the lines' viewport, the mouse on
    // handle and header, keys on the handle. True stops an event here, false passes it on to the
    // widget.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_lines->viewport()) {
            if (event->type() == QEvent::Wheel) {
                // Scrolling the lines first pulls the sheet up to its full height.
                auto *wheel = static_cast<QWheelEvent *>(event);
                // Not each device reports pixelDelta, so angleDelta stands in when it is null. Its
                // units are then used as pixels: one notch of -120 asks for 120 more.
                const int dy = wheel->pixelDelta().isNull() ? wheel->angleDelta().y() : wheel->pixelDelta().y();
                // At full height the event passes through and the lines begin to scroll. Scrolling
                // up does not shrink the sheet.
                if (dy < 0 && m_fraction < maxFraction) {
                    resizeBy(-dy);
                    return true;
                }
            }
            return false;
        }
        if (watched != m_handle && watched != m_header)
            return false;
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto *mouse = static_cast<QMouseEvent *>(event);
            if (mouse->button() != Qt::LeftButton)
                return false;
            m_dragging = true;
            // Measured on the screen, because handle and header travel with the sheet while it is
            // dragged.
            m_dragStartY = mouse->globalPosition().y();
            m_dragStartHeight = height();
            return true;
        }
        case QEvent::MouseMove: {
            auto *mouse = static_cast<QMouseEvent *>(event);
            if (!m_dragging)
                return false;
            // At least 1, to avoid dividing by zero in a body without height.
            const qreal bodyHeight = std::max(1, parentWidget()->height());
            // Counts from the start of the drag, so a pointer that overshoots a limit has to come
            // back the same distance before the sheet moves. From height 600, a move 90 pixels
            // down in a body of 1000 gives 510 / 1000 = 0.51.
            setFraction((m_dragStartHeight + (m_dragStartY - mouse->globalPosition().y())) / bodyHeight);
            return true;
        }
        case QEvent::MouseButtonRelease:
            if (!m_dragging)
                return false;
            m_dragging = false;
            return true;
        case QEvent::KeyPress:
            if (watched == m_handle) {
                const int key = static_cast<QKeyEvent *>(event)->key();
                if (key == Qt::Key_Up || key == Qt::Key_Down) {
                    // A key press moves the edge by 5 % of the body, from 0.8 to 0.85 or 0.75.
                    setFraction(m_fraction + (key == Qt::Key_Up ? 0.05 : -0.05));
                    return true;
                }
            }
            return false;
        case QEvent::FocusIn:
        case QEvent::FocusOut:
            // The pill shows the handle's focus but is painted by the sheet, so the sheet is asked
            // to repaint.
            update();
            return false;
        default:
            return false;
        }
    }

private:
    // The row belongs to the lines widget and is deleted with it when another order is shown.
    QWidget *lineRow(const Json &item, QWidget *parent)
    {
        using JsonText::member;
        using JsonText::textForm;
        auto *row = new QWidget(parent);
        row->setObjectName(QStringLiteral("orderLine"));
        auto *name = plainLabel(row, QStringLiteral("lineNameLabel"), 15);
        const Json &nameValue = member(item, "name");
        setPlainText(name,
            nameValue.is_string() ? JsonText::toQString(nameValue) : FeedbackListScreen::tr("Item name unavailable"));
        name->setWordWrap(true);
        auto *quantity = plainLabel(row, QStringLiteral("lineQuantityLabel"), 13);
        setPlainText(quantity,
            QStringLiteral("Qty: ") + textForm(member(item, "quantity")) + QStringLiteral(" x ₹")
                + textForm(member(item, "unit_price")));
        quantity->setForegroundRole(QPalette::PlaceholderText);
        auto *total = plainLabel(row, QStringLiteral("lineTotalLabel"), 15);
        // Taken from total_price as delivered, not multiplied from quantity and unit price.
        setPlainText(total, QStringLiteral("₹") + textForm(member(item, "total_price")));
        row->setAccessibleName(name->text());

        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(name);
        texts->addWidget(quantity);
        auto *layout = new QHBoxLayout(row);
        layout->setContentsMargins(20, 8, 20, 8);
        // The texts take the spare width and the name wraps, so the total keeps its place at the
        // right.
        layout->addLayout(texts, 1);
        layout->addWidget(total, 0, Qt::AlignVCenter);
        return row;
    }

    void clearFooter()
    {
        // Only direct children, because deleting the summary deletes its labels too.
        const auto old = m_footerHost->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
        for (QWidget *w : old) {
            // deleteLater() acts only once the event loop runs again. Layouts skip hidden widgets,
            // so the old summary takes no room beside the new one until then.
            w->hide();
            w->deleteLater();
        }
    }

    // Starts from the current height: 560 plus 40 in a body of 750 gives 600 / 750 = 0.8.
    // setFraction() applies the limits.
    void resizeBy(int pixels)
    {
        const qreal bodyHeight = std::max(1, parentWidget()->height());
        setFraction((height() + pixels) / bodyHeight);
    }

    // The icon is made for a given colour, so a palette change needs a new one.
    void restyle() { m_close->setIcon(Icons::icon(QStringLiteral("close"), palette().color(QPalette::WindowText))); }

    std::function<void(int)> m_onHeightChanged;
    double m_fraction = openFraction;
    QWidget *m_handle;
    QWidget *m_header;
    QToolButton *m_close;
    QScrollArea *m_lines;
    QWidget *m_footerHost;
    // The drag state is set on press: the start values stay fixed during the drag, and moves are
    // ignored while this is false.
    bool m_dragging = false;
    qreal m_dragStartY = 0;
    int m_dragStartHeight = 0;
};

// ---------------------------------------------------------------------------------------------
// Win-back dialog

namespace {

// A modal dialog drawn inside the window: a dimming layer over the feedback screen with the
// dialog card in its centre. A click on the layer, "Cancel" or Escape closes it.
class WinBackDialog : public QWidget
{
public:
    // Keeps its own copy of the entry, because the list can drop its data on a reload while the
    // dialog is still open. onClosed runs once, from closeDialog().
    WinBackDialog(QWidget *screen, Json entry, std::function<void()> onClosed)
        : QWidget(screen)
        , m_entry(std::move(entry))
        , m_onClosed(std::move(onClosed))
    {
        using JsonText::member;
        using JsonText::textForm;
        setObjectName(QStringLiteral("winBackOverlay"));
        // The layer is named for what a click on it does, while the card carries the dialog's
        // title.
        setAccessibleName(FeedbackListScreen::tr("Close dialog"));

        m_card = new Surface(this, 16);
        m_card->setObjectName(QStringLiteral("winBackDialog"));
        m_card->setAccessibleName(FeedbackListScreen::tr("Win Back Customer"));

        auto *title = plainLabel(m_card, QStringLiteral("winBackTitle"), 20, true);
        setPlainText(title, FeedbackListScreen::tr("Win Back Customer"));
        auto *customer = plainLabel(m_card, QStringLiteral("customerLabel"), 14);
        setPlainText(customer, QStringLiteral("Customer: ") + textForm(member(m_entry, "customer_name")));
        customer->setWordWrap(true);
        auto *phone = plainLabel(m_card, QStringLiteral("phoneLabel"), 14);
        setPlainText(phone, QStringLiteral("Phone: ") + textForm(member(m_entry, "customer_phone")));
        phone->setWordWrap(true);

        m_points = new TextField(FeedbackListScreen::tr("Points to Add"), QStringLiteral("points"), m_card);
        m_points->setText(QStringLiteral("20"));
        m_points->edit()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);

        m_save = new QPushButton(FeedbackListScreen::tr("Save Points"), m_card);
        m_save->setObjectName(QStringLiteral("savePointsButton"));
        m_save->setAccessibleName(m_save->text());
        m_save->setProperty("role", QStringLiteral("primary"));
        // Taken from the full caption, which refresh() removes during a save; the button keeps its
        // width that way.
        m_save->setMinimumWidth(m_save->sizeHint().width());
        m_saveBusy = new BusyIndicator(m_save, 20, 2.5);
        m_saveBusy->setObjectName(QStringLiteral("savePointsBusyIndicator"));
        m_saveBusy->hide();

        auto *messageCaption = new QLabel(FeedbackListScreen::tr("Message"), m_card);
        messageCaption->setProperty("role", QStringLiteral("fieldLabel"));
        m_message = new QPlainTextEdit(m_card);
        m_message->setObjectName(QStringLiteral("messageEdit"));
        m_message->setAccessibleName(FeedbackListScreen::tr("Message"));
        // Tab goes on to the buttons instead of putting a tab character into the message.
        m_message->setTabChangesFocus(true);
        // Room for three lines of text: a line spacing of 20 and a document margin of 4 give 60 +
        // 8 + 20 = 88.
        const int threeLines = m_message->fontMetrics().lineSpacing() * 3
            + 2 * int(std::ceil(m_message->document()->documentMargin())) + 20;
        m_message->setFixedHeight(threeLines);

        m_cancel = new QPushButton(FeedbackListScreen::tr("Cancel"), m_card);
        m_cancel->setObjectName(QStringLiteral("cancelButton"));
        m_cancel->setAccessibleName(m_cancel->text());
        m_cancel->setProperty("role", QStringLiteral("text"));
        m_send = new QPushButton(FeedbackListScreen::tr("Send"), m_card);
        m_send->setObjectName(QStringLiteral("sendButton"));
        m_send->setAccessibleName(m_send->text());
        m_send->setProperty("role", QStringLiteral("primary"));

        auto *actions = new QHBoxLayout;
        actions->addStretch(1);
        actions->addWidget(m_cancel);
        actions->addWidget(m_send);

        auto *layout = new QVBoxLayout(m_card);
        layout->setContentsMargins(24, 22, 24, 18);
        layout->setSpacing(10);
        layout->addWidget(title);
        layout->addSpacing(4);
        layout->addWidget(customer);
        layout->addWidget(phone);
        layout->addWidget(m_points);
        layout->addWidget(m_save, 0, Qt::AlignLeft);
        layout->addSpacing(4);
        layout->addWidget(messageCaption);
        layout->addWidget(m_message);
        layout->addSpacing(6);
        layout->addLayout(actions);

        // Dropping the task does not stop a QCoro coroutine. It reports its own errors, so nobody
        // has to wait for it.
        connect(m_save, &QPushButton::clicked, this, [this] { (void)_savePoints(); });
        connect(m_send, &QPushButton::clicked, this, [this] { (void)_send(); });
        connect(m_cancel, &QPushButton::clicked, this, &WinBackDialog::closeDialog);
        refresh();
    }

    // Sizes the layer to cover the screen before it appears, raises it over the other children and
    // sets the focus last, once the field is visible.
    void open()
    {
        setGeometry(parentWidget()->rect());
        show();
        raise();
        m_points->edit()->setFocus();
    }

    // Reached from Cancel, Escape, a press on the layer and a finished send. m_closed makes it act
    // once and tells a pending request, through stillOpen(), that the dialog is done although it
    // still exists.
    void closeDialog()
    {
        if (m_closed)
            return;
        m_closed = true;
        hide();
        // Runs before the deletion, so the screen can drop its pointer while the object is still
        // valid.
        if (m_onClosed)
            m_onClosed();
        deleteLater();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(0, 0, 0, 138));
    }

    void mousePressEvent(QMouseEvent *event) override
    {
        // Keeps the press from going on to the screen. Presses on an empty part of the card also
        // arrive here, since its frame leaves them to the parent, hence the test of the position.
        event->accept();
        if (!m_card->geometry().contains(event->position().toPoint()))
            closeDialog();
    }

    void keyPressEvent(QKeyEvent *event) override
    {
        // A key that the focused field does not use travels up through its parents to this layer.
        if (event->key() == Qt::Key_Escape) {
            closeDialog();
            return;
        }
        QWidget::keyPressEvent(event);
    }

    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        // The layer's width less 48, held between 200 and 440: a layer 400 wide gives 352, one
        // 1000 wide gives 440 and one 220 wide gives 200.
        const int w = std::min(440, std::max(200, width() - 48));
        // The wrapped labels need more height on a narrow card, so the height is asked for this
        // very width; the size hint is the fallback.
        int h = m_card->heightForWidth(w);
        if (h <= 0)
            h = m_card->sizeHint().height();
        // A card that is too tall is cut to leave 12 pixels above and below.
        h = std::min(h, height() - 24);
        m_card->setGeometry((width() - w) / 2, (height() - h) / 2, w, h);
    }

private:
    // A finished request acts only on a dialog that is still open on a shown screen.
    static bool stillOpen(const QPointer<QWidget> &self)
    {
        // self is null once the dialog has been destroyed, so it is tested before m_closed is
        // read. The cast expects that callers pass a WinBackDialog.
        const auto *dialog = static_cast<const WinBackDialog *>(self.data());
        return dialog && !dialog->m_closed && isMounted(self);
    }

    QCoro::Task<> _savePoints()
    {
        // Ignores a click while a save is running or after one has succeeded, so the points are
        // not saved twice from here.
        if (m_saving || m_pointsSaved)
            co_return;
        m_saving = true;
        refresh();
        // Kept in a local variable, so the message composed after the wait uses the amount that
        // was sent.
        const qint64 points = FeedbackFormat::parseIntegerOrZero(m_points->text());
        QPointer<QWidget> self(this);
        try {
            // Stands inside the try, so an exception thrown here also resets the button and shows
            // the reason.
            const QString phone = JsonText::requireText(JsonText::member(m_entry, "customer_phone"), "customer_phone");
            (void)co_await ApiService::winBackCustomer(QString(), phone, points);
            if (!stillOpen(self))
                co_return;
            m_saving = false;
            m_pointsSaved = true;
            // The prepared message arrives only with the saved points, and refresh() then opens
            // the field for changes.
            m_message->setPlainText(FeedbackFormat::winBackMessage(points));
            refresh();
            MessageBar::show(this, FeedbackListScreen::tr("Points saved to DB"), 2000);
        } catch (const std::exception &error) {
            if (!stillOpen(self))
                co_return;
            // Ends the busy state but leaves m_pointsSaved false, which enables the button for
            // another try.
            m_saving = false;
            refresh();
            MessageBar::show(this, FeedbackListScreen::tr("Failed: ") + failureText(error));
        }
    }

    QCoro::Task<> _send()
    {
        QPointer<QWidget> self(this);
        try {
            const QString pointsText = m_points->text();
            const auto points = FeedbackFormat::parseInteger(pointsText);
            // The text is parsed strictly here: a missing value throws to the handler below, which
            // shows the offending text to the user.
            if (!points)
                throw FormatException(QStringLiteral("Points to Add is not an integer: \"%1\"").arg(pointsText));
            const QString phone = JsonText::requireText(JsonText::member(m_entry, "customer_phone"), "customer_phone");
            (void)co_await ApiService::winBackCustomer(m_message->toPlainText(), phone, *points);
            if (!stillOpen(self))
                co_return;
            MessageBar::show(this, FeedbackListScreen::tr("Message sent successfully"));
            closeDialog();
        } catch (const std::exception &error) {
            if (!stillOpen(self))
                co_return;
            MessageBar::show(this, FeedbackListScreen::tr("Error: ") + failureText(error));
        }
    }

    // Sets the controls from the flags, so it has to follow each change to them. The indicator is
    // centred again on each call, as the button may have been resized by the layout.
    void refresh()
    {
        m_points->edit()->setEnabled(!m_pointsSaved);
        m_save->setEnabled(!m_pointsSaved && !m_saving);
        m_save->setText(m_saving ? QString() : FeedbackListScreen::tr("Save Points"));
        m_saveBusy->move((m_save->width() - m_saveBusy->width()) / 2, (m_save->height() - m_saveBusy->height()) / 2);
        m_saveBusy->setVisible(m_saving);
        m_message->setEnabled(m_pointsSaved);
        m_send->setEnabled(m_pointsSaved);
    }

    Json m_entry;
    std::function<void()> m_onClosed;
    // Set when the save succeeds and not cleared again, so the dialog goes from the points to the
    // message and not back.
    bool m_pointsSaved = false;
    bool m_saving = false;
    bool m_closed = false;
    QFrame *m_card;
    TextField *m_points;
    QPushButton *m_save;
    BusyIndicator *m_saveBusy;
    QPlainTextEdit *m_message;
    QPushButton *m_cancel;
    QPushButton *m_send;
};

// Starts a page with a stretch above its content. The caller adds the content and then a second
// stretch, and the two share the free height, which centres what is between them.
QWidget *centredPage(QWidget *parent, const QString &objectName)
{
    auto *page = new QWidget(parent);
    page->setObjectName(objectName);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(14);
    layout->addStretch(1);
    return page;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// FeedbackListScreen

FeedbackListScreen::FeedbackListScreen(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("feedbackListScreen"));
    // Qt applies the sheet to the screen and its descendants, so the cards' buttons find their
    // rules here by their role. The palette() colours follow the theme, the orange ones do not.
    setStyleSheet(QStringLiteral(R"(
QPushButton[role="cardAction"] {
    background: palette(base); color: palette(link); border: 1px solid palette(mid);
    border-radius: 6px; padding: 6px 14px;
}
QPushButton[role="cardAction"]:hover { background: palette(alternate-base); }
QPushButton[role="winBack"] {
    background: #FF9800; color: white; border: none; border-radius: 6px; padding: 7px 14px; font-weight: 600;
}
QPushButton[role="winBack"]:hover { background: #FB8C00; }
QPushButton[role="winBack"]:disabled { background: #FFCC80; }
)"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_appBar = new AppBar(tr("Feedback List"), this);
    layout->addWidget(m_appBar);
    m_body = new QWidget(this);
    m_body->setObjectName(QStringLiteral("feedbackBody"));
    layout->addWidget(m_body, 1);

    auto *bodyLayout = new QVBoxLayout(m_body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    m_listArea = new QStackedWidget(m_body);
    m_listArea->setObjectName(QStringLiteral("feedbackListArea"));
    bodyLayout->addWidget(m_listArea);

    m_busyPage = centredPage(m_listArea, QStringLiteral("feedbackBusyPage"));
    // The cast holds because centredPage() gives each page a QVBoxLayout.
    static_cast<QVBoxLayout *>(m_busyPage->layout())->addWidget(new BusyIndicator(m_busyPage), 0, Qt::AlignHCenter);
    static_cast<QVBoxLayout *>(m_busyPage->layout())->addStretch(1);

    m_errorPage = centredPage(m_listArea, QStringLiteral("feedbackErrorPage"));
    auto *errorIcon = new QLabel(m_errorPage);
    errorIcon->setObjectName(QStringLiteral("errorIcon"));
    errorIcon->setAccessibleName(tr("Error"));
    errorIcon->setPixmap(Icons::pixmap(QStringLiteral("error"), QColor(0xE5, 0x39, 0x35), 60));
    errorIcon->setAlignment(Qt::AlignCenter);
    m_errorText = plainLabel(m_errorPage, QStringLiteral("errorText"), 16);
    m_errorText->setAlignment(Qt::AlignCenter);
    m_errorText->setWordWrap(true);
    auto *backToLogin = new QPushButton(tr("Back to Login"), m_errorPage);
    backToLogin->setObjectName(QStringLiteral("backToLoginButton"));
    backToLogin->setAccessibleName(backToLogin->text());
    backToLogin->setProperty("role", QStringLiteral("primary"));
    // Leaves the screen by popping it, and does nothing if no Navigator is found.
    connect(backToLogin, &QPushButton::clicked, this, [this] {
        if (auto *nav = Navigator::of(this))
            nav->pop();
    });
    auto *errorLayout = static_cast<QVBoxLayout *>(m_errorPage->layout());
    errorLayout->addWidget(errorIcon, 0, Qt::AlignHCenter);
    errorLayout->addWidget(m_errorText);
    errorLayout->addWidget(backToLogin, 0, Qt::AlignHCenter);
    errorLayout->addStretch(1);

    m_emptyPage = centredPage(m_listArea, QStringLiteral("feedbackEmptyPage"));
    auto *empty = plainLabel(m_emptyPage, QStringLiteral("emptyLabel"), 16);
    setPlainText(empty, tr("No feedback found."));
    empty->setAlignment(Qt::AlignCenter);
    static_cast<QVBoxLayout *>(m_emptyPage->layout())->addWidget(empty);
    static_cast<QVBoxLayout *>(m_emptyPage->layout())->addStretch(1);

    m_list = new FeedbackCardList(m_listArea);
    // The list needs the cast, because all elements of the braced list must have the same pointer
    // type.
    for (QWidget *page : {m_busyPage, m_errorPage, m_emptyPage, static_cast<QWidget *>(m_list)})
        m_listArea->addWidget(page);
    m_listArea->setCurrentWidget(m_busyPage);
    connect(m_list, &FeedbackCardList::orderDetailsRequested, this, &FeedbackListScreen::onOrderDetailsPressed);
    connect(m_list, &FeedbackCardList::winBackRequested, this,
        [this](int index) { _openWinBackDialog(m_list->entry(index)); });

    // A child of the body but not in its layout, so it floats over the list. The height it reports
    // becomes the list's bottom inset, and the event filter below places it again when the body is
    // resized.
    m_sheet = new OrderDetailsSheet(
        m_body, [this] { _closeOrderDetails(); }, [this](int height) { m_list->setBottomInset(height); });
    m_body->installEventFilter(this);
}

// A widget gets a show event each time it reappears. m_started limits this load to the first one.
void FeedbackListScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_started) {
        m_started = true;
        (void)_loadFeedback();
    }
}

void FeedbackListScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The dialog is in no layout, so it has to be resized by hand to go on covering the screen.
    if (m_dialog)
        m_dialog->setGeometry(rect());
}

bool FeedbackListScreen::eventFilter(QObject *watched, QEvent *event)
{
    // A hidden sheet can be skipped, because setHeldOrder() places it when it is shown.
    if (watched == m_body && event->type() == QEvent::Resize && !m_sheet->isHidden())
        m_sheet->relayout();
    return QWidget::eventFilter(watched, event);
}

// Takes a new generation number per call and drops an answer whose number is outdated, errors
// included. If load 1 answers after load 2 has started, 1 no longer matches and load 2 decides
// what is shown.
QCoro::Task<> FeedbackListScreen::_loadFeedback()
{
    // Only the latest request's answer is shown.
    const quint64 generation = ++m_listGeneration;
    m_listArea->setCurrentWidget(m_busyPage);
    // The old cards go before the wait, so none of them can be used while new entries are on the
    // way.
    m_list->clear();
    QPointer<QWidget> self(this);
    try {
        Json list = co_await ApiService::getFeedbackList();
        // isMounted() has to come first: m_listGeneration belongs to the screen, which may have
        // been destroyed during the wait.
        if (!isMounted(self) || generation != m_listGeneration)
            co_return;
        // An answer that is not an array is shown as an empty list, not as an error.
        if (!list.is_array() || list.empty()) {
            m_listArea->setCurrentWidget(m_emptyPage);
            co_return;
        }
        m_listArea->setCurrentWidget(m_list);
        // Moved into shared const storage, so the list gets the entries without a copy.
        m_list->setEntries(std::make_shared<const Json>(std::move(list)));
    } catch (const std::exception &error) {
        if (!isMounted(self) || generation != m_listGeneration)
            co_return;
        m_errorText->setText(tr("Error: ") + failureText(error));
        m_errorText->setAccessibleName(m_errorText->text());
        m_listArea->setCurrentWidget(m_errorPage);
    }
}

void FeedbackListScreen::onOrderDetailsPressed(int index)
{
    // Worked out from the entry again and not read from the card, which may be bound to another
    // entry later.
    const CardData data = FeedbackFormat::cardData(m_list->entry(index));
    // An entry without a text table number has no order to look up.
    if (!data.tableNumber || !data.drawable)
        return;
    (void)_showOrderDetails(*data.tableNumber, data.feedbackTime);
}

// Takes its arguments by value, because the coroutine goes on after the caller has returned and
// references to its data would then be invalid.
QCoro::Task<> FeedbackListScreen::_showOrderDetails(QString tableNumber, QString feedbackTime)
{
    QPointer<QWidget> self(this);
    try {
        Json order = co_await ApiService::getOrderDetails(tableNumber, feedbackTime);
        if (!isMounted(self))
            co_return;
        // Overlapping requests: whichever answer comes last stays.
        setHeldOrder(std::move(order));
    } catch (const std::exception &error) {
        if (!isMounted(self))
            co_return;
        // A failure leaves the held order and the sheet as they were, and the list is not
        // reloaded.
        MessageBar::show(this, tr("Failed to load order details: ") + failureText(error));
    }
}

void FeedbackListScreen::_closeOrderDetails()
{
    // Without a held order there is nothing to close, and the list is spared a needless reload.
    if (m_order)
        setHeldOrder(std::nullopt);
}

// Opens the sheet, replaces its content or, given no order, closes it. Changes to m_order go
// through here, so sheet, list inset and held order stay in step.
void FeedbackListScreen::setHeldOrder(std::optional<Json> order)
{
    // Has to be read before the next line overwrites m_order.
    const bool wasOpen = m_order.has_value();
    m_order = std::move(order);
    if (m_order) {
        m_sheet->showOrder(*m_order);
        // Shown before it is placed, because relayout() reports a height of 0 for a hidden sheet
        // and the list would get no room below its last card.
        m_sheet->show();
        m_sheet->raise();
        // Replacing one order by another keeps the height the user has dragged to, and only a
        // newly opened sheet starts at openFraction.
        if (wasOpen)
            m_sheet->relayout();
        else
            m_sheet->setFraction(OrderDetailsSheet::openFraction);
    } else {
        m_sheet->hide();
        m_sheet->clearOrder();
        // Hiding the sheet does not run its height callback, so the inset is taken back here.
        m_list->setBottomInset(0);
    }
    // The list is fetched anew whenever the held order changes.
    (void)_loadFeedback();
}

// entry refers to the list's own data, and the dialog takes a copy of it. While one dialog is open
// a further request is ignored.
void FeedbackListScreen::_openWinBackDialog(const Json &entry)
{
    if (m_dialog)
        return;
    // closeDialog() runs this once, before the dialog is deleted, so m_dialog does not keep a
    // pointer to a deleted widget and another dialog can be opened.
    auto *dialog = new WinBackDialog(this, entry, [this] {
        m_dialog = nullptr;
        setUnderlyingEnabled(true);
    });
    m_dialog = dialog;
    // Keyboard and screen readers stay inside the dialog while it is open.
    setUnderlyingEnabled(false);
    // Comes after the disabling, which takes the focus from a widget below; the points field then
    // receives it.
    dialog->open();
}

// Works on the app bar and the body, not on the screen, because the dialog is a child of the
// screen and would be disabled with it. The order sheet belongs to the body and is covered too.
void FeedbackListScreen::setUnderlyingEnabled(bool enabled)
{
    m_appBar->setEnabled(enabled);
    m_body->setEnabled(enabled);
}
