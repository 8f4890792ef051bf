// Text lookup by key: the compiled tables, the fall-back language -> English -> key, switching
// languages, and the shape of the translation files the tables are compiled from.

#include "app/translations.h"
#include "support/suite_registry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QSet>
#include <QTest>
#include <QWidget>
#include <QXmlStreamReader>

namespace translations_suite {

namespace {

// English has to stay first: filesAgreeWithEnglish_data() skips it with mid(1). A code added here
// needs its own .ts file and compiled table, or the tests that run per language fail.
const QStringList kLanguages = {"en", "es", "fr", "ar", "fa", "hi", "id", "ja",
                                "ko", "pt", "th", "vi", "zh", "uz", "ru"};
// The update notice is written only in these languages; the others show it in English.
const QStringList kUpdateLanguages = {"en", "es", "ar", "fa"};
// filesAgreeWithEnglish() takes these keys out of the expected list for languages outside
// kUpdateLanguages, so such a file fails if it holds even one of them. The English file must have
// them all, as the fall-back takes its text from there.
const QSet<QString> kUpdateKeys = {"update_available", "update_required", "update_body",
                                   "update_now", "update_later"};

struct TsEntry {
    QString text;
    bool unfinished = false;
};

// One .ts file read back: its declared language, contexts and entries in file order.
struct TsFile {
    QString language;
    QStringList contexts;
    // Keeps file order and repeats, which the map below can't: it sorts by key and holds one entry
    // per key. The order is needed to compare a file with the English one.
    QStringList keys;
    QMap<QString, TsEntry> entries;
    QStringList duplicates;
    // Empty after a complete read. The tests check it before anything else, because a file that
    // can't be opened otherwise looks like one without entries.
    QString error;
};

// The source folder is a string literal set by the build and joined to "/translations" at compile
// time, so the files are read from the source tree. For "fr" the name is brenvox_fr.ts.
QString tsPath(const QString& code) {
    const QString dir = QStringLiteral(BRENVOX_SOURCE_DIR "/translations");
    return QDir(dir).filePath(QStringLiteral("brenvox_%1.ts").arg(code));
}

// Walks the XML once and pairs texts by position: a source text is remembered until the
// translation element after it arrives, and that one files the entry under it. Elements it doesn't
// know are passed over, though their children are still visited.
TsFile readTs(const QString& path) {
    TsFile ts;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ts.error = QStringLiteral("cannot open ") + path;
        return ts;
    }
    QXmlStreamReader xml(&file);
    QString source;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const auto name = xml.name();
        if (name == QLatin1String("TS")) {
            ts.language = xml.attributes().value("language").toString();
        } else if (name == QLatin1String("name")) {
            ts.contexts << xml.readElementText();
        } else if (name == QLatin1String("source")) {
            source = xml.readElementText();
        } else if (name == QLatin1String("translation")) {
            TsEntry entry;
            // The attribute must be read before the text: readElementText() moves the reader on to
            // the closing tag, where the attributes of the opening one are no longer available.
            entry.unfinished = xml.attributes().value("type") == QLatin1String("unfinished");
            entry.text = xml.readElementText();
            // Looked up before the insert below, which replaces an earlier entry. With a key given
            // twice, keys lists it twice, duplicates once, and entries holds the later text.
            if (ts.entries.contains(source))
                ts.duplicates << source;
            ts.keys << source;
            ts.entries.insert(source, entry);
        }
    }
    // Malformed XML also ends the loop above, since atEnd() turns true on an error. Without this
    // check a file broken halfway would pass for a short one.
    if (xml.hasError())
        ts.error = xml.errorString();
    return ts;
}

// A widget that counts the language-change events pages rebuild their texts on.
class LanguageChangeCounter : public QWidget {
public:
    int count = 0;

protected:
    // Counts the event and still hands it to QWidget, which does its own work on it and passes it
    // on to child widgets.
    void changeEvent(QEvent* event) override {
        if (event->type() == QEvent::LanguageChange)
            ++count;
        QWidget::changeEvent(event);
    }
};

} // namespace

