// The profile hub's Support sheets: the help centre with its questions, the contact options and
// the legal documents, and the opener their links share.

#include "app/app_theme.h"
#include "app/translations.h"
#include "platform/backend_settings.h"
#include "platform/clipboard.h"
#include "platform/haptics.h"
#include "platform/url_launcher.h"
#include "screens/profile/profile_icons.h"
#include "screens/profile/profile_screen.h"
#include "widgets/bottom_sheet.h"
#include "widgets/snack_bar.h"
#include "widgets/themed_label.h"
#include "widgets/ui_kit.h"

#include <QAbstractButton>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace profile_sheets {

using profile_icons::Glyph;

// Returns a function of the palette rather than a finished colour, so the widget that receives it
// can work out the tone from whichever AppColors it passes in.
ui_kit::ColorOf sheetPrimary() {
    return [](const AppColors& c) { return c.textPrimary; };
}
ui_kit::ColorOf sheetSecondary() {
    return [](const AppColors& c) { return c.textSecondary; };
}
// Marks the lead icons of the headers, of the help footer and of the contact rows; the legal rows
// take the secondary tone instead.
ui_kit::ColorOf sheetAccent() {
    return [](const AppColors& c) { return c.accent; };
}

// Both texts are plain, not markup: FaqTile escapes the answer before it wraps it in HTML, so an
// entry may hold quotes, ampersands or angle brackets as they are.
struct FaqEntry {
    QString q;
    QString a;
};

// The list is built anew on each call because the last answer carries the support address. The
// order matters beyond display: showHelpCenter passes the position on as the tile's index, so the
// eight entries become faq_0 to faq_7, and inserting one in the middle renames those after it.
QList<FaqEntry> faqEntries(const QString& email) {
    return {
        {QStringLiteral("How do I deposit funds?"),
         QStringLiteral("Go to Wallet → Deposit. We support crypto deposits via NowPayments. "
                        "Select your preferred cryptocurrency, copy the wallet address or scan "
                        "the QR code, and send your deposit. Funds are credited automatically "
                        "after network confirmations.")},
        {QStringLiteral("How do I withdraw?"),
         QStringLiteral("Go to Wallet → Withdraw. Enter the amount and your crypto wallet "
                        "address. Withdrawals are processed within 24 hours after admin "
                        "approval.")},
        {QStringLiteral("What is the minimum deposit?"),
         QStringLiteral("Standard accounts require a minimum deposit of $10. RAW accounts "
                        "require $50. Demo accounts are free with virtual funds for practice.")},
        {QStringLiteral("How do I verify my account?"),
         QStringLiteral("Go to Profile → Verification. Upload a government-issued ID (passport, "
                        "national ID, or driver's license) and a proof of address document. "
                        "Verification is usually completed within 24 hours.")},
        {QStringLiteral("What leverage is available?"),
         QStringLiteral("Forex majors: up to 1:200. Forex crosses: up to 1:100. Metals: up to "
                        "1:100. Indices: up to 1:100. Crypto: up to 1:20. Energy: up to 1:50. "
                        "You can change your leverage from Wallet → Account Settings.")},
        {QStringLiteral("How do I change my password?"),
         QStringLiteral("Go to Settings → Change Password. You'll need your current password to "
                        "set a new one. If you forgot your password, use the \"Forgot "
                        "Password\" option on the login screen.")},
        {QStringLiteral("What can I trade?"),
         QStringLiteral("We offer 34 instruments: 21 Forex pairs, 2 Crypto (BTC, ETH), 6 "
                        "Indices, 2 Metals (Gold, Silver), and 3 Energy (Oil, Gas), all through "
                        "our proprietary trading app.")},
        {QStringLiteral("How do I contact support?"), profile_hub::faqContactAnswer(email)},
    };
}

