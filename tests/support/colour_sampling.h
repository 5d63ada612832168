#pragma once

// Reading colours back from rendered widgets: WCAG contrast, and the colours a region was drawn in.

#include <QColor>
#include <QHash>
#include <QImage>
#include <QRect>
#include <QWidget>

#include <cmath>

namespace testsupport {

// WCAG 2 relative luminance of an opaque colour, 0 (black) to 1 (white).
inline double relativeLuminance(const QColor &colour)
{
    const auto linear = [](double channel) {
        return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) + 0.0722 * linear(colour.blueF());
}

// WCAG 2 contrast ratio, 1 (same) to 21 (black on white), whichever colour is lighter.
inline double contrastRatio(const QColor &a, const QColor &b)
{
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The widget as drawn, children included, at ratio device pixels per pixel: text strokes then
// have pixels of their full colour, not only edge pixels blended into the background.
inline QImage renderAt(QWidget *widget, qreal ratio = 2.0)
{
    QImage image(widget->size() * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    widget->render(&image);
    return image.convertToFormat(QImage::Format_ARGB32);
}

// region is in the widget's (logical) pixels.
inline QRect devicePixels(const QImage &image, const QRect &region)
{
    const qreal r = image.devicePixelRatio();
    return QRect(QPoint(int(region.left() * r), int(region.top() * r)), region.size() * r) & image.rect();
}

// The colour most pixels of region have: the background the text of a label or button sits on.
inline QColor dominantColour(const QImage &image, const QRect &region)
{
    QHash<QRgb, int> counts;
    const QRect r = devicePixels(image, region);
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x)
            ++counts[image.pixel(x, y)];
    }
    QRgb best = 0;
    int bestCount = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > bestCount) {
            best = it.key();
            bestCount = it.value();
        }
    }
    return QColor::fromRgba(best);
}

// The colour in region that differs most from background: the core of a text stroke or a mark.
inline QColor mostDistinctColour(const QImage &image, const QRect &region, const QColor &background)
{
    QColor best = background;
    double bestRatio = 1.0;
    const QRect r = devicePixels(image, region);
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x) {
            const QColor c = QColor::fromRgba(image.pixel(x, y));
            const double ratio = contrastRatio(c, background);
            if (ratio > bestRatio) {
                best = c;
                bestRatio = ratio;
            }
        }
    }
    return best;
}

// How many pixels of region stand out from background by at least minRatio.
inline int pixelsStandingOut(const QImage &image, const QRect &region, const QColor &background, double minRatio)
{
    int n = 0;
    const QRect r = devicePixels(image, region);
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x)
            n += contrastRatio(QColor::fromRgba(image.pixel(x, y)), background) >= minRatio;
    }
    return n;
}

} // namespace testsupport
