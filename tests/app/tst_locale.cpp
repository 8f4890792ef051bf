/*
 * Checks how the language name kept under "app_language" turns into a language code, and how
 * choosing a language stores its name. Each test starts from an emptied Preferences and builds its
 * own ProviderScope. The first read of localeProvider answers "en", and the stored name takes
 * effect only once drainEvents() has run.
 */
#include "platform/preferences.h"
#include "providers/locale_provider.h"
#include "support/suite_registry.h"
#include "support/test_support.h"

#include <QtTest>

namespace locale_suite {

using platform::Preferences;

class TestLocale : public QObject {
    Q_OBJECT
private slots:
    // Runs once before the first init(), so QStandardPaths already points to test locations when a
    // store is emptied.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void init() {
        Preferences::resetInstance();
        Preferences::instance().clear();
    }

    void storedNameGivesTheCode_data() {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("code");
        QTest::newRow("absent") << QVariant() << "en";
        QTest::newRow("Arabic") << QVariant("العربية") << "ar";
        QTest::newRow("Uzbek") << QVariant("O'zbek") << "uz";
        QTest::newRow("Vietnamese") << QVariant("Tiếng Việt") << "vi";
        // The lookup goes by the language's own name: the code "ja" matches none and falls back to
        // "en".
        QTest::newRow("a code instead of a name") << QVariant("ja") << "en";
        QTest::newRow("outside the table") << QVariant("Klingon") << "en";
    }

    void storedNameGivesTheCode() {
        QFETCH(QVariant, stored);
        QFETCH(QString, code);
        // An invalid QVariant leaves the key absent, which differs from storing an empty string.
        if (stored.isValid())
            Preferences::instance().setString("app_language", stored.toString());
        state::ProviderScope scope;
        // English until the store has been read.
        QCOMPARE(scope.read(localeProvider), QStringLiteral("en"));
        testing::drainEvents();
        QCOMPARE(scope.read(localeProvider), code);
        // An unknown stored name is left as it was.
        if (stored.isValid())
            QCOMPARE(Preferences::instance().getString("app_language").value(), stored.toString());
    }

    void setLanguageChangesTheStateBeforeStoringTheName() {
        state::ProviderScope scope;
        scope.read(localeProvider);
        // Lets the first load finish before listening, so it cannot be mistaken for the change
        // setLanguage makes.
        testing::drainEvents();
        std::optional<QString> storedWhenAnnounced;
        QObject owner;
        scope.listen(localeProvider, &owner, [&](const QString&) {
            storedWhenAnnounced = Preferences::instance().getString("app_language");
        });
        QVERIFY(scope.notifier(localeProvider).setLanguage("فارسی"));
        QCOMPARE(scope.read(localeProvider), QStringLiteral("fa"));
        QVERIFY(!storedWhenAnnounced.has_value());
        QCOMPARE(Preferences::instance().getString("app_language").value(),
                 QStringLiteral("فارسی"));
        QVERIFY(language::isRtl(scope.read(localeProvider)));
        QVERIFY(!language::isRtl("en"));
        QVERIFY(!language::isRtl("ur"));
    }
};

BRENVOX_TEST_MAIN(TestLocale)

} // namespace locale_suite

#include "tst_locale.moc"
