/*
 * Encodes one text as a CSV cell in two passes: the first decides on the guard and the quotes, the
 * second copies with inner quotes doubled.
 */
#include "services/csv_field.h"

namespace csv {

namespace {

bool startsLikeFormula(QStringView text) {
    if (text.isEmpty())
        return false;
    switch (text.front().unicode()) {
    case u'=':
    case u'+':
    case u'-':
    case u'@':
    case u'\t':
    case u'\r':
        return true;
    default:
        return false;
    }
}

bool breaksTheCell(QChar c) {
    switch (c.unicode()) {
    case u',':
    case u'"':
    case u'\t':
    case u'\r':
    case u'\n':
        return true;
    default:
        return false;
    }
}

} // namespace

QString textField(const QString& text) {
    const bool guard = startsLikeFormula(text);
    bool quote = false;
    for (const QChar c : text) {
        if (breaksTheCell(c)) {
            quote = true;
            break;
        }
    }
    if (!guard && !quote)
        return text;
    QString field;
    // Room for both outer quotes, the apostrophe and one doubled quote; further ones make the
    // string grow.
    field.reserve(text.size() + 4);
    if (quote)
        field += QLatin1Char('"');
    // The apostrophe goes inside the quotes, so it leads the cell's content: =A1,"x" becomes
    // "'=A1,""x""".
    if (guard)
        field += QLatin1Char('\'');
    for (const QChar c : text) {
        if (c == QLatin1Char('"'))
            field += QLatin1Char('"');
        field += c;
    }
    if (quote)
        field += QLatin1Char('"');
    return field;
}

} // namespace csv
