// The language picker at the phone size inside the application root, with input events: the
// choice applies at once and mirrors the pages, the page closes with the chosen name, the back
// arrow and the current language change nothing.

#include "app/app_theme.h"
#include "app/my_app.h"
#include "app/navigator.h"
#include "app/translations.h"
#include "platform/preferences.h"
#include "platform/secure_storage.h"
#include "providers/locale_provider.h"
#include "screens/profile/language_screen.h"
#include "screens/profile/language_table.h"
#include "state/poll_clock.h"
#include "state/provider_scope.h"
#include "support/session_fixture.h"
#include "support/suite_registry.h"
#include "support/test_support.h"
#include "support/widget_helpers.h"

#include <QLabel>
#include <QtTest>

#include <memory>

namespace language_screen_suite {

using platform::Preferences;
using testing::child;

class TestLanguageScreen : public QObject {
    Q_OBJECT

    std::unique_ptr<state::ProviderScope> scope;
    std::unique_ptr<state::ManualPollClock> clock;
    std::unique_ptr<MyApp> app;
    QPointer<LanguageScreen> page;
    std::optional<std::optional<QString>> result; // set once the page has closed

    // The application root at the phone size, signed out, with the picker pushed over it.
    void open(const std::optional<QString>& storedName = std::nullopt) {
        if (storedName)
            Preferences::instance().setString("app_language", *storedName);
        app = std::make_unique<MyApp>();
        app->resize(390, 844);
        app->show();
        QVERIFY(QTest::qWaitForWindowExposed(app.get()));
        const QString code = language::codeForName(storedName.value_or("English")).value_or("en");
        QTRY_COMPARE(locale(), code);
        page = new LanguageScreen;
        connect(page, &LanguageScreen::closedWith, this,
                [this](std::optional<QString> name) { result = name; });
        app->navigator()->push(page);
        testing::drainEvents();
    }

    QString locale() { return scope->read(localeProvider); }
    void tap(const QString& code) { QTest::mouseClick(page->row(code), Qt::LeftButton); }
    QString badge() { return child<QLabel>(page, "languageBadge")->text(); }
    QStringList marked() {
        QStringList codes;
        for (const auto& row : language_picker::rows()) {
            if (page->row(row.code)->isCurrent())
                codes << row.code;
        }
        return codes;
    }

    // The side of its label that the text of the row's name and region is drawn at ("left" or
    // "right", judged by where the ink lies across the label), name first.
    static QString inkSide(QWidget* row) {
        QStringList sides;
        for (const char* name : {"languageName", "languageRegion"}) {
            QLabel* label = row->findChild<QLabel*>(name);
            const QImage image = label->grab().toImage();
            const QRgb background = image.pixel(0, 0);
            int first = image.width();
            int last = -1;
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    if (image.pixel(x, y) != background) {
                        first = qMin(first, x);
                        last = qMax(last, x);
                    }
                }
            }
            if (last < 0)
                return "no ink";
            sides << ((first + last) / 2 < image.width() / 2 ? "left" : "right");
        }
        return sides.join(',');
    }