// A question that opens to its answer: the arrow turns half a turn and the answer fades in,
// both over 200 ms. Each tile keeps its own state, so several may be open.
class FaqTile : public QWidget {
public:
    // Builds the tile closed: the answer exists from the start but is hidden and fully
    // transparent, matching progress_ = 0 and expanded_ = false. Opening and closing later only
    // animate these parts and create nothing.
    FaqTile(const FaqEntry& entry, int index, QWidget* parent)
        : QWidget(parent) {
        setObjectName(QStringLiteral("faq_%1").arg(index));
        setCursor(Qt::PointingHandCursor);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(14, 12, 14, 12);
        column->setSpacing(8);
        auto* head = new QHBoxLayout();
        head->setSpacing(10);
        auto* question =
            new ThemedLabel(entry.q, sheetPrimary(), AppTheme::font(14, QFont::DemiBold), this);
        question->setObjectName(QStringLiteral("faqQuestion"));
        question->setWordWrap(true);
        head->addWidget(question, 1);
        arrow_ = new ArrowView(this);
        // Aligned to the top so that the arrow stays beside the first line when a long question
        // wraps.
        head->addWidget(arrow_, 0, Qt::AlignTop);
        column->addLayout(head);
        answer_ = new ThemedLabel(entry.a, sheetSecondary(), AppTheme::font(13), this);
        answer_->setObjectName(QStringLiteral("faqAnswer"));
        answer_->setWordWrap(true);
        // Rich text is used for the line height alone. The answer is escaped before it goes into
        // the div, so the quotes around "Forgot Password" become entities and show as quotes
        // again.
        answer_->setTextFormat(Qt::RichText);
        answer_->setText(QStringLiteral("<div style=\"line-height:150%\">%1</div>")
                             .arg(entry.a.toHtmlEscaped()));
        // The original text is kept separately because the label now holds the markup and the
        // escaped form.
        answerText_ = entry.a;
        // setGraphicsEffect hands the effect to the label, so fade_ is valid as long as answer_ is
        // and must not be deleted here.
        fade_ = new QGraphicsOpacityEffect(answer_);
        fade_->setOpacity(0);
        answer_->setGraphicsEffect(fade_);
        answer_->hide();
        column->addWidget(answer_);
        turn_.setDuration(200);
        // One value drives everything that moves, which keeps the parts in step: at 0.5 the answer
        // is half opaque, the arrow stands at 90 degrees and the border has an opacity of 0.55.
        // The update() call is for the border, which the tile paints itself.
        connect(&turn_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            progress_ = v.toReal();
            fade_->setOpacity(progress_);
            arrow_->setTurn(progress_);
            update();
        });
        // The answer is hidden only once the closing run has ended; hiding it in toggle() would
        // cut off the fade. The check on expanded_ is needed because this signal also ends an
        // opening run, where the answer has to stay visible.
        connect(&turn_, &QVariantAnimation::finished, this, [this] {
            if (!expanded_)
                answer_->hide();
        });
    }
    bool isExpanded() const { return expanded_; }
    QString answerText() const { return answerText_; }

protected:
    // The tile reacts on release and only if the pointer is still inside it, so a press can be
    // abandoned by dragging away before letting go.
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            toggle();
    }
    void paintEvent(QPaintEvent*) override {
        const AppColors& c = AppColors::current();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The border strengthens with the opening, from an opacity of 0.3 when closed to 0.8 when
        // open, while the fill stays the same.
        p.setPen(QPen(withOpacity(c.border, 0.3 + 0.5 * progress_), 1));
        p.setBrush(withOpacity(c.border, 0.5));
        // The half-pixel inset centres the one-pixel outline inside the widget; drawn on the bare
        // edge, half of its width would be clipped.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    }

private:
    // Holds just a turn between 0 and 1 that the tile sets on each animation step; it has no
    // timing of its own.
    class ArrowView : public QWidget {
    public:
        explicit ArrowView(QWidget* parent)
            : QWidget(parent) {
            setFixedSize(20, 20);
            // Lets presses on the arrow through to the tile, so the arrow opens it like the rest
            // of the surface.
            setAttribute(Qt::WA_TransparentForMouseEvents);
        }
        void setTurn(qreal turn) {
            turn_ = turn;
            update();
        }

    protected:
        void paintEvent(QPaintEvent*) override {
            QPainter p(this);
            // Rotation works about the painter's origin, so the origin is moved to the centre of
            // the 20 by 20 widget, turned, and moved back. A turn of 1 gives 180 degrees, which
            // points the arrow up.
            p.translate(10, 10);
            p.rotate(180 * turn_);
            p.translate(-10, -10);
            profile_icons::paintGlyph(p, Glyph::arrowDown, QRectF(rect()),
                                      AppColors::current().textSecondary);
        }

    private:
        qreal turn_ = 0;
    };

    // Flips the state and animates from wherever the tile is now. Pressed again when an opening
    // has reached 0.4, it runs from 0.4 back to 0 instead of jumping to 1 first; the run still
    // takes the full 200 ms.
    void toggle() {
        expanded_ = !expanded_;
        // Mirrors the state as a dynamic property, so it can be read through a plain QObject
        // pointer, without knowing this class.
        setProperty("expanded", expanded_);
        // Shown before the run starts, since a hidden label would fade in unseen. Closing has no
        // counterpart here: the finished handler does the hiding.
        if (expanded_)
            answer_->show();
        // Stopping a run before its end does not emit finished, so an interrupted closing does not
        // hide the answer that is being opened again.
        turn_.stop();
        turn_.setStartValue(progress_);
        turn_.setEndValue(expanded_ ? 1.0 : 0.0);
        turn_.start();
    }

    ArrowView* arrow_;
    ThemedLabel* answer_;
    QString answerText_;
    QGraphicsOpacityEffect* fade_;
    QVariantAnimation turn_;
    // How far the tile is open, from 0 to 1. It can lie in between while expanded_ already names
    // the state being moved to.
    qreal progress_ = 0;
    bool expanded_ = false;
};

