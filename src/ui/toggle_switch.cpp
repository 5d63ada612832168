/*
 * Draws a switch whose knob position, 0.0 for off and 1.0 for on, is a property driven by an
 * animation. The track takes its new colour at once when the state changes, while the knob glides
 * there through setKnob().
 */
#include "ui/toggle_switch.h"

#include "ui/focus_chain.h"

#include <QPainter>

ToggleSwitch::ToggleSwitch(const QString &name, QWidget *parent)
    : QAbstractButton(parent)
    , m_animation(this, "knob")
{
    setCheckable(true);
    setText(name);
    setAccessibleName(name);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(sizeHint());
    m_animation.setDuration(150);
    connect(this, &QAbstractButton::toggled, this, [this](bool on) {
        m_animation.stop();
        // Starting from the knob's present place lets a toggle in mid-slide turn back without a
        // jump.
        m_animation.setStartValue(m_knob);
        m_animation.setEndValue(on ? 1.0 : 0.0);
        m_animation.start();
    });
}

void ToggleSwitch::setKnob(qreal value)
{
    m_knob = value;
    update();
}

void ToggleSwitch::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor accent = palette().color(QPalette::Highlight);
    const QColor off = palette().color(QPalette::Mid);
    QColor track = isChecked() ? accent : off;
    track.setAlphaF(isChecked() ? 0.55 : 1.0);
    const QRectF trackRect(3, 7, width() - 6, height() - 14);
    p.setPen(Qt::NoPen);
    p.setBrush(track);
    p.drawRoundedRect(trackRect, trackRect.height() / 2, trackRect.height() / 2);

    const qreal d = height() - 6;
    // At 46 by 28, d is 22 and x runs from 2 to 2 + 20 = 22, which leaves 2 pixels free at either
    // end.
    const qreal x = 2 + m_knob * (width() - d - 4);
    p.setBrush(QColor(0, 0, 0, 40));
    p.drawEllipse(QRectF(x, 4, d, d));
    p.setBrush(isChecked() ? accent : palette().color(QPalette::Light));
    p.drawEllipse(QRectF(x, 3, d, d));
    if (FocusChain::showsFocusMark(this)) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(accent, 1.5));
        p.drawEllipse(QRectF(x - 1, 2, d + 2, d + 2));
    }
}
