/*
 * Builds and drives a sheet that shows one order as a scrolling list of lines above a payment
 * summary. Its size is kept as a fraction of the parent's height; dragging, arrow keys and the
 * wheel arrive through one event filter and end in setFraction(), which clamps the value, sets the
 * geometry and emits heightChanged. Filling the sheet neither shows nor places it, so a caller has
 * to show() it before setFraction() or relayout(), or the reported height is 0. hide() emits
 * nothing by itself.
 */
#include "screens/feedback/order_details_sheet.h"

#include "core/feedback_format.h"
#include "screens/feedback/feedback_labels.h"
#include "ui/edge_shadow.h"
#include "ui/icons.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

using FeedbackLabels::plainLabel;
using FeedbackLabels::setPlainText;

// body becomes the parent that relayout() and resizeBy() measure against, so it must not be null.
// The sheet starts hidden and stays empty until showOrder() runs.
OrderDetailsSheet::OrderDetailsSheet(QWidget *body)
    : QFrame(body)
{
    setObjectName(QStringLiteral("orderDetailsSheet"));
    setAccessibleName(tr("Order Details"));
    // Also under the rounded top corners, where the list shows through.
    auto *shadow = new EdgeShadow(this, Qt::TopEdge, 16, 16);
    shadow->setObjectName(QStringLiteral("orderDetailsShadow"));

    // An empty strip that takes the mouse and the keyboard focus. The visible pill is painted by
    // the sheet itself, at y 9 to 13 inside these 22 pixels.
    m_handle = new QWidget(this);
    m_handle->setObjectName(QStringLiteral("sheetDragHandle"));
    m_handle->setAccessibleName(tr("Resize order details"));
    m_handle->setAccessibleDescription(tr("Drag, or use the up and down arrow keys"));
    m_handle->setFixedHeight(22);
    m_handle->setCursor(Qt::SizeVerCursor);
    m_handle->setFocusPolicy(Qt::StrongFocus);

    m_header = new QWidget(this);
    m_header->setObjectName(QStringLiteral("sheetHeader"));
    auto *title = plainLabel(m_header, QStringLiteral("orderDetailsTitle"), 18, true);
    setPlainText(title, tr("Order Details"));
    m_close = new QToolButton(m_header);
    m_close->setObjectName(QStringLiteral("closeOrderDetailsButton"));
    m_close->setAccessibleName(tr("Close"));
    m_close->setToolTip(m_close->accessibleName());
    m_close->setAutoRaise(true);
    m_close->setIconSize(QSize(24, 24));
    m_close->setFixedSize(40, 40);
    connect(m_close, &QToolButton::clicked, this, &OrderDetailsSheet::closeRequested);
    auto *headerLayout = new QHBoxLayout(m_header);
    headerLayout->setContentsMargins(20, 0, 10, 6);
    headerLayout->addWidget(title, 1);
    headerLayout->addWidget(m_close);

    m_lines = new QScrollArea(this);
    m_lines->setObjectName(QStringLiteral("orderLinesScroll"));
    // The lines follow the viewport's width, so a long name wraps instead of running out of reach
    // past the right edge, where no scroll bar is offered.
    m_lines->setWidgetResizable(true);
    m_lines->setFrameShape(QFrame::NoFrame);
    m_lines->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_lines->viewport()->setBackgroundRole(QPalette::Base);

    m_footerHost = new QWidget(this);
    m_footerHost->setObjectName(QStringLiteral("orderFooter"));
    auto *footerLayout = new QVBoxLayout(m_footerHost);
    footerLayout->setContentsMargins(0, 0, 0, 0);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_handle);
    layout->addWidget(m_header);
    // The stretch gives the lines all the height that the handle, header and footer leave, so the
    // totals stay in view at each sheet height.
    layout->addWidget(m_lines, 1);
    layout->addWidget(m_footerHost);
    restyle();
    hide();
    // Dragging the handle or the header resizes; the wheel over the lines first grows the sheet.
    m_handle->installEventFilter(this);
    m_header->installEventFilter(this);
    // A scroll area gets its wheel events on the viewport, so the filter has to sit there and not
    // on m_lines.
    m_lines->viewport()->installEventFilter(this);
}

