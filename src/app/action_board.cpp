/*
 * Turns the signals of ActionKeys into short words laid over the window, telling the trader how an
 * attempt stands and how it ended. An attempt gets an entry when it begins and loses it when it
 * settles; its row is made later, when there is something to say, and outlives the entry until a
 * timer or the dismiss button removes it. Labels are completed from the lists held in the current
 * provider scope. The board is not in the page's layout: it measures its rows, gives that height
 * to a placeholder widget, the space, and lies exactly over it as a child of the window.
 */
#include "app/action_board.h"

#include "app/app_colors.h"
#include "app/app_theme.h"
#include "app/main_screen.h"
#include "providers/account_overview.h"
#include "providers/desktop_selected_account.h"
#include "providers/desktop_trading_streams.h"
#include "providers/market_providers.h"
#include "providers/selected_account.h"
#include "services/action_label.h"
#include "services/json_util.h"

#include <QChildEvent>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The values after pending are the ways an attempt can end; pending is also the tone a new row
// starts with.
enum Tone { pending, success, failure, unsure };

// Pending has no case of its own and takes the default colour, as would a number outside the enum.
QColor toneColor(int tone) {
    const AppColors& c = AppColors::current();
    switch (tone) {
    case success:
        return c.positive;
    case failure:
        return c.negative;
    case unsure:
        return QColor::fromRgba(0xFFF5A623);
    default:
        return c.info;
    }
}

// One word on the board: a tinted card with a stripe of its tone at the leading edge.
class BoardRow : public QWidget {
public:
    explicit BoardRow(QWidget* parent)
        : QWidget(parent) {
        setObjectName(QStringLiteral("actionBoardRow"));
    }
    void setTone(int tone) {
        tone_ = tone;
        update();
    }
    int tone() const { return tone_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor tone = toneColor(tone_);
        // The card colour goes down first because the tint, at alpha 40 of 255, would by itself
        // let the page beneath show through.
        QColor fill = AppColors::current().cardBackground;
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
        QColor tint = tone;
        tint.setAlpha(40);
        p.setBrush(tint);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
        const qreal stripe = 4;
        const QRectF edge = layoutDirection() == Qt::RightToLeft
                                ? QRectF(width() - stripe, 0, stripe, height())
                                : QRectF(0, 0, stripe, height());
        p.setBrush(tone);
        p.drawRect(edge);
    }

private:
    int tone_ = pending;
};

// Brings its own separator, so callers can append it without a check: an account "#5002" gives " ·
// #5002", an empty one gives nothing.
QString accountPart(const ActionLabel& label) {
    return label.account.isEmpty() ? QString() : QStringLiteral(" · ") + label.account;
}

// The price a done order was carried out at, from its answer.
QString donePrice(const QByteArray& key) {
    // With no stored answer, or one that is not an object, the price stays empty and endText()
    // leaves out the " at " part.
    const auto answer = ActionKeys::instance().doneAnswer(key);
    if (!answer || !answer->isObject())
        return {};
    QJsonObject record = answer->object();
    // The record may be wrapped: {"data": {"open_price": 1.0851}} and {"open_price": 1.0851} both
    // give "1.0851". If "data" is missing or not an object, the outer object is searched.
    const QJsonValue data = record.value(QLatin1String("data"));
    if (data.isObject())
        record = data.toObject();
    const auto price = json::priceOf(record, {QStringLiteral("open_price"), QStringLiteral("price"),
                                              QStringLiteral("openPrice")});
    // Up to ten significant digits without trailing zeros, so 1.0850 reads "1.085".
    return price ? QString::number(*price, 'g', 10) : QString();
}

// "STANDARD #1000234", as the account lists name an account; empty while it is not known.
QString listedAccountTitle(qint64 accountId) {
    if (!state::ProviderScope::hasCurrent())
        return {};
    const auto& accounts = state::ProviderScope::current().read(userAccountsProvider);
    // While the list has no value the title is empty, and named() falls back to the bare id.
    if (!accounts.hasValue())
        return {};
    for (const QJsonValue& value : accounts.value()) {
        const QJsonObject account = value.toObject();
        // An account without a readable id counts as 0 and is passed over, since named() does not
        // ask for id 0.
        if (json::integerOf(account, {QStringLiteral("id")}).value_or(0) != accountId)
            continue;
        QString type = json::textOf(account, {QStringLiteral("type")}).value_or(QString());
        if (type.isEmpty())
            type = QStringLiteral("STD");
        const QString number =
            json::textOf(account, {QStringLiteral("account_no"), QStringLiteral("account_number"),
                                   QStringLiteral("id")})
                .value_or(QString::number(accountId));
        return type.toUpper() + QStringLiteral(" #") + number;
    }
    return {};
}

