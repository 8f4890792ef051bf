#pragma once

// The ground of the identity-verification suites: the stand-in back end with a signed-in user, a
// picker that hands over the file the test chose, picture files on disk, and the page at the
// phone size.

#include "app/app_theme.h"
#include "app/navigator.h"
#include "platform/image_picker.h"
#include "screens/profile/kyc_verification_screen.h"
#include "shared_state/shared_state_fixture.h"
#include "support/widget_helpers.h"
#include "widgets/snack_bar.h"

#include <QCryptographicHash>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>

namespace kyc_testing {

// Answers each pick with `next` (nothing: the user cancelled) on the next turn of the event loop,
// as the dialog would.
class FakePicker : public platform::ImagePicker {
public:
    std::optional<QString> next;
    int asked = 0;

    void pickImage(QWidget* context, Done done) override {
        ++asked;
        QTimer::singleShot(0, context, [done = std::move(done), path = next] { done(path); });
    }
};

class KycFixture : public shared_state_testing::SharedStateFixture {
public:
    FakePicker picker;
    QTemporaryDir files;
    std::unique_ptr<Navigator> navigator;
    QPointer<KycVerificationScreen> page;

    bool startSuite() {
        if (!start(59))
            return false;
        AppTheme::installStyle();
        platform::ImagePicker::install(&picker);
        return files.isValid();
    }

    void stopSuite() {
        closePage();
        platform::ImagePicker::install(nullptr);
        stop();
    }

    // A new run, signed in as a new user.
    bool freshSignedIn() {
        closePage();
        freshRun();
        picker.next.reset();
        picker.asked = 0;
        return signIn();
    }

    // Opens the page over an empty home and waits for its status read to be answered.
    void openPage(bool waitForStatus = true) {
        testing::AnswerCounter statusAnswers(QStringLiteral("/kyc/status"));
        navigator = testing::showNavigator(QSize(390, 844));
        page = new KycVerificationScreen;
        navigator->push(page);
        if (waitForStatus)
            QTRY_COMPARE_WITH_TIMEOUT(statusAnswers.count(), 1, 15000);
        testing::drainEvents();
    }

    void closePage() {
        navigator.reset();
        testing::drainEvents();
    }

    QString text(const char* name) const {
        auto* label = page ? page->findChild<QLabel*>(QString::fromLatin1(name)) : nullptr;
        return label ? label->text() : QStringLiteral("<none>");
    }
    QString statusLine() const { return text("kycStatusLine"); }
    QString progress() const { return text("kycProgress"); }
    QColor statusColor() const {
        auto* label = page->findChild<QLabel*>(QStringLiteral("kycStatusLine"));
        return label->palette().color(QPalette::WindowText);
    }

    QWidget* step(int number) const {
        return page->findChild<QWidget*>(QStringLiteral("kycStep%1").arg(number));
    }
    // What the end of a step row shows: "start", "spinner", "completed", "lock" or "".
    QString stepEnd(int number) const {
        QWidget* row = step(number);
        for (const char* name : {"kycSpinner", "kycCompleted", "kycStart", "kycLock"}) {
            auto* w = row->findChild<QWidget*>(QString::fromLatin1(name));
            if (w && w->isVisibleTo(page))
                return QString::fromLatin1(name).mid(3).toLower();
        }
        return {};
    }
    // The step numbers that offer Start, e.g. "2".
    QString offered() const {
        QString numbers;
        for (int i = 1; i <= 3; ++i)
            if (stepEnd(i) == QLatin1String("start"))
                numbers += QString::number(i);
        return numbers;
    }

    void tapStart(int number) {
        QWidget* pill = step(number)->findChild<QWidget*>(QStringLiteral("kycStart"));
        QVERIFY(pill && pill->isVisible());
        QTest::mouseClick(pill, Qt::LeftButton, {}, pill->rect().center());
    }

    QString snack() const {
        SnackBar* bar = page ? SnackBar::current(page) : nullptr;
        return bar ? bar->message() : QString();
    }

    // A real PNG picture of a few kilobytes.
    QString pngFile(const QString& name, QColor fill = QColor(0x3366cc)) {
        QImage image(320, 200, QImage::Format_RGB32);
        image.fill(fill);
        const QString path = files.filePath(name);
        [[maybe_unused]] const bool saved = image.save(path, "PNG");
        return path;
    }
    QString rawFile(const QString& name, const QByteArray& content) {
        const QString path = files.filePath(name);
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(content);
        return path;
    }
    static QString sha256Of(const QString& path) {
        QFile file(path);
        QCryptographicHash hash(QCryptographicHash::Sha256);
        if (file.open(QIODevice::ReadOnly))
            hash.addData(&file);
        return QString::fromLatin1(hash.result().toHex());
    }

    QJsonArray documents() {
        return sim->control("GET", QStringLiteral("/kyc/documents?userId=%1").arg(userId()))
            .toArray();
    }
    void setKyc(const QJsonObject& status) {
        QJsonObject body = status;
        body.insert("userId", userId());
        QVERIFY(sim->control("POST", "/kyc", body).isObject());
    }
};

} // namespace kyc_testing
