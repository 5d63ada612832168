#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

class QFrame;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

// A modal dialog drawn inside the window: a dimming layer over a screen with a card in its
// centre holding a title, the dialog's content and a row of actions. Escape cancels it; a click
// on the layer beside the card closes it only when the dialog asks for that. While it is open
// the page beneath takes no input, so keyboard and screen readers stay inside the dialog. The
// layer follows the size of its screen.
class ModalOverlay : public QWidget
{
    Q_OBJECT
public:
    enum class OutsideClick { Ignore, Close };

    ModalOverlay(QWidget *screen, const QString &title, const QString &objectName,
        OutsideClick outsideClick = OutsideClick::Ignore);

    QString title() const;
    // Shows the dialog over the whole screen and disables the given widgets of the page beneath
    // until it closes.
    void open(const QList<QWidget *> &pageBeneath = {});
    // Hides the dialog, enables the page beneath again and deletes the dialog later; emits
    // closed() once.
    void closeDialog();
    bool isClosed() const { return m_closed; }

Q_SIGNALS:
    void closed();

protected:
    QFrame *card() const { return m_card; }
    QLabel *titleLabel() const { return m_title; }
    QVBoxLayout *contentLayout() const { return m_content; }
    QPushButton *addAction(const QString &text, const QString &objectName, bool primary);
    // The widget that takes the keyboard when the dialog opens.
    void setFocusTarget(QWidget *widget) { m_focusTarget = widget; }
    void setMaximumCardWidth(int width);

    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void placeCard();

    QFrame *m_card;
    QLabel *m_title;
    QVBoxLayout *m_content;
    QHBoxLayout *m_actions;
    QWidget *m_focusTarget = nullptr;
    QList<QPointer<QWidget>> m_pageBeneath;
    OutsideClick m_outsideClick;
    int m_maxCardWidth = 420;
    bool m_closed = false;
};
