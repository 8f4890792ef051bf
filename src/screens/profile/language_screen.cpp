/*
 * Builds the language page as a scrolling column: a header card with the title and a badge, then a
 * card for each entry of the language table. The locale provider holds the current language, and
 * the page watches it to set the badge and the marked card. A tap on a card goes through choose(),
 * which hands the language's own name to the provider and then closes the page with that name. The
 * back arrow goes straight to close() with no result. Both ways share the closing_ flag, so the
 * page reports its result once.
 */
#include "screens/profile/language_screen.h"

#include "app/app_theme.h"
#include "app/translations.h"
#include "platform/haptics.h"
#include "providers/locale_provider.h"
#include "screens/profile/language_table.h"
#include "screens/profile/settings_kit.h"
#include "state/provider_scope.h"
#include "widgets/header_card.h"
#include "widgets/line_icons.h"
#include "widgets/themed_label.h"
#include "widgets/ui_kit.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

namespace language_picker {

namespace {

// The translate icon: a Latin and a Chinese letter, one over the other's corner.
class TranslateIcon : public QWidget {
public:
    explicit TranslateIcon(QWidget* parent)
        : QWidget(parent) {
        setFixedSize(24, 24);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::white);
        p.setFont(AppTheme::font(12, QFont::Bold));
        // The two letter boxes overlap on purpose: this one covers 0 to 15 both ways, the next
        // starts at x 10 and y 9, so they share a corner 5 wide and 6 high.
        p.drawText(QRectF(0, 0, 15, 15), Qt::AlignCenter, QStringLiteral("\u6587"));
        p.setFont(AppTheme::font(13, QFont::Bold));
        p.drawText(QRectF(10, 9, 14, 15), Qt::AlignCenter, QStringLiteral("A"));
    }
};

// The small tile that holds the flag, or its two letters where no font draws it.
class FlagTile : public QWidget {
public:
    FlagTile(QString text, bool emoji, QWidget* parent)
        : QWidget(parent)
        , text_(std::move(text))
        , emoji_(emoji) {
        setFixedSize(40, 40);
        // The tile lies on top of a button; letting the mouse through makes a tap on the flag
        // count as a tap on the row.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setObjectName(QStringLiteral("flagTile"));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const AppColors& c = AppColors::current();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(c.raisedBackground);
        p.drawRoundedRect(QRectF(rect()), 10, 10);
        p.setPen(c.textPrimary);
        // The font has to suit the text: the emoji is drawn at 22, the size canDrawFlag() was
        // asked about, and the plain letters smaller and bold so that both fit the 40 pixel tile.
        p.setFont(emoji_ ? AppTheme::font(22) : AppTheme::font(13, QFont::Bold, 0.5));
        p.drawText(rect(), Qt::AlignCenter, text_);
    }

private:
    QString text_;
    bool emoji_;
};

// The accent circle with a white tick that ends the current language's row.
class CheckMark : public QWidget {
public:
    explicit CheckMark(QWidget* parent)
        : QWidget(parent) {
        setFixedSize(24, 24);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // LanguageRow::setCurrent() finds the mark by this name, so the two strings must stay the
        // same.
        setObjectName(QStringLiteral("currentMark"));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(AppColors::current().accent);
        p.drawEllipse(QRectF(rect()));
        QPen tick(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        p.setPen(tick);
        p.setBrush(Qt::NoBrush);
        p.drawPolyline(QPolygonF{{6.5, 12.5}, {10.5, 16.5}, {17.5, 8.5}});
    }
};

// The pointer leads into the static table and stays valid while the program runs. A code without
// an entry gives nullptr.
const Row* rowFor(const QString& code) {
    for (const Row& row : rows()) {
        if (row.code == code)
            return &row;
    }
    return nullptr;
}

} // namespace

// The code must be one from rows(), because the entry is used without a null test. LanguageScreen
// keeps to this by taking its codes from that table.
LanguageRow::LanguageRow(const QString& code, QWidget* parent)
    : QAbstractButton(parent)
    , code_(code) {
    const Row& row = *rowFor(code);
    setObjectName(QStringLiteral("languageRow_") + code);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(68);

    // Decided once, when the row is built. For "GB" the tile gets the flag emoji if the font draws
    // it as one glyph, otherwise the letters GB themselves.
    emojiFlag_ = canDrawFlag(row.flagLetters, AppTheme::font(22));
    flagText_ = emojiFlag_ ? flagEmoji(row.flagLetters) : row.flagLetters;

    name_ = new ThemedLabel(
        row.nativeName, [](const AppColors& c) { return c.textPrimary; }, AppTheme::font(15), this);
    name_->setObjectName(QStringLiteral("languageName"));
    region_ = new ThemedLabel(
        row.region, [](const AppColors& c) { return c.textSecondary; }, AppTheme::font(12), this);
    region_->setObjectName(QStringLiteral("languageRegion"));
    for (QLabel* label : {name_, region_})
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    alignTexts();

    auto* texts = new QVBoxLayout();
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(2);
    texts->addStretch(1);
    texts->addWidget(name_);
    texts->addWidget(region_);
    texts->addStretch(1);

    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(14, 0, 14, 0);
    line->setSpacing(14);
    line->addWidget(new FlagTile(flagText_, emojiFlag_, this), 0, Qt::AlignVCenter);
    line->addLayout(texts, 1);
    auto* mark = new CheckMark(this);
    line->addWidget(mark, 0, Qt::AlignVCenter);
    // The row keeps its width for the mark, so the texts of every row end at the same place.
    auto policy = mark->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    mark->setSizePolicy(policy);
    // Has to come after the name label and the mark exist, since setCurrent() uses both. It also
    // hides the mark, which would otherwise show with its row.
    setCurrent(false);
}

QString LanguageRow::nativeName() const {
    return name_->text();
}

// The answer is logical, not left or right: alignTexts() turns it into a side using the row's
// direction.
Qt::Alignment LanguageRow::textAlignment() const {
    return (isEndAligned(code_) ? Qt::AlignTrailing : Qt::AlignLeading) | Qt::AlignVCenter;
}

void LanguageRow::alignTexts() {
    // A label takes "leading" and "trailing" from its text's own direction, which would put an
    // Arabic name on the left of a left-to-right row; the row's direction decides here.
    const Qt::Alignment side = QStyle::visualAlignment(layoutDirection(), textAlignment());
    // AlignAbsolute keeps the label from mirroring the side again. An Arabic name is trailing, so
    // it stands right in a left-to-right row and left in a right-to-left one; an English name does
    // the opposite.
    for (QLabel* label : {name_, region_})
        label->setAlignment(side | Qt::AlignAbsolute);
}

void LanguageRow::changeEvent(QEvent* event) {
    // The labels hold a fixed left or right, so they don't follow a mirrored window by themselves
    // and the side must be worked out anew.
    if (event->type() == QEvent::LayoutDirectionChange)
        alignTexts();
    QAbstractButton::changeEvent(event);
}

void LanguageRow::setCurrent(bool current) {
    current_ = current;
    name_->setFont(AppTheme::font(15, current ? QFont::Bold : QFont::Medium));
    findChild<QWidget*>(QStringLiteral("currentMark"))->setVisible(current);
    // The border and the fill are painted from current_, so the card needs a repaint as well as
    // the changed children.
    update();
}

void LanguageRow::paintEvent(QPaintEvent*) {
    const AppColors& c = AppColors::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(current_ ? c.accent : c.border, current_ ? 1.5 : 1));
    p.setBrush(current_ ? withOpacity(c.accent, 0.12) : c.cardBackground);
    p.drawRoundedRect(card, 14, 14);
}

} // namespace language_picker

