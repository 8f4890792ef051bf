// Text rests on the side its page reads from: an English label or typed figure on a
// right-to-left page starts at the right, and moves when the direction changes while it shows.
// Read from the rendered pixels.

#include "app/app_theme.h"
#include "support/suite_registry.h"
#include "support/test_support.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

namespace reading_direction_suite {

namespace {

// The leftmost and rightmost columns of `w` holding dark ink on its white fill.
std::pair<int, int> inkColumns(QWidget* w) {
    const QImage image = w->grab().toImage();
    int left = image.width(), right = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    return {left, right};
}

} // namespace

class TestReadingDirection : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { AppTheme::installStyle(); }
    void cleanup() { QGuiApplication::setLayoutDirection(Qt::LeftToRight); }

    void textStartsOnTheReadingSide_data() {
        QTest::addColumn<bool>("input");
        QTest::addColumn<bool>("password");
        QTest::newRow("label") << false << false;
        QTest::newRow("typed amount") << true << false;
        QTest::newRow("password") << true << true;
    }
    void textStartsOnTheReadingSide() {
        QFETCH(bool, input);
        QFETCH(bool, password);
        QGuiApplication::setLayoutDirection(Qt::RightToLeft);
        QWidget page;
        page.setStyleSheet("QWidget { background: white; color: black; border: none; }");
        auto* row = new QHBoxLayout(&page);
        QWidget* text = nullptr;
        QLineEdit* edit = nullptr;
        if (input) {
            edit = new QLineEdit(&page);
            edit->setEchoMode(password ? QLineEdit::Password : QLineEdit::Normal);
            text = edit;
        } else {
            text = new QLabel(QStringLiteral("App Version"), &page);
        }
        row->addWidget(text);
        page.resize(400, 60);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        if (edit) {
            edit->setFocus();
            QTest::keyClicks(edit, "250");
        }
        testing::drainEvents();
        auto [left, right] = inkColumns(text);
        QVERIFY2(right >= 0, "no text drawn");
        QVERIFY2(left > text->width() / 2, qPrintable(QString::number(left)));

        // The language changes while the page shows: the text goes to the left.
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
        testing::drainEvents();
        std::tie(left, right) = inkColumns(text);
        QVERIFY2(right < text->width() / 2, qPrintable(QString::number(right)));
    }
};

BRENVOX_TEST_MAIN(TestReadingDirection)

} // namespace reading_direction_suite

#include "tst_reading_direction.moc"
