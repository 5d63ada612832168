/*
 * Holds the current theme mode and turns a mode into the application's look. ThemeNotifier only
 * stores the mode and announces changes; apply() is what sets the style, palette and style sheet.
 * The sheet takes most of its colours through palette() references, so palette() is the main place
 * to change a colour. isDark() judges by a widget's actual palette and not by the stored mode.
 */
#include "ui/theme.h"

#include <QApplication>
#include <QStyle>
#include <QWidget>

// Setting the current mode again emits nothing. The new mode is stored before the signal goes out,
// so a slot never runs while the old one is still in place.
void ThemeNotifier::setValue(ThemeMode mode)
{
    if (mode == m_mode)
        return;
    m_mode = mode;
    Q_EMIT changed(mode);
}

// The one shared notifier, created at the first call.
ThemeNotifier &themeNotifier()
{
    static ThemeNotifier notifier;
    return notifier;
}

namespace Theme {

// Several roles serve more than their usual purpose in styleSheet(): Mid draws the borders of
// inputs, Link colours text buttons, the hover of primary buttons and the line under the selected
// tab, and Midlight with Dark makes up a disabled primary button. Changing one of them changes all
// those places.
QPalette palette(ThemeMode mode)
{
    QPalette p;
    if (mode == ThemeMode::Light) {
        const QColor window(0xFA, 0xFA, 0xFA);
        const QColor text(0x21, 0x21, 0x21);
        p.setColor(QPalette::Window, window);
        p.setColor(QPalette::WindowText, text);
        p.setColor(QPalette::Base, Qt::white);
        p.setColor(QPalette::AlternateBase, QColor(0xF1, 0xF4, 0xF8));
        p.setColor(QPalette::Text, text);
        p.setColor(QPalette::Button, QColor(0xEE, 0xEE, 0xEE));
        p.setColor(QPalette::ButtonText, text);
        p.setColor(QPalette::Highlight, QColor(primary));
        p.setColor(QPalette::HighlightedText, Qt::white);
        p.setColor(QPalette::Link, QColor(0x19, 0x76, 0xD2));
        p.setColor(QPalette::PlaceholderText, QColor(0x75, 0x75, 0x75));
        p.setColor(QPalette::ToolTipBase, QColor(0x61, 0x61, 0x61));
        p.setColor(QPalette::ToolTipText, Qt::white);
        p.setColor(QPalette::Mid, QColor(0xBD, 0xBD, 0xBD));
        p.setColor(QPalette::Dark, QColor(0x9E, 0x9E, 0x9E));
        p.setColor(QPalette::Light, Qt::white);
        p.setColor(QPalette::Midlight, QColor(0xEE, 0xEE, 0xEE));
        p.setColor(QPalette::Shadow, QColor(0, 0, 0, 90));
        // The Disabled colours must come after the general ones, because setColor() without a
        // group writes all groups and would overwrite them. The same order holds in the dark
        // branch.
        p.setColor(QPalette::Disabled, QPalette::Text, QColor(0x9E, 0x9E, 0x9E));
        p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x9E, 0x9E, 0x9E));
        p.setColor(QPalette::Disabled, QPalette::Button, QColor(0xE0, 0xE0, 0xE0));
        p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x9E, 0x9E, 0x9E));
    } else {
        const QColor window(0x30, 0x30, 0x30);
        const QColor surface(0x42, 0x42, 0x42);
        p.setColor(QPalette::Window, window);
        p.setColor(QPalette::WindowText, Qt::white);
        p.setColor(QPalette::Base, QColor(0x3A, 0x3A, 0x3A));
        p.setColor(QPalette::AlternateBase, surface);
        p.setColor(QPalette::Text, Qt::white);
        p.setColor(QPalette::Button, QColor(0x3A, 0x3A, 0x3A));
        p.setColor(QPalette::ButtonText, Qt::white);
        p.setColor(QPalette::Highlight, QColor(0x64, 0xB5, 0xF6));
        p.setColor(QPalette::HighlightedText, QColor(0x21, 0x21, 0x21));
        p.setColor(QPalette::Link, QColor(0x90, 0xCA, 0xF9));
        p.setColor(QPalette::PlaceholderText, QColor(0xB0, 0xB0, 0xB0));
        p.setColor(QPalette::ToolTipBase, QColor(0xE0, 0xE0, 0xE0));
        p.setColor(QPalette::ToolTipText, QColor(0x21, 0x21, 0x21));
        p.setColor(QPalette::Mid, QColor(0x61, 0x61, 0x61));
        p.setColor(QPalette::Dark, QColor(0x21, 0x21, 0x21));
        p.setColor(QPalette::Light, QColor(0x55, 0x55, 0x55));
        p.setColor(QPalette::Midlight, QColor(0x4A, 0x4A, 0x4A));
        p.setColor(QPalette::Shadow, QColor(0, 0, 0, 160));
        p.setColor(QPalette::Disabled, QPalette::Text, QColor(0x80, 0x80, 0x80));
        p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x80, 0x80, 0x80));
        p.setColor(QPalette::Disabled, QPalette::Button, QColor(0x38, 0x38, 0x38));
        p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x80, 0x80, 0x80));
    }
    return p;
}

