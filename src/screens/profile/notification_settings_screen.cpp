/*
 * Builds the settings page and keeps its switches, the local copy and the back end in step. The
 * constructor lays out the tiles, shows the default values, then starts loadFromServer behind a
 * spinner. A click runs toggle, which updates the shared Saves record and either starts
 * syncToServer or flags the change for the save already running. Both coroutines may resume after
 * the page is gone, so they check a QPointer before touching it. The identifiers given to the
 * tiles in buildBody also name the switches in showValues and in the preference table, so they
 * must agree.
 */
#include "screens/profile/notification_settings_screen.h"

#include "app/app_theme.h"
#include "app/translations.h"
#include "platform/preferences.h"
#include "screens/profile/settings_kit.h"
#include "services/api_service.h"
#include "widgets/page_header.h"
#include "widgets/spinner.h"
#include "widgets/themed_label.h"

#include <QDebug>
#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <functional>

using notification_prefs::Values;
using settings_kit::ToggleSwitch;

namespace {

// The value is read as 0xAARRGGBB, so the leading FF makes it opaque, with red 244, green 67 and
// blue 54.
const QColor saveFailedRed = QColor::fromRgba(0xFFF44336);
constexpr int savedNoticeMs = 1000;

// The first two are drawn by line_icons; paintTileIcon draws the other four itself.
enum class TileIcon { bell, envelope, trading, wallet, megaphone, cloudCheck };

// Draws an icon in a 24 by 24 grid that is moved and scaled onto the box. Only the width sets the
// scale, so the box is expected to be square. The painter's state is saved and restored around the
// drawing, so the caller's pen and transform survive.
void paintTileIcon(QPainter& p, TileIcon icon, const QRectF& box, const QColor& color) {
    if (icon == TileIcon::bell || icon == TileIcon::envelope) {
        line_icons::paintGlyph(
            p, icon == TileIcon::bell ? line_icons::Glyph::bell : line_icons::Glyph::envelope, box,
            color);
        return;
    }
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(box.topLeft());
    // For the 18 px icon of a tile this is 18 / 24 = 0.75. The pen is scaled with the shapes, so
    // its 1.8 units come out 1.35 px wide.
    const qreal s = box.width() / 24.0;
    p.scale(s, s);
    QPen pen(color, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    switch (icon) {
    case TileIcon::trading: // one arrow up, one down
        p.drawLine(QPointF(8, 19), QPointF(8, 5));
        p.drawPolyline(QPolygonF{{4, 9}, {8, 5}, {12, 9}});
        p.drawLine(QPointF(16, 5), QPointF(16, 19));
        p.drawPolyline(QPolygonF{{12, 15}, {16, 19}, {20, 15}});
        break;
    case TileIcon::wallet:
        p.drawRoundedRect(QRectF(3, 6, 18, 14), 2.5, 2.5);
        p.drawLine(QPointF(5, 6), QPointF(16, 3));
        p.drawRoundedRect(QRectF(14, 11, 7, 5), 1.5, 1.5);
        break;
    case TileIcon::megaphone: {
        QPainterPath horn;
        horn.moveTo(4, 10);
        horn.lineTo(13, 10);
        horn.lineTo(19, 5);
        horn.lineTo(19, 19);
        horn.lineTo(13, 14);
        horn.lineTo(4, 14);
        horn.closeSubpath();
        p.drawPath(horn);
        p.drawLine(QPointF(7, 14), QPointF(8.5, 20));
        break;
    }
    case TileIcon::cloudCheck: {
        QPainterPath cloud;
        cloud.addEllipse(QRectF(3, 11, 8, 8));
        cloud.addEllipse(QRectF(7, 5, 11, 11));
        cloud.addEllipse(QRectF(13, 10, 8, 9));
        cloud.addRect(QRectF(7, 13, 10, 6));
        // Merges the three overlapping ellipses and the rectangle into one outline; otherwise
        // their inner edges would be stroked across the cloud.
        p.drawPath(cloud.simplified());
        p.drawPolyline(QPolygonF{{9, 14}, {11, 16}, {15, 12}});
        break;
    }
    // The bell and the envelope have returned above and never get here.
    default:
        break;
    }
    p.restore();
}

// Shows one tile icon at a fixed square size. Mouse events pass through it to the widget behind.
class TileIconView : public QWidget {
public:
    TileIconView(TileIcon icon, int size, ui_kit::ColorOf color, QWidget* parent)
        : QWidget(parent)
        , icon_(icon)
        , color_(std::move(color)) {
        setFixedSize(size, size);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // The colour is looked up at each paint, so a repaint after a theme change picks up the
        // new palette.
        paintTileIcon(p, icon_, QRectF(rect()), color_(AppColors::current()));
    }

private:
    TileIcon icon_;
    ui_kit::ColorOf color_;
};

// The 32 px square behind a tile's icon: the accent at 10 %.
class IconSquare : public QWidget {
public:
    IconSquare(TileIcon icon, QWidget* parent)
        : QWidget(parent) {
        setFixedSize(32, 32);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        auto* view = new TileIconView(
            icon, 18, [](const AppColors& c) { return c.accent; }, this);
        // Centres the 18 px icon in the 32 px square: (32 - 18) / 2 = 7.
        view->move(7, 7);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(withOpacity(AppColors::current().accent, 0.1));
        p.drawRoundedRect(QRectF(rect()), 8, 8);
    }
};

// One preference: the card with the icon, the title above the description, and the switch.
class SwitchTile : public QWidget {
public:
    SwitchTile(const QString& identifier, TileIcon icon, QWidget* parent)
        : QWidget(parent) {
        setObjectName(QStringLiteral("tile_") + identifier);
        title = new ThemedLabel(
            QString(), [](const AppColors& c) { return c.textPrimary; },
            AppTheme::font(15, QFont::Bold), this);
        title->setObjectName(QStringLiteral("tileTitle"));
        description = new ThemedLabel(
            QString(), [](const AppColors& c) { return c.textSecondary; }, AppTheme::font(12),
            this);
        description->setObjectName(QStringLiteral("tileDescription"));
        description->setWordWrap(true);
        toggle = new ToggleSwitch(this);
        // switchFor finds the switch by this object name, so the prefix has to be the same in both
        // places.
        toggle->setObjectName(QStringLiteral("switch_") + identifier);

        auto* texts = new QVBoxLayout();
        texts->setContentsMargins(0, 0, 0, 0);
        texts->setSpacing(2);
        texts->addWidget(title);
        texts->addWidget(description);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(14, 12, 10, 12);
        row->setSpacing(12);
        row->addWidget(new IconSquare(icon, this), 0, Qt::AlignVCenter);
        // The texts take all the spare width, which keeps the switch at the end of the row.
        row->addLayout(texts, 1);
        row->addWidget(toggle, 0, Qt::AlignVCenter);
    }

    ThemedLabel* title;
    ThemedLabel* description;
    ToggleSwitch* toggle;

protected:
    void paintEvent(QPaintEvent*) override {
        const AppColors& c = AppColors::current();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(c.border, 1));
        p.setBrush(c.cardBackground);
        // The half-pixel inset keeps the 1 px border, which is centred on the rectangle's edge,
        // wholly inside the widget.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    }
};

// Starts empty: the caller sets the text, or retranslate does so for the titles kept in Texts.
ThemedLabel* sectionTitle(QWidget* parent) {
    return new ThemedLabel(
        QString(), [](const AppColors& c) { return c.textPrimary; },
        AppTheme::font(16, QFont::Bold), parent);
}

ThemedLabel* sectionLine(const QString& text, QWidget* parent) {
    auto* line = new ThemedLabel(
        text, [](const AppColors& c) { return c.textSecondary; }, AppTheme::font(13), parent);
    line->setWordWrap(true);
    return line;
}

} // namespace

// Outlives the page while a save runs: the values to send and whether another save waits.
struct NotificationSettingsScreen::Saves {
    // The latest values shown on the page; each round of syncToServer takes its own copy of them.
    Values values;
    // Set by toggle before it starts syncToServer and cleared at that coroutine's end, so two
    // saves do not overlap.
    bool running = false;
    // A flag and not a counter: three changes made during one save lead to a single further save
    // with the final values.
    bool again = false;
};

// The widgets whose texts retranslate sets, and the tiles. The widgets belong to their Qt parents;
// these are plain pointers to them.
struct NotificationSettingsScreen::Texts {
    ThemedLabel* priceTitle = nullptr;
    ThemedLabel* operationsTitle = nullptr;
    ThemedLabel* footer = nullptr;
    SwitchTile* trading = nullptr;
    SwitchTile* financial = nullptr;
    std::vector<SwitchTile*> tiles;
};

// The order matters here: buildBody must have created the labels and switches before retranslate
// and showValues use them. setLoading(true) comes before loadFromServer because that coroutine
// starts running at once and ends with setLoading(false), which must have the last word.
NotificationSettingsScreen::NotificationSettingsScreen(QWidget* parent)
    : QWidget(parent)
    , saves_(std::make_shared<Saves>())
    , texts_(std::make_unique<Texts>()) {
    setObjectName(QStringLiteral("notificationSettingsPage"));
    titleBar_ = new ui_kit::PageHeader(QString(), this);
    savingSpinner_ = new Spinner(18, 2, this);
    savingSpinner_->setObjectName(QStringLiteral("savingSpinner"));
    titleBar_->addAction(savingSpinner_);
    savingSpinner_->hide();

    body_ = new QStackedWidget(this);
    auto* loadingView = new QWidget(body_);
    auto* centre = new QVBoxLayout(loadingView);
    auto* loadingSpinner = new Spinner(28, 2.5, loadingView);
    loadingSpinner->setObjectName(QStringLiteral("loadingSpinner"));
    centre->addWidget(loadingSpinner, 0, Qt::AlignCenter);
    // The loading view must be added first and the body second, since setLoading selects them by
    // index 0 and 1.
    body_->addWidget(loadingView);
    body_->addWidget(buildBody());

    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    page->addWidget(titleBar_);
    page->addWidget(body_, 1);

    retranslate();
    showValues(saves_->values);
    setLoading(true);
    loadFromServer();
}

// Defined here, where Texts is a complete type, because the unique_ptr has to be able to delete
// it.
NotificationSettingsScreen::~NotificationSettingsScreen() = default;

// Builds the scrolling column of sections and fills the pointers in texts_. Labels created with an
// empty string get their text from retranslate; the others have fixed English texts.
QWidget* NotificationSettingsScreen::buildBody() {
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 8, 16, 24);
    column->setSpacing(0);

