#pragma once

#include <QPointer>
#include <QTimer>
#include <QWidget>

class QBoxLayout;
class QLabel;

// An indeterminate circular progress indicator.
class BusyIndicator : public QWidget
{
    Q_OBJECT
public:
    explicit BusyIndicator(QWidget *parent = nullptr, int diameter = 40, qreal strokeWidth = 4.0);

    QSize sizeHint() const override { return {m_diameter, m_diameter}; }

    // A small indicator, hidden, at the right end of a field's caption, for a field whose choices
    // are still loading: caption and indicator go into into as one row.
    static BusyIndicator *besideCaption(QLabel *caption, QBoxLayout *into, const QString &accessibleName);

    // Shows an indicator for as long as it lives, as a coroutine's local while it waits; the
    // indicator may be gone first.
    class Showing
    {
    public:
        explicit Showing(BusyIndicator *indicator);
        ~Showing();
        Showing(const Showing &) = delete;
        Showing &operator=(const Showing &) = delete;

    private:
        QPointer<BusyIndicator> m_indicator;
    };

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QTimer m_timer;
    int m_diameter;
    qreal m_stroke;
    int m_angle = 0;
};
