// The JSON string writer both ordered writers use: byte for byte what Qt's own JSON writer
// produces, and read back by Qt's parser as the very text that was written.

#include "services/json_util.h"
#include "support/suite_registry.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

namespace json_strings_suite {

namespace {

QByteArray written(const QString& text) {
    QByteArray out;
    json::appendString(out, text);
    return out;
}

QString readBack(const QByteArray& encoded) {
    return QJsonDocument::fromJson("[" + encoded + "]").array().at(0).toString();
}

QString units(std::initializer_list<char16_t> codes) {
    QString text;
    for (char16_t code : codes)
        text.append(QChar(code));
    return text;
}

} // namespace

class TestJsonStrings : public QObject {
    Q_OBJECT

private slots:
    void everyCodeUnitIsWrittenAsQtWritesIt() {
        for (uint code = 0; code <= 0xFFFF; ++code) {
            const QString text = units({char16_t(code)});
            const QByteArray expected = json::encodeValue(QJsonValue(text));
            if (written(text) != expected)
                QFAIL(qPrintable(QStringLiteral("U+%1").arg(code, 4, 16, QLatin1Char('0'))));
        }
    }

    void textsReadBackUnchanged_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString();
        QTest::newRow("quotes, backslash and controls")
            << QStringLiteral("a\"b\\c\n\r\t\b\f\x01\x1f");
        QTest::newRow("two- and three-byte forms") << QStringLiteral("caf\u00e9 \u20ac \u4e2d");
        QTest::newRow("surrogate pair") << QString::fromUcs4(U"x\U0001F600y");
        QTest::newRow("lone high half") << units({u'a', 0xD83D, u'b'});
        QTest::newRow("lone low half at the end") << units({u'a', 0xDE00});
        QTest::newRow("halves in the wrong order") << units({0xDE00, 0xD83D});
    }
    void textsReadBackUnchanged() {
        QFETCH(QString, text);
        const QByteArray encoded = written(text);
        QCOMPARE(encoded, json::encodeValue(QJsonValue(text)));
        QCOMPARE(readBack(encoded), text);
        // The ordered writer writes keys and values the same way.
        QCOMPARE(json::OrderedJson().add(text, text).toJson(), "{" + encoded + ":" + encoded + "}");
    }
};

BRENVOX_TEST_MAIN(TestJsonStrings)

} // namespace json_strings_suite

#include "tst_json_strings.moc"
