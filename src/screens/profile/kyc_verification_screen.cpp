/*
 * Shows the verification status with three step rows, and uploads a document for the second and
 * the third. The constructor builds the widgets, fills them through rebuild() and starts
 * fetchStatus(); after that status_, level_ and isUploading_ hold what the page shows, and a
 * change to them appears only once rebuild() runs. Start leads through pickImageAndUpload() to
 * submitKyc(), which keeps isUploading_ set until the result is dealt with. If the outcome is
 * unknown, the attempt's key waits in unknownUpload_ for the settled signal of ActionKeys.
 */
#include "screens/profile/kyc_verification_screen.h"

#include "app/app_theme.h"
#include "app/navigator.h"
#include "app/translations.h"
#include "platform/image_picker.h"
#include "providers/auth_provider.h"
#include "screens/profile/kyc_verification.h"
#include "services/action_keys.h"
#include "services/action_outcome.h"
#include "services/api_service.h"
#include "state/provider_scope.h"
#include "widgets/line_icons.h"
#include "widgets/snack_bar.h"
#include "widgets/spinner.h"
#include "widgets/themed_label.h"
#include "widgets/ui_kit.h"

#include <QAbstractButton>
#include <QDebug>
#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

constexpr int appBarHeight = 56;
// A fixed colour: unlike the other two tones of the status line it does not come from AppColors,
// so it stays the same in every theme.
const QColor pendingOrange(0xFF, 0x98, 0x00);

QColor primaryText(const AppColors& c) {
    return c.textPrimary;
}
QColor secondaryText(const AppColors& c) {
    return c.textSecondary;
}

// Empty when the auth state has no dbUser. The callers then leave without a request and without a
// notice.
std::optional<qint64> signedInUser() {
    const AuthState auth = state::ProviderScope::current().read(authProvider);
    if (!auth.dbUser)
        return std::nullopt;
    return auth.userId();
}

// The app bar's close button: a cross in the primary text colour.
class CloseButton : public QAbstractButton {
public:
    explicit CloseButton(QWidget* parent)
        : QAbstractButton(parent) {
        setFixedSize(48, 48);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
        // The colour is read while painting, so a theme change needs no more than a repaint.
        connect(&AppTheme::instance(), &AppTheme::changed, this, qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(AppColors::current().textPrimary, 2, Qt::SolidLine, Qt::RoundCap));
        const QPointF c = QRectF(rect()).center();
        const qreal r = 7;
        p.drawLine(c + QPointF(-r, -r), c + QPointF(r, r));
        p.drawLine(c + QPointF(-r, r), c + QPointF(r, -r));
    }
};

// The Start pill: the text in `info` on `info` at 15 % opacity.
class StartPill : public QAbstractButton {
public:
    explicit StartPill(QWidget* parent)
        : QAbstractButton(parent) {
        setFont(AppTheme::font(13, QFont::Bold));
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
        connect(&AppTheme::instance(), &AppTheme::changed, this, qOverload<>(&QWidget::update));
    }

    // The text's width plus 14 pixels on each side: a text 32 pixels wide gives a pill of 60 by
    // 30.
    QSize sizeHint() const override {
        return QSize(fontMetrics().horizontalAdvance(text()) + 28, 30);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const QColor info = AppColors::current().info;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor fill = info;
        fill.setAlphaF(0.15f);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        // Drawn half a pixel inside the widget, so that the smoothed edge is not cut off. At a
        // height of 30 the box is 29 high and the radius 14.5, which makes the ends full half
        // circles.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
        p.setPen(info);
        p.drawText(rect(), Qt::AlignCenter, text());
    }
};

// The 24 px circle at the start of a step: a white check on `textSecondary` when done, else
// the number in white on `accent`.
class StepMark : public QWidget {
public:
    explicit StepMark(int number, QWidget* parent)
        : QWidget(parent)
        , number_(number) {
        setFixedSize(24, 24);
        connect(&AppTheme::instance(), &AppTheme::changed, this, qOverload<>(&QWidget::update));
    }

