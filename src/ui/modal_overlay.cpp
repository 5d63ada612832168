/*
 * Builds a dialog's card on top of ModalLayer: the constructor lays out a title, an empty content
 * column and an action row, and subclasses fill the last two through contentLayout() and
 * addAction(). The card is registered with setPanel() before anything is put into it. From then on
 * placePanel() decides its size and position, both when the layer resizes and when the maximum
 * width changes. The card paints itself from the palette, so a colour role is enough to recolour
 * it.
 */
#include "ui/modal_overlay.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The dialog card: a rounded surface in a palette colour with a thin outline, which keeps its
// edge visible on the dimmed dark theme.
class DialogCard : public QFrame
{
public:
    using QFrame::QFrame;

    QPalette::ColorRole fill = QPalette::Base;

protected:
    void paintEvent(QPaintEvent *) override
    {
        // The half-pixel inset below puts the centre of the 1-pixel pen on pixel centres; without
        // it the outline would straddle the widget's edge and be partly clipped.
        constexpr qreal radius = 14;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(palette().color(QPalette::Mid), 1));
        p.setBrush(palette().color(fill));
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    }
};

} // namespace

ModalOverlay::ModalOverlay(QWidget *screen, const QString &title, const QString &objectName, OutsideClick outsideClick)
    : ModalLayer(screen, objectName, outsideClick)
{
    setAccessibleName(title);
    m_card = new DialogCard(this);
    m_card->setObjectName(QStringLiteral("dialogCard"));
    setPanel(m_card, title);
    m_title = new QLabel(m_card);
    m_title->setObjectName(QStringLiteral("dialogTitle"));
    // Set before the text, so that a title containing markup is shown literally instead of being
    // detected as rich text.
    m_title->setTextFormat(Qt::PlainText);
    m_title->setText(title);
    m_title->setAccessibleName(title);
    m_title->setWordWrap(true);
    QFont f = m_title->font();
    f.setPixelSize(20);
    f.setWeight(QFont::Medium);
    m_title->setFont(f);
    m_content = new QVBoxLayout;
    m_content->setSpacing(8);
    m_actions = new QHBoxLayout;
    m_actions->setSpacing(8);
    // The stretch comes first, so buttons added later gather at the right end in the order of the
    // addAction() calls.
    m_actions->addStretch(1);

    auto *layout = new QVBoxLayout(m_card);
    layout->setContentsMargins(24, 22, 24, 16);
    layout->setSpacing(16);
    layout->addWidget(m_title);
    layout->addLayout(m_content);
    layout->addLayout(m_actions);
}

QString ModalOverlay::title() const
{
    return m_title->text();
}

// Leaves the connection to the caller: the button only gets its look here, from the "role"
// property that the application style sheet selects on, and does not close the dialog by itself.
QPushButton *ModalOverlay::addAction(const QString &text, const QString &objectName, bool primary)
{
    auto *button = new QPushButton(text, m_card);
    button->setObjectName(objectName);
    button->setAccessibleName(text);
    button->setProperty("role", primary ? QStringLiteral("primary") : QStringLiteral("text"));
    button->setCursor(Qt::PointingHandCursor);
    m_actions->addWidget(button);
    return button;
}

void ModalOverlay::setMaximumCardWidth(int width)
{
    m_maxCardWidth = width;
    placePanel();
}

void ModalOverlay::setCardColorRole(QPalette::ColorRole role)
{
    // The cast holds because the constructor creates m_card as a DialogCard and nothing reassigns
    // it.
    static_cast<DialogCard *>(m_card)->fill = role;
    m_card->update();
}

void ModalOverlay::placePanel()
{
    // Keeps 24 pixels free on each side but never goes below 200: with the default maximum of 420,
    // a layer 1000 wide gives 420, one 400 wide gives 352 and one 220 wide gives 200.
    const int w = std::min(m_maxCardWidth, std::max(200, width() - 48));
    // The wrapping title makes the height depend on the width, so it is asked for w; a result of 0
    // or less means there is no such height, and the size hint serves instead.
    int h = m_card->heightForWidth(w);
    if (h <= 0)
        h = m_card->sizeHint().height();
    h = std::min(h, height() - 24);
    m_card->setGeometry((width() - w) / 2, (height() - h) / 2, w, h);
}
