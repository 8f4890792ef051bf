// Renders every built screen into PNG files, at the desktop and the phone size, in the dark and
// the light theme, so that the pages can be looked at without a display. The files land in
// $BRENVOX_GALLERY_DIR (set by CTest to the build folder's gallery/) or a temporary folder.

#include "app/app_theme.h"
#include "app/main_screen.h"
#include "app/splash_screen.h"
#include "platform/preferences.h"
#include "platform/secure_storage.h"
#include "screens/auth/desktop_login_screen.h"
#include "screens/auth/forgot_password_screen.h"
#include "screens/auth/login_screen.h"
#include "screens/auth/register_screen.h"
#include "screens/chart/chart_screen.h"
#include "screens/desktop/chart/chart_menus.h"
#include "screens/desktop/chart/chart_settings_panel.h"
#include "screens/desktop/chart/colour_picker.h"
#include "screens/desktop/chart/indicator_config_store.h"
#include "screens/desktop/chart/indicator_settings_dialog.h"
#include "screens/history/history_screen.h"
#include "screens/profile/profile_screen.h"
#include "screens/trades/trades_screen.h"
#include "state/provider_scope.h"
#include "support/painted_texts.h"
#include "support/suite_registry.h"
#include "support/test_support.h"
#include "support/text_fit.h"
#include "widgets/custom_title_bar.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

#include <functional>
#include <optional>

