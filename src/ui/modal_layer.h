#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

class QAccessibleInterface;

// A modal layer drawn inside the window: it dims a screen and holds one panel above it (a
// dialog's card, a bottom sheet). Escape closes it, and so does a click on the layer beside the
// panel when asked for; a layer that is not dismissible ignores both and closes only through
// closeDialog(). While it is open the given widgets of the page beneath take no input, so
// keyboard and screen readers stay inside it. Screen readers see the panel as a modal dialog
// named by its title; the keyboard focus moves into the panel when it opens, Tab and Shift+Tab
// go round its controls, and the focus goes back to where it was when it closes. The layer
// follows the size of its screen and is deleted once closed.
class ModalLayer : public QWidget
{
    Q_OBJECT
public:
    enum class OutsideClick { Ignore, Close };

    ModalLayer(QWidget *screen, const QString &objectName, OutsideClick outsideClick);

    // Shows the layer over the whole screen and disables the given widgets of the page beneath
    // until it closes.
    void open(const QList<QWidget *> &pageBeneath = {});
    // Hides the layer, enables the page beneath again and deletes the layer later; emits
    // closed() once.
    void closeDialog();
    bool isClosed() const { return m_closed; }
    bool isDismissible() const { return m_dismissible; }
    // A layer that is not dismissible ignores Escape and clicks beside its panel.
    void setDismissible(bool dismissible) { m_dismissible = dismissible; }

Q_SIGNALS:
    void closed();

protected:
    // The panel, a child of the layer, which screen readers announce as a dialog named title:
    // clicks on it are inside; placePanel() puts it on the layer at every resize. Set it right
    // after creating the panel, before anything queries its accessible interface.
    void setPanel(QWidget *panel, const QString &title);
    QWidget *panel() const { return m_panel; }
    virtual void placePanel() = 0;
    // The control inside the panel that takes the keyboard when the layer opens; without one,
    // the first control that Tab reaches, or else the panel itself.
    void setFocusTarget(QWidget *widget) { m_focusTarget = widget; }

    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    static QAccessibleInterface *accessibleFor(const QString &className, QObject *object);
    QList<QWidget *> tabStops() const;
    void sendDialogEvent(bool start);

    QWidget *m_panel = nullptr;
    QWidget *m_focusTarget = nullptr;
    QList<QPointer<QWidget>> m_pageBeneath;
    QPointer<QWidget> m_focusBefore;
    OutsideClick m_outsideClick;
    bool m_dismissible = true;
    bool m_closed = false;
};
