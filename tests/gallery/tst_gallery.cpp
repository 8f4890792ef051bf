// Renders every built screen into PNG files, at the desktop and the phone size, in the dark and
// the light theme, so that the pages can be looked at without a display. The files land in
// $BRENVOX_GALLERY_DIR (set by CTest to the build folder's gallery/) or a temporary folder.

#include "app/app_theme.h"
#include "app/main_screen.h"
#include "app/splash_screen.h"
#include "app/translations.h"
#include "platform/preferences.h"
#include "platform/secure_storage.h"
#include "screens/auth/forgot_password_screen.h"
#include "screens/auth/login_screen.h"
#include "screens/auth/register_screen.h"
#include "screens/chart/chart_screen.h"
#include "screens/desktop/desktop_login_screen.h"
#include "screens/history/history_screen.h"
#include "screens/profile/profile_screen.h"
#include "screens/trades/trades_screen.h"
#include "state/provider_scope.h"
#include "support/test_support.h"
#include "widgets/custom_title_bar.h"

#include <QVBoxLayout>
#include <QtTest>

#include <functional>

namespace {

enum Sizes { desktop = 1, phone = 2, both = desktop | phone };

struct Screen {
    const char* name;
    Sizes sizes;
    std::function<QWidget*()> make;
};

// One row per screen; later screens add theirs here.
const std::vector<Screen>& screens() {
    static const std::vector<Screen> rows{
        {"splash", both, [] { return new SplashScreen; }},
        {"desktop_login", desktop, [] { return new DesktopLoginScreen; }},
        {"login", phone, [] { return new LoginScreen; }},
        {"register", phone, [] { return new RegisterScreen; }},
        {"forgot_password", phone, [] { return new ForgotPasswordScreen; }},
        {"forgot_password_ar", phone,
         [] {
             // Arabic and mirrored, as the application root shows it; English again afterwards.
             i18n::setLanguage(QStringLiteral("ar"));
             auto* page = new ForgotPasswordScreen;
             page->setLayoutDirection(Qt::RightToLeft);
             QObject::connect(page, &QObject::destroyed,
                              [] { i18n::setLanguage(QStringLiteral("en")); });
             return page;
         }},
        {"main", both, [] { return new MainScreen; }},
        {"chart", phone, [] { return new ChartScreen(QStringLiteral("EURUSD")); }},
        {"trades", phone, [] { return new TradesScreen; }},
        {"history", phone, [] { return new HistoryScreen; }},
        {"profile", phone, [] { return new ProfileScreen; }},
    };
    return rows;
}

QString galleryDir() {
    QString dir = qEnvironmentVariable("BRENVOX_GALLERY_DIR");
    if (dir.isEmpty())
        dir = QDir::temp().filePath(QStringLiteral("brenvox-gallery"));
    QDir().mkpath(dir);
    return dir;
}

// The desktop window: the title bar above the page, as the application root stacks them.
QWidget* desktopFrame(QWidget* page) {
    auto* frame = new QWidget;
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new CustomTitleBar(frame));
    column->addWidget(page, 1);
    return frame;
}

} // namespace

class TestGallery : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        platform::Preferences::resetInstance();
        platform::Preferences::instance().clear();
        platform::SecureStorage::installInMemory();
        AppTheme::installStyle();
    }

    void render_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("onDesktop");
        QTest::addColumn<bool>("dark");
        for (int i = 0; i < int(screens().size()); ++i) {
            const Screen& s = screens()[i];
            for (bool onDesktop : {true, false}) {
                if (!(s.sizes & (onDesktop ? desktop : phone)))
                    continue;
                for (bool dark : {true, false}) {
                    const QString name =
                        QStringLiteral("%1_%2_%3")
                            .arg(QString::fromLatin1(s.name), onDesktop ? "desktop" : "phone",
                                 dark ? "dark" : "light");
                    QTest::newRow(qPrintable(name)) << i << onDesktop << dark;
                }
            }
        }
    }

    void render() {
        QFETCH(int, row);
        QFETCH(bool, onDesktop);
        QFETCH(bool, dark);
        AppTheme::instance().apply(dark ? AppTheme::darkTheme() : AppTheme::lightTheme());
        state::ProviderScope scope;
        QWidget* page = screens()[row].make();
        std::unique_ptr<QWidget> window(onDesktop ? desktopFrame(page) : page);
        window->resize(onDesktop ? QSize(1440, 900) : QSize(390, 844));
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        testing::drainEvents(5);
        const QImage image = window->grab().toImage();
        QCOMPARE(image.size(), window->size());
        const QString file =
            QDir(galleryDir()).filePath(QString::fromLatin1(QTest::currentDataTag()) + ".png");
        QVERIFY2(image.save(file), qPrintable(file));
        // The page background of the theme shows somewhere below the title bar.
        const QColor expected = AppColors::current().pageBackground;
        const QList<QPoint> probes{{image.width() / 2, image.height() - 2},
                                   {1, image.height() / 2},
                                   {image.width() - 2, image.height() / 2}};
        QVERIFY(std::any_of(probes.begin(), probes.end(), [&](const QPoint& p) {
            return image.pixelColor(p).rgb() == expected.rgb();
        }));
    }
};

QTEST_MAIN(TestGallery)
#include "tst_gallery.moc"