void OrderDetailsSheet::setFraction(double fraction)
{
    m_fraction = std::clamp(fraction, minFraction, maxFraction);
    relayout();
}

// Has to run again whenever the body changes size. In a body 701 high a fraction of 0.8 gives
// 560.8, rounded to 561, and the sheet starts at y 140.
void OrderDetailsSheet::relayout()
{
    const QWidget *body = parentWidget();
    const int h = int(std::lround(m_fraction * body->height()));
    setGeometry(0, body->height() - h, body->width(), h);
    // isHidden() reflects the explicit show() or hide(), so after show() the real height is sent
    // even if the body itself is not on screen yet.
    Q_EMIT heightChanged(isHidden() ? 0 : h);
}

void OrderDetailsSheet::showOrder(const Json &order)
{
    // Made without a parent, because setWidget() below takes ownership.
    auto *lines = new QWidget;
    lines->setObjectName(QStringLiteral("orderLines"));
    auto *linesLayout = new QVBoxLayout(lines);
    linesLayout->setContentsMargins(0, 4, 0, 4);
    linesLayout->setSpacing(0);
    // Only an array is walked. Another kind of value leads to the note, while an empty array gives
    // neither rows nor a note.
    const Json &items = JsonText::member(order, "items");
    if (items.is_array()) {
        for (const Json &item : items)
            linesLayout->addWidget(lineRow(item, lines));
    } else {
        auto *note = plainLabel(lines, QStringLiteral("orderLinesUnavailable"), 14);
        setPlainText(note, tr("Order lines unavailable"));
        note->setForegroundRole(QPalette::PlaceholderText);
        note->setContentsMargins(20, 12, 20, 12);
        linesLayout->addWidget(note);
    }
    linesLayout->addStretch(1);
    // takeWidget() hands the old lines back, and deleteLater() keeps them alive until control
    // returns to the event loop, so an event still being handled in one of them can finish.
    if (QWidget *old = m_lines->takeWidget())
        old->deleteLater();
    m_lines->setWidget(lines);

    clearFooter();
    const FeedbackFormat::OrderSummaryTexts summary = FeedbackFormat::orderSummaryTexts(order);
    auto *footer = new QWidget(m_footerHost);
    footer->setObjectName(QStringLiteral("orderSummary"));
    auto *footerLayout = new QVBoxLayout(footer);
    footerLayout->setContentsMargins(20, 10, 20, 16);
    footerLayout->setSpacing(2);
    auto *paymentHeading = plainLabel(footer, QStringLiteral("paymentHeading"), 15, true);
    setPlainText(paymentHeading, tr("Payment:"));
    auto *payment = plainLabel(footer, QStringLiteral("paymentLabel"), 15);
    setPlainText(payment, summary.payment.value_or(tr("Not available")));
    auto *totalHeading = plainLabel(footer, QStringLiteral("grandTotalHeading"), 15, true);
    setPlainText(totalHeading, tr("Grand Total:"));
    auto *total = plainLabel(footer, QStringLiteral("grandTotalLabel"), 15);
    setPlainText(total, summary.grandTotal);
    footerLayout->addWidget(paymentHeading);
    footerLayout->addWidget(payment);
    footerLayout->addSpacing(10);
    footerLayout->addWidget(totalHeading);
    footerLayout->addWidget(total);
    m_footerHost->layout()->addWidget(footer);
}

// Can be called on an empty sheet: takeWidget() then returns null and the footer has no children
// to remove.
void OrderDetailsSheet::clearOrder()
{
    if (QWidget *old = m_lines->takeWidget())
        old->deleteLater();
    clearFooter();
}

