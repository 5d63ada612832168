#pragma once

#include <QWidget>

#include <chrono>

// A coloured outline laid over a card for a while, to show the reader which card was meant.
// It takes no clicks and goes by itself.
class CardHighlight : public QWidget
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds defaultDuration{2000};

    // Outlines card (replacing an outline it already has) for duration.
    static CardHighlight *flash(QWidget *card, std::chrono::milliseconds duration = defaultDuration);

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit CardHighlight(QWidget *card);
};
