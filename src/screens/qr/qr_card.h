#pragma once

#include "screens/qr/qr_code_view.h"

#include <QWidget>

class QLabel;

// The table QR card addressed to the guests, exactly as it is exported: banner, call to action,
// the gradient disc with its glow and the white box holding the code, the table pill, the
// restaurant pill and the rewards row. White on any theme; its corners stay transparent.
class QrCard : public QWidget
{
    Q_OBJECT
public:
    static constexpr int cardWidth = 450;
    static constexpr int radius = 16;

    explicit QrCard(QWidget *parent = nullptr);

    void setMatrix(QrMatrix matrix, const QString &payload);
    void setTableText(const QString &tableText);
    void setRestaurantName(const QString &name);

    QString tableLabelText() const;
    QString restaurantText() const;
    const QrMatrix &matrix() const { return m_code->matrix(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *m_disc;
    QrCodeView *m_code;
    QLabel *m_table;
    QLabel *m_restaurant;
};

// Holds the card at its fixed width and draws its soft shadow (black at 5 %, 4 px down, blur 10)
// around it, outside the card's own box.
class QrCardShadow : public QWidget
{
    Q_OBJECT
public:
    static constexpr int blur = 10;
    static constexpr int offsetY = 4;

    explicit QrCardShadow(QrCard *card, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QrCard *m_card;
};