using language_picker::LanguageRow;

LanguageScreen::LanguageScreen(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("languagePage"));

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 24);
    column->setSpacing(10);

    auto* header = new ui_kit::GradientHeaderCard(content);
    header->setObjectName(QStringLiteral("languageHeader"));
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(8, 14, 16, 14);
    headerRow->setSpacing(8);
    auto* back = new ui_kit::IconButton(
        line_icons::Glyph::backArrow, 22, 40, [](const AppColors&) { return QColor(Qt::white); },
        header);
    back->setObjectName(QStringLiteral("backButton"));
    connect(back, &QAbstractButton::clicked, this, [this] { close(std::nullopt); });
    headerRow->addWidget(back, 0, Qt::AlignVCenter);
    headerRow->addWidget(new language_picker::TranslateIcon(header), 0, Qt::AlignVCenter);
    title_ = new QLabel(header);
    title_->setObjectName(QStringLiteral("languageTitle"));
    title_->setTextFormat(Qt::PlainText);
    title_->setFont(AppTheme::font(20, QFont::Bold));
    title_->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    headerRow->addWidget(title_, 1, Qt::AlignVCenter);
    badge_ = new QLabel(header);
    badge_->setObjectName(QStringLiteral("languageBadge"));
    badge_->setTextFormat(Qt::PlainText);
    badge_->setFont(AppTheme::font(12, QFont::DemiBold));
    badge_->setStyleSheet(QStringLiteral("color: white; background: rgba(255,255,255,38);"
                                         " border-radius: 10px; padding: 3px 10px;"));
    headerRow->addWidget(badge_, 0, Qt::AlignVCenter);
    column->addWidget(header);
    column->addSpacing(6);

    for (const language_picker::Row& row : language_picker::rows()) {
        auto* tile = new LanguageRow(row.code, content);
        // The name is copied into the click handler, and it is the name rather than the code that
        // choose() passes on to the provider.
        const QString name = row.nativeName;
        connect(tile, &QAbstractButton::clicked, this, [this, name] { choose(name); });
        rows_.push_back(tile);
        column->addWidget(tile);
    }
    column->addStretch(1);

    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->addWidget(ui_kit::scroller(content, this));

    // The first text is set here, because changeEvent() only sees later language changes.
    title_->setText(i18n::tr("language"));
    // The callback writes to badge_ and goes through rows_, so the watch starts after both are
    // built.
    state::ProviderScope::current().watch(localeProvider, this,
                                          [this](const QString& code) { showLanguage(code); });
}

