#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// The list of tables a sheet of QR cards is made for, as a manager types it:
// "1-20, Patio 1, Patio 2, 30-32". No widgets.
namespace TableList {

// Most tables on one sheet.
inline constexpr int maxTables = 500;

// The tables in the order written, or why the list is refused (tables then empty).
struct Parsed
{
    QStringList tables;
    QString error;
    bool ok() const { return error.isEmpty(); }
};

// Why a single table text is refused (empty when it is taken).
using Refusal = std::function<QString(const QString &table)>;

// Items are separated by commas and trimmed; empty items are skipped. An item "A-B" with whole
// numbers A ≤ B (ASCII digits, spaces around the dash allowed) stands for A, A+1, ..., B, written
// with as many digits as A when A has a leading zero ("01-03" → 01, 02, 03). Any other item is one
// table name. Refused, with a message that quotes the item: no table at all, a range written
// backwards ("20-1") or open ("5-", "-5"), more than maxTables tables, a table that refuse turns
// down, and tables listed more than once (ignoring case; all of them named).
Parsed parse(const QString &text, const Refusal &refuse = {});

// "1 table", "25 tables".
QString countText(qsizetype count);

} // namespace TableList