    const auto addTile = [&](const QString& identifier, TileIcon icon, const QString& title,
                             const QString& description) {
        auto* tile = new SwitchTile(identifier, icon, content);
        tile->title->setText(title);
        tile->description->setText(description);
        // The identifier is captured by value because the connection outlives this function and
        // the addTile call. clicked comes from the user and not from setChecked, so showValues can
        // set the switches without starting a save.
        connect(tile->toggle, &QAbstractButton::clicked, this,
                [this, identifier](bool on) { toggle(identifier, on); });
        texts_->tiles.push_back(tile);
        column->addWidget(tile);
        column->addSpacing(10);
        return tile;
    };

    texts_->priceTitle = sectionTitle(content);
    column->addWidget(texts_->priceTitle);
    column->addSpacing(4);
    column->addWidget(
        sectionLine(QStringLiteral("Get notified when your target prices are reached"), content));
    column->addSpacing(12);
    addTile(QStringLiteral("price_alerts"), TileIcon::bell, QStringLiteral("In-App Alert"),
            QStringLiteral("Show notification when price target is hit"));
    addTile(QStringLiteral("email"), TileIcon::envelope, QStringLiteral("Email Alert"),
            QStringLiteral("Send email when price target is hit"));
    column->addSpacing(14);

    texts_->operationsTitle = sectionTitle(content);
    column->addWidget(texts_->operationsTitle);
    column->addSpacing(4);
    column->addWidget(sectionLine(
        QStringLiteral("Notifications for your trading and account activity"), content));
    column->addSpacing(12);
    texts_->trading = addTile(QStringLiteral("trade"), TileIcon::trading, QString(),
                              QStringLiteral("Trade opens, closes, and modifications"));
    texts_->financial = addTile(QStringLiteral("deposit"), TileIcon::wallet, QString(),
                                QStringLiteral("Deposits, withdrawals, and transfers"));
    column->addSpacing(14);