// Turns the contrast round so that the surface stands out from the page: near-black with white in
// the light mode, light grey with near-black in the dark one.
InverseSurface inverseSurface(ThemeMode mode)
{
    if (mode == ThemeMode::Light)
        return {QColor(0x32, 0x32, 0x32), Qt::white};
    return {QColor(0xE8, 0xE8, 0xE8), QColor(0x21, 0x21, 0x21)};
}

QString styleSheet(ThemeMode mode)
{
    const bool light = mode == ThemeMode::Light;
    // The arrow is an image, which palette() references cannot recolour, so each mode has its own.
    const QString arrowImage = light ? QStringLiteral(":/theme/arrow_drop_down_light.svg")
                                     : QStringLiteral(":/theme/arrow_drop_down_dark.svg");
    // Other tabs: quieter than the current one, still readable (4.5:1) on the window colour.
    const QString otherTab = light ? QStringLiteral("#616161") : QStringLiteral("#BDBDBD");
    // Thicker borders are paid for with padding, so nothing shifts when the state changes: an
    // input has 1 + 7 pixels above its text at rest and 2 + 6 when focused or invalid. A tab
    // likewise has 10 pixels on top and 7 + 3 below, with the line transparent until it is
    // selected. The invalid rule stands after the focus rule and weighs the same, so a field that
    // is both keeps the red border. The error red is fixed and does not follow the mode.
    return QStringLiteral(R"(
QPushButton[role="primary"] {
    background: palette(highlight); color: palette(highlighted-text);
    border: none; border-radius: 6px; padding: 9px 22px; font-weight: 600;
}
QPushButton[role="primary"]:hover { background: palette(link); }
QPushButton[role="primary"]:disabled { background: palette(midlight); color: palette(dark); }
QPushButton[role="text"] {
    background: transparent; color: palette(link); border: none; padding: 6px 10px;
}
QPushButton[role="text"]:hover { text-decoration: underline; }
QLineEdit, QPlainTextEdit, QComboBox {
    border: 1px solid palette(mid); border-radius: 6px; padding: 7px 9px;
    background: palette(base); selection-background-color: palette(highlight);
}
QLineEdit:focus, QPlainTextEdit:focus { border: 2px solid palette(highlight); padding: 6px 8px; }
QLineEdit[invalid="true"] { border: 2px solid #D32F2F; padding: 6px 8px; }
QLabel[role="fieldError"] { color: #D32F2F; font-size: 12px; }
QLabel[role="fieldLabel"] { color: palette(placeholder-text); font-size: 12px; }
QComboBox { padding-right: 32px; }
QComboBox::drop-down {
    subcontrol-origin: padding; subcontrol-position: center right; width: 30px; border: none;
}
QComboBox::down-arrow { image: url(%1); width: 24px; height: 24px; }
QTabBar::tab {
    background: transparent; color: %2; border: none;
    border-bottom: 3px solid transparent; padding: 10px 16px 7px 16px;
}
QTabBar::tab:hover:!selected { color: palette(window-text); }
QTabBar::tab:selected { color: palette(window-text); font-weight: 700; border-bottom: 3px solid palette(link); }
)")
        .arg(arrowImage, otherTab);
}

void apply(ThemeMode mode)
{
    // The name is compared without regard to case, and Fusion is set only when another style is
    // active.
    if (qApp->style()->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) != 0)
        QApplication::setStyle(QStringLiteral("Fusion"));
    const QPalette colours = palette(mode);
    const QString sheet = styleSheet(mode);
    // Applied already (start-up sets the look before the root window asks again): setting it
    // anew would restyle every widget for nothing.
    if (QApplication::palette() == colours && qApp->styleSheet() == sheet)
        return;
    QApplication::setPalette(colours);
    // Re-set so that palette() references in the sheet pick up the new colours.
    qApp->setStyleSheet(sheet);
}

// Lightness runs from 0 to 255 and 128 splits it: the light window colour 0xFA is 250, the dark
// one 0x30 is 48. A widget with a palette of its own is judged by that one. The widget must not be
// null.
bool isDark(const QWidget *widget)
{
    return widget->palette().color(QPalette::Window).lightness() < 128;
}

} // namespace Theme
