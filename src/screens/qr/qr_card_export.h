#pragma once

#include <QByteArray>
#include <QImage>

#include <QCoro/QCoroTask>

#include <optional>

class QWidget;

// The exported form of a shown QR card.
namespace QrCardExport {

inline constexpr qreal pixelRatio = 3.0;

// The card's box rendered at three image pixels per logical pixel, with alpha (nothing painted
// outside its rounded outline). A null image when there is no card or it has never been laid out.
QImage renderCard(QWidget *card);

// renderCard in horizontal strips, one per turn of the event loop, on a blank image prepared on a
// worker thread, so that no turn holds the window's thread for the whole render. A null image when
// the card goes, hides or changes size before the last strip.
QCoro::Task<QImage> renderCardInSteps(QWidget *card, int strips = 4);

// A rendered card as PNG bytes. Touches no widget: safe on a worker thread.
QByteArray encodePng(const QImage &image);

// renderCard encoded as PNG; absent when there is no card to capture.
std::optional<QByteArray> capturePng(QWidget *card);

} // namespace QrCardExport
