#pragma once

#include <QWidget>

class ProfileSidePanel;
class QScrollArea;

// Home screen after sign-in: the feature tiles of the role and the profile panel.
class DashboardScreen : public QWidget
{
    Q_OBJECT
public:
    explicit DashboardScreen(const QString &role, QWidget *parent = nullptr);

    QString role() const { return m_role; }
    bool isPanelOpen() const { return m_panelOpen; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void _toggleProfile();

    QString m_role;
    bool m_panelOpen = false;
    QWidget *m_dimLayer;
    ProfileSidePanel *m_panel;
};
