/*
 * Builds the whole sentiment tab once, in the constructor: a legend, a ring chart and two groups
 * of keyword chips, stacked in one column on a body widget that the scroll area shows. The data is
 * read only while building, so different figures need a new page.
 */
#include "screens/analytics/sentiment_page.h"

#include "core/analytics_rules.h"
#include "screens/analytics/chart_factory.h"
#include "screens/analytics/bold_label.h"
#include "screens/analytics/flow_layout.h"
#include "screens/analytics/keyword_chip.h"
#include "screens/analytics/legend_item.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

QLabel *heading(const QString &text, QWidget *parent)
{
    auto *label = boldLabel(text, 16, parent);
    label->setObjectName(QStringLiteral("headingLabel"));
    return label;
}

// An empty list still gives a named widget with no chips, so the heading above it stays.
QWidget *chipRows(const QStringList &words, Analytics::Rgb colour, const QString &name, QWidget *parent)
{
    auto *chips = new QWidget(parent);
    chips->setObjectName(name);
    auto *flow = new FlowLayout(8, 4, chips);
    for (const QString &word : words)
        flow->addWidget(new KeywordChip(word, QColor::fromRgba(colour), chips));
    return chips;
}

} // namespace

SentimentPage::SentimentPage(
    const std::vector<Analytics::SentimentSection> &sections, const Analytics::SentimentWords &words, QWidget *parent)
    : QScrollArea(parent)
{
    setObjectName(QStringLiteral("sentimentPage"));
    // Lets the body follow the viewport's size instead of keeping its own size hint.
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    auto *body = new QWidget(this);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(16, 16, 16, 16);
    // Zero, so that the gaps are just the explicit addSpacing calls below.
    column->setSpacing(0);

    // The legend names all three kinds, whatever labels the data holds.
    auto *legend = new QHBoxLayout;
    legend->setSpacing(16);
    legend->addWidget(
        new LegendItem(QColor::fromRgba(Analytics::green), QStringLiteral("👍 Positive"), LegendItem::Mark::Dot, body));
    legend->addWidget(
        new LegendItem(QColor::fromRgba(Analytics::grey), QStringLiteral("😐 Neutral"), LegendItem::Mark::Dot, body));
    legend->addWidget(
        new LegendItem(QColor::fromRgba(Analytics::red), QStringLiteral("👎 Negative"), LegendItem::Mark::Dot, body));
    legend->addStretch(1);
    column->addLayout(legend);
    column->addSpacing(16);
    QList<Charts::Slice> slices;
    // Slices keep the order of the data. Their colour comes from the label through sentimentColor,
    // while the legend's colours are set by hand above, so a change to one needs the other.
    for (const auto &section : sections) {
        slices.append({section.label, section.count, Analytics::sentimentTitle(section.count),
            QColor::fromRgba(Analytics::sentimentColor(section.label))});
    }
    column->addWidget(Charts::ringChart(tr("Sentiment"), slices, body));

    column->addSpacing(24);
    column->addWidget(heading(QStringLiteral("Positive Keywords"), body));
    column->addSpacing(8);
    column->addWidget(chipRows(words.positive, Analytics::lightGreen, QStringLiteral("positiveChips"), body));
    column->addSpacing(16);
    column->addWidget(heading(QStringLiteral("Negative Keywords"), body));
    column->addSpacing(8);
    column->addWidget(chipRows(words.negative, Analytics::lightRed, QStringLiteral("negativeChips"), body));
    // Takes the spare height in a tall window, keeping the content at the top.
    column->addStretch(1);
    // Comes after the layout is installed, as QScrollArea requires; the scroll area then owns the
    // body.
    setWidget(body);
}