    void setDone(bool done) {
        done_ = done;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const AppColors& c = AppColors::current();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(done_ ? c.textSecondary : c.accent);
        p.drawEllipse(QRectF(rect()));
        if (done_) {
            QPainterPath check;
            // These points are pixels within the fixed 24 by 24 size, so the check has to be
            // redrawn if the size changes.
            check.moveTo(7, 12.5);
            check.lineTo(10.5, 16);
            check.lineTo(17, 8.5);
            p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.setBrush(Qt::NoBrush);
            p.drawPath(check);
        } else {
            p.setPen(Qt::white);
            p.setFont(AppTheme::font(12, QFont::Bold));
            p.drawText(rect(), Qt::AlignCenter, QString::number(number_));
        }
    }

private:
    int number_;
    bool done_ = false;
};

QWidget* divider(QWidget* parent) {
    // Fill and border get the same colour, so the box, one pixel high, shows as a plain line.
    auto* line = new ui_kit::Box([](const AppColors& c) { return c.border; },
                                 [](const AppColors& c) { return c.border; }, 0, parent);
    line->setFixedHeight(1);
    return line;
}

} // namespace

// One step row: the mark, the title over the second line, and at the end the first of: a
// spinner while uploading, "Completed" when done, the Start pill when offered, a lock on any
// row but the last.
class KycVerificationScreen::StepRow : public QWidget {
public:
    // All four end widgets are created and laid out once. A hidden widget takes no room in a box
    // layout, so show() chooses the end of the row by visibility alone.
    StepRow(int number, QWidget* parent)
        : QWidget(parent)
        , mark_(new StepMark(number, this))
        , title_(new ThemedLabel(QString(), primaryText, AppTheme::font(15, QFont::DemiBold), this))
        , subtitle_(new ThemedLabel(QString(), secondaryText, AppTheme::font(13), this))
        , spinner_(new Spinner(20, 2, this))
        , completed_(new ThemedLabel(
              QString(), [](const AppColors& c) { return c.positive; },
              AppTheme::font(13, QFont::DemiBold), this))
        , start_(new StartPill(this))
        , lock_(new ui_kit::IconView(line_icons::Glyph::padlock, 18, secondaryText, this)) {
        setObjectName(QStringLiteral("kycStep%1").arg(number));
        spinner_->setObjectName(QStringLiteral("kycSpinner"));
        completed_->setObjectName(QStringLiteral("kycCompleted"));
        start_->setObjectName(QStringLiteral("kycStart"));
        lock_->setObjectName(QStringLiteral("kycLock"));
        title_->setObjectName(QStringLiteral("kycStepTitle"));
        subtitle_->setObjectName(QStringLiteral("kycStepSubtitle"));
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(16, 14, 16, 14);
        row->setSpacing(14);
        row->addWidget(mark_, 0, Qt::AlignVCenter);
        auto* texts = new QVBoxLayout();
        texts->setSpacing(2);
        texts->addWidget(title_);
        texts->addWidget(subtitle_);
        row->addLayout(texts, 1);
        for (QWidget* end : {static_cast<QWidget*>(spinner_), static_cast<QWidget*>(completed_),
                             static_cast<QWidget*>(start_), static_cast<QWidget*>(lock_)})
            row->addWidget(end, 0, Qt::AlignVCenter);
        followTheme();
        connect(&AppTheme::instance(), &AppTheme::changed, this, [this] { followTheme(); });
        // Connected once, and it calls whatever onStart_ holds at the time of the click. That lets
        // show() replace the handler on each rebuild without piling up connections.
        connect(start_, &QAbstractButton::clicked, this, [this] {
            if (onStart_)
                onStart_();
        });
    }

    // What rebuild() asks of a row. The flags may overlap, and show() settles which of them
    // decides the end of the row.
    struct Look {
        bool done = false;
        QString title;
        QString subtitle;
        bool showStartButton = false;
        bool isLoading = false;
        bool isLast = false;
    };

