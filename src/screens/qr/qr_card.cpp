/*
 * Builds and paints the table QR card and the holder that draws its shadow. The constructor
 * assembles a fixed column of labels, boxes and a disc; the setters later replace the code, the
 * table text and the restaurant name inside it. Outside texts go through fitText before they reach
 * a label, because the layout sizes the card from its contents. The card paints its white ground
 * and the disc's glow first, and the child widgets then draw over them. The disc places its two
 * children by hand, so a new table text has to trigger that placement explicitly.
 */
#include "screens/qr/qr_card.h"

#include "screens/qr/qr_card_export.h"
#include "ui/icons.h"
#include "ui/text_fit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

const QColor bannerOrange = QColor::fromRgba(0xFFFF7A00);
const QColor orange = QColor::fromRgba(0xFFFF9800);
const QColor discCentre = QColor::fromRgba(0xFFFF8C00);
const QColor discEdge = QColor::fromRgba(0xFFFF6A00);
// Alpha comes first in these values: 0x8A is 138 of 255, black at about 54 %, and bodyText's 0xDD
// is about 87 %.
const QColor ctaColour = QColor::fromRgba(0x8A000000);
const QColor bodyText = QColor::fromRgba(0xDD000000);
const QColor ruleGrey = QColor::fromRgba(0xFF9E9E9E);

constexpr int discSide = 260;
constexpr int codeBoxPadding = 16;
constexpr int glowSpread = 8;
constexpr int glowBlur = 30;
// Room for the texts that come from outside, so the card keeps its size whatever they hold.
constexpr int restaurantTextWidth = QrCard::cardWidth - 48 - 60;
constexpr int restaurantLines = 2;
// 260 - 60 = 200 px. With the pill's padding of 16 on each side, a text of that width gives a pill
// of 232, still inside the disc's box.
constexpr int tableTextWidth = discSide - 60;

QString cssColour(const QColor &c)
{
    // Qt style sheets take the alpha as 0 to 255, the range alpha() returns, so ctaColour becomes
    // rgba(0, 0, 0, 138).
    return QStringLiteral("color: rgba(%1, %2, %3, %4); background: transparent;")
        .arg(c.red())
        .arg(c.green())
        .arg(c.blue())
        .arg(c.alpha());
}

QLabel *cardLabel(QWidget *parent, const QString &objectName, const QString &text, int pixelSize, QFont::Weight weight,
    const QColor &colour)
{
    auto *label = new QLabel(parent);
    label->setObjectName(objectName);
    // Table and restaurant names are data: as plain text, a name with angle brackets shows
    // literally instead of being read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setAccessibleName(text);
    label->setAlignment(Qt::AlignCenter);
    QFont f = label->font();
    f.setPixelSize(pixelSize);
    f.setWeight(weight);
    label->setFont(f);
    label->setStyleSheet(cssColour(colour));
    return label;
}

// A box filled with one colour and rounded corners; its layout's margins are its padding.
class RoundedBox : public QWidget
{
public:
    RoundedBox(QWidget *parent, const QColor &fill, int radius, int padX, int padY)
        : QWidget(parent)
        , m_fill(fill)
        , m_radius(radius)
    {
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(padX, padY, padX, padY);
        layout->setSpacing(0);
    }
    // The cast holds because the constructor installs a QVBoxLayout; giving the box another kind
    // of layout would break it.
    QVBoxLayout *boxLayout() const { return static_cast<QVBoxLayout *>(layout()); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(m_fill);
        p.drawRoundedRect(QRectF(rect()), m_radius, m_radius);
    }

private:
    QColor m_fill;
    int m_radius;
};

