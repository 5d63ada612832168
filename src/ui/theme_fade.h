#pragma once

#include <QPixmap>
#include <QVariantAnimation>
#include <QWidget>

// A snapshot of a widget's old look laid over it, fading out, then deleted. The snapshot is
// painted at the current opacity: an opacity effect would first render its source into a pixmap of
// its own on every frame, which for a whole window cost tens of milliseconds a frame.
class ThemeFade : public QWidget
{
public:
    // Lays a snapshot over area (which must be shown) and fades it out over durationMs.
    static ThemeFade *over(QWidget *area, int durationMs);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ThemeFade(QWidget *area, QPixmap snapshot, int durationMs);

    QPixmap m_snapshot;
    qreal m_opacity = 1.0;
    QVariantAnimation m_fade;
};