// A pill button: white bold text on the accent colour.
class PillButton : public QAbstractButton {
public:
    PillButton(const QString& text, QWidget* parent)
        : QAbstractButton(parent) {
        // The text is stored in the base class, where both sizeHint() and paintEvent() read it
        // back.
        setText(text);
        setFixedHeight(32);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
        setFont(AppTheme::font(13, QFont::Bold));
    }
    // QAbstractButton derives no size from its text, so the width is measured here with the
    // button's own font: the text plus 14 pixels on each side. The height repeats the fixed 32 of
    // the constructor, and the two have to change together.
    QSize sizeHint() const override {
        return {QFontMetrics(font()).horizontalAdvance(text()) + 28, 32};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        // While pressed, the accent's brightness is divided by 1.15; this is the button's only
        // sign of a press.
        p.setBrush(isDown() ? AppColors::current().accent.darker(115)
                            : AppColors::current().accent);
        // A radius of half the height makes the ends full half circles, 16 pixels at the height of
        // 32.
        p.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        p.setPen(Qt::white);
        p.drawText(rect(), Qt::AlignCenter, text());
    }
};

// A square close button with a cross in the secondary text colour.
class CloseButton : public QAbstractButton {
public:
    explicit CloseButton(QWidget* parent)
        : QAbstractButton(parent) {
        setObjectName(QStringLiteral("sheetCloseButton"));
        setFixedSize(36, 36);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // The cross takes 20 of the 36 pixels, with 8 left on each side, so the area that reacts
        // to a press is larger than the drawing.
        profile_icons::paintGlyph(p, Glyph::close, QRectF(8, 8, 20, 20),
                                  AppColors::current().textSecondary);
    }
};

// A row of the contact and legal sheets: icon, title, second line and an end icon.
class SheetRow : public QAbstractButton {
public:
    // Only assembles the row; what a press does is left to the caller, who connects clicked. The
    // button's own text stays unset, because the title and the second line are child labels.
    SheetRow(const QString& name, Glyph icon, ui_kit::ColorOf iconColor, const QString& title,
             const QString& line, Glyph end, QWidget* parent)
        : QAbstractButton(parent) {
        setObjectName(name);
        setFixedHeight(64);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
        // QAbstractButton gives itself the Button roles, and children without roles of their own
        // inherit them. Setting the window roles keeps the labels and icons on the row from being
        // resolved with button colours.
        setBackgroundRole(QPalette::Window);
        setForegroundRole(QPalette::WindowText);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(14, 0, 14, 0);
        row->setSpacing(14);
        row->addWidget(new profile_icons::IconView(icon, 22, std::move(iconColor), this));
        auto* texts = new QVBoxLayout();
        texts->setSpacing(2);
        auto* titleLabel =
            new ThemedLabel(title, sheetPrimary(), AppTheme::font(15, QFont::DemiBold), this);
        titleLabel->setObjectName(QStringLiteral("rowTitle"));
        texts->addWidget(titleLabel);
        auto* lineLabel = new ThemedLabel(line, sheetSecondary(), AppTheme::font(12), this);
        lineLabel->setObjectName(QStringLiteral("rowLine"));
        // The second line can come from the backend settings, such as an address or a channel
        // handle, so it is shown literally and not examined for markup.
        lineLabel->setTextFormat(Qt::PlainText);
        texts->addWidget(lineLabel);
        // The stretch lets the texts take the spare width, which pushes the end icon to the right
        // edge.
        row->addLayout(texts, 1);
        row->addWidget(new profile_icons::IconView(end, 16, sheetSecondary(), this));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const AppColors& c = AppColors::current();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(withOpacity(c.border, 0.6), 1));
        // A press doubles the fill's opacity from 0.25 to 0.5, while the outline stays as it is.
        p.setBrush(isDown() ? withOpacity(c.border, 0.5) : withOpacity(c.border, 0.25));
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    }
};

