/*
 * Turns feedback entries into CSV bytes, in memory or straight to a file. fields() picks an
 * entry's eight texts, cell() guards and quotes each one, and appendRow() joins them into a record
 * that row(), document() and writeDocument() all share, so their output agrees byte for byte.
 * saveInFolder() picks a free name, streams the rows through writeDocument() into a temporary file
 * and commits it last, turning each failure into an exception.
 */
#include "core/feedback_csv.h"

#include "core/export_files.h"
#include "core/feedback_format.h"
#include "core/qr_files.h"

#include <QSaveFile>

namespace FeedbackCsv {

namespace {

// Rows are handed to the device in pieces of about this size.
constexpr qsizetype chunkBytes = 256 * 1024;

QString valueText(const Json &value)
{
    return value.is_null() ? QString() : JsonText::textForm(value);
}

QString dateCell(const Json &createdAt)
{
    if (createdAt.is_string()) {
        if (const auto moment = FeedbackFormat::parseIsoDateTime(JsonText::toQString(createdAt)))
            return FeedbackFormat::dateText(*moment);
    }
    // Not a date the card can show: what was sent is kept rather than dropped.
    return valueText(createdAt);
}

void appendRow(QByteArray &out, const Json &entry)
{
    const QStringList texts = fields(entry);
    for (qsizetype i = 0; i < texts.size(); ++i) {
        if (i > 0)
            out += ',';
        out += cell(texts[i]);
    }
    out += "\r\n";
}

bool inRange(const Json &entries, int index)
{
    // Entries that are not an array have no valid index, so a document made from them is the
    // header alone. The sign is tested before the cast, which would turn -1 into a huge number.
    return entries.is_array() && index >= 0 && std::size_t(index) < entries.size();
}

} // namespace

QByteArray header()
{
    // The literal is split after the byte order mark on purpose: joined, the "D" of "Date" would
    // be read as one more hex digit of \xBF.
    return QByteArrayLiteral("\xEF\xBB\xBF"
                             "Date,Name,Phone,Table,Food,Service,Comment,Restaurant\r\n");
}

QByteArray cell(const QString &text)
{
    QString value = text;
    if (!value.isEmpty()) {
        const QChar first = value.front();
        if (first == u'=' || first == u'+' || first == u'-' || first == u'@' || first == u'\t' || first == u'\r')
            value.prepend(u'\'');
    }
    // Tested after the apostrophe is added, so that it lands inside the quotes: =A1,B1 becomes
    // "'=A1,B1".
    const bool quoted = value.contains(u',') || value.contains(u'"') || value.contains(u'\r') || value.contains(u'\n');
    if (!quoted)
        return value.toUtf8();
    value.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return '"' + value.toUtf8() + '"';
}

QStringList fields(const Json &entry)
{
    using JsonText::member;
    // The order must match the column names in header(); nothing else ties the two together.
    return {
        dateCell(member(entry, "created_at")),
        valueText(member(entry, "customer_name")),
        valueText(member(entry, "customer_phone")),
        valueText(member(entry, "table_number")),
        valueText(member(entry, "food_rating")),
        valueText(member(entry, "service_rating")),
        valueText(member(entry, "comment")),
        valueText(member(entry, "restaurant_name")),
    };
}

QByteArray row(const Json &entry)
{
    QByteArray out;
    appendRow(out, entry);
    return out;
}

QByteArray document(const Json &entries, const std::vector<int> &indices)
{
    QByteArray out = header();
    for (const int index : indices) {
        if (inRange(entries, index))
            appendRow(out, entries[std::size_t(index)]);
    }
    return out;
}

bool writeDocument(QIODevice &out, const Json &entries, const std::vector<int> &indices)
{
    QByteArray chunk = header();
    chunk.reserve(chunkBytes + 4096);
    const auto flush = [&] {
        // A short write counts as a failure too, as does the -1 of an error.
        const bool written = out.write(chunk) == chunk.size();
        chunk.clear();
        return written;
    };
    for (const int index : indices) {
        if (!inRange(entries, index))
            continue;
        appendRow(chunk, entries[std::size_t(index)]);
        if (chunk.size() >= chunkBytes && !flush())
            return false;
    }
    // Writes the rest below chunkBytes; with no valid index this is where the header goes out.
    return flush();
}

QString saveInFolder(
    const QString &folder, const QString &fileName, const Json &entries, const std::vector<int> &indices)
{
    const QString path = ExportFiles::freePathIn(folder, fileName);
    // QSaveFile writes beside the target and renames on commit; a failed or cancelled write
    // removes the temporary file, and an existing file is never replaced.
    QSaveFile file(path);
    // Without a temporary file open() must fail: writing into the target directly could leave half
    // a document there.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly))
        throw QrFiles::FileSystemException(QStringLiteral("Cannot open file"), path, file.errorString());
    if (!writeDocument(file, entries, indices)) {
        // Read before cancelling, while it still describes the failed write.
        const QString reason = file.errorString();
        file.cancelWriting();
        throw QrFiles::FileSystemException(QStringLiteral("Cannot write file"), path, reason);
    }
    // The document appears under its final name only here, so a failed rename has to be reported
    // like a failed write.
    if (!file.commit())
        throw QrFiles::FileSystemException(QStringLiteral("Cannot write file"), path, file.errorString());
    return path;
}

QString fileName(const QDate &day)
{
    // 5 March 2024 gives feedback_2024-03-05.csv.
    return QStringLiteral("feedback_") + day.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(".csv");
}

} // namespace FeedbackCsv
