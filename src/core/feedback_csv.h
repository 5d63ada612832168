#pragma once

#include "core/json.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>

#include <vector>

class QIODevice;

// Feedback entries as a CSV file that spreadsheet programs open as they are: UTF-8 with a byte
// order mark, RFC 4180 quoting, CRLF line ends, and no cell that a spreadsheet would run as a formula.
namespace FeedbackCsv {

// Byte order mark and the header line "Date,Name,Phone,Table,Food,Service,Comment,Restaurant".
QByteArray header();

// One cell: text beginning with "=", "+", "-", "@", a tab or a carriage return gets a leading "'";
// then text holding a comma, a double quote, CR or LF is quoted, inner quotes doubled.
QByteArray cell(const QString &text);

// The cell texts of one entry, in header order. Date is the local date and time as the card shows
// it ("05 Mar 2024, 08:00 PM"), or the value as sent when it is no readable date; the other
// columns are the values' text forms; a missing or null value is an empty cell.
QStringList fields(const Json &entry);

// One entry as a record ending in CRLF.
QByteArray row(const Json &entry);

// header() and the rows of entries[i] for each i of indices, in that order; indices that are not
// in entries are skipped.
QByteArray document(const Json &entries, const std::vector<int> &indices);

// document() written to out piece by piece, so that memory stays small for any number of entries.
// False when a write fails (the device's errorString() says why).
bool writeDocument(QIODevice &out, const Json &entries, const std::vector<int> &indices);

// Writes document() to the first free name for fileName in folder (" (2)", " (3)"... when taken),
// through a temporary file renamed into place; returns the path written. Throws a Failure: nothing
// is left behind when it does.
QString saveInFolder(
    const QString &folder, const QString &fileName, const Json &entries, const std::vector<int> &indices);

// "feedback_" + day as yyyy-MM-dd + ".csv".
QString fileName(const QDate &day);

} // namespace FeedbackCsv