    void show(const Look& look, std::function<void()> onStart) {
        onStart_ = std::move(onStart);
        mark_->setDone(look.done);
        title_->setText(look.title);
        subtitle_->setText(look.subtitle);
        completed_->setText(i18n::tr("completed"));
        start_->setText(i18n::tr("start"));
        // The pill's sizeHint() depends on the text just set, so the layout is told to ask for it
        // again.
        start_->updateGeometry();
        // The four conditions exclude one another: loading hides the other three, and done hides
        // the pill and the lock. A last row that is neither loading, done nor offered has nothing
        // at its end, as the third row at level 0.
        spinner_->setVisible(look.isLoading);
        completed_->setVisible(!look.isLoading && look.done);
        start_->setVisible(!look.isLoading && !look.done && look.showStartButton);
        lock_->setVisible(!look.isLoading && !look.done && !look.showStartButton && !look.isLast);
    }

private:
    void followTheme() { spinner_->setColor(AppColors::current().info); }

    StepMark* mark_;
    ThemedLabel* title_;
    ThemedLabel* subtitle_;
    Spinner* spinner_;
    ThemedLabel* completed_;
    StartPill* start_;
    ui_kit::IconView* lock_;
    std::function<void()> onStart_;
};

KycVerificationScreen::KycVerificationScreen(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("kycVerificationScreen"));
    SnackBar::setHost(this);
    connect(&ActionKeys::instance(), &ActionKeys::settled, this,
            [this](const QByteArray& key, ActionKeys::Settled how, const QString& message) {
                // ActionKeys serves other actions too, such as the password change, so only the
                // key this page waits for counts. An empty key is turned away first, because it
                // would equal unknownUpload_ whenever nothing is awaited.
                if (key.isEmpty() || key != unknownUpload_)
                    return;
                // Cleared before anything else, so one attempt is told once.
                unknownUpload_.clear();
                if (how == ActionKeys::Settled::done) {
                    SnackBar::clear(this);
                    SnackBar::showSuccess(this, QStringLiteral("Document Submitted!"));
                    selectedFile_.reset();
                    // The key does not say which level the document was for, so status and level
                    // are read from the server here, while submitKyc() can set them itself.
                    fetchStatus();
                } else if (how == ActionKeys::Settled::refused) {
                    SnackBar::clear(this);
                    SnackBar::showError(this, QStringLiteral("Upload Failed: ") + message);
                }
            });
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* bar = new QWidget(this);
    bar->setFixedHeight(appBarHeight);
    auto* barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(4, 0, 16, 0);
    barRow->setSpacing(8);
    auto* close = new CloseButton(bar);
    close->setObjectName(QStringLiteral("kycClose"));
    connect(close, &QAbstractButton::clicked, this, [this] {
        if (Navigator* nav = Navigator::of(this))
            nav->pop();
    });
    title_ = new ThemedLabel(QString(), primaryText, AppTheme::font(18, QFont::Bold), bar);
    title_->setObjectName(QStringLiteral("kycTitle"));
    barRow->addWidget(close);
    barRow->addWidget(title_, 1);
    column->addWidget(bar);

    auto* body = new QWidget();
    auto* content = new QVBoxLayout(body);
    content->setContentsMargins(16, 8, 16, 24);
    content->setSpacing(0);

    auto* card = new ui_kit::Box([](const AppColors& c) { return c.cardBackground; },
                                 [](const AppColors& c) { return c.border; }, 16, body);
    card->setObjectName(QStringLiteral("kycStatusCard"));
    auto* cardColumn = new QVBoxLayout(card);
    cardColumn->setContentsMargins(20, 20, 20, 20);
    cardColumn->setSpacing(6);
    statusLabel_ = new ThemedLabel(QString(), secondaryText, AppTheme::font(13), card);
    // Has no colour yet: rebuild() sets one by tone before the constructor ends.
    statusLine_ = new ThemedLabel(QString(), {}, AppTheme::font(24, QFont::Bold), card);
    statusLine_->setObjectName(QStringLiteral("kycStatusLine"));
    progress_ = new ThemedLabel(QString(), secondaryText, AppTheme::font(13), card);
    progress_->setObjectName(QStringLiteral("kycProgress"));
    cardColumn->addWidget(statusLabel_);
    cardColumn->addWidget(statusLine_);
    cardColumn->addWidget(progress_);
    content->addWidget(card);

    content->addSpacing(28);
    stepsHeading_ = new ThemedLabel(QString(), primaryText, AppTheme::font(17, QFont::Bold), body);
    content->addWidget(stepsHeading_);
    content->addSpacing(12);

    auto* stepsCard = new ui_kit::Box([](const AppColors& c) { return c.cardBackground; },
                                      [](const AppColors& c) { return c.border; }, 16, body);
    auto* stepsColumn = new QVBoxLayout(stepsCard);
    stepsColumn->setContentsMargins(0, 4, 0, 4);
    stepsColumn->setSpacing(0);
    // The number on a row is one more than its index, and also one more than the level its upload
    // is for: steps_[1] is marked 2 and uploads for level 1.
    for (int i = 0; i < 3; ++i) {
        if (i > 0)
            stepsColumn->addWidget(divider(stepsCard));
        steps_[i] = new StepRow(i + 1, stepsCard);
        stepsColumn->addWidget(steps_[i]);
    }
    content->addWidget(stepsCard);
    content->addStretch(1);

    column->addWidget(ui_kit::scroller(body, this), 1);
    // Needed before the read, because fetchStatus() leaves without a rebuild when nobody is signed
    // in or the reply is ignored, and the labels would then stay blank.
    rebuild();
    fetchStatus();
}

