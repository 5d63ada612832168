#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace testsupport {

// A strict RFC 4180 reader, independent of the console's writer: records end in CRLF (the last
// one may not), a field is either plain (no quote, comma, CR or LF) or quoted with inner quotes
// doubled. Anything else (a stray quote, text after a closing quote, a bare CR or LF outside
// quotes, records of different widths, bytes that are not UTF-8) gives nothing. The bytes must
// not start with a byte order mark; strip it first.
inline std::optional<std::vector<QStringList>> readCsv(const QByteArray &bytes)
{
    const QString text = QString::fromUtf8(bytes);
    if (text.toUtf8() != bytes)
        return std::nullopt;
    std::vector<QStringList> records;
    QStringList record;
    QString field;
    qsizetype i = 0;
    const qsizetype n = text.size();
    if (n == 0)
        return records;
    while (true) {
        field.clear();
        if (i < n && text[i] == u'"') {
            ++i;
            while (true) {
                if (i >= n)
                    return std::nullopt; // unterminated quote
                if (text[i] == u'"') {
                    if (i + 1 < n && text[i + 1] == u'"') {
                        field += u'"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                field += text[i++];
            }
        } else {
            while (i < n && text[i] != u',' && text[i] != u'\r' && text[i] != u'\n') {
                if (text[i] == u'"')
                    return std::nullopt;
                field += text[i++];
            }
        }
        record << field;
        if (i >= n) {
            records.push_back(record);
            break;
        }
        if (text[i] == u',') {
            ++i;
            continue;
        }
        if (text[i] != u'\r' || i + 1 >= n || text[i + 1] != u'\n')
            return std::nullopt;
        i += 2;
        records.push_back(record);
        record.clear();
        if (i >= n)
            break;
    }
    for (const QStringList &r : records) {
        if (r.size() != records.front().size())
            return std::nullopt;
    }
    return records;
}

// The bytes without a leading UTF-8 byte order mark, or nothing when there is none.
inline std::optional<QByteArray> withoutBom(const QByteArray &bytes)
{
    static const QByteArray bom("\xEF\xBB\xBF");
    if (!bytes.startsWith(bom))
        return std::nullopt;
    return bytes.mid(bom.size());
}

} // namespace testsupport
