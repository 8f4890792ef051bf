// The order-type list of both order sheets, opened as a user opens it, in both themes: its rows
// must read on their own fill (the platform's list is light, the sheets' text is not).

#include "app/app_theme.h"
#include "screens/chart/chart_order_sheet.h"
#include "screens/trades/new_order_sheet.h"
#include "support/suite_registry.h"
#include "support/test_support.h"
#include "support/widget_helpers.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QHash>
#include <QImage>
#include <QtTest>

#include <memory>

namespace order_type_list_gallery_suite {

namespace {

// The WCAG relative luminance, from 0 for black to 1 for white: each channel is made linear, then
// weighted, with green counting most.
double luminance(QRgb rgb) {
    const auto channel = [](int value) {
        const double c = value / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(rgb)) + 0.7152 * channel(qGreen(rgb)) +
           0.0722 * channel(qBlue(rgb));
}

// Gives the same ratio whichever colour comes first. Equal colours give 1, black on white gives (1
// + 0.05) / (0 + 0.05) = 21.
double contrast(QRgb a, QRgb b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The contrast of a row's text with its fill: the row's most common colour is its fill, its
// ink the pixel that stands out most from it.
double rowContrast(const QImage& image, const QRect& row) {
    // Alpha is forced to opaque so that one colour is not counted as several.
    QHash<QRgb, int> counts;
    for (int y = row.top(); y <= row.bottom(); ++y) {
        for (int x = row.left(); x <= row.right(); ++x)
            ++counts[image.pixel(x, y) | 0xFF000000u];
    }
    QRgb fill = 0;
    int most = -1;
    for (auto it = counts.begin(); it != counts.end(); ++it) {
        if (it.value() > most) {
            most = it.value();
            fill = it.key();
        }
    }
    // Starts at 1, the ratio of a colour with itself. A row with no pixels in the picture
    // therefore scores 1 and fails the check instead of passing unseen.
    double best = 1;
    for (auto it = counts.begin(); it != counts.end(); ++it)
        best = std::max(best, contrast(fill, it.key()));
    return best;
}

} // namespace

class TestOrderTypeListGallery : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { AppTheme::installStyle(); }

    // Crosses both themes with both sheets, which makes four rows such as "trades dark".
    void listReadsInBothThemes_data() {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("sheet");
        for (const bool dark : {true, false}) {
            for (const char* sheet : {"trades", "chart"})
                QTest::newRow(qPrintable(QString("%1 %2").arg(sheet, dark ? "dark" : "light")))
                    << dark << QString(sheet);
        }
    }
    void listReadsInBothThemes() {
        QFETCH(bool, dark);
        QFETCH(QString, sheet);
        // The theme is applied before the sheet is built, so the sheet is made under it from the
        // start.
        testing::applyTheme(dark);
        std::unique_ptr<QWidget> page;
        if (sheet == "trades")
            page = std::make_unique<trades_tab::NewOrderSheet>(
                QStringList{"EURUSD"}, [] { return trade_symbols::QuoteMap(); });
        else
            page = std::make_unique<chart_screen::ChartOrderSheet>("EURUSD", QStringList{"EURUSD"},
                                                                   "");
        page->resize(390, 700);
        page->show();
        QVERIFY(QTest::qWaitForWindowExposed(page.get()));
        auto* box = page->findChild<QComboBox*>("orderType");
        QVERIFY(box);
        QTest::mouseClick(box, Qt::LeftButton);
        // The popup's list is the box's own view; it is grabbed only once it shows.
        QAbstractItemView* list = box->view();
        QTRY_VERIFY(list->isVisible());
        // Grabs the viewport and not the whole view, because visualRect() below gives rows in
        // viewport coordinates.
        const QImage image = list->viewport()->grab().toImage();
        image.save(testing::galleryPath(
            QStringLiteral("order_type_list_%1_%2.png").arg(sheet, dark ? "dark" : "light")));
        for (int row = 0; row < box->count(); ++row) {
            const QRect at = list->visualRect(box->model()->index(row, 0));
            // The row is cut to the picture so that no pixel outside it is read; a failure names
            // the row by its text.
            QVERIFY2(rowContrast(image, at.intersected(image.rect())) >= 4.5,
                     qPrintable(box->itemText(row)));
        }
        box->hidePopup();
    }
};

BRENVOX_TEST_MAIN(TestOrderTypeListGallery)

} // namespace order_type_list_gallery_suite

#include "tst_order_type_list_gallery.moc"
