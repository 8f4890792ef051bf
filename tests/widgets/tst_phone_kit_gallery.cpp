// Renders the phone kit at the phone size in both themes into $BRENVOX_GALLERY_DIR: a page made
// of the header, the gradient card, the tabs and a list refreshing, the same page under a bottom
// sheet, under a confirmation and under the spinner dialog.

#include "app/app_theme.h"
#include "app/navigator.h"
#include "support/suite_registry.h"
#include "support/test_support.h"
#include "support/widget_helpers.h"
#include "widgets/bottom_sheet.h"
#include "widgets/header_card.h"
#include "widgets/modal_dialogs.h"
#include "widgets/page_header.h"
#include "widgets/pull_to_refresh.h"
#include "widgets/segmented_tabs.h"
#include "widgets/themed_label.h"
#include "widgets/ui_kit.h"

#include <QCoro/QCoroSignal>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QtTest>

namespace phone_kit_gallery_suite {

using namespace ui_kit;

namespace {

// An unset variable and an empty one both read as an empty string, so either falls back to a
// folder under the system's temporary directory.
QString galleryDir() {
    QString dir = qEnvironmentVariable("BRENVOX_GALLERY_DIR");
    if (dir.isEmpty())
        dir = QDir::temp().filePath(QStringLiteral("brenvox-gallery"));
    // mkpath() creates missing parents and also succeeds when the folder exists, so every row can
    // call this. A folder that can't be made shows up later, when saving the image fails in
    // render().
    QDir().mkpath(dir);
    return dir;
}

// Keeps the sample list refreshing for as long as a test wants: the refresh waits for released(),
// and render() emits it. Because Q_OBJECT is used in a .cpp file, the .moc include at the end is
// needed for the signal to link.
class Hold : public QObject {
    Q_OBJECT
signals:
    void released();
};

// The colour is a function of the theme's AppColors, so a caller can either pick a themed colour
// or ignore the argument and return a fixed one. The parent owns the label.
ThemedLabel* label(const QString& text, ColorOf color, int px, QWidget* parent,
                   QFont::Weight weight = QFont::Normal) {
    return new ThemedLabel(text, std::move(color), AppTheme::font(px, weight), parent);
}

// A page in the kit's pieces.
QWidget* samplePage(Hold* hold) {
    // Created without a parent, so the caller has to hand it to something that takes it over;
    // render() passes it to showNavigator().
    auto* page = new QWidget;
    page->setAutoFillBackground(true);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new PageHeader(QStringLiteral("Assets"), page));

    auto* card = new GradientHeaderCard(page);
    card->setFixedHeight(130);
    auto* inCard = new QVBoxLayout(card);
    inCard->setContentsMargins(20, 18, 20, 18);
    // Both texts on the card ignore the theme and stay white in dark and light; alpha 180 of 255
    // makes the caption about 70% opaque beside the amount.
    inCard->addWidget(label(
        QStringLiteral("Total Estimated Value"),
        [](const AppColors&) { return QColor(255, 255, 255, 180); }, 13, card));
    inCard->addWidget(label(
        QStringLiteral("$12,480.50"), [](const AppColors&) { return QColor(Qt::white); }, 30, card,
        QFont::Bold));
    inCard->addStretch(1);
    // The page's column has no margins, so the card gets its side gaps from a row layout of its
    // own: on a page 390 px wide, 16 px each side leave the card 358 px.
    auto* cardRow = new QHBoxLayout();
    cardRow->setContentsMargins(16, 8, 16, 12);
    cardRow->addWidget(card);
    column->addLayout(cardRow);

    auto* tabs = new SegmentedTabs(
        {QStringLiteral("Trading Accounts"), QStringLiteral("Demo Accounts")}, page);
    tabs->setCount(1, 2);
    auto* tabRow = new QHBoxLayout();
    tabRow->setContentsMargins(16, 0, 16, 8);
    tabRow->addWidget(tabs);
    column->addLayout(tabRow);

