#include "app/app_theme.h"
#include "app/my_app.h"
#include "platform/preferences.h"
#include "platform/system_appearance.h"
#include "providers/theme_provider.h"
#include "support/suite_registry.h"
#include "support/test_support.h"

#include <QtTest>

namespace theme_suite {

using platform::Preferences;

namespace {
const QColor darkPage = QColor::fromRgba(0xFF050505);
const QColor lightPage = QColor::fromRgba(0xFFF2F3F5);

// Waits until the theme in force has settled (load and animation done). A fixed wait is not
// enough on a loaded machine, where the animation's frames come late: the checks that follow
// wait for the colour they expect.
void settle() {
    testing::drainEvents();
    QTest::qWait(MyApp::themeAnimationMs + 100);
}

// The longest a theme switch may take on a busy machine.
constexpr int switchLimitMs = 10000;

// An animation clock the test moves by hand, so that the frames of an animation do not depend
// on how busy the machine is.
class SteppedAnimationClock : public QAnimationDriver {
public:
    SteppedAnimationClock() { install(); }
    ~SteppedAnimationClock() override { uninstall(); }

    qint64 elapsed() const override { return now_; }
    void step(int ms) {
        now_ += ms;
        advance();
    }

private:
    qint64 now_ = 0;
};
} // namespace

class TestTheme : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        AppTheme::installStyle();
    }

    void init() {
        Preferences::resetInstance();
        Preferences::instance().clear();
        platform::SystemAppearance::instance().setOverride(std::nullopt);
        AppTheme::instance().apply(AppTheme::darkTheme());
    }

    void lerpInterpolatesEverySlot() {
        const AppColors& dark = AppColors::dark();
        const AppColors& light = AppColors::light();
        QCOMPARE(dark.lerp(&light, 0.5).pageBackground, QColor::fromRgba(0xFF7B7C7D));
        QCOMPARE(dark.lerp(&light, 0.0), dark);
        QCOMPARE(dark.lerp(&light, 1.0), light);
        QCOMPARE(light.lerp(nullptr, 0.7), light);
    }

    void storedAppearanceSelectsTheTheme_data() {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<bool>("systemDark");
        QTest::addColumn<QColor>("page");

        QTest::newRow("absent") << QVariant() << false << darkPage;
        QTest::newRow("always dark") << QVariant("Always Dark") << false << darkPage;
        QTest::newRow("always light") << QVariant("Always Light") << true << lightPage;
        QTest::newRow("letter case differs") << QVariant("always light") << false << darkPage;
        QTest::newRow("unknown text") << QVariant("Sepia") << false << darkPage;
        QTest::newRow("not a text") << QVariant(true) << false << darkPage;
        QTest::newRow("device settings, system light")
            << QVariant("Device Settings") << false << lightPage;
        QTest::newRow("device settings, system dark")
            << QVariant("Device Settings") << true << darkPage;
    }

    void storedAppearanceSelectsTheTheme() {
        QFETCH(QVariant, stored);
        QFETCH(bool, systemDark);
        QFETCH(QColor, page);
        if (stored.typeId() == QMetaType::QString)
            Preferences::instance().setString("app_appearance", stored.toString());
        else if (stored.isValid())
            Preferences::instance().setBool("app_appearance", stored.toBool());
        platform::SystemAppearance::instance().setOverride(systemDark);

        state::ProviderScope scope;
        MyApp root;
        root.resize(800, 600);
        root.show();
        // The first frames are dark whatever is stored.
        QCOMPARE(AppColors::current().pageBackground, darkPage);

        settle();
        QTRY_COMPARE_WITH_TIMEOUT(AppColors::current().pageBackground, page, switchLimitMs);
        QCOMPARE(AppColors::isDark(), page == darkPage);
        // Every widget paints with the theme: a page's palette carries it.
        QWidget page2(&root);
        page2.ensurePolished();
        QCOMPARE(page2.palette().color(QPalette::Window), page);
    }

    void setThemeWritesBeforeTheStateChanges() {
        state::ProviderScope scope;
        scope.read(themeProvider);
        testing::drainEvents();
        std::optional<QString> storedWhenAnnounced;
        QObject owner;
        scope.listen(themeProvider, &owner, [&](ThemeMode) {
            storedWhenAnnounced = Preferences::instance().getString("app_appearance");
        });
        QVERIFY(scope.notifier(themeProvider).setTheme("Always Light"));
        QCOMPARE(scope.read(themeProvider), ThemeMode::light);
        QCOMPARE(storedWhenAnnounced.value_or("<none>"), QStringLiteral("Always Light"));
    }

    void failedWriteKeepsTheMode() {
        // A folder where the store's file should be makes every write fail.
        Preferences::resetInstance();
        const QString file = platform::configDir() + "/preferences.json";
        QFile::remove(file);
        QVERIFY(QDir().mkpath(file));
        state::ProviderScope scope;
        scope.read(themeProvider);
        testing::drainEvents();
        QVERIFY(!scope.notifier(themeProvider).setTheme("Always Light"));
        QCOMPARE(scope.read(themeProvider), ThemeMode::dark);
        Preferences::resetInstance();
        QVERIFY(QDir(file).removeRecursively());
    }

    // A switch passes through the colours between the two sets in 200 ms.
    void switchIsAnimated() {
        state::ProviderScope scope;
        MyApp root;
        root.show();
        settle();
        QTRY_COMPARE_WITH_TIMEOUT(AppColors::current().pageBackground, darkPage, switchLimitMs);
        QList<QColor> seen;
        connect(&AppTheme::instance(), &AppTheme::changed, &root,
                [&] { seen << AppColors::current().pageBackground; });
        // A frame late by more than the whole animation would skip every colour in between.
        SteppedAnimationClock clock;
        QVERIFY(scope.notifier(themeProvider).setTheme("Always Light"));
        testing::drainEvents();
        for (int ms = 20; ms < MyApp::themeAnimationMs; ms += 20) {
            clock.step(20);
            QVERIFY2(AppColors::current().pageBackground != lightPage,
                     qPrintable(QString::number(ms)));
        }
        clock.step(40);
        QCOMPARE(AppColors::current().pageBackground, lightPage);
        const bool passedBetween = std::any_of(seen.begin(), seen.end(), [](const QColor& c) {
            return c != darkPage && c != lightPage && c.red() > darkPage.red() &&
                   c.red() < lightPage.red();
        });
        QVERIFY(passedBetween);
        QVERIFY(!AppColors::isDark());
    }

    void deviceSettingsFollowsThePlatformPalette() {
        auto& appearance = platform::SystemAppearance::instance();
        state::ProviderScope scope;
        MyApp root;
        root.show();
        QVERIFY(scope.notifier(themeProvider).setTheme("Device Settings"));
        settle();
        // The offscreen platform's palette is light.
        QVERIFY(!appearance.prefersDark());
        QTRY_COMPARE_WITH_TIMEOUT(AppColors::current().pageBackground, lightPage, switchLimitMs);

        // A dark platform palette arrives: announced, followed, and the theme's own palette
        // stays on the widgets.
        QSignalSpy changed(&appearance, &platform::SystemAppearance::changed);
        QPalette darkPlatform;
        darkPlatform.setColor(QPalette::Window, QColor(30, 30, 30));
        QApplication::setPalette(darkPlatform);
        QCOMPARE(changed.count(), 1);
        settle();
        QTRY_COMPARE_WITH_TIMEOUT(AppColors::current().pageBackground, darkPage, switchLimitMs);
        QWidget page(&root);
        page.ensurePolished();
        QCOMPARE(page.palette().color(QPalette::Window), darkPage);
        QApplication::setPalette(QPalette(QColor(239, 239, 239)));
        settle();
        QTRY_COMPARE_WITH_TIMEOUT(AppColors::current().pageBackground, lightPage, switchLimitMs);
    }
};

BRENVOX_TEST_MAIN(TestTheme)

} // namespace theme_suite

#include "tst_theme.moc"