    auto* platformTitle = sectionTitle(content);
    platformTitle->setText(QStringLiteral("Platform"));
    column->addWidget(platformTitle);
    column->addSpacing(12);
    addTile(QStringLiteral("announcements"), TileIcon::megaphone, QStringLiteral("Announcements"),
            QStringLiteral("News and updates from Brenvox"));
    column->addSpacing(14);

    // One colour function for the icon and the label of the footer, so both fade alike in every
    // theme.
    const ui_kit::ColorOf faint = [](const AppColors& c) {
        return withOpacity(c.textSecondary, 0.3);
    };
    auto* footer = new QHBoxLayout();
    footer->setSpacing(8);
    footer->addStretch(1);
    footer->addWidget(new TileIconView(TileIcon::cloudCheck, 16, faint, content));
    texts_->footer = new ThemedLabel(QString(), faint, AppTheme::font(12), content);
    texts_->footer->setObjectName(QStringLiteral("syncFooter"));
    footer->addWidget(texts_->footer);
    footer->addStretch(1);
    column->addLayout(footer);
    // Takes up the height left over, so the tiles stay together at the top of a tall window.
    column->addStretch(1);
    return ui_kit::scroller(content, body_);
}

// Runs once from the constructor and again at each language change. It needs the pointers that
// buildBody stores in texts_.
void NotificationSettingsScreen::retranslate() {
    titleBar_->setTitle(i18n::tr("notifications"));
    texts_->priceTitle->setText(i18n::tr("price_alert"));
    texts_->operationsTitle->setText(i18n::tr("operations"));
    texts_->trading->title->setText(i18n::tr("trading_ops"));
    texts_->financial->title->setText(i18n::tr("financial_ops"));
    texts_->footer->setText(i18n::tr("sync_across"));
}