KycVerificationScreen::~KycVerificationScreen() = default;

// Derives the texts, the status colour and the rows afresh from status_, level_ and isUploading_.
// It keeps nothing from the previous run, so it can be called after any change.
void KycVerificationScreen::rebuild() {
    title_->setText(i18n::tr("account"));
    statusLabel_->setText(i18n::tr("status"));
    const kyc::StatusLine line = kyc::statusLine(status_, level_);
    statusLine_->setText(line.text);
    switch (line.tone) {
    case kyc::Tone::positive:
        statusLine_->setColor([](const AppColors& c) { return c.positive; });
        break;
    case kyc::Tone::pending:
        statusLine_->setColor([](const AppColors&) { return pendingOrange; });
        break;
    case kyc::Tone::negative:
        statusLine_->setColor([](const AppColors& c) { return c.negative; });
        break;
    }
    // The personal details always count as one step, so level 0 reads 1/3, level 1 reads 2/3 and
    // level 2 reads 3/3.
    progress_->setText(QStringLiteral("%1/3 steps complete").arg(kyc::stepsComplete(level_)));
    stepsHeading_->setText(i18n::tr("verification_steps"));

    // Always done, so it never offers Start and gets an empty handler.
    steps_[0]->show({.done = true,
                     .title = i18n::tr("personal_details"),
                     .subtitle = QStringLiteral("Full name, Phone"),
                     .showStartButton = false,
                     .isLoading = false,
                     .isLast = false},
                    {});
    // Start is offered here only at level 0 and on the third row only at level 1, so the documents
    // are taken in order. The spinner uses the same level tests and so appears in place of the
    // pill that was offered.
    steps_[1]->show({.done = level_ >= 1,
                     .title = i18n::tr("identity_verification"),
                     .subtitle = level_ < 1 ? QStringLiteral("Upload Passport / ID")
                                            : QStringLiteral("Passport Uploaded"),
                     .showStartButton = level_ == 0,
                     .isLoading = isUploading_ && level_ == 0,
                     .isLast = false},
                    [this] { pickImageAndUpload(1); });
    steps_[2]->show({.done = level_ >= 2,
                     .title = i18n::tr("residential_address"),
                     .subtitle = level_ < 2 ? QStringLiteral("Utility Bill")
                                            : QStringLiteral("Document Uploaded"),
                     .showStartButton = level_ == 1,
                     .isLoading = isUploading_ && level_ == 1,
                     .isLast = true},
                    [this] { pickImageAndUpload(2); });
}