// A header row: icon in the accent colour, bold title and, when asked, a close button.
QHBoxLayout* sheetHeader(QWidget* content, Glyph icon, const QString& title,
                         CloseButton** closeButton) {
    // The layout is returned without a parent, so the caller has to put it into one of its own
    // with addLayout, which takes ownership. The widgets in it are children of `content` already.
    auto* head = new QHBoxLayout();
    head->setSpacing(10);
    head->addWidget(new profile_icons::IconView(icon, 24, sheetAccent(), content));
    auto* label = new ThemedLabel(title, sheetPrimary(), AppTheme::font(19, QFont::Bold), content);
    label->setObjectName(QStringLiteral("sheetTitle"));
    head->addWidget(label, 1);
    // A null pointer means no close button. Otherwise the button is handed back unconnected,
    // because the sheet it should close does not exist until the content is finished and opened.
    if (closeButton) {
        *closeButton = new CloseButton(content);
        head->addWidget(*closeButton);
    }
    return head;
}

} // namespace profile_sheets

namespace profile_hub {

// The address goes in unescaped, so the result is plain text and whoever shows it as rich text
// must escape it, as FaqTile does.
QString faqContactAnswer(const QString& supportEmail) {
    return QStringLiteral("Tap Live Chat in your profile for email, website, and Telegram "
                          "contact options. Email ") +
           supportEmail + QStringLiteral(" directly. Our team responds within a few hours.");
}

} // namespace profile_hub

using namespace profile_sheets;

namespace {

// Reduces the configured site address to its host, dropping scheme, port and path, so callers can
// show it and put https and their own path around it. The setting needs a scheme: QUrl reads a
// bare domain as a path and would give an empty host.
QString siteDomain() {
    return QUrl(platform::BackendSettings::current().webSiteUrl).host();
}

} // namespace