LanguageScreen::~LanguageScreen() = default;

// Gives nullptr when no row has the code. The rows belong to the page's content widget, so callers
// must not delete them.
LanguageRow* LanguageScreen::row(const QString& code) const {
    for (LanguageRow* r : rows_) {
        if (r->code() == code)
            return r;
    }
    return nullptr;
}

void LanguageScreen::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), AppColors::current().pageBackground);
}

void LanguageScreen::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        title_->setText(i18n::tr("language"));
    QWidget::changeEvent(event);
}

// An unknown code such as "de" puts "English" on the badge, the fallback of badgeName(), but marks
// no row, as the rows are compared exactly.
void LanguageScreen::showLanguage(const QString& code) {
    badge_->setText(language_picker::badgeName(code));
    for (LanguageRow* r : rows_)
        r->setCurrent(r->code() == code);
}

void LanguageScreen::choose(const QString& nativeName) {
    // Tested here as well as in close(), so that a second tap on a closing page neither vibrates
    // nor switches the language again.
    if (closing_)
        return;
    platform::haptics::lightImpact();
    // The language changes now; the store write that follows cannot hold the page up.
    state::ProviderScope::current().notifier(localeProvider).setLanguage(nativeName);
    close(nativeName);
}

void LanguageScreen::close(std::optional<QString> result) {
    if (closing_)
        return;
    // Set before the signal goes out: a listener that leads back into close() or choose() then
    // returns at once. Nothing resets it, so a page object closes only once.
    closing_ = true;
    // Listeners get the result before the page is told to close.
    emit closedWith(result);
    settings_kit::closePage(this);
}