namespace gallery_suite {

namespace {

// Bit flags, so that a screen can name either window or the two together (both is 1 | 2 = 3);
// render_data() tests them with & to decide which rows a screen gets.
enum Sizes { desktop = 1, phone = 2, both = desktop | phone };

// The rows in screens() fill this by position, so a new member belongs at the end, with a default.
// To reach a later flag a row has to write the earlier ones too: forgot_password_ar passes false
// for dimmed to set arabic.
struct Screen {
    const char* name;
    Sizes sizes;
    // Called once per picture, after render() has set the theme, the provider scope and the
    // direction. It returns a new widget without a parent, which the caller then owns.
    std::function<QWidget*()> make;
    // A dialog over a dimming barrier hides the page background the render check looks for.
    bool dimmed = false;
    // In Arabic under the application-wide direction, as the running terminal shows it.
    bool arabic = false;
};

// A bare page with one of the chart window's dialogs open over it.
QWidget* withDialog(const std::function<void(QWidget*)>& open) {
    // Made without a parent: render() owns it, directly or through the desktop frame. The dialog
    // opens while the page is still hidden and gets its final size later, when the window is
    // resized and shown.
    auto* page = new QWidget;
    open(page);
    return page;
}

// One row per screen; later screens add theirs here.
const std::vector<Screen>& screens() {
    // Built at the first call and kept for the whole run, so an index into it stays valid. The
    // test data carries that index rather than the row, and render() looks the screen up again
    // with it.
    static const std::vector<Screen> rows{
        {"splash", both, [] { return new SplashScreen; }},
        {"desktop_login", desktop, [] { return new DesktopLoginScreen; }},
        {"login", phone, [] { return new LoginScreen; }},
        {"register", phone, [] { return new RegisterScreen; }},
        {"forgot_password", phone, [] { return new ForgotPasswordScreen; }},
        {"forgot_password_ar", phone, [] { return new ForgotPasswordScreen; }, false, true},
        {"main", both, [] { return new MainScreen; }},
        {"chart", phone, [] { return new ChartScreen(QStringLiteral("EURUSD")); }},
        {"trades", phone, [] { return new TradesScreen; }},
        {"history", phone, [] { return new HistoryScreen; }},
        {"profile", phone, [] { return new ProfileScreen; }},
        {"chart_drawing_tools_menu", desktop,
         [] {
             return withDialog([](QWidget* p) {
                 chart::DrawingToolsMenu::open(p, chart::DrawingTool::rectangle, {}, {});
             });
         },
         true},
        {"chart_type_menu", desktop,
         [] {
             return withDialog(
                 [](QWidget* p) { chart::ChartTypeMenu::open(p, chart::ChartType::candles, {}); });
         },
         true},
        {"chart_indicators_menu", desktop,
         [] {
             return withDialog([](QWidget* p) {
                 // The predicate compares enumerator values, so it answers true for bb and the
                 // kinds declared before it, and false for those declared after it.
                 chart::IndicatorsMenu::open(
                     p, {[] { return chart::defaultIndicatorConfigs(); },
                         [](chart::IndicatorKind k) { return k <= chart::IndicatorKind::bb; },
                         {},
                         {}});
             });
         },
         true},
        {"chart_indicator_settings", desktop,
         [] {
             return withDialog([](QWidget* p) {
                 chart::IndicatorSettingsDialog::open(
                     p, chart::defaultIndicatorConfig(chart::IndicatorKind::adx), {});
             });
         },
         true},
        {"chart_settings_panel", desktop,
         [] { return withDialog([](QWidget* p) { chart::ChartSettingsPanel::open(p); }); }, true},
        {"chart_colour_picker", desktop,
         [] {
             return withDialog([](QWidget* p) {
                 // The number is read as red, green and blue bytes, FF, 6B and 6B, giving an
                 // opaque colour of 255, 107, 107.
                 chart::ColorPickerDialog::open(p, QColor(0xFF6B6B), "Background", {});
             });
         },
         true},
    };
    return rows;
}

QString galleryDir() {
    QString dir = qEnvironmentVariable("BRENVOX_GALLERY_DIR");
    // An unset variable and one set to nothing both read as empty, so either leads to the
    // temporary folder.
    if (dir.isEmpty())
        dir = QDir::temp().filePath(QStringLiteral("brenvox-gallery"));
    // Creates missing parent folders as well and accepts a folder that is already there. The
    // result is not looked at here; a folder that can't be written to shows up when render() saves
    // its picture.
    QDir().mkpath(dir);
    return dir;
}

// The desktop window: the title bar above the page, as the application root stacks them.
QWidget* desktopFrame(QWidget* page) {
    // Adding the page to the layout makes the frame its parent, so deleting the frame deletes the
    // page and the title bar too. The stretch of 1 gives the page the height the title bar leaves.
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
    // The check the pictures go through finds a text that is cut, and only such a text.
    void textFitCheck() {
        QWidget root;
        root.resize(400, 200);
        const QString text = QStringLiteral("Settings — update available");
        auto* cut = new QLabel(text, &root);
        cut->setObjectName("cut");
        cut->setGeometry(0, 0, 60, 24);
        auto* whole = new QLabel(text, &root);
        whole->setGeometry(0, 30, 380, 24);
        auto* elided = new QLabel(&root);
        elided->setGeometry(0, 60, 60, 24);
        // The text is shortened before the label gets it, so what the label holds already fits its
        // 60 pixels and must not be reported, although the full text would not fit.
        elided->setText(elided->fontMetrics().elidedText(text, Qt::ElideRight, 60));
        auto* wrapped = new QLabel(text, &root);
        wrapped->setWordWrap(true);
        wrapped->setGeometry(0, 90, 120, 80);
        // This one is cut in height: at 70 pixels wide the text wraps to several lines, and 16
        // pixels hold about one.
        auto* shortLines = new QLabel(text, &root);
        shortLines->setObjectName("shortLines");
        shortLines->setWordWrap(true);
        shortLines->setGeometry(200, 0, 70, 16);
        // The & marks the shortcut letter and is not painted, which is why the report is expected
        // to read "Reset layout".
        auto* narrowButton = new QPushButton(QStringLiteral("Reset &layout"), &root);
        narrowButton->setObjectName("narrowButton");
        narrowButton->setGeometry(200, 40, 40, 30);
        auto* hidden = new QLabel(text, &root);
        // Ten pixels are far too few for this text, so a check that also looked at hidden widgets
        // would report a fourth entry. An explicit hide() stays in force when the parent is shown.
        hidden->setGeometry(200, 80, 10, 20);
        hidden->hide();
        root.show();
        QVERIFY(QTest::qWaitForWindowExposed(&root));

        const QStringList found = testing::clippedTexts(&root);
        // Compared first because a failed QCOMPARE leaves the function, so the indexing below
        // never runs past the list. The entries are expected in the order the labels and the
        // button were created.
        QCOMPARE(found.size(), 3);
        QVERIFY(found[0].startsWith("cut \"Settings — update available\" needs"));
        QVERIFY(found[1].startsWith("shortLines "));
        QVERIFY(found[2].startsWith("narrowButton \"Reset layout\""));
        QVERIFY(
            testing::clippedTexts(&root, testing::leavingOut({"cut", "shortLines", "narrowButton"}))
                .isEmpty());
    }

    // Qt Test runs this before the other slots, wherever it is declared. Test mode comes first so
    // that paths asked of QStandardPaths from here on lead to test folders instead of the user's
    // own.
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        platform::Preferences::resetInstance();
        platform::Preferences::instance().clear();
        platform::SecureStorage::installInMemory();
        AppTheme::installStyle();
    }