// The content is built completely first, without a parent, and then handed to the sheet. The
// header and the footer stay in place while the questions between them scroll.
void ProfileScreen::showHelpCenter() {
    // One copy of the address serves the last answer, the footer label and the copy button, so all
    // three agree for as long as the sheet is open.
    const QString email = platform::BackendSettings::current().supportEmail;
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("helpCenterSheet"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(20, 0, 20, 20);
    column->setSpacing(6);
    CloseButton* close = nullptr;
    column->addLayout(sheetHeader(content, Glyph::headset, QStringLiteral("Help Center"), &close));
    column->addWidget(new ThemedLabel(QStringLiteral("Frequently Asked Questions"),
                                      sheetSecondary(), AppTheme::font(13), content));
    column->addSpacing(10);

    auto* list = new QWidget;
    auto* tiles = new QVBoxLayout(list);
    tiles->setContentsMargins(0, 0, 0, 0);
    tiles->setSpacing(10);
    const QList<FaqEntry> entries = faqEntries(email);
    for (int i = 0; i < entries.size(); ++i)
        tiles->addWidget(new FaqTile(entries[i], i, list));
    // Keeps the tiles at the top with their natural height when the list is shorter than the
    // visible area; without it they would be spread out.
    tiles->addStretch(1);
    // This is the one stretching item of the column, so the list gets whatever height the header
    // and footer leave.
    column->addWidget(ui_kit::scroller(list, content), 1);
    column->addSpacing(12);

    auto* footer =
        new ui_kit::Box([](const AppColors& c) { return withOpacity(c.accent, 0.1); },
                        [](const AppColors& c) { return withOpacity(c.accent, 0.3); }, 12, content);
    footer->setObjectName(QStringLiteral("helpFooter"));
    auto* footerRow = new QHBoxLayout(footer);
    footerRow->setContentsMargins(14, 12, 14, 12);
    footerRow->setSpacing(12);
    footerRow->addWidget(new profile_icons::IconView(Glyph::mail, 22, sheetAccent(), footer));
    auto* footerTexts = new QVBoxLayout();
    footerTexts->setSpacing(2);
    footerTexts->addWidget(new ThemedLabel(QStringLiteral("Still need help?"), sheetPrimary(),
                                           AppTheme::font(14, QFont::DemiBold), footer));
    auto* address = new ThemedLabel(email, sheetSecondary(), AppTheme::font(12), footer);
    address->setObjectName(QStringLiteral("supportEmail"));
    address->setTextFormat(Qt::PlainText);
    footerTexts->addWidget(address);
    footerRow->addLayout(footerTexts, 1);
    auto* copy = new PillButton(QStringLiteral("Copy"), footer);
    copy->setObjectName(QStringLiteral("copyEmailButton"));
    QPointer<ProfileScreen> self(this);
    // The address is captured by value because the handler runs long after this function has
    // returned. Copying and the haptic tap need no screen, so they come before the check; the
    // message needs one to appear on.
    connect(copy, &QAbstractButton::clicked, this, [self, email] {
        platform::clipboard::setText(email);
        platform::haptics::lightImpact();
        if (!self)
            return;
        // An earlier message is cleared before the new one is shown; in the reverse order the
        // clearing would hit the new message.
        SnackBar::clear(self);
        SnackBar::show(
            self, QStringLiteral("Email copied"),
            {.background = AppColors::current().positive, .durationMs = 1000, .bottomMargin = 10});
    });
    footerRow->addWidget(copy);
    column->addWidget(footer);

    // This sheet asks for its own height because its list can scroll; the contact and legal sheets
    // open with the default options.
    ui_kit::BottomSheet::Options options;
    options.heightFactor = 0.75;
    ui_kit::BottomSheet* sheet = ui_kit::BottomSheet::open(this, content, options);
    // The sheet is also the context object, so the connection disappears with it and the captured
    // pointer is not used after its end.
    connect(close, &QAbstractButton::clicked, sheet, [sheet] { sheet->close(); });
}

// Offers four outside links, by mail, web and Telegram, and holds no conversation itself. The
// sheet has a centred title in place of the shared header and therefore no close button.
void ProfileScreen::openLiveChat() {
    const platform::BackendSettings& settings = platform::BackendSettings::current();
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("contactSheet"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(20, 4, 20, 24);
    column->setSpacing(10);
    column->addWidget(new profile_icons::IconView(Glyph::chatBubble, 44, sheetAccent(), content), 0,
                      Qt::AlignHCenter);
    auto* title = new ThemedLabel(QStringLiteral("Contact Support"), sheetPrimary(),
                                  AppTheme::font(20, QFont::Bold), content);
    title->setObjectName(QStringLiteral("sheetTitle"));
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    auto* line = new ThemedLabel(QStringLiteral("Choose how you'd like to reach us"),
                                 sheetSecondary(), AppTheme::font(13), content);
    line->setAlignment(Qt::AlignCenter);
    column->addWidget(line);
    column->addSpacing(8);

    // What one row needs. `name` becomes the object name, `line` is what the user reads and `link`
    // is what opens; the two can differ, as with a handle and its channel address.
    struct Option {
        const char* name;
        Glyph icon;
        QString title;
        QString line;
        QString link;
    };
    const Option options[] = {
        {"contact_email", Glyph::mail, QStringLiteral("Email Support"), settings.supportEmail,
         QStringLiteral("mailto:") + settings.supportEmail +
             // The blank is written encoded: the opener reads links strictly.
             QStringLiteral("?subject=Support%20Request")},
        {"contact_website", Glyph::globe, QStringLiteral("Visit Website"), siteDomain(),
         QStringLiteral("https://") + siteDomain()},
        {"contact_telegram", Glyph::telegram, QStringLiteral("Telegram Support"),
         QStringLiteral("@") + settings.supportChannel.handle, settings.supportChannel.url},
        {"contact_news", Glyph::loudspeaker, QStringLiteral("News Channel"),
         QStringLiteral("@") + settings.newsChannel.handle, settings.newsChannel.url},
    };
    // Rows are collected first and connected later, since their handlers need the sheet, and the
    // sheet is opened only when the content is complete.
    std::vector<std::pair<SheetRow*, QString>> rows;
    for (const Option& o : options) {
        auto* row = new SheetRow(QString::fromLatin1(o.name), o.icon, sheetAccent(), o.title,
                                 o.line, Glyph::openInNew, content);
        column->addWidget(row);
        rows.emplace_back(row, o.link);
    }
    ui_kit::BottomSheet* sheet = ui_kit::BottomSheet::open(this, content);
    for (const auto& entry : rows) {
        // The link is copied into the handler, as `rows` ends with this function while the sheet
        // stays open.
        const QString link = entry.second;
        connect(entry.first, &QAbstractButton::clicked, sheet,
                [this, sheet, link] { closeThenOpen(sheet, link); });
    }
}

void ProfileScreen::showLegalDocs() {
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("legalSheet"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(20, 0, 20, 24);
    column->setSpacing(10);
    CloseButton* close = nullptr;
    column->addLayout(
        sheetHeader(content, Glyph::document, QStringLiteral("Legal Documents"), &close));
    column->addSpacing(6);
    // These texts are literals, so plain char pointers are enough; they become QStrings when the
    // rows are built.
    struct Document {
        const char* name;
        Glyph icon;
        const char* title;
        const char* line;
        const char* path;
    };
    const Document documents[] = {
        {"legal_terms", Glyph::gavel, "Terms of Service", "Terms & conditions for using Brenvox",
         "/legal/terms"},
        {"legal_privacy", Glyph::shield, "Privacy Policy", "How we handle and protect your data",
         "/legal/privacy"},
        {"legal_risk", Glyph::warning, "Risk Disclosure",
         "Important information about trading risks", "/legal/risk"},
        {"legal_aml", Glyph::bank, "AML Policy", "Anti-money laundering compliance", "/legal/aml"},
    };
    std::vector<std::pair<SheetRow*, QString>> rows;
    for (const Document& d : documents) {
        auto* row = new SheetRow(QString::fromLatin1(d.name), d.icon, sheetSecondary(),
                                 QString::fromUtf8(d.title), QString::fromUtf8(d.line),
                                 Glyph::chevron, content);
        column->addWidget(row);
        // Each path starts with a slash because siteDomain() ends at the host. All documents thus
        // follow the configured site, and changing it there moves the four links together.
        rows.emplace_back(row,
                          QStringLiteral("https://") + siteDomain() + QString::fromLatin1(d.path));
    }
    ui_kit::BottomSheet* sheet = ui_kit::BottomSheet::open(this, content);
    connect(close, &QAbstractButton::clicked, sheet, [sheet] { sheet->close(); });
    for (const auto& entry : rows) {
        const QString link = entry.second;
        connect(entry.first, &QAbstractButton::clicked, sheet,
                [this, sheet, link] { closeThenOpen(sheet, link); });
    }
}

// The order matters: a refusal is reported by openContactUrl on this screen, and an open sheet
// would still lie over the message.
void ProfileScreen::closeThenOpen(ui_kit::BottomSheet* sheet, const QString& link) {
    sheet->close();
    openContactUrl(link);
}

// Reports success by doing nothing. A refused link gives a translated message, and a
// std::exception is caught here so that it does not escape through the click handler into Qt's
// event loop, which does not support that.
void ProfileScreen::openContactUrl(const QString& link) {
    try {
        if (platform::openExternalUrl(link))
            return;
        SnackBar::show(this, i18n::tr("could_not_open_link"));
    } catch (const std::exception&) {
        SnackBar::show(this, QStringLiteral("Error opening link: $e"));
    }
}
