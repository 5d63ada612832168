#pragma once

#include <QFrame>
#include <QPropertyAnimation>

#include <QCoro/QCoroTask>

#include <functional>

class ToggleSwitch;

// The sliding profile panel: dark mode, help and logout. It lives in its host page and slides
// between the host's left edge (open) and minus its own width (closed).
class ProfileSidePanel : public QFrame
{
    Q_OBJECT
public:
    static constexpr int slideMs = 300;

    ProfileSidePanel(QWidget *host, std::function<void()> onClose);

    void setOpen(bool isOpen);
    bool isOpen() const { return m_open; }
    // Re-places the panel after the host changed size.
    void relayout();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QCoro::Task<> _handleLogout();
    QPoint targetPos() const;

    std::function<void()> m_onClose;
    bool m_open = false;
    QPropertyAnimation m_slide;
    ToggleSwitch *m_darkMode;
};
