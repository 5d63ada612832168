#pragma once

#include <QAbstractButton>
#include <QPropertyAnimation>

// An on/off switch; checkable, named by its text for screen readers.
class ToggleSwitch : public QAbstractButton
{
    Q_OBJECT
    Q_PROPERTY(qreal knob READ knob WRITE setKnob)
public:
    explicit ToggleSwitch(const QString &name, QWidget *parent = nullptr);

    QSize sizeHint() const override { return {46, 28}; }
    qreal knob() const { return m_knob; }
    void setKnob(qreal value);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qreal m_knob = 0.0;
    QPropertyAnimation m_animation;
};