// The constructor and the settled handler start this without awaiting it, while submitKyc() awaits
// it. It catches everything itself, so a failed read cannot end either of them.
QCoro::Task<> KycVerificationScreen::fetchStatus() {
    QPointer<KycVerificationScreen> self(this);
    try {
        const std::optional<qint64> user = signedInUser();
        if (!user)
            co_return;
        const kyc::StatusRead read =
            co_await kyc::fetchStatus(ApiService::instance().mainClient(), *user);
        // The page may have been closed during the read, so no member is touched before this
        // check.
        if (!self)
            co_return;
        switch (read.outcome) {
        case kyc::StatusRead::Outcome::applied:
            status_ = read.status;
            level_ = read.level;
            break;
        case kyc::StatusRead::Outcome::ignored:
            co_return;
        case kyc::StatusRead::Outcome::failed:
            // Only the status is replaced. "Error" is neither verified nor pending, so the line
            // reads as not verified, while level_ keeps the progress and the rows: at level 1 the
            // page still says 2/3.
            status_ = QStringLiteral("Error");
            break;
        }
        rebuild();
    } catch (...) {
        qWarning() << "[kyc_verification_screen] status read swallowed";
    }
}

void KycVerificationScreen::pickImageAndUpload(int level) {
    // One upload at a time: the pill is hidden while one runs, and a second pick waits for none.
    if (isUploading_)
        return;
    platform::ImagePicker::instance().pickImage(this, [this, level](std::optional<QString> path) {
        // The flag is tested again because an upload may have begun while the picker was open.
        // Without a path the page stays as it was.
        if (!path || isUploading_)
            return;
        // submitKyc() takes the file from this member and leaves at once if it is empty, so it is
        // set before the call.
        selectedFile_ = *path;
        rebuild();
        submitKyc(level);
    });
}

QCoro::Task<> KycVerificationScreen::submitKyc(int level) {
    QPointer<KycVerificationScreen> self(this);
    try {
        const std::optional<qint64> user = signedInUser();
        if (!selectedFile_ || !user || isUploading_)
            co_return;
        // Set before the first wait, so that a further tap or a file picked in the meantime is
        // turned away. The rebuild then swaps the pill for the spinner.
        isUploading_ = true;
        rebuild();
        // The path is passed by value, so the upload keeps its own even if selectedFile_ is reset
        // while it runs.
        const kyc::UploadResult result = co_await kyc::submitDocument(
            ApiService::instance().mainClient(), *user, level, *selectedFile_);
        if (!self)
            co_return;
        SnackBar::clear(this);
        // The key is kept only while ActionKeys still has the attempt open; for one already
        // settled there is no ending left to wait for.
        if (result.unknown) {
            // The document may be stored: the status is read again before another upload can
            // start, and the page shows what the back end reports. The upload goes out again
            // with its key until the back end answers; that answer is shown when it comes.
            unknownUpload_ = ActionKeys::instance().isOpen(result.key) ? result.key : QByteArray();
            SnackBar::show(this, outcome::noAnswer(QStringLiteral("documents")));
            // isUploading_ stays set during this read, so Start cannot be used on a level that may
            // be out of date. The page can be closed in this wait as well, hence the second check
            // of `self`.
            co_await fetchStatus();
            if (!self)
                co_return;
            isUploading_ = false;
            rebuild();
            co_return;
        }
        if (result.ok) {
            SnackBar::showSuccess(this, QStringLiteral("Document Submitted!"));
            // Set without another read. After an accepted document for level 1 the page shows the
            // pending text, 2/3 steps and the second row as completed.
            status_ = QStringLiteral("PENDING");
            level_ = level;
            selectedFile_.reset();
        } else {
            // status_ and level_ are left alone, so once the flag is cleared the same row offers
            // Start again.
            SnackBar::showError(this, QStringLiteral("Upload Failed: ") + result.error);
        }
        isUploading_ = false;
        rebuild();
    } catch (...) {
        qWarning() << "[kyc_verification_screen] upload swallowed";
        // If the flag stayed set after an exception, this page would turn away each further
        // upload.
        if (self) {
            isUploading_ = false;
            rebuild();
        }
    }
}

void KycVerificationScreen::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), AppColors::current().pageBackground);
}

void KycVerificationScreen::changeEvent(QEvent* event) {
    // The translations are looked up only when rebuild() runs, so a new language needs another
    // run.
    if (event->type() == QEvent::LanguageChange)
        rebuild();
    QWidget::changeEvent(event);
}