// "BUY EURUSD 0.01 lot" for a position or pending order the terminal's lists hold now.
QString subjectWords(const ActionLabel& label) {
    if (label.subjectId.isEmpty() || !state::ProviderScope::hasCurrent())
        return {};
    auto& scope = state::ProviderScope::current();
    const bool trade = label.subjectKind == QLatin1String("trade");
    QList<QJsonArray> lists;
    // A provider the scope does not contain is passed over instead of being read. The desktop list
    // is searched first, so if both sources hold the id, its record supplies the words.
    const auto& desktop = trade ? desktopOpenTradesProvider : desktopPendingOrdersProvider;
    if (scope.contains(desktop)) {
        const auto& value = scope.read(desktop);
        if (value.hasValue())
            lists.append(value.value());
    }
    if (scope.contains(accountOverviewProvider)) {
        const auto& value = scope.read(accountOverviewProvider);
        if (value.hasValue())
            lists.append(trade ? value.value().openTrades : value.value().pendingOrders);
    }
    for (const QJsonArray& list : lists) {
        for (const QJsonValue& value : list) {
            const QJsonObject record = value.toObject();
            const auto id = json::textOf(
                record, {QStringLiteral("id"), QStringLiteral("_id"), QStringLiteral("ticket")});
            // A record without an id compares unequal here, because subjectId was found non-empty
            // above.
            if (id != label.subjectId)
                continue;
            const QString side =
                json::textOf(record, {QStringLiteral("side"), QStringLiteral("type")})
                    .value_or(QString())
                    .toUpper();
            const QString symbol =
                json::textOf(record, {QStringLiteral("symbol")}).value_or(QString());
            const auto volume =
                json::numberOf(record, {QStringLiteral("volume_lots"), QStringLiteral("volume"),
                                        QStringLiteral("lots")});
            // A phrase with a gap in it would mislead, so a matching record that lacks its side,
            // symbol or volume gives no words at all, and the search ends there.
            if (side.isEmpty() || symbol.isEmpty() || !volume)
                return {};
            return side + u' ' + symbol + u' ' + lotsWords(*volume);
        }
    }
    return {};
}

} // namespace

ActionBoard::ActionBoard(QWidget* space, QWidget* parent)
    : QWidget(parent)
    , space_(space) {
    setObjectName(QStringLiteral("actionBoard"));
    rows_ = new QVBoxLayout(this);
    rows_->setContentsMargins(8, 6, 8, 6);
    rows_->setSpacing(4);
    hide();
    namer_ = &listedAccountTitle;
    // The account the layout on show trades on.
    current_ = [this]() -> qint64 {
        if (!state::ProviderScope::hasCurrent())
            return 0;
        auto& scope = state::ProviderScope::current();
        const QWidget* shown = window();
        // The two layouts keep separate selections. A window exactly as wide as the breakpoint
        // already counts as desktop.
        if (shown && shown->width() < MainScreen::desktopBreakpoint)
            return scope.read(selectedAccountProvider);
        return scope.read(desktopSelectedAccountProvider);
    };
    // The board is not a child of the space's layout, so it has to watch the space's events to
    // follow it.
    if (space_)
        space_->installEventFilter(this);
    ActionKeys& keys = ActionKeys::instance();
    connect(&keys, &ActionKeys::begun, this, &ActionBoard::begun);
    connect(&keys, &ActionKeys::unsettled, this, &ActionBoard::unsettled);
    connect(&keys, &ActionKeys::described, this, &ActionBoard::described);
    connect(&keys, &ActionKeys::settled, this, &ActionBoard::settled);
    // With no rows yet, this closes the space to height 0 so that it leaves no gap in the page.
    fit();
}

// Gives the words from top to bottom, which is the order in which the rows were first shown, not
// the order in which the attempts began.
QStringList ActionBoard::texts() const {
    QStringList out;
    for (int i = 0; i < rows_->count(); ++i) {
        QWidget* row = rows_->itemAt(i)->widget();
        if (!row)
            continue;
        if (auto* label = row->findChild<QLabel*>())
            out.append(label->text());
    }
    return out;
}

