// Renders the terminal in Arabic, mirrored as the application sets it for a right-to-left
// language, into $BRENVOX_GALLERY_DIR: the desktop workspace with an open position under the
// title bar, the order ticket, the desktop sign-in page, and at the phone size the wallet, the
// password page, the settings page, the sign-in and registration pages, the profile tab with its
// tab bar, the chart tab and a trade card's chart, each dark and light; and the chart's position
// dialog over the workspace, its partial close open. None of them cuts a label or button text,
// and each reads as painted: every text in its place, signs with their amounts.

#include "app/main_screen.h"
#include "app/navigator.h"
#include "app/phone_tab_bar.h"
#include "app/translations.h"
#include "desktop/shell/workspace_fixture.h"
#include "providers/desktop_selected_account.h"
#include "providers/desktop_trading_streams.h"
#include "screens/auth/desktop_login_screen.h"
#include "screens/auth/login_screen.h"
#include "screens/auth/register_screen.h"
#include "screens/chart/chart_screen.h"
#include "screens/desktop/chart/chart_trading_kit.h"
#include "screens/desktop/chart/position_edit_dialog.h"
#include "screens/desktop/ticket/desktop_buy_sell_panel.h"
#include "screens/profile/change_password_screen.h"
#include "screens/profile/profile_screen.h"
#include "screens/profile/settings_screen.h"
#include "screens/wallet/wallet_screen.h"
#include "services/api_service.h"
#include "support/painted_texts.h"
#include "support/suite_registry.h"
#include "support/text_fit.h"
#include "support/widget_helpers.h"
#include "widgets/custom_title_bar.h"
#include "widgets/segmented_tabs.h"

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QSet>
#include <QVBoxLayout>
#include <QtTest>

namespace arabic_gallery_suite {

using namespace workspace_testing;

namespace {

// Paints what a test gives it, as a page's painter would.
class Painted : public QWidget {
public:
    std::function<void(QPainter&)> paint;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        paint(p);
    }
};

} // namespace

class TestArabicGallery : public QObject {
    Q_OBJECT

    WorkspaceFixture f;

    void arabic(bool dark) {
        AppTheme::instance().apply(dark ? AppTheme::darkTheme() : AppTheme::lightTheme());
        i18n::setLanguage(QStringLiteral("ar"));
        QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    }
    // A fresh session in Arabic, the chart in the case's theme, trading on the standard account;
    // that account's id, 0 when the sign-in failed.
    qint64 arabicWorkspace(bool dark) {
        if (!f.freshSignedIn())
            return 0;
        arabic(dark);
        f.scope->notifier(chart::chartSettingsProvider)
            .setTheme(dark ? chart::ChartTheme::dark : chart::ChartTheme::light);
        const qint64 account = f.accountId("STANDARD");
        f.scope->notifier(desktopSelectedAccountProvider).set(account);
        return account;
    }
    static QString file() {
        return testing::galleryPath(QString::fromLatin1(QTest::currentDataTag()) + ".png");
    }

private slots:
    void initTestCase() { QVERIFY(f.startSignedIn(77)); }