private slots:
    void initTestCase() { testing::prepareWidgetSuite(); }

    void init() {
        testing::resetPreferences();
        platform::SecureStorage::installInMemory();
        clock = std::make_unique<state::ManualPollClock>();
        state::PollClock::setCurrent(clock.get());
        scope = std::make_unique<state::ProviderScope>();
        result.reset();
    }

    void cleanup() {
        app.reset();
        testing::drainEvents();
        scope.reset();
        state::PollClock::setCurrent(nullptr);
        clock.reset();
        i18n::setLanguage("en");
    }

    // The rows in the table's order with their own names and regions; the current one marked,
    // the badge naming it; Arabic and Persian set at the end side in either direction.
    void rowsAndCurrentLanguage() {
        open(QStringLiteral("Español"));
        QCOMPARE(badge(), QString("Español"));
        QCOMPARE(marked(), QStringList{"es"});
        QCOMPARE(page->row("es")->nativeName(), QString("Español"));
        const QStringList texts = testing::visibleTexts(page->row("uz"));
        QVERIFY2(texts.contains("O'zbek") && texts.contains(QString::fromUtf8("Oʻzbekiston")),
                 qPrintable(texts.join('|')));
        // Rows follow the table from the top down.
        int lastY = -1;
        for (const auto& row : language_picker::rows()) {
            const int y = page->row(row.code)->mapTo(page, QPoint(0, 0)).y();
            QVERIFY(y > lastY);
            lastY = y;
        }
        // Arabic and Persian names and regions stand at the end side, here the right.
        for (const char* code : {"ar", "fa"})
            QVERIFY2(inkSide(page->row(code)) == "right,right", code);
        for (const char* code : {"en", "ja", "uz"})
            QVERIFY2(inkSide(page->row(code)) == "left,left", code);
        // No empty boxes: where no font draws the flag, the tile shows its two letters.
        for (const auto& row : language_picker::rows()) {
            const QString flag = page->row(row.code)->flagText();
            QVERIFY(flag == row.flagLetters ||
                    (flag == language_picker::flagEmoji(row.flagLetters) &&
                     language_picker::canDrawFlag(row.flagLetters, AppTheme::font(22))));
        }
    }

    // Arabic applies at once: the code, the mirrored pages, the stored name, and the page closes
    // with that name.
    void choosingArabic() {
        open();
        QCOMPARE(app->navigator()->layoutDirection(), Qt::LeftToRight);
        tap("ar");
        QCOMPARE(locale(), QString("ar"));
        QCOMPARE(result, std::optional<std::optional<QString>>(QString("العربية")));
        QCOMPARE(Preferences::instance().getString("app_language"),
                 std::optional<QString>("العربية"));
        QTRY_VERIFY(!page);
        QCOMPARE(app->navigator()->layoutDirection(), Qt::RightToLeft);
        QCOMPARE(app->navigator()->depth(), 1);

        // Opened again, the picker is mirrored and marks Arabic; its Arabic rows still stand
        // at the end side, now the left.
        page = new LanguageScreen;
        app->navigator()->push(page);
        testing::drainEvents();
        QCOMPARE(page->layoutDirection(), Qt::RightToLeft);
        QCOMPARE(marked(), QStringList{"ar"});
        QCOMPARE(badge(), QString("العربية"));
        QCOMPARE(inkSide(page->row("ar")), QString("left,left"));
        QCOMPARE(inkSide(page->row("fa")), QString("left,left"));
        QCOMPARE(inkSide(page->row("en")), QString("right,right"));
        QVERIFY(child<QWidget>(page, "backButton")->mapTo(page, QPoint(0, 0)).x() >
                page->width() / 2);
    }

    // The current language closes the page with its name and changes nothing else; a second
    // tap while the page goes sends nothing more.
    void choosingTheCurrentLanguage() {
        open(QStringLiteral("O'zbek"));
        QCOMPARE(locale(), QString("uz"));
        int changes = 0;
        scope->listen(localeProvider, this, [&](const QString&) { ++changes; });
        tap("uz");
        if (page)
            tap("ru");
        QCOMPARE(result, std::optional<std::optional<QString>>(QString("O'zbek")));
        QTRY_VERIFY(!page);
        QCOMPARE(locale(), QString("uz"));
        QCOMPARE(changes, 0);
        QCOMPARE(Preferences::instance().getString("app_language"),
                 std::optional<QString>("O'zbek"));
    }

    // The back arrow closes without a result and changes nothing.
    void backArrow() {
        open();
        QTest::mouseClick(child<QAbstractButton>(page, "backButton"), Qt::LeftButton);
        QCOMPARE(result, std::optional<std::optional<QString>>(std::optional<QString>()));
        QTRY_VERIFY(!page);
        QCOMPARE(locale(), QString("en"));
        QVERIFY(!Preferences::instance().contains("app_language"));
    }

    // A code outside the table: the badge reads English and no row is marked.
    void unknownCurrentCode() {
        open();
        scope->notifier(localeProvider).setState("xx");
        testing::drainEvents();
        QCOMPARE(badge(), QString("English"));
        QCOMPARE(marked(), QStringList());
        scope->notifier(localeProvider).setState("ko");
        testing::drainEvents();
        QCOMPARE(badge(), QString("한국어"));
        QCOMPARE(marked(), QStringList{"ko"});
    }
};

BRENVOX_TEST_MAIN(TestLanguageScreen)

} // namespace language_screen_suite

#include "tst_language_screen.moc"