// For "Close position" on account "#5002" this gives "Waiting for the server: Close position ·
// #5002".
QString ActionBoard::pendingText(const ActionLabel& label, bool unsettled) {
    if (unsettled)
        return QStringLiteral("No answer yet: ") + label.what + accountPart(label) +
               QStringLiteral(" — asking the server again");
    return QStringLiteral("Waiting for the server: ") + label.what + accountPart(label);
}

// Here late means that the attempt had been unsettled, which is narrower than the late of
// settled(); it decides whether the label's lateNote is added.
QString ActionBoard::endText(ActionKeys::Settled how, const ActionLabel& label,
                             const QString& message, const QString& price, bool late) {
    const QString what = label.what + accountPart(label);
    const QString note =
        late && !label.lateNote.isEmpty() ? QStringLiteral(" — ") + label.lateNote : QString();
    switch (how) {
    case ActionKeys::Settled::done:
        // The price belongs between the action and the account, so this case cannot use the joined
        // text: "Done: Buy EURUSD at 1.0851 · #5002".
        return QStringLiteral("Done: ") + label.what +
               (price.isEmpty() ? QString() : QStringLiteral(" at ") + price) + accountPart(label) +
               note;
    case ActionKeys::Settled::refused:
        return QStringLiteral("Refused: ") + what +
               (message.isEmpty() ? QString() : QStringLiteral(" — ") + message) + note;
    case ActionKeys::Settled::notSent:
        return QStringLiteral("Not sent: no connection to the server. Nothing was carried out. (") +
               what + u')';
    case ActionKeys::Settled::unknown:
        // Leaves the switch for the text below, which names the place where the trader can see for
        // himself what happened.
        break;
    }
    return QStringLiteral("Result unknown: ") + what +
           QStringLiteral(" may or may not have been carried out") + note +
           QStringLiteral(". Check your ") +
           (label.check.isEmpty() ? QStringLiteral("positions") : label.check) +
           QStringLiteral(" before trying again.");
}

// Gives null for an attempt that never began or has settled. The pointer must not be kept past
// settled(), which erases the entry; delayed work therefore captures the key and looks the entry
// up again.
ActionBoard::Entry* ActionBoard::entryOf(const QByteArray& key) {
    for (Entry& entry : entries_) {
        if (entry.key == key)
            return &entry;
    }
    return nullptr;
}

// Completes a label in place and can run on the same label repeatedly: a bracket in the action or
// a filled account stops that part from being added twice. "Close position" may become "Close
// position (BUY EURUSD 0.01 lot)".
void ActionBoard::named(ActionLabel& label) const {
    // A page that named the position already put it in brackets.
    if (!label.subjectId.isEmpty() && !label.what.contains(u'(')) {
        const QString subject = subjectWords(label);
        if (!subject.isEmpty())
            label.what += QStringLiteral(" (") + subject + u')';
    }
    if (!label.account.isEmpty())
        return;
    // Orders and positions belong to the account shown when they were made.
    const bool trading = label.check.isEmpty() || label.check == QLatin1String("positions") ||
                         label.check == QLatin1String("orders") ||
                         label.check == QLatin1String("alerts");
    // An account id given with the label wins over the account on show. An action that is not
    // about trading and carries no id stays without an account.
    qint64 id = label.accountId;
    if (id == 0 && trading && current_)
        id = current_();
    if (id == 0)
        return;
    // The id is stored along with the name, so the attempt keeps its account if the trader
    // switches to another one while waiting.
    label.accountId = id;
    label.account = namer_ ? namer_(id) : QString();
    // An account the list cannot name yet is still told apart by its id, such as "#5002".
    if (label.account.isEmpty())
        label.account = QStringLiteral("#") + QString::number(id);
}

void ActionBoard::begun(const QByteArray& key) {
    Entry entry;
    entry.key = key;
    const ActionLabel given = ActionKeys::instance().labelOf(key).value_or(ActionLabel{});
    entry.label = given;
    named(entry.label);
    entry.pressed.start();
    // Copied out before the entry is moved into the list. The entry must be in the list before
    // describe() is called, so that a described signal for this key finds it.
    const ActionLabel label = entry.label;
    entries_.push_back(std::move(entry));
    // Kept with the attempt: the position may be gone from the lists by the time it ends.
    if (!(label == given))
        ActionKeys::instance().describe(key, label);
    // A quick answer shows no waiting word: by the time this fires its entry is gone and the
    // lookup gives null. An entry that already has a row is left alone too, since unsettled() may
    // have shown it earlier.
    QTimer::singleShot(pendingAfterMs, this, [this, key] {
        Entry* entry = entryOf(key);
        if (entry && !entry->ended && !entry->row)
            present(*entry, pendingText(entry->label, entry->unsettled), pending, false);
    });
}

