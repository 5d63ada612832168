#include "screens/analytics/analytics_report_painter.h"

#include "core/report_layout.h"
#include "ui/page_output.h"

#include <QFontMetricsF>
#include <QLocale>
#include <QPageLayout>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Print colours: black text on white paper whatever the screen's theme.
const QColor ink(0x21, 0x21, 0x21);
const QColor softInk(0x55, 0x55, 0x55);
const QColor rule(0x75, 0x75, 0x75);
const QColor grid(0xCF, 0xCF, 0xCF);
const QColor band(0xF2, 0xF2, 0xF2);

constexpr double headingHeight = 24;
constexpr double sectionGap = 16;
constexpr double footerHeight = 22;
constexpr double chipHeight = 18;
constexpr double chipGap = 6;
constexpr double chipLine = chipHeight + chipGap;
constexpr double rowHeight = 18;
constexpr double chartHeight = 190;
// Margins in points, inside any printer's unprintable edge.
constexpr double marginSide = 46;
constexpr double marginTop = 46;
constexpr double marginBottom = 40;

QFont printFont(int size, bool bold = false, bool italic = false)
{
    QFont font;
    // Sizes are in points: the painter works in points, so a pixel here is a point on paper.
    font.setPixelSize(size);
    font.setBold(bold);
    font.setItalic(italic);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

enum class Marker { Circle, Square, Triangle };

struct Series
{
    QString name;
    QColor colour;
    Qt::PenStyle style;
    Marker marker;
    QList<double> values;
};

void drawMarker(QPainter &p, const QPointF &at, Marker marker, const QColor &colour)
{
    p.save();
    p.setPen(QPen(colour, 1.2));
    constexpr double r = 3;
    switch (marker) {
    case Marker::Circle:
        p.setBrush(colour);
        p.drawEllipse(at, r, r);
        break;
    case Marker::Square:
        // Hollow, so that it differs from the filled circle in grey as well.
        p.setBrush(Qt::white);
        p.drawRect(QRectF(at.x() - r, at.y() - r, 2 * r, 2 * r));
        break;
    case Marker::Triangle: {
        p.setBrush(colour);
        const QPointF points[]
            = {{at.x(), at.y() - r - 0.5}, {at.x() - r, at.y() + r - 0.5}, {at.x() + r, at.y() + r - 0.5}};
        p.drawPolygon(points, 3);
        break;
    }
    }
    p.restore();
}

// How a ring section is told apart without colour: plain, lines or cross-hatched.
enum class Hatch { None, Lines, Cross };

Hatch hatchOf(const QString &label)
{
    if (label == QLatin1String("Positive"))
        return Hatch::None;
    if (label == QLatin1String("Negative"))
        return Hatch::Cross;
    return Hatch::Lines;
}

void fillHatched(QPainter &p, const QPainterPath &shape, const QColor &colour, Hatch hatch)
{
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPath(shape);
    if (hatch != Hatch::None) {
        p.setClipPath(shape, Qt::IntersectClip);
        p.setPen(QPen(QColor(0x10, 0x10, 0x10), 0.7));
        const QRectF box = shape.boundingRect();
        const double span = box.width() + box.height();
        constexpr double step = 3.5;
        for (double d = -span; d <= span; d += step) {
            p.drawLine(QPointF(box.left() + d, box.bottom()), QPointF(box.left() + d + box.height(), box.top()));
            if (hatch == Hatch::Cross)
                p.drawLine(QPointF(box.left() + d, box.top()), QPointF(box.left() + d + box.height(), box.bottom()));
        }
    }
    p.restore();
}

// Pages, the cursor down the page and the footer of each page.
class Canvas
{
public:
    Canvas(PageOutput &output, QString footer, const std::atomic_bool *stop)
        : p(output.painter())
        , m_output(output)
        , m_footer(std::move(footer))
        , m_stop(stop)
        , m_pixelsPerPoint(output.pixelsPerMm() * 25.4 / 72.0)
    {
        const QRectF paper = output.paperRect();
        m_width = paper.width() / m_pixelsPerPoint - 2 * marginSide;
        m_height = paper.height() / m_pixelsPerPoint - marginTop - marginBottom;
    }

    QPainter &p;
    double y = 0;

    double width() const { return m_width; }
    double bottom() const { return m_height - footerHeight; }
    double room() const { return bottom() - y; }
    int pages() const { return m_pages; }
    bool stopped() const { return m_refused || (m_stop && m_stop->load()); }

    bool newPage()
    {
        if (m_pages > 0 && !m_output.newPage()) {
            m_refused = true;
            return false;
        }
        ++m_pages;
        y = 0;
        // Points on paper from the margin's corner, whatever the device's resolution.
        p.resetTransform();
        p.scale(m_pixelsPerPoint, m_pixelsPerPoint);
        p.translate(marginSide, marginTop);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(rule, 0.5));
        p.drawLine(QPointF(0, m_height - footerHeight + 6), QPointF(m_width, m_height - footerHeight + 6));
        p.setFont(printFont(8));
        p.setPen(softInk);
        const QRectF line(0, m_height - 12, m_width, 12);
        p.drawText(line, Qt::AlignLeft | Qt::AlignVCenter, m_footer);
        p.drawText(line, Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("Page %1").arg(m_pages));
        return true;
    }

    // Starts a new page unless height fits below the cursor (or the page is still empty).
    void ensure(double height)
    {
        if (y > 0 && y + height > bottom() + 1e-6)
            newPage();
    }

    void heading(const QString &text)
    {
        p.setFont(printFont(14, true));
        p.setPen(ink);
        p.drawText(QRectF(0, y, m_width, headingHeight - 4), Qt::AlignLeft | Qt::AlignVCenter, text);
        p.setPen(QPen(rule, 0.6));
        p.drawLine(QPointF(0, y + headingHeight - 3), QPointF(m_width, y + headingHeight - 3));
        y += headingHeight + 4;
    }

    // A section's start: a gap after what came before, the heading kept with contentHeight.
    void section(const QString &title, double contentHeight)
    {
        if (y > 0)
            y += sectionGap;
        ensure(headingHeight + 4 + contentHeight);
        heading(title);
    }

    void note(const QString &text)
    {
        p.setFont(printFont(10, false, true));
        p.setPen(softInk);
        p.drawText(QRectF(0, y, m_width, 16), Qt::AlignLeft | Qt::AlignVCenter, text);
        y += 20;
    }

private:
    PageOutput &m_output;
    QString m_footer;
    const std::atomic_bool *m_stop;
    double m_pixelsPerPoint;
    bool m_refused = false;
    double m_width = 0;
    double m_height = 0;
    int m_pages = 0;
};