class TranslationsTest : public QObject {
    Q_OBJECT

private slots:
    // Has to see the language before anything sets it, so it can't be an ordinary test: cleanup()
    // chooses English after each of those and would hide a wrong starting language.
    void initTestCase() {
        // Before any language is chosen the texts are English.
        QCOMPARE(i18n::currentLanguage(), QStringLiteral("en"));
        QCOMPARE(i18n::tr("markets"), QStringLiteral("Markets"));
    }

    // Runs after each test and each data row, also after a failed one, so a language left behind
    // by an early return doesn't reach the next.
    void cleanup() { i18n::setLanguage("en"); }

    void lookup_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        QTest::newRow("japanese") << "ja"
                                  << "markets" << QStringLiteral("マーケット");
        QTest::newRow("uzbek") << "uz"
                               << "markets"
                               << "Bozorlar";
        QTest::newRow("english") << "en"
                                 << "update_now"
                                 << "Update Now";
        QTest::newRow("update notice in spanish") << "es"
                                                  << "update_now"
                                                  << "Actualizar ahora";
        QTest::newRow("update notice missing in french falls back to english") << "fr"
                                                                               << "update_now"
                                                                               << "Update Now";
        QTest::newRow("update notice missing in japanese falls back to english")
            << "ja"
            << "update_body"
            << "A new version of Brenvox is available. Update now for the latest features and "
               "fixes.";
        QTest::newRow("unknown key shows the key") << "en"
                                                   << "save"
                                                   << "save";
        QTest::newRow("unknown key in another language shows the key") << "ru"
                                                                       << "save"
                                                                       << "save";
        // The blanks belong to the text: " and " is put between two others, and a table that
        // trimmed it would run the words together.
        QTest::newRow("joined text keeps its spaces") << "en"
                                                      << "and"
                                                      << " and ";
        // XML writes the character as an entity, so this row shows that it comes back as a single
        // plain &.
        QTest::newRow("text with an ampersand") << "en"
                                                << "wallet_assets"
                                                << "Wallet & Assets";
    }

    void lookup() {
        QFETCH(QString, code);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        i18n::setLanguage(code);
        QCOMPARE(i18n::currentLanguage(), code);
        QCOMPARE(i18n::tr(key), expected);
        // The same key through the overload for C strings. The temporary byte array lives until
        // the comparison is done, so the pointer stays valid.
        QCOMPARE(i18n::tr(key.toUtf8().constData()), expected);
    }

    // Spanish is set first so that a table left installed would show: "markets" would then not
    // come out in English. The unknown code is still recorded as the current language although
    // setLanguage() returns false.
    void languageWithoutTableShowsEnglish() {
        QVERIFY(i18n::setLanguage("es"));
        // Must stand before the call that warns. It also makes the test fail if this exact message
        // never comes.
        QTest::ignoreMessage(QtWarningMsg,
                             "[translations] no table for language xx - showing English");
        QVERIFY(!i18n::setLanguage("xx"));
        QCOMPARE(i18n::currentLanguage(), QStringLiteral("xx"));
        // English, not what the previous language said.
        QCOMPARE(i18n::tr("markets"), QStringLiteral("Markets"));
    }

    void switchingDropsThePreviousLanguage() {
        i18n::setLanguage("es");
        QCOMPARE(i18n::tr("update_now"), QStringLiteral("Actualizar ahora"));
        i18n::setLanguage("fr");
        // French has no text for this key, so a Spanish table still installed beneath it would
        // answer "Actualizar ahora" here. Getting English shows that the old table was removed and
        // not just covered.
        QCOMPARE(i18n::tr("update_now"), QStringLiteral("Update Now"));
        QCOMPARE(i18n::tr("markets"), QStringLiteral("Marchés"));
        i18n::setLanguage("en");
        QCOMPARE(i18n::tr("markets"), QStringLiteral("Markets"));
    }

    // Asks Qt's own translate() instead of i18n::tr(), so it covers code that looks texts up
    // through the application. The context must be "brenvox", the one the files declare.
    void applicationLookupFallsBackTheSameWay() {
        // Created before the switch, because the event goes to the top-level widgets that exist at
        // that moment; it need not be shown.
        LanguageChangeCounter page;
        i18n::setLanguage("fr");
        // Qt posts the event to the widgets instead of delivering it at once, so the count stays
        // at zero until the queue is processed.
        QCoreApplication::processEvents();
        QVERIFY(page.count > 0);
        QCOMPARE(QCoreApplication::translate("brenvox", "markets"), QStringLiteral("Marchés"));
        QCOMPARE(QCoreApplication::translate("brenvox", "update_now"),
                 QStringLiteral("Update Now"));
        QCOMPARE(QCoreApplication::translate("brenvox", "save"), QStringLiteral("save"));
        i18n::setLanguage("en");
        QCOMPARE(QCoreApplication::translate("brenvox", "markets"), QStringLiteral("Markets"));
    }

    // Every entry of every file reaches the program unchanged: nothing dropped or altered on
    // the way through lrelease and the resources.
    void compiledTablesMatchTheirFiles_data() {
        QTest::addColumn<QString>("code");
        for (const QString& code : kLanguages)
            QTest::newRow(qPrintable(code)) << code;
    }

    void compiledTablesMatchTheirFiles() {
        QFETCH(QString, code);
        const TsFile ts = readTs(tsPath(code));
        QVERIFY2(ts.error.isEmpty(), qPrintable(ts.error));
        // A false result would mean that no table was found. The lookups would then fall back to
        // English, so this stops the test with the real cause first.
        QVERIFY(i18n::setLanguage(code));
        for (const QString& key : ts.keys)
            QCOMPARE(i18n::tr(key), ts.entries.value(key).text);
    }

    // Each language holds the English keys (all of them, or all but the update notice), each
    // with a finished, non-empty text whose leading and trailing blanks match the English one,
    // since those texts are joined with others.
    void filesAgreeWithEnglish_data() {
        QTest::addColumn<QString>("code");
        for (const QString& code : kLanguages.mid(1))
            QTest::newRow(qPrintable(code)) << code;
    }

    void filesAgreeWithEnglish() {
        QFETCH(QString, code);
        const TsFile english = readTs(tsPath("en"));
        const TsFile ts = readTs(tsPath(code));
        QVERIFY2(english.error.isEmpty(), qPrintable(english.error));
        QVERIFY2(ts.error.isEmpty(), qPrintable(ts.error));
        QCOMPARE(ts.language, code);
        QCOMPARE(ts.contexts, QStringList{"brenvox"});
        QCOMPARE(ts.duplicates, QStringList());

        QStringList expectedKeys = english.keys;
        if (!kUpdateLanguages.contains(code))
            expectedKeys.removeIf([](const QString& key) { return kUpdateKeys.contains(key); });
        // Compares order as well as content. A French file has to list the English keys in the
        // English order with the five update keys left out; a missing, extra or moved key fails
        // here.
        QCOMPARE(ts.keys, expectedKeys);

        // Turns the two ends of a text into a comparable mark: " and " gives 1|1 and "Markets"
        // gives 0|0. It notes whether a space is there, not how many.
        auto edges = [](const QString& s) {
            return QStringLiteral("%1|%2").arg(s.startsWith(' ')).arg(s.endsWith(' '));
        };
        for (const QString& key : ts.keys) {
            const TsEntry entry = ts.entries.value(key);
            const QString englishText = english.entries.value(key).text;
            QVERIFY2(!entry.unfinished, qPrintable(key));
            // Trimmed first, so a text made up of blanks counts as empty too.
            QVERIFY2(!entry.text.trimmed().isEmpty(), qPrintable(key));
            QVERIFY2(edges(entry.text) == edges(englishText), qPrintable(key));
        }
    }

    // The other files are measured against the English one, which is left out of that comparison,
    // so its own language, duplicates and unfinished or empty texts are checked here.
    void englishFileIsComplete() {
        const TsFile english = readTs(tsPath("en"));
        QVERIFY2(english.error.isEmpty(), qPrintable(english.error));
        QCOMPARE(english.language, QStringLiteral("en"));
        QCOMPARE(english.duplicates, QStringList());
        for (const QString& key : kUpdateKeys)
            QVERIFY2(english.entries.contains(key), qPrintable(key));
        for (const QString& key : english.keys) {
            QVERIFY2(!english.entries.value(key).unfinished, qPrintable(key));
            QVERIFY2(!english.entries.value(key).text.isEmpty(), qPrintable(key));
        }
    }
};

BRENVOX_TEST_MAIN(TranslationsTest)

} // namespace translations_suite

#include "tst_translations.moc"