void NotificationSettingsScreen::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void NotificationSettingsScreen::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), AppColors::current().pageBackground);
}

Values NotificationSettingsScreen::values() const {
    return saves_->values;
}

// Searches all descendants by object name, so it works only after buildBody; an unknown identifier
// gives null.
ToggleSwitch* NotificationSettingsScreen::switchFor(const QString& identifier) const {
    return findChild<ToggleSwitch*>(QStringLiteral("switch_") + identifier);
}

void NotificationSettingsScreen::setLoading(bool loading) {
    loading_ = loading;
    // Index 0 is the spinner and 1 the switches, so the switches cannot be clicked while the
    // record loads.
    body_->setCurrentIndex(loading ? 0 : 1);
}

void NotificationSettingsScreen::setSaving(bool saving) {
    saving_ = saving;
    savingSpinner_->setVisible(saving);
}

// The one place that replaces the stored values, so they and the switches change together. It does
// not save anything.
void NotificationSettingsScreen::showValues(const Values& values) {
    saves_->values = values;
    // Each name must be one given to a tile in buildBody: the result of switchFor is used below
    // without a null check.
    const std::pair<const char*, bool> shown[] = {
        {"price_alerts", values.priceAlerts},
        {"email", values.email},
        {"trade", values.trading},
        {"deposit", values.financial},
        {"announcements", values.announcements},
    };
    for (const auto& [identifier, on] : shown)
        switchFor(QLatin1String(identifier))->setChecked(on);
}