void ActionBoard::described(const QByteArray& key) {
    Entry* entry = entryOf(key);
    if (!entry)
        return;
    // If ActionKeys has no label for the key, the one already held stays.
    entry->label = ActionKeys::instance().labelOf(key).value_or(entry->label);
    named(entry->label);
    // A new description rewrites a row on show but does not bring one up before the waiting delay
    // is over.
    if (entry->row && !entry->ended)
        present(*entry, pendingText(entry->label, entry->unsettled), pending, false);
}

void ActionBoard::unsettled(const QByteArray& key) {
    Entry* entry = entryOf(key);
    if (!entry)
        return;
    // Kept until the end, where it makes the outcome sticky and adds the late note. The word
    // itself is shown at once, without the waiting delay.
    entry->unsettled = true;
    present(*entry, pendingText(entry->label, true), pending, false);
}

void ActionBoard::settled(const QByteArray& key, ActionKeys::Settled how, const QString& message) {
    Entry* entry = entryOf(key);
    if (!entry)
        return;
    // The label is read once more here because the final text must carry the latest description.
    // An attempt that never showed a waiting word still gets a row for its end.
    entry->ended = true;
    entry->label = ActionKeys::instance().labelOf(key).value_or(entry->label);
    named(entry->label);
    const QString price =
        how == ActionKeys::Settled::done && entry->label.order ? donePrice(key) : QString();
    // Refused and not sent share the failure tone; their texts tell them apart.
    const int tone = how == ActionKeys::Settled::done      ? success
                     : how == ActionKeys::Settled::unknown ? unsure
                                                           : failure;
    // The page has said that it does not know, or the trader may have looked away: the end is
    // news that must wait for him.
    const bool late = entry->unsettled || entry->pressed.elapsed() > lateEndMs;
    // The flag for the text is unsettled alone, while the row becomes sticky for a merely slow
    // answer as well.
    present(*entry, endText(how, entry->label, message, price, entry->unsettled), tone, late);
    // Taken before the entry is erased, because the row lives on without it. The guarded pointer
    // turns null if the row is deleted before the timer fires, and remove() ignores null.
    QPointer<QWidget> row = entry->row;
    std::erase_if(entries_, [&](const Entry& e) { return e.key == key; });
    if (!late)
        QTimer::singleShot(briefMs, this, [this, row] { remove(row); });
}

// Builds the row at the first word and rewrites it in place afterwards, so an attempt goes from
// waiting to its end in one row.
void ActionBoard::present(Entry& entry, const QString& text, int tone, bool sticky) {
    if (!entry.row) {
        auto* row = new BoardRow(this);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(14, 6, 6, 6);
        line->setSpacing(8);
        entry.text = new QLabel(row);
        entry.text->setObjectName(QStringLiteral("actionBoardText"));
        // Messages are shown letter for letter; by default a QLabel would render text that looks
        // like markup.
        entry.text->setTextFormat(Qt::PlainText);
        entry.text->setWordWrap(true);
        entry.text->setFont(AppTheme::font(13));
        line->addWidget(entry.text, 1);
        entry.dismiss = new QToolButton(row);
        entry.dismiss->setObjectName(QStringLiteral("actionBoardDismiss"));
        entry.dismiss->setText(QStringLiteral("\u2715"));
        entry.dismiss->setToolTip(QStringLiteral("Dismiss"));
        entry.dismiss->setAutoRaise(true);
        entry.dismiss->setCursor(Qt::PointingHandCursor);
        line->addWidget(entry.dismiss, 0, Qt::AlignTop);
        // The button can be clicked after settled() has erased the entry, so the handler holds the
        // row and not the entry.
        QPointer<QWidget> kept(row);
        connect(entry.dismiss, &QToolButton::clicked, this, [this, kept] { remove(kept); });
        rows_->addWidget(row);
        entry.row = row;
    }
    // The cast holds because entry.row is set in this method alone, to a BoardRow.
    static_cast<BoardRow*>(entry.row.data())->setTone(tone);
    // Set again with each word, so a row that is rewritten after a theme change takes the current
    // text colour.
    QPalette palette = entry.text->palette();
    palette.setColor(QPalette::WindowText, AppColors::current().textPrimary);
    entry.text->setPalette(palette);
    entry.text->setText(text);
    // A word that is still changing goes by itself; a late end waits for the trader.
    entry.dismiss->setVisible(sticky);
    fit();
}

