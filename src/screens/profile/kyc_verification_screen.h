#pragma once

// The identity-verification page, pushed from the profile hub: the verification status with the
// progress of three steps, and the upload of a picture of an identity document (step 2) and of a
// proof of address (step 3). A picked picture goes out at once.

#include <QCoro/QCoroTask>
#include <QString>
#include <QWidget>

#include <optional>

class QLabel;
class ThemedLabel;

class KycVerificationScreen : public QWidget {
    Q_OBJECT
public:
    explicit KycVerificationScreen(QWidget* parent = nullptr);
    ~KycVerificationScreen() override;

    class StepRow;

protected:
    void paintEvent(QPaintEvent*) override;
    void changeEvent(QEvent* event) override;

private:
    QCoro::Task<> fetchStatus();
    void pickImageAndUpload(int level);
    QCoro::Task<> submitKyc(int level);
    // Shows the state as it is now.
    void rebuild();

    QString status_ = QStringLiteral("Loading...");
    int level_ = 0;
    bool isUploading_ = false;
    // The upload whose outcome is not known yet: how it ends is shown when it is learned.
    QByteArray unknownUpload_;
    std::optional<QString> selectedFile_;

    ThemedLabel* title_;
    ThemedLabel* statusLabel_;
    ThemedLabel* statusLine_;
    ThemedLabel* progress_;
    ThemedLabel* stepsHeading_;
    StepRow* steps_[3];
};
