#pragma once

#include <QColor>
#include <QFont>
#include <QString>

#include <atomic>

class PageOutput;
class QPainter;

// The print style and the page flow that every section of the analytics report paints with.
// Sizes are in points.
namespace ReportSections {

// Print colours: black text on white paper whatever the screen's theme.
inline const QColor ink(0x21, 0x21, 0x21);
inline const QColor softInk(0x55, 0x55, 0x55);
inline const QColor rule(0x75, 0x75, 0x75);
inline const QColor grid(0xCF, 0xCF, 0xCF);
inline const QColor band(0xF2, 0xF2, 0xF2);

inline constexpr double headingHeight = 24;
inline constexpr double sectionGap = 16;
inline constexpr double footerHeight = 22;

// What a section shows in place of a report that failed.
inline const QString notAvailable = QStringLiteral("Not available");

QFont printFont(int size, bool bold = false, bool italic = false);

// Pages, the cursor down the page and the footer of each page.
class Canvas
{
public:
    Canvas(PageOutput &output, QString footer, const std::atomic_bool *stop);

    QPainter &p;
    double y = 0;

    double width() const { return m_width; }
    double bottom() const { return m_height - footerHeight; }
    double room() const { return bottom() - y; }
    int pages() const { return m_pages; }
    bool stopped() const { return m_refused || (m_stop && m_stop->load()); }

    bool newPage();
    // Starts a new page unless height fits below the cursor (or the page is still empty).
    void ensure(double height);
    void heading(const QString &text);
    // A section's start: a gap after what came before, the heading kept with contentHeight.
    void section(const QString &title, double contentHeight);
    void note(const QString &text);

private:
    PageOutput &m_output;
    QString m_footer;
    const std::atomic_bool *m_stop;
    double m_pixelsPerPoint;
    bool m_refused = false;
    double m_width = 0;
    double m_height = 0;
    int m_pages = 0;
};

} // namespace ReportSections
