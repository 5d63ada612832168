/*
 * Turns emoji into inline PNG pictures for rich-text labels. setText passes the text to
 * colourRichText, which calls markup back for an emoji; markup answers from a static cache or has
 * makeMarkup draw the picture. The cache has no lock, so this belongs on the GUI thread.
 */
#include "ui/emoji_picture.h"

#include "core/emoji_text.h"
#include "core/platform.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QPainter>

namespace EmojiPicture {

namespace {

// Verdicts and legend faces are a handful of emoji in a few sizes; the bound only guards against
// texts from elsewhere.
constexpr qsizetype cacheLimit = 128;

QString makeMarkup(const QString &emoji, int pixelSize, qreal ratio)
{
    QFont font(Platform::colourEmojiFamily());
    font.setPixelSize(pixelSize);
    const QFontMetricsF metrics(font);
    const QSizeF size(metrics.horizontalAdvance(emoji), metrics.height());
    // The bitmap is in device pixels, the markup in logical ones: 20 by 24 at ratio 1.5 is drawn
    // as 30 by 36. At least one pixel is kept, since a painter cannot work on an empty image.
    QImage image((size * ratio).toSize().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.scale(ratio, ratio);
        painter.setFont(font);
        // drawText places the baseline, so the ascent puts the glyph's top at 0.
        painter.drawText(QPointF(0, metrics.ascent()), emoji);
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QStringLiteral("<img src=\"data:image/png;base64,%1\" width=\"%2\" height=\"%3\" "
                          "style=\"vertical-align: middle\">")
        .arg(QString::fromLatin1(png.toBase64()))
        .arg(qRound(size.width()))
        .arg(qRound(size.height()));
}

} // namespace

QString markup(const QString &emoji, const QFont &font)
{
    static QHash<QString, QString> cache;
    // QFont::pixelSize() is -1 for a font set in points; QFontInfo gives the size in use.
    const int pixelSize = QFontInfo(font).pixelSize();
    const qreal ratio = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
    const QString key = QStringLiteral("%1|%2|%3").arg(emoji).arg(pixelSize).arg(ratio);
    auto found = cache.constFind(key);
    if (found != cache.constEnd())
        return *found;
    // Dropping everything is enough, because callers get copies and a lost picture is simply drawn
    // again.
    if (cache.size() >= cacheLimit)
        cache.clear();
    return *cache.insert(key, makeMarkup(emoji, pixelSize, ratio));
}

void setText(QLabel *label, const QString &text)
{
    const QFont font = label->font();
    label->setTextFormat(Qt::RichText);
    label->setText(EmojiText::colourRichText(text, [&font](const QString &emoji) { return markup(emoji, font); }));
    // Otherwise assistive tools could be given the markup instead of the words.
    label->setAccessibleName(text);
}

} // namespace EmojiPicture
