// Making a sheet of 100 table QR cards as an A4 PDF, as "Save PDF" does it: every card encoded,
// laid out and drawn, the file written through its temporary name.
//
// ctest runs it once (VORNEX_BENCH_ONCE); run the executable directly (Release build) for real
// figures.

#include "core/qr_payload.h"
#include "screens/qr/qr_sheet_painter.h"
#include "ui/page_output.h"
#include "ui/theme.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QtTest>

class BenchQrSheet : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { Theme::apply(ThemeMode::Light); }
    void hundredCardsToPdf();
};

void BenchQrSheet::hundredCardsToPdf()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    std::vector<QrSheetPainter::Card> cards;
    for (int n = 1; n <= 100; ++n) {
        const QString table = QString::number(n);
        cards.push_back({table,
            QrPayload::tablePayload(QStringLiteral("https://guests.example.com"), QStringLiteral("spice-route-bistro"),
                3, table)});
    }
    const QString path = dir.filePath(QStringLiteral("sheet.pdf"));
    int run = 0;
    QBENCHMARK
    {
        const QString file = path + QString::number(++run);
        QrSheetPainter painter(QStringLiteral("Spice Route Bistro"), QStringLiteral("Indiranagar"), cards);
        auto output = PageOutput::pdf(file, QrSheetPainter::pageLayout(), QStringLiteral("bench"));
        QVERIFY(output->isActive());
        for (int i = 0; i < painter.cardCount(); ++i)
            painter.paintCard(*output, i);
        QVERIFY(output->finish());
    }
    QFileInfo written(path + QString::number(run));
    QVERIFY(written.size() > 10000);
    qInfo("PDF of %lld bytes for 100 cards", qlonglong(written.size()));
    // A copy to look at, when asked for.
    if (const QString keep = qEnvironmentVariable("VORNEX_SHEET_PDF"); !keep.isEmpty())
        QVERIFY((!QFile::exists(keep) || QFile::remove(keep)) && QFile::copy(written.filePath(), keep));
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    BenchQrSheet bench;
    QStringList args = app.arguments();
    if (qEnvironmentVariableIsSet("VORNEX_BENCH_ONCE") && !args.contains(QLatin1String("-iterations")))
        args << QStringLiteral("-iterations") << QStringLiteral("1");
    return QTest::qExec(&bench, args);
}

#include "bench_qr_sheet.moc"