    // A screen gets three rows for the desktop (dark, light and the small dark one) and two for
    // the phone. Splash, marked both, therefore gives five pictures, desktop_login three and login
    // two.
    void render_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("onDesktop");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QSize>("size");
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
                    // The row's name also becomes the picture's file name, so two rows with the
                    // same name would overwrite each other's file. The values must follow the
                    // order and types of the columns above.
                    QTest::newRow(qPrintable(name))
                        << i << onDesktop << dark
                        << (onDesktop ? QSize(1440, 900) : QSize(390, 844));
                }
                // The desktop pages again in the smallest window the terminal allows.
                if (onDesktop)
                    QTest::newRow(qPrintable(QStringLiteral("%1_desktop_1280_dark").arg(s.name)))
                        << i << true << true << QSize(1280, 720);
            }
        }
    }

    void render() {
        QFETCH(int, row);
        QFETCH(bool, onDesktop);
        QFETCH(bool, dark);
        QFETCH(QSize, size);
        AppTheme::instance().apply(dark ? AppTheme::darkTheme() : AppTheme::lightTheme());
        // Declared before the window so that it is destroyed after it: locals go in reverse order,
        // and the page is gone before the scope it was built under.
        state::ProviderScope scope;
        // Set before the page exists and kept until it is gone, as the terminal does.
        std::optional<testing::ArabicPages> arabicPages;
        if (screens()[row].arabic)
            arabicPages.emplace();
        QWidget* page = screens()[row].make();
        std::unique_ptr<QWidget> window(onDesktop ? desktopFrame(page) : page);
        window->resize(size);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        testing::drainEvents(5);
        const QImage image = window->grab().toImage();
        // grab() gives device pixels, so this holds at a pixel ratio of 1. The probe points below
        // rely on the two sizes being the same.
        QCOMPARE(image.size(), window->size());
        const QString file =
            QDir(galleryDir()).filePath(QString::fromLatin1(QTest::currentDataTag()) + ".png");
        // Saved before the text and background checks, so a page that fails one of them still
        // leaves its picture to look at.
        QVERIFY2(image.save(file), qPrintable(file));
        const QStringList clipped = testing::clippedTexts(window.get());
        QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(u'\n')));
        QVERIFY(!screens()[row].arabic || testing::readsRight(window.get()));
        if (screens()[row].dimmed)
            return;
        // The page background of the theme shows somewhere below the title bar.
        const QColor expected = AppColors::current().pageBackground;
        // One matching point is enough, since a page may cover the others with its own content.
        // For a 390 x 844 picture they are (195, 842), (1, 422), (388, 422) and (161, 422).
        const QList<QPoint> probes{{image.width() / 2, image.height() - 2},
                                   {1, image.height() / 2},
                                   {image.width() - 2, image.height() / 2},
                                   // The desktop workspace's, beside the rail's resize line.
                                   {161, image.height() / 2}};
        QVERIFY(std::any_of(probes.begin(), probes.end(), [&](const QPoint& p) {
            // Comparing rgb() values sets plain 8-bit channels side by side; comparing QColor
            // objects would also take in how each colour is stored.
            return image.pixelColor(p).rgb() == expected.rgb();
        }));
    }
};

BRENVOX_TEST_MAIN(TestGallery)

} // namespace gallery_suite

#include "tst_gallery.moc"
