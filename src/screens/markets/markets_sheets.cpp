/*
 * Builds the contents of three bottom sheets: symbol search, the favourites editor and the quick
 * actions of one symbol. The sheets keep no favourites of their own: they read and change them
 * through the hooks they are given, then repaint or rebuild their rows from the new answer.
 * SymbolLine is the row they share; it paints badge and texts itself, while stars, grips, remove
 * buttons and the price are child widgets laid over it. Rebuilding can happen inside a click on
 * one of the rows, so old rows are hidden at once and deleted later. Actions that leave a sheet
 * close it first and then run their hook. The search and editor hooks are called without a test,
 * so they must be set.
 */
#include "screens/markets/markets_sheets.h"

#include "app/app_colors.h"
#include "app/app_theme.h"
#include "app/translations.h"
#include "screens/markets/market_catalogue.h"
#include "screens/markets/quote_painters.h"
#include "screens/markets/sheet_icons.h"
#include "screens/markets/sheet_values.h"
#include "widgets/bottom_sheet.h"
#include "widgets/phone_labels.h"
#include "widgets/reorderable_list.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

namespace markets {
namespace {

constexpr QRgb searchGold = 0xFFFFD700;
constexpr QRgb editorRedAccent = 0xFFFF5252;
constexpr QRgb quickChartBlue = 0xFF448AFF;
constexpr QRgb quickAlertOrange = 0xFFFF9800;
// At most five whole rows and part of a sixth are in view: 5 * 52 = 260 of the 300 px.
constexpr int searchRowHeight = 52;
constexpr int searchListMax = 300;
constexpr int editorRowHeight = 50;

// Drops a row of widgets that may be the sender of the signal being handled.
void dropLater(QWidget* w) {
    // Deletion waits for the event loop, so a layout would go on reserving room for the widget if
    // it were not hidden now.
    w->hide();
    w->deleteLater();
}

QLabel* sheetText(const QString& text, int size, QFont::Weight weight, ui_kit::ColorOf colour,
                  QWidget* parent) {
    auto* label = ui_kit::plainLabel(text, AppTheme::font(size, weight), parent);
    // Lets clicks pass through to the row or button the label lies on.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Inside a button a label would take the button's text role, not the colour given here.
    label->setForegroundRole(QPalette::WindowText);
    ui_kit::setLabelColour(label, colour(AppColors::current()));
    // The colour is kept as a function so that it can be worked out again for the new theme. With
    // the label as context object, the connection ends when the label is deleted.
    QObject::connect(&AppTheme::instance(), &AppTheme::changed, label, [label, colour] {
        ui_kit::setLabelColour(label, colour(AppColors::current()));
    });
    return label;
}

// A square button showing one sheet icon in the middle; the icon and colour may follow state.
class SheetIconButton : public QAbstractButton {
public:
    using IconOf = std::function<SheetIcon()>;
    // Icon and colour are functions asked again at each paint, so after a change of state the
    // owner just calls update(); no setter is needed.
    SheetIconButton(IconOf icon, int iconSize, int size, ui_kit::ColorOf colour, QWidget* parent)
        : QAbstractButton(parent)
        , icon_(std::move(icon))
        , iconSize_(iconSize)
        , colour_(std::move(colour)) {
        setFixedSize(size, size);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
        connect(&AppTheme::instance(), &AppTheme::changed, this, qOverload<>(&QWidget::update));
    }
    // Asks the same function as the painting does, so the answer reflects the state at the time of
    // the call, even before a repaint.
    SheetIcon shownIcon() const { return icon_(); }
    QColor shownColour() const { return colour_(AppColors::current()); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const QRectF box((width() - iconSize_) / 2.0, (height() - iconSize_) / 2.0, iconSize_,
                         iconSize_);
        paintSheetIcon(p, icon_(), box, colour_(AppColors::current()));
    }

private:
    IconOf icon_;
    int iconSize_;
    ui_kit::ColorOf colour_;
};

// The rounded input of a sheet: an icon, then a frameless line edit.
QLineEdit* sheetField(QWidget* parent, QVBoxLayout* column, int height, SheetIcon icon,
                      int iconSize, ui_kit::ColorOf iconColour, const QString& hint) {
    auto* box = new ui_kit::Box([](const AppColors& c) { return c.cardBackground; },
                                [](const AppColors& c) { return c.border; }, 8, parent);
    box->setFixedHeight(height);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(12, 0, 10, 0);
    row->setSpacing(8);
    row->addWidget(new SheetIconView(icon, iconSize, std::move(iconColour), box));
    auto* edit = new QLineEdit(box);
    edit->setFrame(false);
    edit->setFont(AppTheme::font(13));
    edit->setPlaceholderText(hint);
    ui_kit::styleFieldEdit(edit, 1.0);
    row->addWidget(edit, 1);
    // The caller gets just the line edit; the frame and icon around it belong to the parent
    // through Qt's ownership.
    column->addWidget(box);
    return edit;
}

// The grip at the start of a favourite's row: a press on it lifts the row.
class DragGrip : public QWidget {
public:
    explicit DragGrip(QWidget* parent)
        : QWidget(parent) {
        // The width has to stay below the 30 px leading space of the editor's rows, or the grip
        // would cover the badge.
        setFixedSize(24, 32);
        setCursor(Qt::OpenHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        paintSheetIcon(p, SheetIcon::dragHandle, QRectF((width() - 16) / 2.0, 8, 16, 16),
                       AppColors::current().textSecondary);
    }
};

// One tile of the quick actions: an icon over a label, both in the tile's colour, on the same
// colour faintly.
class ActionTile : public QAbstractButton {
public:
    ActionTile(const QString& label, SheetIcon icon, ui_kit::ColorOf colour, QWidget* parent)
        : QAbstractButton(parent)
        , icon_(icon)
        , colour_(std::move(colour)) {
        setText(label);
        // tile() finds the button by this name, so the prefix must be the same in both places.
        setObjectName(QStringLiteral("quick:") + label);
        setFixedHeight(60);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
        setFont(rowFont(9.5, 600, this));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor colour = colour_(AppColors::current());
        p.setPen(Qt::NoPen);
        p.setBrush(withOpacity(colour, 0.08));
        p.drawRoundedRect(QRectF(rect()), 8, 8);
        // The icon covers 13 to 31 and the label 35 to 51, which leaves 9 px below it in the 60 px
        // tile.
        paintSheetIcon(p, icon_, QRectF((width() - 18) / 2.0, 13, 18, 18), colour);
        p.setFont(font());
        p.setPen(colour);
        p.drawText(QRect(0, 35, width(), 16), Qt::AlignCenter, text());
    }

private:
    SheetIcon icon_;
    ui_kit::ColorOf colour_;
};

// A full-width text button on a faint tint of its colour.
class TintButton : public QAbstractButton {
public:
    TintButton(const QString& text, ui_kit::ColorOf colour, QWidget* parent)
        : QAbstractButton(parent)
        , colour_(std::move(colour)) {
        setText(text);
        setFixedHeight(40);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
        setFont(AppTheme::font(12, QFont::DemiBold));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor colour = colour_(AppColors::current());
        p.setPen(Qt::NoPen);
        p.setBrush(withOpacity(colour, 0.06));
        p.drawRoundedRect(QRectF(rect()), 8, 8);
        p.setFont(font());
        p.setPen(withOpacity(colour, 0.6));
        p.drawText(rect(), Qt::AlignCenter, text());
    }

private:
    ui_kit::ColorOf colour_;
};

// Does nothing when the content is not inside a bottom sheet, so the widgets can also be shown on
// their own.
void closeSheetOf(QWidget* content) {
    if (auto* sheet = ui_kit::BottomSheet::of(content))
        sheet->close();
}

} // namespace

// ---------------------------------------------------------------------------------------------
// SymbolLine

SymbolLine::SymbolLine(const QString& symbol, const Look& look, QWidget* parent)
    : QAbstractButton(parent)
    , symbol_(symbol)
    , look_(look) {
    // The editor replaces this name on its rows with "favorite:" or "suggestion:", which tells
    // apart rows for the same symbol.
    setObjectName(QStringLiteral("symbolLine:") + symbol);
    setFixedHeight(look_.height);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    connect(&AppTheme::instance(), &AppTheme::changed, this, qOverload<>(&QWidget::update));
}

QSize SymbolLine::sizeHint() const {
    return {300, look_.height};
}

void SymbolLine::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppColors& c = AppColors::current();
    const Qt::LayoutDirection dir = layoutDirection();
    // Worked out left to right and then mirrored, as are the two text boxes below.
    const QRect badge = QStyle::visualRect(
        dir, rect(),
        QRect(look_.leading, (height() - int(badgeSize)) / 2, int(badgeSize), int(badgeSize)));
    paintBadge(p, badge.topLeft(), badgeLook(symbol_), c);
    // The 40 px taken off below hold the 36 px star or the 32 px remove button. The text width
    // cannot go below 0, however narrow the row gets.
    const int textX = look_.leading + int(badgeSize) + 12;
    // Room is kept at the end for the row's own buttons.
    const int textW = std::max(0, width() - textX - look_.trailing - 40);
    const QFont symbolFont = rowFont(look_.symbolSize, 700, this);
    const QFont nameFont = rowFont(look_.nameSize, 400, this);
    const int symbolH = QFontMetrics(symbolFont).height();
    const int nameH = QFontMetrics(nameFont).height();
    // Centres the two lines and the 2 px between them as one block: font heights of 16 and 15 in a
    // 52 px row give (52 - 33) / 2 = 9.
    const int top = (height() - symbolH - nameH - 2) / 2;
    const int align = int((dir == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft) |
                          Qt::AlignAbsolute | Qt::AlignVCenter);
    p.setFont(symbolFont);
    p.setPen(c.textPrimary);
    p.drawText(QStyle::visualRect(dir, rect(), QRect(textX, top, textW, symbolH)), align, symbol_);
    p.setFont(nameFont);
    p.setPen(c.textSecondary);
    // Only the name is shortened to fit; the symbol is drawn as it is.
    const QString name =
        QFontMetrics(nameFont).elidedText(displayName(symbol_), Qt::ElideRight, textW);
    p.drawText(QStyle::visualRect(dir, rect(), QRect(textX, top + symbolH + 2, textW, nameH)),
               align, name);
}

// ---------------------------------------------------------------------------------------------
// Search

SearchSheet::SearchSheet(Hooks hooks, QWidget* parent)
    : QWidget(parent)
    , hooks_(std::move(hooks)) {
    setObjectName(QStringLiteral("searchSheet"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 4, 16, 16);
    column->setSpacing(8);
    edit_ = sheetField(
        this, column, 40, SheetIcon::magnifier, 17,
        [](const AppColors& c) { return c.textSecondary; },
        QStringLiteral("Search symbol or name..."));
    edit_->setObjectName(QStringLiteral("searchEdit"));
    // Created without a parent because it is handed to the scroll area a few lines down.
    results_ = new QWidget;
    list_ = new QVBoxLayout(results_);
    list_->setContentsMargins(0, 0, 0, 0);
    list_->setSpacing(0);
    auto* scroll = ui_kit::scroller(results_, this);
    scroll->setObjectName(QStringLiteral("searchResults"));
    scroll->setMaximumHeight(searchListMax);
    // Nothing is searched at the start, so the list stays hidden until a text with results is
    // entered.
    scroll->hide();
    column->addWidget(scroll);
    connect(edit_, &QLineEdit::textChanged, this, [this] { rebuild(); });
}

// Replaces all result rows for the current text. It runs on each text change, whether typed or set
// by code.
void SearchSheet::rebuild() {
    for (SymbolLine* row : rows_)
        dropLater(row);
    rows_.clear();
    const QStringList found = searchResults(edit_->text());
    for (const QString& symbol : found) {
        auto* row = new SymbolLine(symbol,
                                   SymbolLine::Look{.height = searchRowHeight,
                                                    .symbolSize = 13,
                                                    .nameSize = 12,
                                                    .leading = 0,
                                                    .trailing = 0},
                                   results_);
        // The layout places the star over the painted row. As a child button it takes its own
        // clicks, so starring does not also choose the symbol.
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->addStretch(1);
        // Both functions ask for the favourites at paint time, so icon and colour cannot disagree
        // with the stored list.
        auto* star = new SheetIconButton(
            [this, symbol] {
                return hooks_.favorites().contains(symbol) ? SheetIcon::starFilled
                                                           : SheetIcon::star;
            },
            18, 36,
            [this, symbol](const AppColors& c) {
                return hooks_.favorites().contains(symbol) ? QColor::fromRgba(searchGold)
                                                           : c.textSecondary;
            },
            row);
        star->setObjectName(QStringLiteral("star:") + symbol);
        line->addWidget(star);
        connect(star, &QAbstractButton::clicked, this, [this, star, symbol] {
            hooks_.toggleStar(symbol);
            // A repaint is enough here; the results do not depend on the favourites, and the row
            // stays where it is under the pointer.
            star->update();
        });
        connect(row, &QAbstractButton::clicked, this, [this, symbol] {
            // The sheet closes before the choice is reported, so whatever the hook opens does not
            // meet this sheet still open. hooks_ is read after close(), so this object has to
            // outlive that call.
            closeSheetOf(this);
            hooks_.choose(symbol);
        });
        list_->addWidget(row);
        rows_ << row;
    }
    // The content's parent is the scroll area's viewport, and the viewport's parent is the scroll
    // area itself, hence the two steps up.
    QWidget* scroll = results_->parentWidget() ? results_->parentWidget()->parentWidget() : nullptr;
    if (scroll) {
        // Three results give 3 * 52 = 156 px; six would need 312, so the height stays at 300 and
        // the rest is scrolled to.
        scroll->setFixedHeight(std::min(searchListMax, searchRowHeight * int(found.size())));
        scroll->setVisible(!found.isEmpty());
    }
    // Tells the surrounding layout that the wanted height may have changed with the number of
    // results.
    updateGeometry();
}

QStringList SearchSheet::shownSymbols() const {
    QStringList symbols;
    for (SymbolLine* row : rows_)
        symbols << row->symbol();
    return symbols;
}

// Finds a row by its exact symbol among the current results; null when the symbol is not listed.
SymbolLine* SearchSheet::row(const QString& symbol) const {
    for (SymbolLine* row : rows_) {
        if (row->symbol() == symbol)
            return row;
    }
    return nullptr;
}

QAbstractButton* SearchSheet::star(const QString& symbol) const {
    SymbolLine* line = row(symbol);
    // Searches inside the one row by the object name rebuild() gave the star.
    return line ? line->findChild<QAbstractButton*>(QStringLiteral("star:") + symbol) : nullptr;
}

bool SearchSheet::isStarred(const QString& symbol) const {
    // The cast holds because rebuild() gives "star:" names to SheetIconButton objects alone; a
    // null pointer stays null and counts as not starred.
    auto* button = static_cast<SheetIconButton*>(star(symbol));
    return button && button->shownIcon() == SheetIcon::starFilled;
}

// ---------------------------------------------------------------------------------------------
// Favourites editor

FavoritesEditor::FavoritesEditor(Hooks hooks, QWidget* parent)
    : QWidget(parent)
    , hooks_(std::move(hooks)) {
    setObjectName(QStringLiteral("favoritesEditor"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 4, 16, 16);
    column->setSpacing(6);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header->addWidget(sheetText(
                          i18n::tr("manage_favorites"), 15, QFont::Bold,
                          [](const AppColors& c) { return c.textPrimary; }, this),
                      1);
    close_ = new SheetIconButton([] { return SheetIcon::cross; }, 18, 32,
                                 [](const AppColors&) { return QColor(Qt::gray); }, this);
    close_->setObjectName(QStringLiteral("editorClose"));
    connect(close_, &QAbstractButton::clicked, this, [this] { closeSheetOf(this); });
    header->addWidget(close_);
    column->addLayout(header);
    column->addWidget(sheetText(
        QStringLiteral("Long press to reorder"), 12, QFont::Normal,
        [](const AppColors& c) { return c.textSecondary; }, this));
    column->addSpacing(6);

    addEdit_ = sheetField(
        this, column, 38, SheetIcon::plus, 16, [](const AppColors& c) { return c.positive; },
        QStringLiteral("Add symbol..."));
    addEdit_->setObjectName(QStringLiteral("addSymbolEdit"));
    suggestionBox_ = new QWidget(this);
    suggestionList_ = new QVBoxLayout(suggestionBox_);
    suggestionList_->setContentsMargins(0, 0, 0, 0);
    suggestionList_->setSpacing(0);
    suggestionBox_->hide();
    column->addWidget(suggestionBox_);
    // Clearing the field in code comes through here too, which is how the suggestions vanish after
    // one is taken.
    connect(addEdit_, &QLineEdit::textChanged, this, [this] { refreshSuggestions(); });

    list_ = new ui_kit::ReorderableList(this);
    list_->setObjectName(QStringLiteral("favoritesList"));
    connect(list_, &ui_kit::ReorderableList::reordered, this, [this](int from, int to) {
        // The move is stored first and the rows are then built anew, because their remove buttons
        // carry the old positions.
        hooks_.move(from, to);
        refresh();
    });
    column->addWidget(list_);
    column->addStretch(1);
    // Comes last because it fills the list and also refreshes the suggestions, so the field, the
    // suggestion box and the list must exist.
    refresh();
}

void FavoritesEditor::refreshSuggestions() {
    // A click on a suggestion leads back here while that row is still sending its signal, so the
    // rows must not be deleted directly.
    for (SymbolLine* row : suggestionRows_)
        dropLater(row);
    suggestionRows_.clear();
    // The result depends on the typed text and on the current favourites, so this runs again after
    // a change to either.
    const QStringList found = favoriteSuggestions(addEdit_->text(), hooks_.favorites());
    for (const QString& symbol : found) {
        auto* option = new SymbolLine(
            symbol,
            SymbolLine::Look{
                .height = 44, .symbolSize = 13, .nameSize = 12, .leading = 8, .trailing = 8},
            suggestionBox_);
        option->setObjectName(QStringLiteral("suggestion:") + symbol);
        connect(option, &QAbstractButton::clicked, this, [this, symbol] {
            // The order matters: the symbol is added first, so that the refreshes set off by
            // clear() and refresh() already see the new favourites.
            hooks_.add(symbol);
            addEdit_->clear();
            refresh();
        });
        suggestionList_->addWidget(option);
        suggestionRows_ << option;
    }
    suggestionBox_->setVisible(!found.isEmpty());
}

QStringList FavoritesEditor::suggestions() const {
    QStringList symbols;
    for (SymbolLine* row : suggestionRows_)
        symbols << row->symbol();
    return symbols;
}

QAbstractButton* FavoritesEditor::suggestion(const QString& symbol) const {
    for (SymbolLine* row : suggestionRows_) {
        if (row->symbol() == symbol)
            return row;
    }
    return nullptr;
}

// Rebuilds the whole list from the hook's answer instead of patching single rows, which keeps
// order and positions in step with the stored favourites.
void FavoritesEditor::refresh() {
    // A remove click arrives here from a button inside one of these rows, so the list has to let
    // the row outlive its own signal.
    list_->clear();
    const QStringList favorites = hooks_.favorites();
    for (int i = 0; i < favorites.size(); ++i) {
        const QString symbol = favorites[i];
        // Has no parent yet; addRow() below hands it to the list together with its grip.
        auto* row = new SymbolLine(symbol,
                                   SymbolLine::Look{.height = editorRowHeight,
                                                    .symbolSize = 13,
                                                    .nameSize = 12,
                                                    .leading = 30,
                                                    .trailing = 0},
                                   nullptr);
        row->setObjectName(QStringLiteral("favorite:") + symbol);
        // A click on the row itself does nothing here, so it does not show the pointing hand.
        row->setCursor(Qt::ArrowCursor);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        auto* grip = new DragGrip(row);
        grip->setObjectName(QStringLiteral("grip:") + symbol);
        // The 24 px grip lies in the 30 px the row leaves free before the badge.
        line->addWidget(grip);
        line->addStretch(1);
        auto* remove = new SheetIconButton(
            [] { return SheetIcon::cross; }, 14, 32,
            [](const AppColors&) { return QColor::fromRgba(editorRedAccent); }, row);
        remove->setObjectName(QStringLiteral("remove:") + symbol);
        // The position is captured, not the symbol, and holds only until the next change. After
        // the second of three favourites is removed, the third moves from 2 to 1, and refresh()
        // gives it a button with the new number.
        connect(remove, &QAbstractButton::clicked, this, [this, i] {
            hooks_.removeAt(i);
            refresh();
        });
        line->addWidget(remove);
        list_->addRow(row, grip);
    }
    // The suggestions were worked out against the old favourites, so they are renewed along with
    // the list.
    refreshSuggestions();
}

QStringList FavoritesEditor::shownFavorites() const {
    QStringList symbols;
    // The cast relies on refresh() being the one place that adds rows, each of them a SymbolLine.
    for (int i = 0; i < list_->count(); ++i)
        symbols << static_cast<SymbolLine*>(list_->rowAt(i))->symbol();
    return symbols;
}

QAbstractButton* FavoritesEditor::removeButton(const QString& symbol) const {
    // Goes through the rows now in the list and looks for the name refresh() gave the button; null
    // when the symbol is no favourite.
    for (int i = 0; i < list_->count(); ++i) {
        if (auto* b =
                list_->rowAt(i)->findChild<QAbstractButton*>(QStringLiteral("remove:") + symbol))
            return b;
    }
    return nullptr;
}

QWidget* FavoritesEditor::dragHandle(const QString& symbol) const {
    for (int i = 0; i < list_->count(); ++i) {
        if (auto* w = list_->rowAt(i)->findChild<QWidget*>(QStringLiteral("grip:") + symbol))
            return w;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Quick actions

QuickActionsSheet::QuickActionsSheet(const QString& symbol, int digits, double bid, Hooks hooks,
                                     QWidget* parent)
    : QWidget(parent)
    , priceText_(bid > 0 ? QString::number(bid, 'f', digits) : QStringLiteral("--")) {
    // The price is fixed when the sheet is built: a bid of 1.1 with 5 digits shows "1.10000", and
    // a bid of 0 or less shows "--".
    setObjectName(QStringLiteral("quickActions"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 0, 16, 16);
    column->setSpacing(12);

    auto* line = new SymbolLine(
        symbol,
        SymbolLine::Look{
            .height = 48, .symbolSize = 15, .nameSize = 12, .leading = 0, .trailing = 0},
        this);
    // The line serves as a heading: no click is connected to it, so it keeps the ordinary cursor.
    line->setCursor(Qt::ArrowCursor);
    auto* lineRow = new QHBoxLayout(line);
    lineRow->setContentsMargins(0, 0, 0, 0);
    // Pushes the price to the end of the line, opposite the badge and names.
    lineRow->addStretch(1);
    auto* price = sheetText(
        priceText_, 13, QFont::Normal,
        [](const AppColors& c) { return withOpacity(c.textSecondary, 0.7); }, line);
    price->setObjectName(QStringLiteral("quickPrice"));
    lineRow->addWidget(price);
    column->addWidget(line);

    auto* tiles = new QHBoxLayout;
    tiles->setContentsMargins(0, 0, 0, 0);
    tiles->setSpacing(8);
    const auto secondary = [](const AppColors& c) { return c.textSecondary; };
    // Describes the tiles in display order. The labels are also the keys for tile(), so changing
    // one changes the lookup.
    const struct {
        QString label;
        SheetIcon icon;
        ui_kit::ColorOf colour;
        std::function<void()> action;
    } tileSpecs[] = {
        {QStringLiteral("Chart"), SheetIcon::candlestick,
         [](const AppColors&) { return QColor::fromRgba(quickChartBlue); }, hooks.chart},
        {QStringLiteral("Details"), SheetIcon::info, secondary, hooks.details},
        {QStringLiteral("Copy"), SheetIcon::copy, secondary, hooks.copy},
        {QStringLiteral("Alert"), SheetIcon::bellPlus,
         [](const AppColors&) { return QColor::fromRgba(quickAlertOrange); }, hooks.alert},
    };
    for (const auto& spec : tileSpecs) {
        auto* tile = new ActionTile(spec.label, spec.icon, spec.colour, this);
        // The action is copied into the handler because the table is gone once the constructor
        // returns. A tile whose hook is empty still closes the sheet.
        connect(tile, &QAbstractButton::clicked, this, [this, action = spec.action] {
            closeSheetOf(this);
            if (action)
                action();
        });
        tiles->addWidget(tile, 1);
    }
    column->addLayout(tiles);

    // The button exists only when a remove hook is given, so its handler can call the action
    // without a test.
    if (hooks.remove) {
        remove_ = new TintButton(
            QStringLiteral("Remove from Favorites"), [](const AppColors& c) { return c.negative; },
            this);
        remove_->setObjectName(QStringLiteral("removeFavorite"));
        connect(remove_, &QAbstractButton::clicked, this, [this, action = hooks.remove] {
            closeSheetOf(this);
            action();
        });
        column->addWidget(remove_);
    }
}

QAbstractButton* QuickActionsSheet::tile(const QString& label) const {
    // Takes the label exactly as shown on the tile, such as "Chart"; an unknown label gives null.
    return findChild<QAbstractButton*>(QStringLiteral("quick:") + label);
}

} // namespace markets
