#pragma once

#include <QColor>
#include <QObject>
#include <QPalette>

enum class ThemeMode { Light, Dark };

// The process-wide theme mode: light at every start, never stored.
class ThemeNotifier : public QObject
{
    Q_OBJECT
public:
    ThemeMode value() const { return m_mode; }
    // Notifies listeners at once when the mode changes.
    void setValue(ThemeMode mode);

Q_SIGNALS:
    void changed(ThemeMode mode);

private:
    ThemeMode m_mode = ThemeMode::Light;
};

ThemeNotifier &themeNotifier();

namespace Theme {

inline constexpr QRgb primary = 0xFF2196F3; // blue, shade 500

QPalette palette(ThemeMode mode);
// The inverse surface of transient messages: dark with light text in the light theme, light with
// dark text in the dark theme, so that a message stands out from either window.
struct InverseSurface
{
    QColor background;
    QColor text;
};
InverseSurface inverseSurface(ThemeMode mode);
QString styleSheet(ThemeMode mode);
// Fusion style with our palette on the whole application.
void apply(ThemeMode mode);
bool isDark(const QWidget *widget);

} // namespace Theme