void OrderDetailsSheet::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Rounded top corners only: the bottom edge sits on the window's edge.
    const qreal radius = 16;
    QPainterPath path;
    // The rectangle reaches 16 pixels below the sheet, so its lower round corners fall outside the
    // clip.
    path.addRoundedRect(QRectF(0, 0, width(), height() + radius), radius, radius);
    p.setClipRect(rect());
    p.fillPath(path, palette().color(QPalette::Base));
    const QRect pill(width() / 2 - 20, 9, 40, 4);
    p.setPen(Qt::NoPen);
    p.setBrush(m_handle->hasFocus() ? palette().color(QPalette::Highlight) : palette().color(QPalette::Mid));
    p.drawRoundedRect(pill, 2, 2);
}

void OrderDetailsSheet::changeEvent(QEvent *event)
{
    QFrame::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        restyle();
}

// Returning true keeps the event from the watched widget, and false lets it take its normal
// course. Keys count only on the handle, the mouse on handle and header.
bool OrderDetailsSheet::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_lines->viewport()) {
        if (event->type() == QEvent::Wheel) {
            // Scrolling the lines first pulls the sheet up to its full height.
            auto *wheel = static_cast<QWheelEvent *>(event);
            // Touchpads tend to fill pixelDelta, plain wheels only angleDelta. Either is used as
            // pixels, so a wheel notch of -120 grows the sheet by 120.
            const int dy = wheel->pixelDelta().isNull() ? wheel->angleDelta().y() : wheel->pixelDelta().y();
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
        // Global coordinates, because the handle moves with the sheet and a local position would
        // shift during the drag.
        m_dragStartY = mouse->globalPosition().y();
        m_dragStartHeight = height();
        return true;
    }
    case QEvent::MouseMove: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (!m_dragging)
            return false;
        const qreal bodyHeight = std::max(1, parentWidget()->height());
        // Screen y grows downward, so moving up adds height: start height 400, pointer from 500 to
        // 440 and a body of 800 give 460 / 800 = 0.575.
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
                setFraction(m_fraction + (key == Qt::Key_Up ? 0.05 : -0.05));
                return true;
            }
        }
        return false;
    case QEvent::FocusIn:
    case QEvent::FocusOut:
        update();
        return false;
    default:
        return false;
    }
}

QWidget *OrderDetailsSheet::lineRow(const Json &item, QWidget *parent)
{
    const FeedbackFormat::OrderLineTexts texts = FeedbackFormat::orderLineTexts(item);
    auto *row = new QWidget(parent);
    row->setObjectName(QStringLiteral("orderLine"));
    auto *name = plainLabel(row, QStringLiteral("lineNameLabel"), 15);
    setPlainText(name, texts.name.value_or(tr("Item name unavailable")));
    name->setWordWrap(true);
    auto *quantity = plainLabel(row, QStringLiteral("lineQuantityLabel"), 13);
    setPlainText(quantity, texts.quantity);
    quantity->setForegroundRole(QPalette::PlaceholderText);
    auto *total = plainLabel(row, QStringLiteral("lineTotalLabel"), 15);
    setPlainText(total, texts.total);
    row->setAccessibleName(name->text());

    auto *textColumn = new QVBoxLayout;
    textColumn->setSpacing(2);
    textColumn->addWidget(name);
    textColumn->addWidget(quantity);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(20, 8, 20, 8);
    layout->addLayout(textColumn, 1);
    layout->addWidget(total, 0, Qt::AlignVCenter);
    return row;
}

void OrderDetailsSheet::clearFooter()
{
    const auto old = m_footerHost->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget *w : old) {
        // Hidden at once, because deletion waits for the event loop and the old summary would
        // otherwise share the footer with the new one until then.
        w->hide();
        w->deleteLater();
    }
}

void OrderDetailsSheet::resizeBy(int pixels)
{
    const qreal bodyHeight = std::max(1, parentWidget()->height());
    setFraction((height() + pixels) / bodyHeight);
}

void OrderDetailsSheet::restyle()
{
    // The icon is made for one colour, so it does not follow the palette by itself and
    // changeEvent() has it made again.
    m_close->setIcon(Icons::icon(QStringLiteral("close"), palette().color(QPalette::WindowText)));
}