// Runs up to the request within the constructor and goes on when the answer arrives. Each path on
// which the page still exists ends with setLoading(false), so the spinner does not stay up after a
// failure.
QCoro::Task<> NotificationSettingsScreen::loadFromServer() {
    QPointer<NotificationSettingsScreen> self(this);
    try {
        const std::optional<QJsonObject> record =
            co_await ApiService::instance().getNotificationPreferences();
        // The page may have been closed during the wait; from here on its members are touched only
        // if it still exists.
        if (!self)
            co_return;
        if (record) {
            // A record with a value that is not a boolean, or a local copy that cannot be
            // written, leaves the local copy in charge.
            const std::optional<Values> read = notification_prefs::fromServer(*record);
            bool mirrored = false;
            if (read) {
                showValues(*read);
                mirrored = notification_prefs::saveLocal(platform::Preferences::instance(), *read);
            }
            // Also replaces the values just shown from the record if they could not be stored, so
            // the page shows what the local copy holds.
            if (!mirrored)
                loadLocal();
        }
        // No record: the switches keep their first values and the local copy stays untouched.
        setLoading(false);
    } catch (...) {
        // The request may also throw after the page has gone, so the check is needed here as well.
        if (self) {
            loadLocal();
            setLoading(false);
        }
    }
}

void NotificationSettingsScreen::loadLocal() {
    showValues(notification_prefs::loadLocal(platform::Preferences::instance()));
}

// Applies a click at once and sees to it that it is saved. For example, a first click starts a
// save; a second and a third during that save only update the values and set the flag, and one
// more round then sends the result of both.
void NotificationSettingsScreen::toggle(const QString& identifier, bool value) {
    Values next = saves_->values;
    // An unknown identifier changes nothing, so there is nothing to show or save.
    if (!notification_prefs::setByIdentifier(next, identifier, value))
        return;
    showValues(next);
    if (saves_->running) {
        // Sent when the running save ends, with the values as they stand then.
        saves_->again = true;
        return;
    }
    // Set before the call, because syncToServer runs at once up to its first wait and clears the
    // flag itself when it ends.
    saves_->running = true;
    setSaving(true);
    syncToServer(saves_, this);
}

// Static, with both arguments taken by value: the coroutine's own shared_ptr keeps the values
// alive after the page is deleted, while the QPointer turns null and the save goes on without
// notices.
QCoro::Task<> NotificationSettingsScreen::syncToServer(std::shared_ptr<Saves> saves,
                                                       QPointer<NotificationSettingsScreen> page) {
    try {
        do {
            // Cleared before the values are copied, so a change made during the wait below sets it
            // again and earns another round.
            saves->again = false;
            // A copy, because toggle may change the shared values while the request is under way;
            // this round stores and sends the same set.
            const Values values = saves->values;
            if (!notification_prefs::saveLocal(platform::Preferences::instance(), values)) {
                // Nothing is sent for values this machine could not keep.
                qWarning().noquote() << "[notification_settings] local copy not stored";
                if (page)
                    page->showSaveResult(
                        QStringLiteral("the preferences could not be stored on this device"));
                // In a do-while loop this jumps to the condition, so the loop ends unless another
                // change has been flagged.
                continue;
            }
            // An empty result means success; otherwise it holds the text that showSaveResult puts
            // in the notice.
            const std::optional<QString> failure =
                co_await ApiService::instance().updateNotificationPreferences(
                    notification_prefs::serverBody(values));
            if (page)
                page->showSaveResult(failure);
        } while (saves->again);
    } catch (...) {
        qWarning().noquote() << "[notification_settings] save swallowed";
    }
    // Reached after an exception too. If running stayed set, toggle would go on flagging changes
    // with no save left to pick them up.
    saves->running = false;
    saves->again = false;
    // The spinner covers the whole chain of saves and goes only after the last round.
    if (page)
        page->setSaving(false);
}

// No value means the save succeeded. That notice is given a time of 1000 ms, while the failure
// notice passes a colour and no time.
void NotificationSettingsScreen::showSaveResult(const std::optional<QString>& failure) {
    if (failure)
        settings_kit::notify(this, QStringLiteral("Save failed: ") + *failure, saveFailedRed);
    else
        settings_kit::notify(this, QStringLiteral("Saved"), std::nullopt, savedNoticeMs);
}