    // The check the Arabic pictures go through finds a sign painted apart from its amount,
    // texts over each other and a text out of its widget, each only where it is.
    void paintedTextCheck_data() {
        QTest::addColumn<int>("draw");
        QTest::addColumn<QString>("fault");
        QTest::newRow("amount as one run") << 0 << QString();
        QTest::newRow("amount in the page's order") << 1 << "sign apart";
        QTest::newRow("percentage in the page's order") << 2 << "sign apart";
        QTest::newRow("texts over each other") << 3 << "over";
        QTest::newRow("text past its widget") << 4 << "outside";
        QTest::newRow("texts side by side, a date") << 5 << QString();
    }
    void paintedTextCheck() {
        QFETCH(int, draw);
        QFETCH(QString, fault);
        testing::ArabicPages arabic;
        QWidget root;
        root.resize(300, 120);
        auto* painted = new Painted;
        painted->setParent(&root);
        painted->setGeometry(20, 30, 200, 40);
        painted->paint = [draw](QPainter& p) {
            const QRect box(0, 0, 200, 40);
            switch (draw) {
            case 0:
                p.drawText(box, Qt::AlignCenter | Qt::TextForceLeftToRight, "+$1.55");
                break;
            case 1:
                p.drawText(box, Qt::AlignCenter, "-$1.95");
                break;
            case 2:
                p.drawText(box, Qt::AlignCenter, "+0.51%");
                break;
            case 3:
                p.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, "Close All");
                p.drawText(box.adjusted(20, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, "trades");
                break;
            case 4:
                p.drawText(QRect(150, 0, 200, 40), Qt::AlignLeft | Qt::AlignVCenter, "EURUSD");
                break;
            default:
                p.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, "EURUSD");
                p.drawText(box, Qt::AlignRight | Qt::AlignVCenter, "2026-12-17");
                break;
            }
        };
        root.show();
        QVERIFY(QTest::qWaitForWindowExposed(&root));
        const QStringList faults = testing::paintedTextFaults(&root);
        if (fault.isEmpty()) {
            QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
        } else {
            QCOMPARE(faults.size(), 1);
            QVERIFY2(faults[0].contains(fault), qPrintable(faults[0]));
        }
    }
    void cleanup() {
        i18n::setLanguage(QStringLiteral("en"));
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
        AppTheme::instance().apply(AppTheme::darkTheme());
        testing::drainEvents();
        f.finish();
    }
    void cleanupTestCase() { f.stop(); }

    static void rows(const char* name) {
        QTest::addColumn<bool>("dark");
        QTest::newRow(qPrintable(QStringLiteral("%1_arabic_dark").arg(QLatin1String(name))))
            << true;
        QTest::newRow(qPrintable(QStringLiteral("%1_arabic_light").arg(QLatin1String(name))))
            << false;
    }

    void workspace_data() { rows("workspace"); }
    void workspace() {
        QFETCH(bool, dark);
        const qint64 account = arabicWorkspace(dark);
        QVERIFY(account > 0);
        QVERIFY(testing::await(ApiService::instance().openTrade(account, "EURUSD", "BUY", 0.10,
                                                                std::nullopt, std::nullopt)));

        auto* frame = new QWidget;
        auto* column = new QVBoxLayout(frame);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        column->addWidget(new CustomTitleBar(frame));
        auto* shell = new DesktopShell(frame);
        column->addWidget(shell, 1);
        Host host(frame, QSize(1440, 900));
        DesktopChartScreen* chart = shell->chartWindow(shell->selectedSymbol());
        QVERIFY(chart);
        QTRY_VERIFY_WITH_TIMEOUT(!chart->canvas()->state().candles.isEmpty(), 10000);
        QVERIFY(f.feedUntil([chart] { return chart->canvas()->state().liveBid > 0; }));
        QLabel* total = shell->findChild<QLabel*>("totalPnl");
        QVERIFY(total);
        QTRY_VERIFY_WITH_TIMEOUT(total->isVisible(), 10000);
        testing::drainEvents(5);
        QVERIFY2(host.window->grab().toImage().save(file()), qPrintable(file()));
        // Mirrored, no label or button text is cut off either.
        const QStringList clipped = testing::clippedTexts(host.window.get());
        QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(u'\n')));
        QVERIFY(testing::readsRight(host.window.get()));
    }

    void ticket_data() { rows("ticket"); }
    void ticket() {
        QFETCH(bool, dark);
        QVERIFY(f.freshSignedIn());
        arabic(dark);
        auto* panel = new DesktopBuySellPanel(QStringLiteral("EURUSD"));
        Host host(panel, QSize(340, 760));
        QTRY_VERIFY(!panel->isLoadingAccounts());
        QVERIFY(f.feedUntil([panel] { return panel->buyButton()->isEnabled(); }));
        QVERIFY(testing::saveWhenSettled(host.window.get(), file()));
        const QStringList clipped = testing::clippedTexts(host.window.get());
        QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(u'\n')));
        QVERIFY(testing::readsRight(host.window.get()));
    }

    // The chart's position dialog, opened from a position's menu with half the position chosen
    // to close: each label stands apart from its value, before it in reading order, and the
    // partial close's arrow stands beside its own title, clear of the open volume.
    void positionDialog_data() { rows("position_dialog"); }
    void positionDialog() {
        QFETCH(bool, dark);
        const qint64 account = arabicWorkspace(dark);
        QVERIFY(account > 0);
        ApiService& api = ApiService::instance();
        QVERIFY(testing::await(
            api.openTrade(account, "EURUSD", "BUY", 0.10, std::nullopt, std::nullopt)));
        const QJsonObject position = testing::await(api.getOpenTradesStrict(account))
                                         .value_or(QJsonArray())
                                         .first()
                                         .toObject();
        const double entry = position["open_price"].toDouble();
        const QString id = QString::number(position["id"].toInteger());
        // The market a little under the entry, so that the two figures differ.
        f.sim->setPrice("EURUSD", entry - 0.0015);

        auto* shell = new DesktopShell;
        Host host(shell, QSize(1440, 900));
        DesktopChartScreen* chart = shell->chartWindow(shell->selectedSymbol());
        QVERIFY(chart);
        chart::DesktopChartCanvas* canvas = chart->canvas();
        QTRY_VERIFY_WITH_TIMEOUT(!canvas->state().candles.isEmpty(), 10000);
        QVERIFY(f.feedUntil([canvas] { return canvas->state().liveBid > 0; }));
        const auto lineShown = [&] {
            for (const auto& line : canvas->state().tradeLines) {
                if (line.tradeId == id && line.isEntry())
                    return true;
            }
            return false;
        };
        for (int poll = 0; poll < 10 && !lineShown(); ++poll) {
            f.clock->advance(desktop_streams::pollPeriod);
            (void)QTest::qWaitFor(lineShown, 500);
        }
        QVERIFY(lineShown());

        // A right click on the position's line, "edit" in its menu.
        const auto coords = canvas->buildCoords();
        QVERIFY(coords);
        QTest::mouseClick(canvas, Qt::RightButton, {},
                          QPoint(int(coords->plotRect().center().x()),
                                 int(std::lround(coords->priceToY(entry)))));
        chart::trading::ChartPopupMenu* menu = nullptr;
        QTRY_VERIFY((menu = qobject_cast<chart::trading::ChartPopupMenu*>(
                         QApplication::activePopupWidget())));
        QAction* edit = menu->choice("edit");
        QVERIFY(edit);
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(edit).center());
        chart::PositionEditDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = host.window->findChild<chart::PositionEditDialog*>()));
        QTest::mouseClick(dialog->partialToggle(), Qt::LeftButton);
        QTest::mouseClick(dialog->chip(50), Qt::LeftButton);
        QCOMPARE(dialog->lotsField()->text(), QString("0.05"));
        testing::drainEvents(5);
        QVERIFY(testing::saveWhenSettled(host.window.get(), file()));
        const QStringList clipped = testing::clippedTexts(dialog);
        QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(u'\n')));
        QVERIFY(testing::readsRight(dialog));

        const QList<testing::PaintedText> texts = testing::paintedTexts(dialog);
        const auto boxOf = [&texts](const std::function<bool(const testing::PaintedText&)>& is) {
            for (const testing::PaintedText& t : texts) {
                if (is(t))
                    return t.box;
            }
            return QRectF();
        };
        for (const char* key : {"Entry", "Market"}) {
            const QRectF label = boxOf([key](const auto& t) { return t.text.trimmed() == key; });
            const QString valueName = QString::fromLatin1(key).toLower() + "Value";
            const QRectF value = boxOf(
                [&](const auto& t) { return t.widget && t.widget->objectName() == valueName; });
            QVERIFY2(!label.isEmpty() && !value.isEmpty(), key);
            // Right to left: the label at the right, a gap, then its value.
            QVERIFY2(label.left() - value.right() >= 4, key);
        }

        // The arrow: the toggle's ink outside its two texts.
        QWidget* toggle = dialog->partialToggle();
        const QList<testing::PaintedText> toggleTexts = testing::paintedTexts(toggle);
        QRectF title;
        QRectF open;
        for (const testing::PaintedText& t : toggleTexts) {
            if (t.text == "PARTIAL CLOSE")
                title = t.box;
            else if (t.text.endsWith("lots open"))
                open = t.box;
        }
        QVERIFY(!title.isEmpty() && !open.isEmpty());
        const QImage image = toggle->grab().toImage();
        const QRgb ground = image.pixel(0, 0);
        QRect arrow;
        for (int x = 0; x < image.width(); ++x) {
            if (title.adjusted(-1, 0, 1, 0).contains(x + 0.5, title.center().y()) ||
                open.adjusted(-1, 0, 1, 0).contains(x + 0.5, open.center().y()))
                continue;
            for (int y = 0; y < image.height(); ++y) {
                if (image.pixel(x, y) != ground)
                    arrow |= QRect(x, y, 1, 1);
            }
        }
        QVERIFY(!arrow.isEmpty());
        // At the reading start, the right, just beyond the title; far from the open volume.
        QVERIFY2(arrow.left() >= title.right() && arrow.left() - title.right() <= 12,
                 qPrintable(QStringLiteral("arrow %1-%2, title ends at %3")
                                .arg(arrow.left())
                                .arg(arrow.right())
                                .arg(title.right())));
        QVERIFY(arrow.left() > open.right() + 24);
    }

    void desktopLogin_data() { rows("desktop_login"); }
    void desktopLogin() {
        QFETCH(bool, dark);
        f.freshRun();
        arabic(dark);
        auto* page = new DesktopLoginScreen;
        Host host(page, QSize(1280, 800));
        QVERIFY(testing::saveWhenSettled(host.window.get(), file()));
        QVERIFY(testing::readsRight(host.window.get()));
        // Each feature's line starts beside its icon tile, at the reading start of its row.
        QSet<QWidget*> features;
        for (const testing::PaintedText& t : testing::paintedTexts(host.window.get())) {
            QWidget* line = t.widget ? t.widget->parentWidget() : nullptr;
            QLayout* row = line ? line->layout() : nullptr;
            QWidget* tile = row && row->count() > 1 ? row->itemAt(0)->widget() : nullptr;
            if (!tile || tile->size() != QSize(28, 28) || row->itemAt(1)->widget() != t.widget)
                continue;
            features.insert(t.widget);
            const QRect icon(tile->mapTo(host.window.get(), QPoint()), tile->size());
            QVERIFY2(t.box.right() <= icon.left() && t.box.right() > icon.left() - 24,
                     qPrintable(t.text));
        }
        QCOMPARE(features.size(), 3);
    }

    void phonePage_data() {
        QTest::addColumn<QString>("page");
        QTest::addColumn<bool>("dark");
        for (const char* page : {"wallet", "password", "settings", "profile_tab", "login",
                                 "register", "chart_tab", "card_chart"})
            for (bool dark : {true, false})
                QTest::newRow(qPrintable(QStringLiteral("%1_arabic_phone_%2")
                                             .arg(QLatin1String(page), dark ? "dark" : "light")))
                    << QString::fromLatin1(page) << dark;
    }
    void phonePage() {
        QFETCH(QString, page);
        QFETCH(bool, dark);
        f.freshRun();
        f.user = f.sim->createUser({{"wallet", true}});
        QVERIFY(testing::await(
                    f.scope->notifier(authProvider)
                        .loginWithEmail(f.user["email"].toString(), f.user["password"].toString()))
                    .value_or(false));
        arabic(dark);
        auto nav = testing::showNavigator(QSize(390, 844));
        if (page == "wallet") {
            auto* wallet = new WalletScreen;
            nav->push(wallet);
            QTRY_COMPARE(wallet->view(), WalletScreen::View::accounts);
            QTRY_VERIFY(!wallet->findChild<ui_kit::SegmentedTabs*>("accountTabs")->isAnimating());
        } else if (page == "password") {
            auto* password = new ChangePasswordScreen;
            nav->push(password);
            // One field typed into (its label floats above the dots), the others at rest.
            auto* old = testing::child<QLineEdit>(password, "oldPasswordInput");
            QTest::mouseClick(old, Qt::LeftButton);
            QTest::keyClicks(old, "secret12");
        } else if (page == "settings") {
            nav->push(new SettingsScreen);
        } else if (page == "login") {
            nav->push(new LoginScreen);
        } else if (page == "register") {
            nav->push(new RegisterScreen);
        } else if (page == "card_chart") {
            // A trade card's chart, pushed over the tab.
            auto* chart = new ChartScreen(QStringLiteral("EURUSD"), true);
            nav->push(chart);
            QTRY_VERIFY_WITH_TIMEOUT(!chart->candles().candles.isEmpty(), 10000);
        } else if (page == "chart_tab") {
            auto* main = new MainScreen;
            nav->push(main);
            auto* tabs = main->findChild<PhoneTabBar*>();
            QVERIFY(tabs);
            QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->itemRect(1).center());
            QTRY_COMPARE(main->currentTab(), 1);
            auto* chart = main->findChild<ChartScreen*>();
            QVERIFY(chart);
            QTRY_VERIFY_WITH_TIMEOUT(!chart->candles().candles.isEmpty(), 10000);
        } else {
            auto* main = new MainScreen;
            nav->push(main);
            auto* tabs = main->findChild<PhoneTabBar*>();
            QVERIFY(tabs);
            QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->itemRect(4).center());
            QTRY_COMPARE(main->currentTab(), 4);
            // Once the selection bar has moved over the tab (fully grown, 20 px wide)...
            const QPoint barEnd(tabs->itemRect(4).center().x() + 8, 12);
            QTRY_COMPARE(tabs->grab().toImage().pixelColor(barEnd).rgb(), QColor(0x7C4DFF).rgb());
            // ...the selected label, the widest, ends inside its tab: from the bar's outer edge
            // to just inside the tab, nothing but the bar's fill.
            const QImage bar = tabs->grab().toImage();
            const QRect label = tabs->itemRect(4).adjusted(0, bar.height() / 2, 0, 0);
            const QColor fill = bar.pixelColor(label.left(), label.bottom());
            for (int x = 0; x <= label.left() + 1; ++x)
                for (int y = label.top(); y <= label.bottom(); ++y)
                    QCOMPARE(bar.pixelColor(x, y), fill);
        }
        testing::drainEvents(5);
        QVERIFY(testing::saveWhenSettled(nav.get(), file()));
        // The Arabic texts, often longer than the English ones, are whole.
        const QStringList clipped = testing::clippedTexts(nav.get());
        QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(u'\n')));
        QVERIFY(testing::readsRight(nav.get()));
    }
};

BRENVOX_TEST_MAIN(TestArabicGallery)

} // namespace arabic_gallery_suite

#include "tst_arabic_gallery.moc"
