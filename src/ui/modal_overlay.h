#pragma once

#include "ui/modal_layer.h"

#include <QPalette>

class QFrame;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

// A modal dialog drawn inside the window: a modal layer over a screen with a card in its centre
// holding a title, the dialog's content and a row of actions.
class ModalOverlay : public ModalLayer
{
    Q_OBJECT
public:
    ModalOverlay(QWidget *screen, const QString &title, const QString &objectName,
        OutsideClick outsideClick = OutsideClick::Ignore);

    QString title() const;

protected:
    QFrame *card() const { return m_card; }
    QLabel *titleLabel() const { return m_title; }
    QVBoxLayout *contentLayout() const { return m_content; }
    QPushButton *addAction(const QString &text, const QString &objectName, bool primary);
    void setMaximumCardWidth(int width);
    // The palette colour that fills the card (the base colour unless a dialog asks otherwise).
    void setCardColorRole(QPalette::ColorRole role);

    void placePanel() override;

private:
    QFrame *m_card;
    QLabel *m_title;
    QVBoxLayout *m_content;
    QHBoxLayout *m_actions;
    int m_maxCardWidth = 420;
};