// The 260 x 260 disc with its radial gradient; the code box sits in its centre and the table
// pill 10 pixels above its bottom edge.
class CodeDisc : public QWidget
{
public:
    CodeDisc(QWidget *parent, QWidget *codeBox, QWidget *pill)
        : QWidget(parent)
        , m_codeBox(codeBox)
        , m_pill(pill)
    {
        setObjectName(QStringLiteral("codeDisc"));
        setFixedSize(discSide, discSide);
        // The boxes arrive without a parent and are owned by the disc from here on. The pill is
        // adopted last so that it stacks above the code box, which it overlaps: the box is 212
        // high and ends at 236, while the pill ends at 250. The modules themselves end at 210, so
        // a pill up to 40 high leaves them uncovered.
        codeBox->setParent(this);
        pill->setParent(this);
    }
    // No layout manages these two, so their geometry is worked out from the size hints: the code
    // box of 180 + 2 * 16 = 212 lands at (260 - 212) / 2 = 24 from the left and the top. The
    // disc's own size is fixed, so a changed pill text causes no resize event, and setTableText
    // calls this directly.
    void placeChildren()
    {
        const QSize box = m_codeBox->sizeHint();
        m_codeBox->setGeometry((width() - box.width()) / 2, (height() - box.height()) / 2, box.width(), box.height());
        const QSize pill = m_pill->sizeHint();
        m_pill->setGeometry((width() - pill.width()) / 2, height() - 10 - pill.height(), pill.width(), pill.height());
    }

protected:
    void resizeEvent(QResizeEvent *) override { placeChildren(); }
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QRadialGradient gradient(QPointF(width() / 2.0, height() / 2.0), discSide / 2.0);
        gradient.setColorAt(0, discCentre);
        gradient.setColorAt(1, discEdge);
        p.setPen(Qt::NoPen);
        p.setBrush(gradient);
        p.drawEllipse(QRectF(rect()));
    }

private:
    QWidget *m_codeBox;
    QWidget *m_pill;
};

// A 30 px orange icon drawn from a pixmap as fine as the exported image: a QLabel would scale its
// pixmap to the screen's pixel ratio first, and the card would export it blurred.
class RewardIcon : public QWidget
{
public:
    RewardIcon(QWidget *parent, const QString &name)
        : QWidget(parent)
        , m_name(name)
    {
        setFixedSize(30, 30);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // At least three pixmap pixels per logical pixel: a screen ratio of 1.5 still asks for 3,
        // which matches the export, and a screen finer than 3 gets its own ratio.
        const qreal ratio = std::max<qreal>(QrCardExport::pixelRatio, devicePixelRatioF());
        p.drawPixmap(rect(), Icons::pixmap(m_name, orange, 30, ratio));
    }

private:
    QString m_name;
};

// An icon (30 px, orange) over its centred text, 6 pixels apart.
QWidget *rewardColumn(QWidget *parent, const QString &objectName, const QString &icon, const QString &text)
{
    auto *column = new QWidget(parent);
    column->setObjectName(objectName);
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto *glyph = new RewardIcon(column, icon);
    glyph->setObjectName(objectName + QStringLiteral("Icon"));
    layout->addWidget(glyph, 0, Qt::AlignHCenter);
    layout->addWidget(
        cardLabel(column, objectName + QStringLiteral("Text"), text, 14, QFont::Normal, bodyText), 0, Qt::AlignHCenter);
    return column;
}

} // namespace

