#pragma once

#include <QLabel>
#include <QToolButton>
#include <QWidget>

// A page's title bar: a leading button (back arrow when the page can be left, or one the page
// sets, such as a menu button) and the title.
class AppBar : public QWidget
{
    Q_OBJECT
public:
    explicit AppBar(const QString &title, QWidget *parent = nullptr);

    // Replaces the automatic back button with a custom leading button (icon name, accessible name).
    QToolButton *setLeadingAction(const QString &iconName, const QString &name);
    // Adds a text button at the bar's end, after those added before; its name is its text.
    QToolButton *addTextAction(const QString &text, const QString &objectName);
    QToolButton *backButton() const { return m_back; }
    QString title() const { return m_title->text(); }

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void updateBackButton();
    void restyle();
    QLabel *m_title;
    QToolButton *m_back;
    QToolButton *m_leading = nullptr;
};
