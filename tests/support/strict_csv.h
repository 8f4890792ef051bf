#pragma once

// Reading the clipboard CSV exports back as a strict spreadsheet would, so the suites of both
// history exports can show that hostile server texts stay in their own cells and never run.

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace csv_testing {

struct Field {
    QString text;
    bool quoted = false;
};
using Record = QList<Field>;

// RFC 4180 with the exports' line feeds as record ends: a field is either plain (no double
// quote, CR or LF in it) or wrapped in double quotes, inner ones doubled, with CR and LF allowed
// inside; fields are split by commas and every record ends with a line feed. Nothing when the
// text breaks any of that (a quote inside a plain field, text after a closing quote, a quote
// that never closes, a CR outside quotes, a last record without its line feed).
inline std::optional<QList<Record>> read(const QString& text) {
    QList<Record> records;
    Record record;
    const qsizetype n = text.size();
    qsizetype i = 0;
    if (n == 0)
        return records;
    for (;;) {
        Field field;
        if (text[i] == QLatin1Char('"')) {
            field.quoted = true;
            ++i;
            for (;;) {
                if (i >= n)
                    return std::nullopt;
                if (text[i] == QLatin1Char('"')) {
                    if (i + 1 < n && text[i + 1] == QLatin1Char('"')) {
                        field.text += QLatin1Char('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                field.text += text[i++];
            }
        } else {
            while (i < n && text[i] != QLatin1Char(',') && text[i] != QLatin1Char('\n')) {
                if (text[i] == QLatin1Char('"') || text[i] == QLatin1Char('\r'))
                    return std::nullopt;
                field.text += text[i++];
            }
        }
        record.append(field);
        if (i >= n)
            return std::nullopt;
        if (text[i] == QLatin1Char(',')) {
            ++i;
            continue;
        }
        if (text[i] != QLatin1Char('\n'))
            return std::nullopt;
        records.append(record);
        record.clear();
        if (++i == n)
            return records;
    }
}

inline QStringList texts(const Record& record) {
    QStringList out;
    for (const Field& field : record)
        out << field.text;
    return out;
}

// A server text as a ticket, symbol, side or time, and the cell it must read back as.
struct Hostile {
    const char* name;
    QString text;
    QString cell;
};

inline QList<Hostile> hostileTexts() {
    return {
        {"formula", "=1+1", "'=1+1"},
        {"plus", "+1", "'+1"},
        {"minus", "-1", "'-1"},
        {"at", "@SUM(A1)", "'@SUM(A1)"},
        {"leading tab", "\t=1", "'\t=1"},
        {"leading carriage return", "\r=1", "'\r=1"},
        {"tab inside", "EUR\tUSD", "EUR\tUSD"},
        {"comma", "EUR,USD", "EUR,USD"},
        {"quotes", "say \"hi\"", "say \"hi\""},
        {"carriage return", "a\rb", "a\rb"},
        {"line feed", "a\nb", "a\nb"},
        {"CRLF", "a\r\nb", "a\r\nb"},
        {"lone quote", "\"", "\""},
        {"empty", "", ""},
    };
}

// What a spreadsheet pasting the records would get wrong, or empty: a plain field holding TAB,
// CR, LF, a comma or a double quote (in any record), or a cell of the server's texts (the
// `textColumns` of every record after the header) that starts like a formula, quoted or not.
inline QString cellProblem(const QList<Record>& records, const QList<int>& textColumns) {
    static const QString breaking = QStringLiteral("\t\r\n,\"");
    static const QString formula = QStringLiteral("=+-@\t\r");
    for (qsizetype r = 0; r < records.size(); ++r) {
        for (qsizetype c = 0; c < records[r].size(); ++c) {
            const Field& field = records[r][c];
            const QString where = QStringLiteral("record %1, field %2: ").arg(r).arg(c);
            if (!field.quoted)
                for (const QChar ch : field.text)
                    if (breaking.contains(ch))
                        return where + QStringLiteral("plain field holds U+%1")
                                           .arg(ch.unicode(), 4, 16, QLatin1Char('0'));
            if (r > 0 && textColumns.contains(int(c)) && !field.text.isEmpty() &&
                formula.contains(field.text.front()))
                return where + QStringLiteral("starts like a formula");
        }
    }
    return {};
}

// What is wrong with an export of three rows whose middle one holds a hostile text in every
// text column, or empty: the export reads as `header` and three records of its twelve fields,
// the two plain rows alike, every text column of the middle row reads back as `cell`, and no
// cell is one a spreadsheet would run or split (cellProblem).
inline QString hostileExportProblem(const QString& csv, const QString& header, const QString& cell,
                                    const QList<int>& textColumns) {
    const std::optional<QList<Record>> records = read(csv);
    if (!records)
        return QStringLiteral("the export does not read as CSV");
    if (records->size() != 4)
        return QStringLiteral("%1 records").arg(records->size());
    for (const Record& record : *records)
        if (record.size() != 12)
            return QStringLiteral("a record of %1 fields").arg(record.size());
    if (texts(records->at(0)).join(QLatin1Char(',')) != header)
        return QStringLiteral("header: ") + texts(records->at(0)).join(QLatin1Char(','));
    if (texts(records->at(1)) != texts(records->at(3)))
        return QStringLiteral("the plain rows differ");
    for (const int column : textColumns)
        if (records->at(2).at(column).text != cell)
            return QStringLiteral("column %1 reads %2")
                .arg(column)
                .arg(records->at(2).at(column).text);
    return cellProblem(*records, textColumns);
}

} // namespace csv_testing