// Creates every part once, from top to bottom, and leaves the code empty and the restaurant name
// blank until the setters run.
QrCard::QrCard(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("qrCard"));
    setAccessibleName(tr("Table QR card"));
    setFixedWidth(cardWidth);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TranslucentBackground);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(0);
    // This constraint takes the card's size from the layout's hint. The width stays 450 because
    // the banner and the rewards row are fixed at 402, the two margins add 48, and no other row
    // may ask for more than 402.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    auto *banner = new RoundedBox(this, bannerOrange, 20, 12, 20);
    banner->setObjectName(QStringLiteral("bannerBox"));
    auto *headline
        = cardLabel(banner, QStringLiteral("bannerTitleLabel"), tr("A Secret Reward"), 58, QFont::Bold, Qt::white);
    // The banner leaves 402 - 2 * 12 = 378 px for text, so a longer translation has to wrap rather
    // than widen the card.
    headline->setWordWrap(true);
    auto *subline
        = cardLabel(banner, QStringLiteral("bannerSubtitleLabel"), tr("when you scan"), 22, QFont::DemiBold, Qt::white);
    subline->setWordWrap(true);
    banner->boxLayout()->addWidget(headline);
    banner->boxLayout()->addWidget(subline);
    banner->setFixedWidth(cardWidth - 48);
    layout->addWidget(banner, 0, Qt::AlignHCenter);
    layout->addSpacing(20);

    auto *cta = cardLabel(
        this, QStringLiteral("callToActionLabel"), tr("Scan & Give Feedback"), 27, QFont::Medium, ctaColour);
    cta->setWordWrap(true);
    layout->addWidget(cta);
    layout->addSpacing(30);

    // Created without a parent because CodeDisc adopts both this box and the pill in its
    // constructor.
    auto *codeBox = new RoundedBox(nullptr, Qt::white, 16, codeBoxPadding, codeBoxPadding);
    codeBox->setObjectName(QStringLiteral("codeBox"));
    m_code = new QrCodeView(codeBox);
    codeBox->boxLayout()->addWidget(m_code);
    auto *pill = new RoundedBox(nullptr, Qt::white, 20, 16, 6);
    pill->setObjectName(QStringLiteral("tablePill"));
    m_table = cardLabel(pill, QStringLiteral("tableLabel"), QStringLiteral("table "), 14, QFont::Bold, orange);
    pill->boxLayout()->addWidget(m_table);
    m_disc = new CodeDisc(this, codeBox, pill);
    layout->addWidget(m_disc, 0, Qt::AlignHCenter);
    layout->addSpacing(30);

    // The horizontal padding of 30 is the 60 subtracted in restaurantTextWidth: 450 - 48 - 60 =
    // 342 px for the text. The two must change together, or a long name pushes the card wider.
    auto *restaurantPill = new RoundedBox(this, bannerOrange, 12, 30, 12);
    restaurantPill->setObjectName(QStringLiteral("restaurantPill"));
    m_restaurant = cardLabel(restaurantPill, QStringLiteral("restaurantLabel"), QString(), 22, QFont::Bold, Qt::white);
    restaurantPill->boxLayout()->addWidget(m_restaurant);
    layout->addWidget(restaurantPill, 0, Qt::AlignHCenter);
    layout->addSpacing(25);

    auto *rewards = new QWidget(this);
    rewards->setObjectName(QStringLiteral("rewardsRow"));
    auto *row = new QHBoxLayout(rewards);
    row->setContentsMargins(20, 0, 20, 0);
    row->setSpacing(0);
    auto *rule = new QWidget(rewards);
    rule->setObjectName(QStringLiteral("rewardsRule"));
    rule->setFixedSize(1, 40);
    rule->setStyleSheet(QStringLiteral("background: %1;").arg(ruleGrey.name()));
    // Spare width is shared 1:2:2:1, so 60 spare pixels become 10, 20, 20 and 10, and each column
    // stands further from the rule than from the outer margin.
    row->addStretch(1);
    row->addWidget(rewardColumn(rewards, QStringLiteral("pointsReward"), QStringLiteral("account_balance_wallet"),
        tr("10 points instantly !\nRedeem in next bill")));
    row->addStretch(2);
    row->addWidget(rule, 0, Qt::AlignVCenter);
    row->addStretch(2);
    row->addWidget(rewardColumn(rewards, QStringLiteral("timeReward"), QStringLiteral("timer"), tr("in 10 sec")));
    row->addStretch(1);
    rewards->setFixedWidth(cardWidth - 48);
    layout->addWidget(rewards);
}

// The payload is used for the accessible description alone; the caller must pass the text the
// matrix was encoded from, as nothing here compares them.
void QrCard::setMatrix(QrMatrix matrix, const QString &payload)
{
    m_code->setMatrix(std::move(matrix));
    m_code->setAccessibleName(tr("QR code"));
    m_code->setAccessibleDescription(payload);
}

// Fits the prefixed text to one line of 200 px, then resizes the pill and has the disc centre it
// again. Without the last two steps the pill would keep the size and place of the previous text.
void QrCard::setTableText(const QString &tableText)
{
    const QString text = fitText(QStringLiteral("table ") + tableText, m_table->font(), tableTextWidth, 1);
    m_table->setText(text);
    m_table->setAccessibleName(text);
    if (auto *pill = m_table->parentWidget())
        pill->adjustSize();
    // CodeDisc is local to this file, so the header holds it as a plain QWidget; the constructor
    // stores nothing else in m_disc.
    static_cast<CodeDisc *>(m_disc)->placeChildren();
}

