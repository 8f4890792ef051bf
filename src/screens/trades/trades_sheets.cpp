// The trades tab's sort sheet and account-switch sheet.

#include "screens/trades/trades_screen.h"

#include "app/app_colors.h"
#include "app/app_theme.h"
#include "providers/market_providers.h"
#include "providers/selected_account.h"
#include "services/json_util.h"
#include "widgets/bottom_sheet.h"
#include "widgets/line_icons.h"
#include "widgets/phone_labels.h"
#include "widgets/spinner.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

using namespace trades_tab;

namespace {

// A label for use on sheets and inside button rows. It lets mouse events through, so a click on
// the text reaches the button underneath.
QLabel* sheetLabel(const QString& text, const QFont& font, const QColor& colour, QWidget* parent) {
    auto* label = ui_kit::plainLabel(text, font, parent);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Inside a button a label would take the button's text role, not the colour given here.
    label->setForegroundRole(QPalette::WindowText);
    ui_kit::setLabelColour(label, colour);
    return label;
}

// One choice of the sort sheet: "Sort by <label>", with the direction arrow on the active row.
class SortRow : public QAbstractButton {
public:
    SortRow(const QString& label, bool active, bool ascending, QWidget* parent)
        : QAbstractButton(parent)
        , active_(active)
        , ascending_(ascending) {
        // The button's text is both what paintEvent() draws and the name that assistive tools
        // read, so it holds the whole phrase.
        setText(QStringLiteral("Sort by ") + label);
        // The weight is fixed when the row is made. That is enough, because a choice closes the
        // sheet and the next opening creates new rows.
        setFont(AppTheme::font(14, active ? QFont::Bold : QFont::Normal));
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
        setFixedHeight(48);
        // What the arrow shows, for readers that cannot see it.
        setAccessibleDescription(
            active ? (ascending ? QStringLiteral("ascending") : QStringLiteral("descending"))
                   : QString());
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const AppColors& c = AppColors::current();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // White on the dark sheet; the light theme's sheet needs its own text colour.
        p.setPen(active_ ? c.textPrimary : c.textSecondary);
        // Leaves 16 pixels on the left and 48 on the right; the arrow, centred 26 pixels from the
        // right edge, falls into that gap and never crosses the text area.
        p.drawText(rect().adjusted(16, 0, -48, 0), Qt::AlignVCenter | Qt::AlignLeft, text());
        if (!active_)
            return;
        p.setPen(QPen(c.accent, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        const QPointF at(width() - 26, height() / 2.0);
        // One sign flips the whole arrow, as y grows downwards. Ascending gives -1: the tip lies
        // at -7 and the wings at -2, so it points up. Descending gives 1: the tip lies at 7 and
        // the wings at 2, so it points down.
        const double dir = ascending_ ? -1 : 1;
        p.drawLine(at + QPointF(0, -7 * dir), at + QPointF(0, 7 * dir));
        p.drawPolyline(QPolygonF{at + QPointF(-5, 2 * dir), at + QPointF(0, 7 * dir),
                                 at + QPointF(5, 2 * dir)});
    }

private:
    bool active_;
    bool ascending_;
};

// A small icon that draws one of the line glyphs.
class GlyphIcon : public QWidget {
public:
    // The colour is fixed at creation, so a change of selection or theme needs a new icon. Like
    // the labels, it lets clicks through to the row it sits in.
    GlyphIcon(line_icons::Glyph glyph, const QColor& colour, int size, QWidget* parent)
        : QWidget(parent)
        , glyph_(glyph)
        , colour_(colour) {
        setFixedSize(size, size);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        line_icons::paintGlyph(p, glyph_, QRectF(rect()), colour_);
    }

private:
    line_icons::Glyph glyph_;
    QColor colour_;
};

// One trading account of the account-switch sheet.
class AccountRow : public QAbstractButton {
public:
    // Lays out icon, title, balance and, for the selected account, a check mark. Selection is
    // fixed here; AccountSwitchContent makes new rows when it changes.
    AccountRow(const QJsonObject& account, bool selected, QWidget* parent)
        : QAbstractButton(parent) {
        setObjectName(QStringLiteral("accountRow"));
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
        // rebuild() multiplies the number of accounts by this same 52 to size the scroll area, so
        // the two numbers must change together.
        setFixedHeight(52);
        const AppColors& c = AppColors::current();
        // A missing flag counts as not a strategy. For a strategy account the type name in the
        // record is passed over.
        const bool strategy =
            json::boolOf(account, {QStringLiteral("is_strategy")}).value_or(false);
        const QString name = strategy ? QStringLiteral("Strategy")
                                      : s(account.value(QStringLiteral("accountTypeName")),
                                          QStringLiteral("Standard"));
        // The account number falls back to the record's id. A record with type name "Pro" and
        // number "1001" is titled "Pro #1001".
        const QString number = s(account.value(QStringLiteral("account_no")), idText(account));
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(16, 0, 16, 0);
        row->setSpacing(12);
        row->addWidget(new GlyphIcon(line_icons::Glyph::lineChart,
                                     selected ? c.positive : c.textSecondary, 22, this));
        auto* title =
            sheetLabel(name + QStringLiteral(" #") + number, AppTheme::font(13, QFont::DemiBold),
                       selected ? c.textPrimary : c.textSecondary, this);
        title->setObjectName(QStringLiteral("accountTitle"));
        row->addWidget(title, 1);
        auto* balance = sheetLabel(
            QStringLiteral("$") +
                QString::number(d(account.value(QStringLiteral("balance"))), 'f', 2),
            AppTheme::font(12, QFont::DemiBold), selected ? c.positive : c.textSecondary, this);
        balance->setObjectName(QStringLiteral("accountBalance"));
        row->addWidget(balance);
        if (selected) {
            auto* check = new GlyphIcon(line_icons::Glyph::checkCircle, c.positive, 20, this);
            check->setObjectName(QStringLiteral("selectedCheck"));
            row->addWidget(check);
        }
    }

protected:
    // QAbstractButton leaves paintEvent() pure virtual, so an override is needed. It is empty
    // because the child labels and icons do the drawing.
    void paintEvent(QPaintEvent*) override {}
};

// The content of the account-switch sheet: it follows the accounts and the selection while
// it is open. A reload keeps the earlier list on screen.
class AccountSwitchContent : public QWidget {
public:
    explicit AccountSwitchContent(QWidget* parent = nullptr)
        : QWidget(parent) {
        setObjectName(QStringLiteral("accountSwitch"));
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 16);
        column->setSpacing(8);
        // The title stays outside the part that rebuild() replaces, so it is made once and keeps
        // its place while the list changes.
        auto* title = sheetLabel(QStringLiteral("Switch Account"), AppTheme::font(16, QFont::Bold),
                                 AppColors::current().textPrimary, this);
        title->setContentsMargins(16, 0, 16, 4);
        column->addWidget(title);
        // An inner layout reserves the place under the title, where rebuild() puts its current
        // widget.
        body_ = new QVBoxLayout;
        body_->setContentsMargins(0, 0, 0, 0);
        column->addLayout(body_);

        auto& scope = state::ProviderScope::current();
        // Both callbacks go through rebuild(), which reads both providers itself, so it makes no
        // difference which of them changed.
        scope.watch(userAccountsProvider, this,
                    [this](const state::AsyncValue<QJsonArray>&) { rebuild(); });
        scope.watch(selectedAccountProvider, this, [this](qint64) { rebuild(); });
    }

private:
    // Replaces everything under the title with one of four bodies: an error, a spinner, a note
    // that there are no accounts, or the list of rows. The checks run in that order and each
    // returns early, so the list code can rely on having data.
    void rebuild() {
        auto& scope = state::ProviderScope::current();
        const auto accounts = scope.read(userAccountsProvider);
        const qint64 selected = scope.read(selectedAccountProvider);
        delete shown_;
        shown_ = new QWidget(this);
        auto* column = new QVBoxLayout(shown_);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        body_->addWidget(shown_);

        const AppColors& c = AppColors::current();
        // A failed read with a list from before keeps showing that list.
        if (accounts.hasError() && !accounts.hasValue()) {
            auto* error =
                sheetLabel(QStringLiteral("Error"), AppTheme::font(13), c.negative, shown_);
            error->setObjectName(QStringLiteral("accountsError"));
            error->setContentsMargins(16, 8, 16, 8);
            column->addWidget(error);
            return;
        }
        // Reached with neither a value nor an error, which means the first read is still under
        // way.
        if (!accounts.hasValue()) {
            auto* box = new QWidget(shown_);
            box->setFixedHeight(60);
            auto* centre = new QHBoxLayout(box);
            centre->addWidget(new Spinner(22, 2, box), 0, Qt::AlignCenter);
            column->addWidget(box);
            return;
        }
        QList<QJsonObject> trading;
        for (const QJsonValue& v : *accounts.data) {
            const QJsonObject a = v.toObject();
            // Wallets and archived accounts are left out, since they are not offered for trading
            // here. A record without the archived flag is kept.
            if (s(a.value(QStringLiteral("type"))) == QLatin1String("wallet") ||
                json::boolOf(a, {QStringLiteral("archived")}).value_or(false))
                continue;
            trading << a;
        }
        // Largest balance first. The stable sort keeps equal balances in the order the provider
        // gave them, so rows do not swap places between rebuilds: 50, 200, 200 becomes the two
        // accounts of 200 as they came, then the one of 50.
        std::stable_sort(trading.begin(), trading.end(),
                         [](const QJsonObject& a, const QJsonObject& b) {
                             return d(a.value(QStringLiteral("balance"))) >
                                    d(b.value(QStringLiteral("balance")));
                         });
        // Tests the filtered list, so a user whose accounts are all wallets or archived gets this
        // note as well.
        if (trading.isEmpty()) {
            auto* none = sheetLabel(QStringLiteral("No trading accounts"), AppTheme::font(13),
                                    QColor(Qt::gray), shown_);
            none->setContentsMargins(16, 8, 16, 8);
            column->addWidget(none);
            return;
        }
        auto* scroller = new QScrollArea(shown_);
        scroller->setFrameShape(QFrame::NoFrame);
        scroller->setWidgetResizable(true);
        scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroller->viewport()->setAutoFillBackground(false);
        auto* list = new QWidget(scroller);
        list->setAutoFillBackground(false);
        auto* rows = new QVBoxLayout(list);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(0);
        for (const QJsonObject& account : trading) {
            const qint64 id = i(account.value(QStringLiteral("id")));
            auto* row = new AccountRow(account, id == selected, list);
            connect(row, &QAbstractButton::clicked, this, [this, id] {
                QPointer<AccountSwitchContent> self(this);
                state::ProviderScope::current().notifier(selectedAccountProvider).select(id);
                if (self) {
                    if (auto* sheet = ui_kit::BottomSheet::of(self))
                        sheet->close();
                }
            });
            rows->addWidget(row);
        }
        // The list gets its layout and rows before it is handed over; a layout added after
        // setWidget() could leave it invisible.
        scroller->setWidget(list);
        // The rows scroll within half the window's height.
        const int limit = window() ? window()->height() / 2 : 400;
        scroller->setMaximumHeight(limit);
        // The area is as tall as its rows until it meets the limit. With a limit of 400, three
        // rows ask for 156 and fit without scrolling, while ten ask for 520 and are held at 400.
        scroller->setMinimumHeight(std::min(limit, 52 * int(trading.size())));
        column->addWidget(scroller);
    }

    QVBoxLayout* body_;
    // The body now shown, replaced as a whole by each rebuild and null until the first one.
    QPointer<QWidget> shown_;
};

} // namespace

// Offers the four sort keys, with the active one marked from sortKey_ and sortAscending_. A tap
// goes through setSort(), which builds at once, so the list is already in its new order when the
// sheet closes.
void TradesScreen::openSortDrawer() {
    // The first string is the key stored in sortKey_ and the second is the label on the row. The
    // key "time" equals the default of sortKey_, so that row is active until another is chosen.
    static const std::pair<const char*, const char*> choices[] = {
        {"profit", "Profit"}, {"time", "Time"}, {"name", "Symbol"}, {"size", "Size"}};
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("sortSheet"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 12);
    column->setSpacing(0);
    // The handlers belong to the sheet's content, not to this screen, so they hold a guarded
    // pointer and do nothing once the screen is gone.
    QPointer<TradesScreen> self(this);
    for (const auto& [key, label] : choices) {
        const QString k = QString::fromLatin1(key);
        auto* row = new SortRow(QString::fromLatin1(label), k == sortKey_, sortAscending_, content);
        row->setObjectName(QStringLiteral("sort_") + k);
        connect(row, &QAbstractButton::clicked, content, [self, content, k] {
            if (!self)
                return;
            // Tapping the active key reverses its direction, and another key starts descending.
            // From the default, time descending, a tap on Time gives time ascending; a later tap
            // on Profit gives profit descending.
            if (k == self->sortKey_)
                self->setSort(k, !self->sortAscending_);
            else
                self->setSort(k, false);
            if (auto* sheet = ui_kit::BottomSheet::of(content))
                sheet->close();
        });
        column->addWidget(row);
    }
    ui_kit::BottomSheet::Options options;
    options.radius = 15;
    ui_kit::BottomSheet::open(this, content, options);
}

void TradesScreen::showAccountSwitch() {
    auto& scope = state::ProviderScope::current();
    // Asks for the accounts again as the sheet opens, so the balances and their order are brought
    // up to date. The content does not wait for the reply; it takes it in through its own watch.
    scope.invalidate(userAccountsProvider);
    ui_kit::BottomSheet::Options options;
    options.radius = 16;
    options.maxHeightFactor = 0.9;
    ui_kit::BottomSheet::open(this, new AccountSwitchContent, options);
}