    auto* list = new QWidget;
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(16, 8, 16, 8);
    rows->setSpacing(10);
    // Fixed data keeps the pictures comparable between runs: accounts #5120 to #5127 with $1000.00
    // to $8000.00. The rows need 8 x 72 + 7 x 10 + 16 = 662 px with their gaps and margins.
    for (int i = 0; i < 8; ++i) {
        auto* row = new Box([](const AppColors& c) { return c.cardBackground; },
                            [](const AppColors& c) { return c.border; }, 14, list);
        row->setFixedHeight(72);
        auto* inRow = new QHBoxLayout(row);
        inRow->addWidget(label(
            QStringLiteral("Account #%1").arg(5120 + i),
            [](const AppColors& c) { return c.textPrimary; }, 14, row, QFont::DemiBold));
        inRow->addStretch(1);
        inRow->addWidget(label(
            QStringLiteral("$%1.00").arg(1000 * (i + 1)),
            [](const AppColors& c) { return c.textPrimary; }, 14, row));
        rows->addWidget(row);
    }
    // Takes up any spare height below the last row, so the rows stay together at the top.
    rows->addStretch(1);
    // The refresh is a coroutine that suspends until released() is emitted. It captures a bare
    // pointer, so the Hold must still exist whenever a refresh starts.
    auto* pull = new PullToRefresh(
        scroller(list, page), [hold]() -> QCoro::Task<> { co_await qCoro(hold, &Hold::released); },
        page);
    column->addWidget(pull, 1);
    // Started while the page is being built, so the refresh is already under way when render()
    // takes the picture.
    pull->refresh();
    return page;
}

} // namespace

class TestPhoneKitGallery : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { AppTheme::installStyle(); }

    // Four overlays in two themes give eight rows. The tag, such as kit_sheet_phone_dark, also
    // becomes the picture's file name, so it must stay unique and valid as one.
    void render_data() {
        QTest::addColumn<QString>("overlay");
        QTest::addColumn<bool>("dark");
        // "page" matches no branch in render(), which leaves the page uncovered.
        for (const char* overlay : {"page", "sheet", "confirm", "spinner"})
            for (bool dark : {true, false})
                QTest::newRow(qPrintable(QStringLiteral("kit_%1_phone_%2")
                                             .arg(QLatin1String(overlay), dark ? "dark" : "light")))
                    << QString::fromLatin1(overlay) << dark;
    }

    void render() {
        QFETCH(QString, overlay);
        QFETCH(bool, dark);
        // Applied before samplePage() runs, so the widgets are built under the row's theme.
        AppTheme::instance().apply(dark ? AppTheme::darkTheme() : AppTheme::lightTheme());
        // Declared before nav so that it is destroyed after it: the page's refresh holds a pointer
        // to this object.
        Hold hold;
        auto nav = testing::showNavigator(QSize(390, 844), samplePage(&hold));
        QWidget* page = nav->currentWidget();
        if (overlay == "sheet") {
            auto* content = new QWidget;
            auto* column = new QVBoxLayout(content);
            column->setContentsMargins(20, 4, 20, 24);
            column->addWidget(label(
                                  QStringLiteral("Open Trading Account"),
                                  [](const AppColors& c) { return c.textPrimary; }, 17, content,
                                  QFont::Bold),
                              0, Qt::AlignHCenter);
            for (const char* text : {"Standard", "Raw Spread", "Demo"}) {
                auto* row = new Box([](const AppColors& c) { return c.raisedBackground; },
                                    [](const AppColors& c) { return c.border; }, 12, content);
                row->setFixedHeight(56);
                auto* inRow = new QHBoxLayout(row);
                inRow->addWidget(label(
                    QString::fromLatin1(text), [](const AppColors& c) { return c.textPrimary; }, 14,
                    row));
                column->addWidget(row);
            }
            // This call and the ones in the other branches only put an overlay on the screen;
            // nothing waits for an answer, so it is still open when the picture is taken.
            BottomSheet::open(page, content);
        } else if (overlay == "confirm") {
            ConfirmDialog::ask(page, QStringLiteral("Close 3 positions?"),
                               QStringLiteral("This will close 3 profitable trades."),
                               QStringLiteral("Cancel"), QStringLiteral("CLOSE"),
                               [](const AppColors& c) { return c.negative; });
        } else if (overlay == "spinner") {
            SpinnerDialog::open(page);
        }
        testing::drainEvents(5);
        // grab() paints a widget together with its children, so the navigator is grabbed rather
        // than the page alone.
        const QImage image = nav->grab().toImage();
        const QString file =
            QDir(galleryDir()).filePath(QString::fromLatin1(QTest::currentDataTag()) + ".png");
        QVERIFY2(image.save(file), qPrintable(file));
        // Emitted only after the picture is saved; any earlier and the list could be shown at
        // rest.
        emit hold.released();
        // The end of the refresh may need further turns of the event loop, so this polls instead
        // of checking once.
        QTRY_VERIFY(!page->findChild<PullToRefresh*>()->isRefreshing());
    }
};

BRENVOX_TEST_MAIN(TestPhoneKitGallery)

} // namespace phone_kit_gallery_suite

#include "tst_phone_kit_gallery.moc"