void QrCard::setRestaurantName(const QString &name)
{
    // The label has no word wrap, so a break between the two permitted lines has to be in the text
    // that fitText returns.
    const QString text = fitText(name, m_restaurant->font(), restaurantTextWidth, restaurantLines);
    m_restaurant->setText(text);
    m_restaurant->setAccessibleName(text);
}

QString QrCard::tableLabelText() const
{
    // The text as shown, with its prefix and after fitting, not the value given to setTableText.
    return m_table->text();
}

QString QrCard::restaurantText() const
{
    return m_restaurant->text();
}

void QrCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(rect()), radius, radius);

    // The disc's glow: a solid ring to the spread, then a Gaussian fall-off of the blur
    // (sigma as the blur radius gives it), clipped to the card.
    const QRectF disc = QRectF(m_disc->geometry());
    const QPointF centre = disc.center();
    // Half strength lies at 130 + 8 = 138 px from the centre. Sigma is 30 * 0.57735 + 0.5, about
    // 17.8, and the glow ends three sigmas further out, at about 191.
    const qreal edge = discSide / 2.0 + glowSpread;
    const qreal sigma = glowBlur * 0.57735 + 0.5;
    const qreal outer = edge + 3 * sigma;
    QRadialGradient glow(centre, outer);
    const int steps = 24;
    for (int i = 0; i <= steps; ++i) {
        // 25 stops run from three sigmas inside the disc's rim, about 77, to the outer radius. The
        // fall-off gives a strength of about 0.67 at the rim, 0.5 at 138 and nearly 0 at the end,
        // so the last stop blends into the card's white.
        const qreal r = (discSide / 2.0 - 3 * sigma) + (outer - (discSide / 2.0 - 3 * sigma)) * i / steps;
        const qreal strength = 0.5 * std::erfc((r - edge) / (sigma * std::sqrt(2.0)));
        // Mixed into the card's white rather than translucent: the same pixels on screen, and a
        // PDF page (which keeps no alpha in a gradient) gets the fall-off instead of a hard ring.
        const qreal a = 0.6 * strength;
        // Each channel moves from white towards the orange by a. At half strength a is 0.3, so
        // blue, which is 0 in the orange, becomes 0.7 while red stays 1.
        const QColor c = QColor::fromRgbF(float(1 - a * (1 - orange.redF())), float(1 - a * (1 - orange.greenF())),
            float(1 - a * (1 - orange.blueF())));
        // Gradient stops must lie within 0 to 1; the clamp catches a last stop that rounding puts
        // just above 1.
        glow.setColorAt(std::clamp(r / outer, 0.0, 1.0), c);
    }
    QPainterPath card;
    card.addRoundedRect(QRectF(rect()), radius, radius);
    // Keeps the glow inside the rounded outline, so the corners stay transparent in the exported
    // image.
    p.setClipPath(card);
    p.setBrush(glow);
    p.drawEllipse(centre, outer, outer);
}

QrCardShadow::QrCardShadow(QrCard *card, QWidget *parent)
    : QWidget(parent)
    , m_card(card)
{
    setObjectName(QStringLiteral("qrCardShadow"));
    auto *layout = new QVBoxLayout(this);
    // The bottom margin is 14 because the shadow grows by 10 and is shifted down by 4. The layout
    // also makes the card a child of this widget.
    layout->setContentsMargins(blur, blur, blur, blur + offsetY);
    layout->addWidget(card);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void QrCardShadow::paintEvent(QPaintEvent *)
{
    // Stacked rounded outlines approximate the blurred shadow; together they reach 5 % black.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const QRectF box = QRectF(m_card->geometry()).translated(0, offsetY);
    const int layers = blur;
    for (int i = layers; i >= 1; --i) {
        QColor c(0, 0, 0);
        // With ten layers each alpha is 0.01 * (1 - i / 11), from about 0.0009 for the outermost
        // to 0.009 for the innermost. Their sum, reached where all ten overlap, is 0.01 * 5 =
        // 0.05.
        c.setAlphaF(float(0.05 / layers * 2 * (1.0 - qreal(i) / (layers + 1))));
        const qreal grow = i;
        p.setBrush(c);
        // The radius grows with the box, up to 26 for the outermost layer, which keeps the corners
        // concentric with the card's.
        p.drawRoundedRect(box.adjusted(-grow, -grow, grow, grow), QrCard::radius + grow, QrCard::radius + grow);
    }
}