const QString notAvailable = QStringLiteral("Not available");

void paintTitle(Canvas &c, const AnalyticsReportData &data)
{
    QPainter &p = c.p;
    p.setPen(ink);
    if (!data.restaurantName.isEmpty()) {
        p.setFont(printFont(22, true));
        const QRectF line(0, c.y, c.width(), 28);
        p.drawText(line, Qt::AlignLeft | Qt::AlignVCenter,
            p.fontMetrics().elidedText(data.restaurantName, Qt::ElideRight, static_cast<int>(c.width())));
        c.y += 30;
        p.setFont(printFont(15, true));
        p.drawText(QRectF(0, c.y, c.width(), 20), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Analytics report"));
        c.y += 22;
    } else {
        p.setFont(printFont(22, true));
        p.drawText(QRectF(0, c.y, c.width(), 28), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Analytics report"));
        c.y += 30;
    }
    p.setFont(printFont(10));
    p.setPen(softInk);
    const QString when = QLocale(QLocale::English).toString(data.createdAt, QStringLiteral("d MMMM yyyy, HH:mm"));
    p.drawText(QRectF(0, c.y, c.width(), 16), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Created ") + when);
    c.y += 20;
    p.setPen(QPen(ink, 1.2));
    p.drawLine(QPointF(0, c.y), QPointF(c.width(), c.y));
    c.y += 4;
}

void paintRatings(Canvas &c, const std::optional<std::vector<AnalyticsReportData::Rating>> &ratings)
{
    constexpr double cardHeight = 84;
    constexpr double gap = 12;
    c.section(QStringLiteral("Ratings"), ratings ? cardHeight : 20);
    if (!ratings) {
        c.note(notAvailable);
        return;
    }
    QPainter &p = c.p;
    const double cardWidth = (c.width() - 2 * gap) / 3;
    for (std::size_t i = 0; i < ratings->size(); ++i) {
        const auto &rating = (*ratings)[i];
        const QRectF card(static_cast<double>(i) * (cardWidth + gap), c.y, cardWidth, cardHeight);
        QPainterPath outline;
        outline.addRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        p.save();
        p.setClipPath(outline);
        // The card's colour as a stripe: the title says which card it is, in grey print too.
        p.fillRect(QRectF(card.left(), card.top(), 6, card.height()), QColor::fromRgba(rating.colour));
        p.restore();
        p.setPen(QPen(rule, 0.8));
        p.setBrush(Qt::NoBrush);
        p.drawPath(outline);

        const double inner = card.left() + 16;
        const double half = (card.width() - 22) / 2;
        p.setPen(ink);
        p.setFont(printFont(12, true));
        p.drawText(
            QRectF(inner, card.top() + 8, card.width() - 22, 16), Qt::AlignLeft | Qt::AlignVCenter, rating.title);
        const std::pair<QString, QString> values[]
            = {{QStringLiteral("Food"), rating.food}, {QStringLiteral("Service"), rating.service}};
        for (int k = 0; k < 2; ++k) {
            const double x = inner + k * half;
            p.setFont(printFont(9));
            p.setPen(softInk);
            p.drawText(QRectF(x, card.top() + 32, half, 12), Qt::AlignLeft | Qt::AlignVCenter, values[k].first);
            p.setFont(printFont(20, true));
            p.setPen(ink);
            p.drawText(QRectF(x, card.top() + 46, half, 26), Qt::AlignLeft | Qt::AlignVCenter, values[k].second);
        }
    }
    c.y += cardHeight + 4;
}

void paintLegend(Canvas &c, const QList<Series> &series)
{
    QPainter &p = c.p;
    p.setFont(printFont(10));
    double x = 0;
    for (const Series &s : series) {
        p.setPen(QPen(s.colour, 1.6, s.style));
        p.drawLine(QPointF(x, c.y + 8), QPointF(x + 26, c.y + 8));
        drawMarker(p, QPointF(x + 13, c.y + 8), s.marker, s.colour);
        p.setPen(ink);
        const double textWidth = p.fontMetrics().horizontalAdvance(s.name) + 2;
        p.drawText(QRectF(x + 32, c.y, textWidth, 16), Qt::AlignLeft | Qt::AlignVCenter, s.name);
        x += 32 + textWidth + 20;
    }
    c.y += 22;
}

// A line chart over the full width: one band per label, the value axis from 0 to yMax (or to a
// round value above the largest), grid both ways and a border round the plot.
void paintLineChart(Canvas &c, const QStringList &labels, const QList<Series> &series, std::optional<double> yMax)
{
    QPainter &p = c.p;
    const QRectF box(0, c.y, c.width(), chartHeight);
    const QRectF plot = box.adjusted(30, 6, -8, -20);
    double top = yMax.value_or(0);
    double step = 1;
    if (!yMax) {
        double largest = 0;
        for (const Series &s : series) {
            for (double v : s.values)
                largest = std::max(largest, v);
        }
        step = ReportLayout::axisStep(largest, 5);
        top = std::max(step, std::ceil(largest / step - 1e-9) * step);
    }
    const auto yAt = [&](double v) { return plot.bottom() - std::clamp(v / top, 0.0, 1.0) * plot.height(); };

    p.setFont(printFont(8));
    const QFontMetricsF metrics(p.font(), p.device());
    for (int i = 0; i * step <= top + 1e-9; ++i) {
        const double v = i * step;
        const double yy = yAt(v);
        p.setPen(QPen(grid, 0.5));
        p.drawLine(QPointF(plot.left(), yy), QPointF(plot.right(), yy));
        p.setPen(softInk);
        p.drawText(QRectF(box.left(), yy - 6, 26, 12), Qt::AlignRight | Qt::AlignVCenter,
            QLocale(QLocale::English).toString(v, 'g', 6));
    }
    const int count = static_cast<int>(labels.size());
    const double slot = count > 0 ? plot.width() / count : plot.width();
    const auto xAt = [&](int i) { return plot.left() + (i + 0.5) * slot; };
    double widest = 0;
    for (const QString &label : labels)
        widest = std::max(widest, metrics.horizontalAdvance(label));
    const int stride = ReportLayout::labelStride(count, widest + 6, plot.width());
    for (int i = 0; i < count; ++i) {
        p.setPen(QPen(grid, 0.5));
        p.drawLine(QPointF(xAt(i), plot.top()), QPointF(xAt(i), plot.bottom()));
        if (i % stride == 0) {
            p.setPen(softInk);
            p.drawText(QRectF(xAt(i) - widest / 2 - 3, plot.bottom() + 3, widest + 6, 12), Qt::AlignCenter, labels[i]);
        }
    }
    if (count == 0) {
        p.setFont(printFont(10, false, true));
        p.setPen(softInk);
        p.drawText(plot, Qt::AlignCenter, QStringLiteral("No data"));
    }
    p.setPen(QPen(rule, 0.8));
    p.setBrush(Qt::NoBrush);
    p.drawRect(plot);

    for (const Series &s : series) {
        QPolygonF line;
        for (int i = 0; i < std::min(count, static_cast<int>(s.values.size())); ++i)
            line << QPointF(xAt(i), yAt(s.values[i]));
        p.setPen(QPen(s.colour, 1.6, s.style, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(line);
        for (const QPointF &point : std::as_const(line))
            drawMarker(p, point, s.marker, s.colour);
    }
    c.y += chartHeight;
}

void paintTrends(Canvas &c, const std::optional<std::vector<Analytics::WeekPoint>> &weeks)
{
    c.section(QStringLiteral("Weekly Trend"), weeks ? 22 + chartHeight : 20);
    if (!weeks) {
        c.note(notAvailable);
        return;
    }
    QStringList labels;
    Series food{QStringLiteral("Food"), QColor::fromRgba(Analytics::green), Qt::SolidLine, Marker::Circle, {}};
    Series service{QStringLiteral("Service"), QColor::fromRgba(Analytics::blue), Qt::DashLine, Marker::Square, {}};
    for (const auto &week : *weeks) {
        labels << week.label;
        food.values << week.food;
        service.values << week.service;
    }
    paintLegend(c, {food, service});
    paintLineChart(c, labels, {food, service}, 5.0);
}

struct Chip
{
    QString text;
    QColor background;
};

// Chips in wrapping lines; lines that do not fit go to further pages under the heading again.
void paintChips(Canvas &c, const QString &title, int titleSize, const std::vector<Chip> &chips)
{
    QPainter &p = c.p;
    const auto heading = [&](const QString &text) {
        if (titleSize == 14) {
            c.heading(text);
            return;
        }
        p.setFont(printFont(titleSize, true));
        p.setPen(ink);
        p.drawText(QRectF(0, c.y, c.width(), 18), Qt::AlignLeft | Qt::AlignVCenter, text);
        c.y += 22;
    };
    const double headingRoom = titleSize == 14 ? headingHeight + 4 : 22;
    if (c.y > 0)
        c.y += titleSize == 14 ? sectionGap : 8;
    c.ensure(headingRoom + chipLine);
    heading(title);
    if (chips.empty()) {
        c.note(QStringLiteral("None"));
        return;
    }
    const QFont font = printFont(9);
    const QFontMetricsF metrics(font, p.device());
    std::vector<double> widths;
    widths.reserve(chips.size());
    const double widest = c.width();
    for (const Chip &chip : chips)
        widths.push_back(std::min(widest, metrics.horizontalAdvance(chip.text) + 18));
    const std::vector<int> starts = ReportLayout::wrapLines(widths, c.width(), chipGap);
    const int firstRows = ReportLayout::rowsThatFit(c.room(), chipLine);
    const int fullRows = ReportLayout::rowsThatFit(c.bottom() - headingRoom, chipLine);
    const std::vector<int> perPage = ReportLayout::pageRowCounts(static_cast<int>(starts.size()), firstRows, fullRows);
    std::size_t line = 0;
    for (std::size_t page = 0; page < perPage.size(); ++page) {
        if (page > 0) {
            c.newPage();
            heading(title + QStringLiteral(" (continued)"));
        }
        for (int k = 0; k < perPage[page]; ++k, ++line) {
            if (c.stopped())
                return;
            const int from = starts[line];
            const int to = line + 1 < starts.size() ? starts[line + 1] : static_cast<int>(chips.size());
            double x = 0;
            for (int i = from; i < to; ++i) {
                const QRectF rect(x, c.y, widths[static_cast<std::size_t>(i)], chipHeight);
                const Chip &chip = chips[static_cast<std::size_t>(i)];
                p.setPen(QPen(chip.background.darker(160), 0.6));
                p.setBrush(chip.background);
                p.drawRoundedRect(rect.adjusted(0.3, 0.3, -0.3, -0.3), chipHeight / 2, chipHeight / 2);
                p.setFont(font);
                p.setPen(chip.background.lightnessF() < 0.55 ? QColor(Qt::white) : ink);
                p.drawText(rect.adjusted(9, 0, -9, 0), Qt::AlignCenter,
                    metrics.elidedText(chip.text, Qt::ElideRight, rect.width() - 18));
                x += rect.width() + chipGap;
            }
            c.y += chipLine;
        }
    }
}

void paintKeywords(Canvas &c, const std::optional<std::vector<Analytics::Keyword>> &keywords)
{
    if (!keywords) {
        c.section(QStringLiteral("Keywords"), 20);
        c.note(notAvailable);
        return;
    }
    double largest = 1;
    if (!keywords->empty()) {
        largest = std::max_element(keywords->begin(), keywords->end(), [](const auto &a, const auto &b) {
            return a.count < b.count;
        })->count;
    }
    std::vector<Chip> chips;
    chips.reserve(keywords->size());
    for (const auto &keyword : *keywords) {
        const int shade = Analytics::nearestShade(Analytics::keywordShadeIndex(keyword.count, largest));
        chips.push_back({keyword.word, QColor::fromRgba(Analytics::blueShade(shade))});
    }
    paintChips(c, QStringLiteral("Keywords"), 14, chips);
}

void paintRepeatTrend(Canvas &c, const std::optional<std::vector<Analytics::MonthPoint>> &months)
{
    c.section(QStringLiteral("Repeat Customers Trend"), months ? chartHeight : 20);
    if (!months) {
        c.note(notAvailable);
        return;
    }
    QStringList labels;
    Series line{
        QStringLiteral("Repeat customers"), QColor::fromRgba(Analytics::purple), Qt::SolidLine, Marker::Triangle, {}};
    for (const auto &month : *months) {
        labels << month.period;
        line.values << month.count;
    }
    paintLineChart(c, labels, {line}, std::nullopt);
}

void paintRepeatList(Canvas &c, const std::optional<std::vector<Analytics::RepeatCustomer>> &repeats)
{
    const QString title = QStringLiteral("Repeat Customers List");
    if (!repeats) {
        c.section(title, 20);
        c.note(notAvailable);
        return;
    }
    QPainter &p = c.p;
    const double nameWidth = c.width() * 0.5;
    const double phoneWidth = c.width() * 0.32;
    const double visitsWidth = c.width() - nameWidth - phoneWidth;
    const auto columns = [&](double y, const QString &name, const QString &phone, const QString &visits) {
        const QFontMetricsF metrics(p.font(), p.device());
        p.drawText(QRectF(6, y, nameWidth - 12, rowHeight), Qt::AlignLeft | Qt::AlignVCenter,
            metrics.elidedText(name, Qt::ElideRight, nameWidth - 12));
        p.drawText(QRectF(nameWidth, y, phoneWidth - 6, rowHeight), Qt::AlignLeft | Qt::AlignVCenter,
            metrics.elidedText(phone, Qt::ElideRight, phoneWidth - 6));
        p.drawText(QRectF(nameWidth + phoneWidth, y, visitsWidth - 6, rowHeight), Qt::AlignRight | Qt::AlignVCenter,
            metrics.elidedText(visits, Qt::ElideLeft, visitsWidth - 6));
    };
    const auto header = [&] {
        p.setFont(printFont(9, true));
        p.setPen(ink);
        columns(c.y, QStringLiteral("Customer"), QStringLiteral("Phone"), QStringLiteral("Feedbacks"));
        c.y += rowHeight;
        p.setPen(QPen(rule, 0.6));
        p.drawLine(QPointF(0, c.y), QPointF(c.width(), c.y));
    };
    c.section(title, 2 * rowHeight);
    if (repeats->empty()) {
        c.note(QStringLiteral("None"));
        return;
    }
    header();
    const double repeatedHead = headingHeight + 4 + rowHeight;
    const int firstRows = ReportLayout::rowsThatFit(c.room(), rowHeight);
    const int fullRows = ReportLayout::rowsThatFit(c.bottom() - repeatedHead, rowHeight);
    const std::vector<int> perPage
        = ReportLayout::pageRowCounts(static_cast<int>(repeats->size()), firstRows, fullRows);
    std::size_t row = 0;
    for (std::size_t page = 0; page < perPage.size(); ++page) {
        if (page > 0) {
            c.newPage();
            c.heading(title + QStringLiteral(" (continued)"));
            header();
        }
        for (int k = 0; k < perPage[page]; ++k, ++row) {
            if (c.stopped())
                return;
            const auto &customer = (*repeats)[row];
            if (row % 2 == 1)
                p.fillRect(QRectF(0, c.y, c.width(), rowHeight), band);
            p.setFont(printFont(9));
            p.setPen(ink);
            columns(c.y, customer.name, customer.phone, customer.visits);
            c.y += rowHeight;
        }
    }
}

QPainterPath ringSection(const QPointF &centre, double outer, double inner, double start, double sweep)
{
    // Qt angles run counter-clockwise from three o'clock; the ring starts at twelve and runs clockwise.
    QPainterPath path;
    const QRectF outerBox(centre.x() - outer, centre.y() - outer, 2 * outer, 2 * outer);
    const QRectF innerBox(centre.x() - inner, centre.y() - inner, 2 * inner, 2 * inner);
    path.arcMoveTo(outerBox, 90 - start);
    path.arcTo(outerBox, 90 - start, -sweep);
    path.arcTo(innerBox, 90 - start - sweep, sweep);
    path.closeSubpath();
    return path;
}

void paintSentiment(Canvas &c, const std::optional<std::vector<Analytics::SentimentSection>> &sections)
{
    constexpr double legendRow = 18;
    const int rows = sections ? static_cast<int>(sections->size()) : 0;
    // A ring with its legend beside it; a legend longer than a page is cut short with a count.
    const int shown
        = std::min(rows, std::max(1, ReportLayout::rowsThatFit(c.bottom() - headingHeight - 12, legendRow) - 1));
    const double blockHeight = std::max(160.0, (shown + 1) * legendRow);
    c.section(QStringLiteral("Sentiment"), sections ? blockHeight : 20);
    if (!sections) {
        c.note(notAvailable);
        return;
    }
    QPainter &p = c.p;
    const QPointF centre(80, c.y + 78);
    constexpr double outer = 72;
    constexpr double inner = 43;
    double total = 0;
    for (const auto &section : *sections)
        total += section.count;
    if (total > 0) {
        const double gap = sections->size() > 1 ? 2.0 : 0.0;
        double start = 0;
        for (const auto &section : *sections) {
            const double sweep = section.count / total * 360.0;
            if (sweep - gap > 0.05) {
                const QPainterPath path = ringSection(centre, outer, inner, start + gap / 2, sweep - gap);
                fillHatched(
                    p, path, QColor::fromRgba(Analytics::sentimentColor(section.label)), hatchOf(section.label));
                p.setPen(QPen(ink, 0.6));
                p.setBrush(Qt::NoBrush);
                p.drawPath(path);
            }
            start += sweep;
        }
    } else {
        p.setPen(QPen(rule, 0.8, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(centre, outer, outer);
        p.drawEllipse(centre, inner, inner);
        p.setFont(printFont(10, false, true));
        p.setPen(softInk);
        p.drawText(
            QRectF(centre.x() - inner, centre.y() - 8, 2 * inner, 16), Qt::AlignCenter, QStringLiteral("No data"));
    }

    // Legend: the section's swatch with its hatch, label and share.
    const double x = 190;
    p.setFont(printFont(9, true));
    p.setPen(ink);
    double y = c.y + 4;
    p.drawText(QRectF(x + 28, y, 200, legendRow), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Sentiment"));
    p.drawText(QRectF(x + 230, y, 60, legendRow), Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("Share"));
    y += legendRow;
    p.setFont(printFont(10));
    for (int i = 0; i < shown; ++i) {
        const auto &section = (*sections)[static_cast<std::size_t>(i)];
        QPainterPath swatch;
        swatch.addRect(QRectF(x, y + 3, 20, legendRow - 6));
        fillHatched(p, swatch, QColor::fromRgba(Analytics::sentimentColor(section.label)), hatchOf(section.label));
        p.setPen(QPen(ink, 0.6));
        p.setBrush(Qt::NoBrush);
        p.drawPath(swatch);
        p.setPen(ink);
        const QFontMetricsF metrics(p.font(), p.device());
        p.drawText(QRectF(x + 28, y, 200, legendRow), Qt::AlignLeft | Qt::AlignVCenter,
            metrics.elidedText(section.label, Qt::ElideRight, 200));
        p.drawText(QRectF(x + 230, y, 60, legendRow), Qt::AlignRight | Qt::AlignVCenter,
            Analytics::sentimentTitle(section.count));
        y += legendRow;
    }
    if (shown < rows) {
        p.setPen(softInk);
        p.drawText(QRectF(x + 28, y, 260, legendRow), Qt::AlignLeft | Qt::AlignVCenter,
            QStringLiteral("%1 more not shown").arg(rows - shown));
    }
    c.y += blockHeight;
}

void paintSentimentWords(Canvas &c, const std::optional<Analytics::SentimentWords> &words)
{
    const QString titles[] = {QStringLiteral("Positive Keywords"), QStringLiteral("Negative Keywords")};
    if (!words) {
        for (const QString &title : titles) {
            c.y += 8;
            c.ensure(44);
            c.p.setFont(printFont(12, true));
            c.p.setPen(ink);
            c.p.drawText(QRectF(0, c.y, c.width(), 18), Qt::AlignLeft | Qt::AlignVCenter, title);
            c.y += 22;
            c.note(notAvailable);
        }
        return;
    }
    const std::pair<const QStringList *, Analytics::Rgb> lists[]
        = {{&words->positive, Analytics::lightGreen}, {&words->negative, Analytics::lightRed}};
    for (int k = 0; k < 2; ++k) {
        std::vector<Chip> chips;
        for (const QString &word : *lists[k].first)
            chips.push_back({word, QColor::fromRgba(lists[k].second)});
        paintChips(c, titles[k], 12, chips);
    }
}

} // namespace

AnalyticsReportData AnalyticsReportData::fromResult(
    const Json &result, const QString &restaurantName, const QDateTime &createdAt)
{
    const auto at = [&result](const char *key) -> const Json & { return JsonText::member(result, key); };
    AnalyticsReportData data;
    data.restaurantName = restaurantName;
    data.createdAt = createdAt;
    if (const auto summary = Analytics::readSummary(at("summary"))) {
        const auto rating = [&](const char *title, Analytics::Rgb colour, const char *food, const char *service) {
            return Rating{QString::fromLatin1(title), colour, Analytics::ratingText(JsonText::member(*summary, food)),
                Analytics::ratingText(JsonText::member(*summary, service))};
        };
        data.ratings = std::vector<Rating>{
            rating("Daily", Analytics::orange, "avg_food_daily", "avg_service_daily"),
            rating("Weekly", Analytics::green, "avg_food_week", "avg_service_week"),
            rating("Monthly", Analytics::blue, "avg_food_month", "avg_service_month"),
        };
    }
    data.weeks = Analytics::readTrends(at("trends"));
    data.keywords = Analytics::readKeywords(at("keywords"));
    data.repeatMonthly = Analytics::readRepeatMonthly(at("repeatMonthly"));
    data.repeats = Analytics::readRepeats(at("repeats"));
    data.sentiment = Analytics::readSentimentDist(at("sentimentDist"));
    // The screen reads a missing keyword report as no words; on paper it says it is missing.
    if (at("sentimentKeywords").is_array())
        data.sentimentWords = Analytics::readSentimentKeywords(at("sentimentKeywords"));
    return data;
}

AnalyticsReportPainter::AnalyticsReportPainter(AnalyticsReportData data)
    : m_data(std::move(data))
{ }

QPageLayout AnalyticsReportPainter::pageLayout()
{
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF());
}

int AnalyticsReportPainter::paint(PageOutput &output, const std::atomic_bool *stop)
{
    if (!output.isActive())
        return 0;
    QString footer = QStringLiteral("Analytics report");
    if (!m_data.restaurantName.isEmpty())
        footer = m_data.restaurantName + QStringLiteral(" · ") + footer;
    Canvas canvas(output, footer, stop);
    try {
        canvas.newPage();
        paintTitle(canvas, m_data);
        paintRatings(canvas, m_data.ratings);
        paintTrends(canvas, m_data.weeks);
        paintKeywords(canvas, m_data.keywords);
        paintRepeatTrend(canvas, m_data.repeatMonthly);
        paintRepeatList(canvas, m_data.repeats);
        paintSentiment(canvas, m_data.sentiment);
        paintSentimentWords(canvas, m_data.sentimentWords);
    } catch (const std::exception &) {
        // A paper too small for a single row: no report rather than a thread that never answers.
        return 0;
    }
    return canvas.stopped() ? 0 : canvas.pages();
}

AnalyticsReportPainter::Outcome AnalyticsReportPainter::writePdf(
    const AnalyticsReportData &data, const QString &path, const std::atomic_bool *stop)
{
    const auto output = PageOutput::pdf(path, pageLayout(), QStringLiteral("Analytics report"));
    if (!output->isActive())
        return {false, output->errorText()};
    if (AnalyticsReportPainter(data).paint(*output, stop) == 0) {
        output->cancel();
        return {false, stop && stop->load() ? QString() : QStringLiteral("Could not draw the report")};
    }
    if (!output->finish())
        return {false, output->errorText()};
    return {true, {}};
}