void ActionBoard::remove(QWidget* row) {
    if (!row)
        return;
    // An entry that still points to this row lets go of it, so its next word builds a new row
    // instead of writing to one about to be deleted.
    for (Entry& entry : entries_) {
        if (entry.row == row)
            entry.row = nullptr;
    }
    // Out of the layout before fit(), which counts and measures what the layout holds.
    rows_->removeWidget(row);
    row->hide();
    // The call may come from the row's own dismiss button, which must survive until its click has
    // been handled.
    row->deleteLater();
    fit();
}

// Call this after a change to the rows or their texts. It measures the rows at the space's width,
// gives the space that height and lays the board over it; without rows both take up no room.
void ActionBoard::fit() {
    const bool any = rows_->count() > 0;
    if (!space_)
        return;
    if (!any) {
        space_->setFixedHeight(0);
        hide();
        return;
    }
    // Before its first layout the space has no width, so the parent's width stands in, or 400
    // without a parent.
    const int width = space_->width() > 0 ? space_->width()
                      : parentWidget()    ? parentWidget()->width()
                                          : 400;
    // Must come before show(), because changing the parent hides a widget.
    attach();
    // Shown first: the rows' texts know their height only once they are polished.
    QWidget::show();
    for (int i = 0; i < rows_->count(); ++i) {
        if (QWidget* row = rows_->itemAt(i)->widget()) {
            row->ensurePolished();
            row->show();
        }
    }
    // Drops the cached sizes, so that new texts and freshly polished fonts are measured.
    rows_->invalidate();
    rows_->activate();
    // Wrapped texts make the height depend on the width. Two rows 30 high need 6 + 30 + 4 + 30 + 6
    // = 76.
    const int height = rows_->totalHeightForWidth(width);
    space_->setFixedHeight(height);
    // mapTo() requires the parent to be an ancestor of the space.
    if (parentWidget() && parentWidget()->isAncestorOf(space_))
        setGeometry(QRect(space_->mapTo(parentWidget(), QPoint(0, 0)), QSize(width, height)));
    raise();
}

void ActionBoard::attach() {
    // The board lies in the window itself, where the sheets and dialogs are laid too.
    QWidget* window = space_ ? space_->window() : nullptr;
    // A space that is its own window has not been put into a page yet; its ParentChange event
    // leads back here. The last test also ends the recursion between fit() and attach().
    if (!window || window == space_ || parentWidget() == window)
        return;
    // The old window's new children no longer concern the board.
    if (parentWidget())
        parentWidget()->removeEventFilter(this);
    const bool shown = rows_->count() > 0;
    setParent(window);
    window->installEventFilter(this);
    // setParent() has hidden the board, so with rows in it, it must be shown and placed again.
    if (shown)
        fit();
}

bool ActionBoard::eventFilter(QObject* watched, QEvent* event) {
    if (watched == space_ &&
        (event->type() == QEvent::Move || event->type() == QEvent::Resize ||
         event->type() == QEvent::Show || event->type() == QEvent::ParentChange)) {
        // Any of these events may mean that the space now lies in another window, so the parent is
        // put right before positions are mapped to it.
        attach();
        if (parentWidget() && isVisible() && space_->window() == window())
            setGeometry(QRect(space_->mapTo(parentWidget(), QPoint(0, 0)),
                              QSize(space_->width(), height())));
    } else if (watched == parentWidget() && event->type() == QEvent::ChildAdded) {
        // A sheet or dialog laid over the window later stays under the board.
        QTimer::singleShot(0, this, [this] {
            // ChildAdded arrives while the child is still being added, so raising waits for the
            // next turn of the event loop; the board may have been hidden by then.
            if (isVisible())
                raise();
        });
    }
    // The events are only observed, so they still reach the space and the window.
    return QWidget::eventFilter(watched, event);
}
