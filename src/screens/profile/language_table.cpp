#include "screens/profile/language_table.h"

#include <QGlyphRun>
#include <QHash>
#include <QTextLayout>

namespace language_picker {

const std::vector<Row>& rows() {
    // The Uzbek name is written with a plain apostrophe, its region with U+02BB: the name has to
    // match the locale table character for character.
    static const std::vector<Row> table{
        {QStringLiteral("en"), QStringLiteral("English"), QStringLiteral("Global"),
         QStringLiteral("GB")},
        {QStringLiteral("es"), QStringLiteral("Español"), QStringLiteral("España"),
         QStringLiteral("ES")},
        {QStringLiteral("fr"), QStringLiteral("Français"), QStringLiteral("France"),
         QStringLiteral("FR")},
        {QStringLiteral("ar"), QStringLiteral("العربية"), QStringLiteral("العربية"),
         QStringLiteral("SA")},
        {QStringLiteral("fa"), QStringLiteral("فارسی"), QStringLiteral("ایران"),
         QStringLiteral("IR")},
        {QStringLiteral("hi"), QStringLiteral("हिन्दी"), QStringLiteral("भारत"),
         QStringLiteral("IN")},
        {QStringLiteral("id"), QStringLiteral("Indonesia"), QStringLiteral("Indonesia"),
         QStringLiteral("ID")},
        {QStringLiteral("ja"), QStringLiteral("日本語"), QStringLiteral("日本"),
         QStringLiteral("JP")},
        {QStringLiteral("ko"), QStringLiteral("한국어"), QStringLiteral("대한민국"),
         QStringLiteral("KR")},
        {QStringLiteral("pt"), QStringLiteral("Português"), QStringLiteral("Brasil"),
         QStringLiteral("BR")},
        {QStringLiteral("th"), QStringLiteral("ไทย"), QStringLiteral("ประเทศไทย"),
         QStringLiteral("TH")},
        {QStringLiteral("vi"), QStringLiteral("Tiếng Việt"), QStringLiteral("Việt Nam"),
         QStringLiteral("VN")},
        {QStringLiteral("zh"), QStringLiteral("中文"), QStringLiteral("中国"),
         QStringLiteral("CN")},
        {QStringLiteral("uz"), QStringLiteral("O'zbek"), QStringLiteral("O\u02BBzbekiston"),
         QStringLiteral("UZ")},
        {QStringLiteral("ru"), QStringLiteral("Русский"), QStringLiteral("Россия"),
         QStringLiteral("RU")},
    };
    return table;
}

QString badgeName(const QString& code) {
    for (const Row& row : rows()) {
        if (row.code == code)
            return row.nativeName;
    }
    return QStringLiteral("English");
}

bool isEndAligned(const QString& code) {
    return code == QLatin1String("ar") || code == QLatin1String("fa");
}

QString flagEmoji(const QString& letters) {
    QString flag;
    for (QChar letter : letters) {
        const char32_t indicator = U'\U0001F1E6' + char32_t(letter.toUpper().unicode() - 'A');
        flag += QString::fromUcs4(&indicator, 1);
    }
    return flag;
}

bool canDrawFlag(const QString& letters, const QFont& font) {
    // Fonts do not come and go while the program runs; each flag is shaped once per family.
    static QHash<QString, bool> known;
    const QString key = font.family() + QLatin1Char('/') + letters;
    if (const auto it = known.constFind(key); it != known.constEnd())
        return *it;
    QTextLayout layout(flagEmoji(letters), font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    // A font with the flag joins the pair into one glyph; without one, font fallback ends in
    // two glyphs, or in the missing glyph (index 0).
    int glyphs = 0;
    bool missing = false;
    for (const QGlyphRun& run : layout.glyphRuns()) {
        for (quint32 index : run.glyphIndexes()) {
            ++glyphs;
            missing = missing || index == 0;
        }
    }
    const bool drawable = glyphs == 1 && !missing;
    known.insert(key, drawable);
    return drawable;
}

} // namespace language_picker
