#pragma once

#include "core/table_list.h"
#include "ui/modal_overlay.h"

#include <QTimer>

#include <memory>

class PageOutput;
class QLabel;
class QPagedPaintDevice;
class QProgressBar;
class QPushButton;
class QrSheetPainter;
class TextField;

// The in-window dialog over the QR screen that makes the cards of many tables of one outlet at
// once: a list of tables with ranges, saved as an A4 PDF in the Downloads folder or handed to the
// system print dialog. The sheet is drawn one card per turn of the event loop, so the window
// stays responsive and "Cancel" stops it; a cancelled or failed PDF leaves no file behind.
class QrSheetDialog : public ModalOverlay
{
    Q_OBJECT
public:
    // What the cards are made of: the same values the single card takes from the screen.
    struct Source
    {
        QString frontendUrl;
        QString slug;
        QString restaurantName;
        qint64 outletId = 0;
        QString outletName;
    };

    QrSheetDialog(QWidget *screen, Source source);
    ~QrSheetDialog() override;

    bool isMaking() const { return m_output != nullptr; }
    // The payload of the single card for table, which each card of the sheet encodes.
    QString payloadFor(const QString &table) const;

private:
    enum class Target { Pdf, Printer };

    TableList::Parsed parsed() const;
    bool validTables();
    void onTablesEdited();
    void savePdf();
    void print();
    void printTo(QPagedPaintDevice *printer);
    void start(std::unique_ptr<PageOutput> output, Target target, const QStringList &tables);
    void step();
    void finish();
    void cancelSheet();
    void stop();
    void refresh();
    void updateCount();
    void say(const QString &text);

    Source m_source;
    TextField *m_tables;
    QLabel *m_count;
    QWidget *m_progressRow;
    QLabel *m_progressLabel;
    QProgressBar *m_progress;
    QPushButton *m_cancelSheet;
    QPushButton *m_close;
    QPushButton *m_print;
    QPushButton *m_save;

    bool m_showErrors = false;
    Target m_target = Target::Pdf;
    QString m_path;
    int m_next = 0;
    QTimer m_stepTimer;
    std::shared_ptr<QPagedPaintDevice> m_printer;
    std::unique_ptr<QrSheetPainter> m_painter;
    std::unique_ptr<PageOutput> m_output;
};
