// The picture picker's file dialog: it opens without a nested event loop, answers once, and says
// nothing to a page that has gone.

#include "platform/image_picker.h"
#include "support/suite_registry.h"

#include <QApplication>
#include <QFileDialog>
#include <QImage>
#include <QPointer>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace image_picker_suite {

namespace {

QFileDialog* openDialog(QWidget* window) {
    const auto dialogs = window->findChildren<QFileDialog*>();
    return dialogs.isEmpty() ? nullptr : dialogs.last();
}

} // namespace

class TestImagePicker : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

private slots:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        // Qt's own dialog, which the offscreen platform can show.
        QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
        QVERIFY(dir.isValid());
    }

    void answersOnceWithThePickOrNothing() {
        QWidget window;
        window.resize(390, 844);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QString picture = dir.filePath("id.png");
        QVERIFY(QImage(8, 8, QImage::Format_RGB32).save(picture));

        QList<std::optional<QString>> answers;
        const auto record = [&](std::optional<QString> path) { answers.append(path); };
        platform::ImagePicker::instance().pickImage(&window, record);
        // open() returned at once: the dialog waits while the event loop runs on.
        QFileDialog* dialog = openDialog(&window);
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->isVisible());
        QVERIFY(answers.isEmpty());
        QVERIFY(dialog->nameFilters().join(' ').contains("*.png"));
        dialog->reject();
        QTRY_COMPARE(answers.size(), 1);
        QVERIFY(!answers[0].has_value());

        platform::ImagePicker::instance().pickImage(&window, record);
        QPointer<QFileDialog> second = openDialog(&window);
        QVERIFY(second);
        second->selectFile(picture);
        static_cast<QDialog*>(second.data())->accept(); // QFileDialog hides it
        QTRY_COMPARE(answers.size(), 2);
        QCOMPARE(answers[1].value_or(QString()), picture);
        QTRY_VERIFY(second.isNull()); // closed dialogs do not pile up
    }

    void pageGoneBeforeTheAnswer() {
        QWidget window;
        window.show();
        auto* page = new QWidget(&window);
        int calls = 0;
        platform::ImagePicker::instance().pickImage(page, [&](std::optional<QString>) { ++calls; });
        QFileDialog* dialog = openDialog(&window);
        QVERIFY(dialog);
        delete page;
        dialog->reject();
        QCoreApplication::processEvents();
        QCOMPARE(calls, 0);
    }
};

BRENVOX_TEST_MAIN(TestImagePicker)

} // namespace image_picker_suite

#include "tst_image_picker.moc"
