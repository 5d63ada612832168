#pragma once

#include <QPageLayout>
#include <QString>

#include <memory>
#include <vector>

class PageOutput;
class QrCard;

// Sheets of table QR cards on A4 portrait paper, four to a page (2 × 2) with dashed cut lines
// between them. Each card is the screen's own card widget, laid out off screen and drawn onto the
// page: its text and shapes stay vectors on a PDF, the code is filled squares. Under each card,
// outside it, a small caption names the outlet and the table for sorting the cut cards.
class QrSheetPainter
{
public:
    struct Card
    {
        QString table;
        QString payload;
    };

    static constexpr int cardsPerPage = 4;

    QrSheetPainter(const QString &restaurantName, const QString &outletName, std::vector<Card> cards);
    ~QrSheetPainter();

    // A4 portrait without margins.
    static QPageLayout pageLayout();

    int cardCount() const { return int(m_cards.size()); }
    int pageCount() const { return (cardCount() + cardsPerPage - 1) / cardsPerPage; }

    // Paints card index in its place; the first card of a page starts that page (a new one after
    // the first) and draws its cut lines. Cards go in order. Throws std::length_error when a
    // payload does not fit a QR code, std::runtime_error when the device refuses a new page.
    void paintCard(PageOutput &output, int index);

private:
    void paintCutLines(PageOutput &output) const;

    std::vector<Card> m_cards;
    QString m_outletName;
    std::unique_ptr<QrCard> m_card;
};
