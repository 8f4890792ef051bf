/*
 * Builds the partner page from two asynchronous reads: a summary found through the signed-in
 * user's first wallet, and the referees of that wallet. The summary carries its wallet id along,
 * and that id later keys the referee request, so the second tab depends on the first read.
 * IbPartnerScreen switches between a spinner, an error page and the tabs, and RefereesView does
 * the same for its own list. Both views are subscribed to their provider and to theme changes, and
 * both answer by building fresh widgets, because colours are mostly fixed when a widget is made.
 */
#include "screens/programmes/partner_screen.h"

#include "app/app_colors.h"
#include "app/app_theme.h"
#include "providers/auth_provider.h"
#include "screens/programmes/partner_values.h"
#include "screens/programmes/programme_kit.h"
#include "services/api_service.h"
#include "services/json_util.h"
#include "state/future_refresh.h"
#include "widgets/page_header.h"
#include "widgets/pull_to_refresh.h"
#include "widgets/segmented_tabs.h"
#include "widgets/snack_bar.h"
#include "widgets/spinner.h"
#include "widgets/ui_kit.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QDebug>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <chrono>
#include <exception>

using namespace std::chrono_literals;

namespace {

// A failed read raises: the provider then keeps the summary shown before, and a page that never
// had one shows its error state, where an empty map would read as a partner with nothing.
QCoro::Task<QJsonObject> loadIbSummary(std::optional<QJsonObject> user) {
    // The user is taken by value, so the coroutine frame owns its copy while it is suspended on
    // the requests. The early exits below return an empty object rather than raising, and
    // IbPartnerScreen::rebuild() shows its error page for an empty summary too.
    if (!user || !user->contains(QStringLiteral("id")))
        co_return QJsonObject();
    try {
        // 0 stands for an id that is missing or does not read as an integer, so one test covers
        // both; the wallet id below follows the same rule.
        const qint64 userId = json::toInteger(user->value(QStringLiteral("id"))).value_or(0);
        if (userId == 0)
            co_return QJsonObject();
        const QJsonArray wallets = co_await ApiService::instance().getWallets(userId);
        if (wallets.isEmpty())
            co_return QJsonObject();
        // The first wallet in the answer is the one the whole page works with; the others are not
        // looked at.
        const qint64 walletId =
            json::toInteger(wallets.first().toObject().value(QStringLiteral("id"))).value_or(0);
        if (walletId == 0)
            co_return QJsonObject();
        QJsonObject summary = co_await ApiService::instance().getIbSummaryStrict(walletId);
        // The id is added under a key of this page's own, read back by
        // IbPartnerScreen::walletId(). It also keeps a successful answer from being empty: an
        // empty object from the back end becomes one with a single entry and counts as content,
        // not as the error case.
        summary.insert(QStringLiteral("_walletId"), walletId);
        co_return summary;
    } catch (const std::exception& e) {
        qWarning().noquote() << "[ib_partner_screen] swallowed:" << e.what();
        throw;
    } catch (...) {
        qWarning().noquote() << "[ib_partner_screen] swallowed: unknown error";
        throw;
    }
}

// Wallet id 0 means that no wallet is known, so it is answered with an empty object and no request
// is sent.
QCoro::Task<QJsonObject> loadIbReferees(qint64 walletId) {
    if (walletId == 0)
        co_return QJsonObject();
    // Raises as the summary does: an empty map would read as a partner without referees.
    try {
        // The await has to stay inside the try block: a failed request raises at this point, and
        // the handlers below log it before passing it on.
        co_return co_await ApiService::instance().getIbRefereesStrict(walletId);
    } catch (const std::exception& e) {
        qWarning().noquote() << "[ib_referees] swallowed:" << e.what();
        throw;
    } catch (...) {
        qWarning().noquote() << "[ib_referees] swallowed: unknown error";
        throw;
    }
}

} // namespace

// The user is read through ref.watch() before the coroutine starts and handed over as a value, so
// the load itself holds no reference to `ref` once it is suspended.
const state::FutureProvider<QJsonObject> ibSummaryProvider(
    QStringLiteral("ibSummaryProvider"),
    [](state::Ref& ref) { return loadIbSummary(ref.watch(authProvider).dbUser); },
    state::Lifetime::autoDispose);

// One provider per wallet id, so two wallets do not share a referee list. The id also goes into
// the provider's name, for example ibRefereesProvider(42) for wallet 42.
const state::Family<qint64, state::FutureProvider<QJsonObject>>
    ibRefereesProvider([](const qint64& walletId) {
        // The inner lambda captures the id by copy. The factory's parameter is a reference, and
        // the load may run after the factory has returned.
        return std::make_unique<state::FutureProvider<QJsonObject>>(
            QStringLiteral("ibRefereesProvider(%1)").arg(walletId),
            [walletId](state::Ref&) { return loadIbReferees(walletId); },
            state::Lifetime::autoDispose);
    });

namespace partner_page {

namespace {

// These are ARGB values with full alpha. They are turned into colours with QColor::fromRgba(),
// which keeps the alpha byte, and lighter shades are made from them with withOpacity().
constexpr QRgb kOrange = 0xFFFF9800;
constexpr QRgb kAmber = 0xFFFFC107;
constexpr QRgb kRed = 0xFFFF5252;

// Two decimals with a point and no thousands separator, whatever the locale: 1234.5 becomes
// "1234.50". It formats lots as well as amounts, so the callers add the dollar sign themselves.
QString money(double value) {
    return QString::number(value, 'f', 2);
}

using programme_kit::textLabel;

// A new value needs a case in PartnerIcon::drawGlyph(), otherwise the icon stays blank. The values
// group and people share one drawing.
enum class Icon { handshake, medal, group, people, bolt, receipt, info, error, lock, copy };

// The page's own small line icons.
class PartnerIcon : public programme_kit::LineIcon {
public:
    PartnerIcon(Icon icon, int size, QColor colour, QWidget* parent = nullptr)
        : LineIcon(size, std::move(colour), 2.0, parent)
        , icon_(icon) {}

protected:
    // The coordinates written out here lie between 2 and 22, on a grid of 24 by 24 units with y
    // growing downwards. CopyButton draws the copy glyph with the same numbers and its own scale.
    void drawGlyph(QPainter& p) override {
        switch (icon_) {
        case Icon::handshake:
            p.drawPolyline(QPolygonF{{2, 10}, {6, 6}, {10, 8}, {14, 6}, {22, 10}});
            p.drawPolyline(QPolygonF{{5, 13}, {10, 18}, {12, 16}, {14, 18}, {19, 13}});
            p.drawLine(QPointF(10, 8), QPointF(15, 13));
            break;
        case Icon::medal:
            p.drawEllipse(QPointF(12, 15), 5, 5);
            p.drawPolyline(QPolygonF{{8, 11}, {5, 3}, {10, 3}, {12, 8}});
            p.drawPolyline(QPolygonF{{16, 11}, {19, 3}, {14, 3}, {12, 8}});
            break;
        case Icon::group:
        case Icon::people:
            programme_kit::drawPeople(p);
            break;
        case Icon::bolt:
            // The brush turns this glyph into a filled shape; the other shapes written out here
            // set no brush of their own.
            p.setBrush(colour());
            p.drawPolygon(QPolygonF{{13, 2}, {5, 14}, {11, 14}, {10, 22}, {19, 9}, {13, 9}});
            break;
        case Icon::receipt:
            p.drawPolyline(QPolygonF{
                {5, 2}, {5, 22}, {8, 20}, {11, 22}, {14, 20}, {17, 22}, {19, 20}, {19, 2}, {5, 2}});
            p.drawLine(QPointF(8, 8), QPointF(16, 8));
            p.drawLine(QPointF(8, 12), QPointF(16, 12));
            break;
        case Icon::info:
        case Icon::error:
            p.drawEllipse(QPointF(12, 12), 9.5, 9.5);
            // Both glyphs share the circle and differ in the order inside it: the dot at y 7.5
            // above the stroke makes the "i", the dot at y 16.5 below the stroke makes the
            // exclamation mark.
            if (icon_ == Icon::info) {
                p.drawLine(QPointF(12, 11), QPointF(12, 17));
                p.drawPoint(QPointF(12, 7.5));
            } else {
                p.drawLine(QPointF(12, 7), QPointF(12, 13));
                p.drawPoint(QPointF(12, 16.5));
            }
            break;
        case Icon::lock:
            p.drawRoundedRect(QRectF(5, 11, 14, 10), 2, 2);
            // drawArc() counts in sixteenths of a degree, counter-clockwise from three o'clock, so
            // 0 to 180 * 16 is the upper half of the ellipse: the shackle of the lock, ending just
            // above the body.
            p.drawArc(QRectF(8, 4, 8, 12), 0, 180 * 16);
            break;
        case Icon::copy:
            p.drawRoundedRect(QRectF(8, 8, 12, 13), 2, 2);
            p.drawPolyline(QPolygonF{{5, 16}, {4, 16}, {4, 3}, {16, 3}, {16, 5}});
            break;
        }
    }

private:
    Icon icon_;
};

// The hero card's gradient from the accent to the accent at 70%.
class HeroCard : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // The accent is read at paint time, so a repaint is enough to bring the gradient to the
    // current theme. The labels on the card are white in either case.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor accent = AppColors::current().accent;
        QLinearGradient g(rect().topLeft(), rect().bottomRight());
        g.setColorAt(0, accent);
        g.setColorAt(1, withOpacity(accent, 0.7));
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawRoundedRect(QRectF(rect()), 16, 16);
    }
};

// A small rounded badge: text in `fg` on `bg`.
QWidget* badge(const QString& text, const QColor& fg, const QColor& bg,
               std::optional<Icon> icon = std::nullopt) {
    // The fill function ignores the palette it is given and returns the captured colour. A badge
    // therefore keeps its colours for life, and a theme change reaches it through the rebuild of
    // the content around it. The box has no parent yet; the layout it is added to takes it over.
    auto* box =
        new ui_kit::Box([bg](const AppColors&) { return bg; },
                        [](const AppColors&) { return QColor(Qt::transparent); }, 8, nullptr);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(8, 3, 8, 3);
    row->setSpacing(4);
    if (icon)
        row->addWidget(new PartnerIcon(*icon, 12, fg));
    row->addWidget(textLabel(text, 11, QFont::Bold, fg));
    return box;
}

// An invalid colour, which is what the default argument gives, selects the theme's normal border.
// That border is looked up once, here, while the background comes from the palette passed to the
// box.
ui_kit::Box* card(QColor border = {}) {
    const QColor edge = border.isValid() ? border : AppColors::current().border;
    auto* box = new ui_kit::Box([](const AppColors& c) { return c.cardBackground; },
                                [edge](const AppColors&) { return edge; }, 16, nullptr);
    return box;
}

QFrame* divider() {
    auto* line = new QFrame();
    line->setFixedHeight(1);
    // A plain widget does not paint its palette background by itself; without this flag the
    // one-pixel line would be invisible.
    line->setAutoFillBackground(true);
    QPalette pal = line->palette();
    pal.setColor(QPalette::Window, AppColors::current().border);
    line->setPalette(pal);
    return line;
}

// A value over its label over an optional small sub-label, centred.
QWidget* statBlock(const QString& value, const QString& text, const QColor& colour,
                   const QString& sub) {
    // The colour applies to the value alone. The label and the sub-label use the secondary text
    // colour, and an empty sub-label adds no widget, so it leaves no gap.
    const AppColors& c = AppColors::current();
    auto* block = new QWidget();
    auto* col = new QVBoxLayout(block);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(2);
    for (QLabel* l : {textLabel(value, 18, QFont::Bold, colour),
                      textLabel(text, 12, QFont::Medium, c.textSecondary)}) {
        l->setAlignment(Qt::AlignHCenter);
        col->addWidget(l);
    }
    if (!sub.isEmpty()) {
        QLabel* l = textLabel(sub, 10, QFont::Normal, withOpacity(c.textSecondary, 0.8));
        l->setAlignment(Qt::AlignHCenter);
        col->addWidget(l);
    }
    return block;
}

// The bar toward the next tier, 6 px high.
class ProgressBar : public QWidget {
public:
    explicit ProgressBar(double fraction)
        : fraction_(fraction) {
        // The height is fixed and the width comes from the layout. The name and the property make
        // the bar and its fraction readable from outside without access to the private field.
        setFixedHeight(6);
        setObjectName(QStringLiteral("tierProgress"));
        setProperty("fraction", fraction);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(AppColors::current().border);
        p.drawRoundedRect(QRectF(rect()), 3, 3);
        // A fraction of 0 draws the track alone. Otherwise the fill is that share of the width:
        // 0.4 on a bar 300 px wide gives 120 px. A fraction above 1 is cut off at the widget's
        // edge and looks like a full bar.
        if (fraction_ > 0) {
            p.setBrush(AppColors::current().accent);
            p.drawRoundedRect(QRectF(0, 0, width() * fraction_, height()), 3, 3);
        }
    }

private:
    double fraction_;
};

// The error state: a list that can always be scrolled, its content a third down the page.
QWidget* errorStateContent(const QString& message, int pageHeight) {
    // The colours are resolved while building, so the caller has to build the content again after
    // a theme change. The returned widget has no parent and belongs to the caller until
    // QScrollArea::setWidget() takes it.
    const AppColors& c = AppColors::current();
    auto* content = new QWidget();
    auto* col = new QVBoxLayout(content);
    col->setContentsMargins(24, 0, 24, 24);
    col->setSpacing(12);
    // The offset is a share of the height passed in, cut to whole pixels: for 844 it is 253.
    col->addSpacing(int(pageHeight * 0.3));
    auto* icon = new PartnerIcon(Icon::error, 56, c.textSecondary);
    col->addWidget(icon, 0, Qt::AlignHCenter);
    QLabel* text = textLabel(message, 16, QFont::DemiBold, c.textPrimary);
    text->setAlignment(Qt::AlignHCenter);
    col->addWidget(text);
    QLabel* hint =
        textLabel(QStringLiteral("Pull down to refresh"), 13, QFont::Normal, c.textSecondary);
    hint->setAlignment(Qt::AlignHCenter);
    col->addWidget(hint);
    // Taller than the view, so the list always scrolls.
    content->setMinimumHeight(pageHeight + 1);
    col->addStretch(1);
    return content;
}

// Built like the error state, with the same extra pixel of height so that the list can be scrolled
// and pulled even though it holds no cards. The icon starts a quarter of the way down, at 211 px
// for a height of 844.
QWidget* refereesEmptyState(int pageHeight) {
    const AppColors& c = AppColors::current();
    auto* content = new QWidget();
    auto* col = new QVBoxLayout(content);
    col->setContentsMargins(24, 0, 24, 24);
    col->setSpacing(10);
    col->addSpacing(int(pageHeight * 0.25));
    col->addWidget(new PartnerIcon(Icon::people, 56, c.textSecondary), 0, Qt::AlignHCenter);
    for (QLabel* l :
         {textLabel(QStringLiteral("No referees yet"), 16, QFont::DemiBold, c.textPrimary),
          textLabel(QStringLiteral("Share your partner code to invite traders"), 13, QFont::Normal,
                    c.textSecondary)}) {
        l->setAlignment(Qt::AlignHCenter);
        l->setWordWrap(true);
        col->addWidget(l);
    }
    content->setMinimumHeight(pageHeight + 1);
    col->addStretch(1);
    return content;
}

// The background is the text colour at 12%, so a single colour defines the whole chip.
QWidget* chip(const QString& text, const QColor& colour) {
    return badge(text, colour, withOpacity(colour, 0.12));
}

QWidget* refereeCard(const Referee& r) {
    const AppColors& c = AppColors::current();
    // An active referee gets a faint green edge, others the normal border. The same flag is set as
    // a property on the card and decides whether the ACTIVE badge is added further down.
    auto* box = card(r.isActive ? withOpacity(c.positive, 0.3) : c.border);
    box->setObjectName(QStringLiteral("refereeCard"));
    box->setProperty("active", r.isActive);
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(14, 14, 14, 14);
    col->setSpacing(10);

    auto* head = new QHBoxLayout();
    head->setSpacing(10);
    auto* avatar =
        new ui_kit::Box([](const AppColors& ac) { return withOpacity(ac.accent, 0.2); },
                        [](const AppColors&) { return QColor(Qt::transparent); }, 20, nullptr);
    // A side of 40 with the corner radius of 20 given above makes the box a circle. Change one and
    // the other has to follow.
    avatar->setFixedSize(40, 40);
    auto* avatarRow = new QHBoxLayout(avatar);
    avatarRow->setContentsMargins(0, 0, 0, 0);
    QLabel* initial = textLabel(r.initial, 16, QFont::Bold, c.accent);
    initial->setAlignment(Qt::AlignCenter);
    initial->setObjectName(QStringLiteral("avatarInitial"));
    avatarRow->addWidget(initial);
    head->addWidget(avatar);
    auto* names = new QVBoxLayout();
    names->setSpacing(2);
    QLabel* name = textLabel(r.name, 15, QFont::DemiBold, c.textPrimary);
    QLabel* email = textLabel(r.email, 12, QFont::Normal, c.textSecondary);
    for (QLabel* l : {name, email}) {
        // Cut with an ellipsis rather than widening the card.
        l->setMinimumWidth(1);
        l->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        names->addWidget(l);
    }
    name->setObjectName(QStringLiteral("refereeName"));
    email->setObjectName(QStringLiteral("refereeEmail"));
    head->addLayout(names, 1);
    if (r.isActive)
        head->addWidget(badge(QStringLiteral("ACTIVE"), c.positive, withOpacity(c.positive, 0.15)),
                        0, Qt::AlignTop);
    col->addLayout(head);

    // Green is for a verified status alone; any other status text, whatever it says, is shown as
    // it came and in orange.
    const QColor kyc = r.kycVerified() ? c.positive : QColor::fromRgba(kOrange);
    QWidget* kycChip = chip(QStringLiteral("KYC: ") + r.kycStatus, kyc);
    kycChip->setObjectName(QStringLiteral("kycChip"));
    kycChip->setProperty("colour", kyc);
    col->addWidget(
        new programme_kit::WrapRow({chip(QStringLiteral("Joined ") + r.joined, c.textSecondary),
                                    kycChip, chip(r.lastTrade, c.textSecondary)},
                                   false));
    col->addWidget(divider());

    auto* figures = new QHBoxLayout();
    // Captures by reference are fine here because the lambda is called just below and does not
    // outlive the function. Each call adds one column with stretch 1, so the three figures share
    // the width equally.
    const auto figure = [&](const QString& title, const QString& value, const QColor& colour,
                            Qt::Alignment align) {
        auto* f = new QVBoxLayout();
        f->setSpacing(2);
        QLabel* t = textLabel(title, 11, QFont::Normal, c.textSecondary);
        QLabel* v = textLabel(value, 14, QFont::DemiBold, colour);
        t->setAlignment(align);
        v->setAlignment(align);
        f->addWidget(t);
        f->addWidget(v);
        figures->addLayout(f, 1);
    };
    figure(QStringLiteral("Lots (30d)"), money(r.lots30d), c.textPrimary, Qt::AlignLeft);
    figure(QStringLiteral("Lots (lifetime)"), money(r.lotsLifetime), c.textPrimary, Qt::AlignLeft);
    figure(QStringLiteral("Earned"), QStringLiteral("$") + money(r.rebateEarned), c.positive,
           Qt::AlignRight);
    col->addLayout(figures);
    return box;
}

// The bottom margin is 16 more than the others, 32 with the default, which leaves room under the
// last card. Callers cast the layout back to QVBoxLayout, so its type must not change without
// changing them.
QWidget* listContent(int margin = 16) {
    auto* content = new QWidget();
    auto* col = new QVBoxLayout(content);
    col->setContentsMargins(margin, margin, margin, margin + 16);
    col->setSpacing(16);
    return content;
}

// The hero card's copy button: a copy glyph in white on a faint white disc.
class CopyButton : public QAbstractButton {
public:
    // The button takes no keyboard focus, so pressing it leaves the focus where it was.
    CopyButton() {
        setFixedSize(36, 36);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        // The disc grows more opaque while the button is held, from alpha 45 to 80 of 255; this is
        // the press feedback, since the button draws itself completely.
        p.setBrush(QColor(255, 255, 255, isDown() ? 80 : 45));
        p.drawEllipse(QRectF(rect()));
        // The 24-unit glyph is scaled to 18 px, and the offset of 9 centres it in the 36 px
        // button: (36 - 18) / 2. The scale applies to the pen as well, so its width of 2 comes out
        // as 1.5 px.
        p.translate(9, 9);
        p.scale(18.0 / 24, 18.0 / 24);
        p.setPen(QPen(Qt::white, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(8, 8, 12, 13), 2, 2);
        p.drawPolyline(QPolygonF{{5, 16}, {4, 16}, {4, 3}, {16, 3}, {16, 5}});
    }
};

QWidget* tierCard(const Overview& o) {
    const AppColors& c = AppColors::current();
    auto* box = card();
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(16, 16, 16, 16);
    col->setSpacing(12);
    // The form decides the whole card. Without referrals it is a hint and an early return; the
    // other forms share the medal and tier name and differ in the part below them.
    const TierForm form = o.tierForm();
    box->setObjectName(QStringLiteral("tierCard"));
    box->setProperty("form", int(form));

    if (form == TierForm::noReferrals) {
        auto* top = new QHBoxLayout();
        top->setSpacing(12);
        top->addWidget(new PartnerIcon(Icon::group, 32, c.textSecondary));
        auto* texts = new QVBoxLayout();
        texts->setSpacing(2);
        texts->addWidget(
            textLabel(QStringLiteral("No referrals yet"), 15, QFont::Bold, c.textPrimary));
        QLabel* hint = textLabel(QStringLiteral("Share your partner code to start earning"), 12,
                                 QFont::Normal, c.textSecondary);
        hint->setWordWrap(true);
        texts->addWidget(hint);
        top->addLayout(texts, 1);
        col->addLayout(top);
        col->addWidget(divider());
        // The optional itself is passed here, not its content, so this text does not require a
        // next tier to exist.
        QLabel* bring = textLabel(bringTradersText(o.nextTier), 13, QFont::Medium, c.accent);
        bring->setWordWrap(true);
        col->addWidget(bring);
        return box;
    }

    const QColor tier = tierColor(o.tierName, c.accent);
    auto* top = new QHBoxLayout();
    top->setSpacing(12);
    auto* medal =
        new ui_kit::Box([tier](const AppColors&) { return withOpacity(tier, 0.15); },
                        [](const AppColors&) { return QColor(Qt::transparent); }, 22, nullptr);
    medal->setFixedSize(44, 44);
    medal->setObjectName(QStringLiteral("tierMedal"));
    medal->setProperty("colour", tier);
    auto* medalRow = new QHBoxLayout(medal);
    medalRow->setContentsMargins(0, 0, 0, 0);
    medalRow->addWidget(new PartnerIcon(Icon::medal, 24, tier), 0, Qt::AlignCenter);
    top->addWidget(medal);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(2);
    texts->addWidget(textLabel(QStringLiteral("Current Tier"), 12, QFont::Normal, c.textSecondary));
    texts->addWidget(textLabel(o.tierName, 18, QFont::Bold, c.textPrimary));
    top->addLayout(texts, 1);
    // The form is checked twice because the badge belongs in the header row, while the explanation
    // goes under it, after the row has been added to the card.
    if (form == TierForm::customRate) {
        const QColor amber = QColor::fromRgba(kAmber);
        top->addWidget(
            badge(QStringLiteral("Custom Rate"), amber, withOpacity(amber, 0.15), Icon::lock), 0,
            Qt::AlignVCenter);
    }
    col->addLayout(top);

    if (form == TierForm::customRate) {
        QLabel* text = textLabel(
            QStringLiteral(
                "Your rate has been customized by an admin. Auto-tier upgrades are paused."),
            12, QFont::Normal, c.textSecondary);
        text->setWordWrap(true);
        col->addWidget(text);
    } else if (form == TierForm::topTier) {
        QLabel* text = textLabel(QStringLiteral("You've reached the top tier. Congrats!"), 13,
                                 QFont::Medium, c.positive);
        text->setWordWrap(true);
        col->addWidget(text);
    } else {
        // This branch takes the form left over after the three named above and dereferences the
        // optional without a test. It relies on tierForm() choosing that form just when a next
        // tier is set; a new form needs its own branch.
        const NextTier& next = *o.nextTier;
        col->addWidget(divider());
        auto* head = new QHBoxLayout();
        QLabel* nextText = textLabel(QStringLiteral("Next: ") + next.name + QStringLiteral(" $") +
                                         money(next.ratePerLot) + QStringLiteral("/lot"),
                                     13, QFont::Medium, c.textPrimary);
        // With a minimum width of 1 and an ignored size hint, a long tier name gives way instead
        // of widening the card or pushing out the count beside it.
        nextText->setMinimumWidth(1);
        nextText->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        head->addWidget(nextText, 1);
        // The label and the bar below are fed by the same two numbers, so they cannot disagree: 3
        // active referees with 10 needed read "3 / 10".
        head->addWidget(
            textLabel(QStringLiteral("%1 / %2").arg(o.activeReferees).arg(next.minActiveTraders),
                      13, QFont::Bold, c.textPrimary));
        col->addLayout(head);
        col->addWidget(
            new ProgressBar(progressToNextTier(o.activeReferees, next.minActiveTraders)));
        QLabel* toGo = textLabel(tradersToGoText(next), 12, QFont::Normal, c.textSecondary);
        toGo->setWordWrap(true);
        col->addWidget(toGo);
    }
    return box;
}

QWidget* rebateRow(const RebateRow& r) {
    const AppColors& c = AppColors::current();
    auto* row = new QWidget();
    row->setObjectName(QStringLiteral("rebateRow"));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 4, 0, 4);
    line->setSpacing(10);
    // Paid rows have a green bolt and a green status. In unpaid rows the bolt takes the accent
    // colour and the status is orange, while the amount stays green in both.
    line->addWidget(new PartnerIcon(Icon::bolt, 20, r.isPaid() ? c.positive : c.accent));
    auto* left = new QVBoxLayout();
    left->setSpacing(2);
    left->addWidget(
        textLabel(r.symbol + QStringLiteral(" * ") + money(r.lots) + QStringLiteral(" lots"), 13,
                  QFont::DemiBold, c.textPrimary));
    left->addWidget(textLabel(r.time, 11, QFont::Normal, c.textSecondary));
    line->addLayout(left, 1);
    auto* right = new QVBoxLayout();
    right->setSpacing(2);
    QLabel* amount = textLabel(QStringLiteral("+$") + money(r.amount), 14, QFont::Bold, c.positive);
    const QColor statusColour = r.isPaid() ? c.positive : QColor::fromRgba(kOrange);
    QLabel* status = textLabel(r.status, 10, QFont::Bold, statusColour);
    status->setObjectName(QStringLiteral("rebateStatus"));
    amount->setAlignment(Qt::AlignRight);
    status->setAlignment(Qt::AlignRight);
    right->addWidget(amount);
    right->addWidget(status);
    line->addLayout(right);
    return row;
}

// A phone list: it scrolls without a bar beside it.
QScrollArea* phoneList() {
    // The empty widget is a placeholder without a layout until real content replaces it.
    // IbPartnerScreen::rebuild() uses the missing layout to tell that the overview has not been
    // built.
    QScrollArea* area = ui_kit::scroller(new QWidget(), nullptr);
    // Hiding the bar does not switch it off: its value still holds the scroll position, which
    // RefereesView::rebuild() saves and restores.
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return area;
}

// Measures the top-level window, not the view, so the result does not depend on whether the view
// has been laid out. A window without a height falls back to 844.
int pageHeightOf(const QWidget* w) {
    const QWidget* top = w->window();
    return top && top->height() > 0 ? top->height() : 844;
}

} // namespace

RefereesView::RefereesView(qint64 walletId, QWidget* parent)
    : QWidget(parent)
    , walletId_(walletId) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    stack_ = new QStackedWidget(this);
    spinnerPage_ = programme_kit::centredSpinner();
    stack_->addWidget(spinnerPage_);
    area_ = phoneList();
    pull_ = new ui_kit::PullToRefresh(area_, [this] { return refresh(); });
    stack_->addWidget(pull_);
    column->addWidget(stack_);

    // Subscribed after the widgets exist, because rebuild() uses the stack, the list and the
    // spinner page. The callback ignores its argument: rebuild() reads the provider itself, so the
    // theme signal can use the same path.
    state::ProviderScope::current().watch(
        ibRefereesProvider(walletId_), this,
        [this](const state::AsyncValue<QJsonObject>&) { rebuild(); });
    connect(&AppTheme::instance(), &AppTheme::changed, this, [this] { rebuild(); });
}

QWidget* RefereesView::content() const {
    return area_->widget();
}

QCoro::Task<> RefereesView::refresh() {
    return state::refreshAndWait(ibRefereesProvider(walletId_));
}

void RefereesView::rebuild() {
    const auto value = state::ProviderScope::current().read(ibRefereesProvider(walletId_));
    // The spinner is for the time before the first result. A refresh that fails while an earlier
    // value is kept has both a value and an error; the value is tested first below, so the list
    // stays on screen.
    if (!value.hasValue() && !value.hasError()) {
        body_ = Body::loading;
        stack_->setCurrentWidget(spinnerPage_);
        return;
    }
    const int pageHeight = pageHeightOf(this);
    QWidget* content = nullptr;
    if (!value.hasValue()) {
        body_ = Body::error;
        content = errorStateContent(QStringLiteral("Unable to load referees"), pageHeight);
    } else {
        const RefereesTab tab = readReferees(value.value());
        if (tab.referees.isEmpty()) {
            body_ = Body::empty;
            content = refereesEmptyState(pageHeight);
        } else {
            body_ = Body::content;
            const AppColors& c = AppColors::current();
            content = listContent();
            // The cast holds because listContent() creates this layout as a QVBoxLayout.
            auto* col = static_cast<QVBoxLayout*>(content->layout());
            auto* summary = card();
            auto* row = new QHBoxLayout(summary);
            row->setContentsMargins(12, 16, 12, 16);
            row->addWidget(statBlock(tab.total, QStringLiteral("Total Referees"), c.info,
                                     QStringLiteral("all-time")),
                           1);
            row->addWidget(statBlock(tab.activeCount, QStringLiteral("Active"), c.positive,
                                     QStringLiteral("last 30 days")),
                           1);
            col->addWidget(summary);
            for (const Referee& r : tab.referees)
                col->addWidget(refereeCard(r));
            // The stretch takes up the spare height, so a short list keeps its cards together at
            // the top.
            col->addStretch(1);
        }
    }
    // The position is read before the swap because setWidget() sends the list back to the top.
    // When it is put back, the scroll bar limits it to its range, so a list that became shorter
    // ends at its own last row.
    const int scroll = area_->verticalScrollBar() ? area_->verticalScrollBar()->value() : 0;
    // takeWidget() hands the old content to the caller, so it has to be deleted here together with
    // its cards.
    delete area_->takeWidget();
    area_->setWidget(content);
    // setWidget() switches the background fill on, so it can be switched off only afterwards;
    // otherwise the content would paint over the page colour.
    content->setAutoFillBackground(false);
    area_->verticalScrollBar()->setValue(scroll);
    stack_->setCurrentWidget(pull_);
}

} // namespace partner_page

using namespace partner_page;

IbPartnerScreen::IbPartnerScreen(QWidget* parent)
    : QWidget(parent) {
    // Makes the page paint its palette's window colour, which rebuild() sets from the theme on
    // each run.
    setAutoFillBackground(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new ui_kit::PageHeader(QStringLiteral("IB Partner"), this));

    ui_kit::SegmentedTabs::Look tabLook;
    tabs_ = new ui_kit::SegmentedTabs({QStringLiteral("Overview"), QStringLiteral("Referees")},
                                      tabLook, this);
    auto* tabRow = new QHBoxLayout();
    tabRow->setContentsMargins(16, 4, 16, 8);
    tabRow->addWidget(tabs_);
    column->addLayout(tabRow);

    // The order of insertion is fixed: rebuild() picks the pages by number, 0 for the spinner, 1
    // for the error and 2 for the tabs. A new page has to go after them, or the numbers there must
    // change.
    stack_ = new QStackedWidget(this);
    stack_->addWidget(programme_kit::centredSpinner());

    errorPull_ = new ui_kit::PullToRefresh(phoneList(), [this] { return refreshSummary(); });
    stack_->addWidget(errorPull_);

    // The overview is page 0 of the inner stack. The referee page is added behind it by
    // showReferees() and is selected by pointer, not by number.
    tabPages_ = new QStackedWidget();
    overviewArea_ = phoneList();
    overviewPull_ = new ui_kit::PullToRefresh(overviewArea_, [this] { return refreshSummary(); });
    tabPages_->addWidget(overviewPull_);
    stack_->addWidget(tabPages_);
    column->addWidget(stack_, 1);

    connect(tabs_, &ui_kit::SegmentedTabs::currentChanged, this,
            [this](int index) { setTabIndex(index); });
    state::ProviderScope::current().watch(
        ibSummaryProvider, this, [this](const state::AsyncValue<QJsonObject>&) { rebuild(); });
    connect(&AppTheme::instance(), &AppTheme::changed, this, [this] {
        // Without this reset, rebuild() would see the same summary as before and keep widgets in
        // the old theme's colours. The emptied copy is filled again before the wallet ids are
        // compared there.
        shownSummary_ = QJsonObject();
        rebuild();
    });
}

IbPartnerScreen::~IbPartnerScreen() = default;

int IbPartnerScreen::tabIndex() const {
    return tabs_->currentIndex();
}

void IbPartnerScreen::setTabIndex(int index) {
    // While the page is loading or shows its error, a tab change is refused before the tabs are
    // touched. The referee page needs the wallet id of a shown summary, which exists in the
    // content state.
    if (body_ != Body::content)
        return;
    tabs_->setCurrentIndex(index);
    if (index == 1)
        showReferees();
    else
        tabPages_->setCurrentIndex(0);
}

QWidget* IbPartnerScreen::overviewContent() const {
    return overviewArea_->widget();
}

QCoro::Task<> IbPartnerScreen::refreshSummary() {
    return state::refreshAndWait(ibSummaryProvider);
}

void IbPartnerScreen::rebuild() {
    // The background is set before the early returns, so the spinner and the error page follow the
    // theme too.
    QPalette pal = palette();
    pal.setColor(QPalette::Window, AppColors::current().pageBackground);
    setPalette(pal);

    const auto value = state::ProviderScope::current().read(ibSummaryProvider);
    if (!value.hasValue() && !value.hasError()) {
        body_ = Body::loading;
        tabs_->hide();
        stack_->setCurrentIndex(0);
        return;
    }
    // An empty summary is a normal result of loadIbSummary() when there is no user, user id or
    // wallet. It is handled like a failed first read, and the page offers pulling down to try
    // again.
    if (!value.hasValue() || value.value().isEmpty()) {
        body_ = Body::error;
        tabs_->hide();
        auto* area = static_cast<QScrollArea*>(errorPull_->area());
        // The error content is made anew on each pass, since its colours and its offset from the
        // top are fixed when it is built.
        delete area->takeWidget();
        area->setWidget(
            errorStateContent(QStringLiteral("Unable to load IB data"), pageHeightOf(this)));
        area->widget()->setAutoFillBackground(false);
        stack_->setCurrentIndex(1);
        return;
    }
    body_ = Body::content;
    tabs_->show();
    stack_->setCurrentIndex(2);
    const QJsonObject& summary = value.value();
    // A refresh that brings the same summary leaves the built page alone, which also keeps its
    // scroll position. The layout test is false for the bare placeholder, so the overview is built
    // at least once.
    if (summary == shownSummary_ && overviewContent()->layout())
        return;
    // Stored before the comparison below, because walletId() reads the id from this copy. Moved
    // further down, the old id would be compared and the old wallet's referees would stay.
    shownSummary_ = summary;
    buildOverview(summary);

    // A wallet id that changed leaves the referees of the old wallet behind.
    if (referees_ && referees_->walletId() != walletId()) {
        // The tab is remembered because removing the current page makes the inner stack show
        // another one, while the tab bar stays where it was. If Referees was open, a view for the
        // new wallet is put in its place at once.
        const bool shown = tabs_->currentIndex() == 1;
        tabPages_->removeWidget(referees_);
        // removeWidget() takes the page out of the stack but does not delete it. The deletion
        // waits for the event loop, and the pointer is cleared right away so that showReferees()
        // creates a new view instead of reusing this one.
        referees_->deleteLater();
        referees_ = nullptr;
        if (shown)
            showReferees();
    }
}

qint64 IbPartnerScreen::walletId() const {
    // Gives 0 while no summary is stored; loadIbReferees() treats that id as no wallet.
    return json::toInteger(shownSummary_.value(QStringLiteral("_walletId"))).value_or(0);
}

// The Referees tab is built, and its request sent, when it is first shown.
void IbPartnerScreen::showReferees() {
    // Once created, the view is kept when the user switches tabs, so coming back shows the same
    // list at the same position. Adding it to the stack gives it its parent.
    if (!referees_) {
        referees_ = new RefereesView(walletId());
        tabPages_->addWidget(referees_);
    }
    tabPages_->setCurrentWidget(referees_);
}

// The new content is put together completely before the old one is taken out at the end, so the
// scroll area does not show a half-built page.
void IbPartnerScreen::buildOverview(const QJsonObject& summary) {
    const AppColors& c = AppColors::current();
    const Overview o = readOverview(summary);
    QWidget* content = listContent();
    auto* col = static_cast<QVBoxLayout*>(content->layout());
    const QColor white(Qt::white);

    // 1. Hero card.
    auto* hero = new HeroCard();
    auto* heroCol = new QVBoxLayout(hero);
    heroCol->setContentsMargins(20, 18, 20, 18);
    heroCol->setSpacing(8);
    auto* heroTop = new QHBoxLayout();
    heroTop->addWidget(new PartnerIcon(Icon::handshake, 22, white));
    heroTop->addWidget(textLabel(QStringLiteral("Your Rate"), 14, QFont::Medium, white), 1);
    if (!o.isActive)
        heroTop->addWidget(
            badge(QStringLiteral("INACTIVE"), white, withOpacity(QColor::fromRgba(kRed), 0.25)));
    heroCol->addLayout(heroTop);
    auto* rateRow = new QHBoxLayout();
    rateRow->setSpacing(6);
    // The amount and the smaller "/ lot" are both aligned to the bottom of the row, and the
    // stretch after them keeps the pair at the left edge.
    rateRow->addWidget(textLabel(QStringLiteral("$") + money(o.ratePerLot), 34, QFont::Bold, white),
                       0, Qt::AlignBottom);
    rateRow->addWidget(
        textLabel(QStringLiteral("/ lot"), 15, QFont::Medium, withOpacity(white, 0.85)), 0,
        Qt::AlignBottom);
    rateRow->addStretch(1);
    heroCol->addLayout(rateRow);
    auto* heroLine = new QFrame();
    heroLine->setFixedHeight(1);
    heroLine->setStyleSheet(QStringLiteral("background: rgba(255,255,255,60);"));
    heroCol->addWidget(heroLine);
    auto* codeRow = new QHBoxLayout();
    auto* codeCol = new QVBoxLayout();
    codeCol->setSpacing(2);
    codeCol->addWidget(
        textLabel(QStringLiteral("Partner Code"), 12, QFont::Normal, withOpacity(white, 0.8)));
    QLabel* code = textLabel(o.code, 20, QFont::Bold, white);
    code->setObjectName(QStringLiteral("partnerCode"));
    codeCol->addWidget(code);
    codeRow->addLayout(codeCol, 1);
    auto* copy = new CopyButton();
    copy->setObjectName(QStringLiteral("copyCode"));
    // The code is copied into the click handler because `o` is gone once this method returns. A
    // rebuild makes a new button with the new code, and the old connection ends with the old
    // button.
    const QString shownCode = o.code;
    connect(copy, &QAbstractButton::clicked, this, [this, shownCode] {
        QGuiApplication::clipboard()->setText(shownCode);
        SnackBar::show(this, QStringLiteral("Copied: ") + shownCode, {std::nullopt, 2000});
    });
    codeRow->addWidget(copy, 0, Qt::AlignVCenter);
    heroCol->addLayout(codeRow);
    col->addWidget(hero);

    // 2. Tier card.
    col->addWidget(tierCard(o));

    // 3. Lifetime stats.
    auto* stats = card();
    auto* statsCol = new QVBoxLayout(stats);
    statsCol->setContentsMargins(16, 16, 16, 16);
    statsCol->setSpacing(14);
    statsCol->addWidget(
        textLabel(QStringLiteral("Lifetime Stats"), 16, QFont::Bold, c.textPrimary));
    auto* statsRow = new QHBoxLayout();
    // The three blocks have the same stretch, so they stay equally wide whatever the length of
    // their amounts.
    statsRow->addWidget(statBlock(QStringLiteral("$") + money(o.paidRebate),
                                  QStringLiteral("Paid Out"), c.positive, payoutsText(o.paidCount)),
                        1);
    statsRow->addWidget(statBlock(QStringLiteral("$") + money(o.pendingRebate),
                                  QStringLiteral("Pending"), c.accent,
                                  QStringLiteral("%1 unpaid").arg(o.pendingCount)),
                        1);
    statsRow->addWidget(statBlock(QString::number(o.activeReferees), QStringLiteral("Active"),
                                  c.info, QStringLiteral("referees")),
                        1);
    statsCol->addLayout(statsRow);
    col->addWidget(stats);

    // 4. Recent rebates.
    auto* rebates = card();
    auto* rebatesCol = new QVBoxLayout(rebates);
    rebatesCol->setContentsMargins(16, 16, 16, 16);
    rebatesCol->setSpacing(12);
    // The empty state replaces the card's title as well as its rows. The card itself stays, so the
    // order of the sections does not change.
    if (o.rebates.isEmpty()) {
        rebatesCol->addWidget(new PartnerIcon(Icon::receipt, 40, c.textSecondary), 0,
                              Qt::AlignHCenter);
        for (QLabel* l :
             {textLabel(QStringLiteral("No rebates yet"), 15, QFont::DemiBold, c.textPrimary),
              textLabel(QStringLiteral("Your commission appears here when referees trade"), 12,
                        QFont::Normal, c.textSecondary)}) {
            l->setAlignment(Qt::AlignHCenter);
            l->setWordWrap(true);
            rebatesCol->addWidget(l);
        }
    } else {
        rebatesCol->addWidget(
            textLabel(QStringLiteral("Recent Rebates"), 16, QFont::Bold, c.textPrimary));
        for (const RebateRow& r : o.rebates)
            rebatesCol->addWidget(rebateRow(r));
    }
    col->addWidget(rebates);

    // 5. How it works.
    auto* how = card();
    auto* howCol = new QVBoxLayout(how);
    howCol->setContentsMargins(16, 16, 16, 16);
    howCol->setSpacing(10);
    auto* howTop = new QHBoxLayout();
    howTop->setSpacing(8);
    howTop->addWidget(new PartnerIcon(Icon::info, 20, c.accent));
    howTop->addWidget(
        textLabel(QStringLiteral("How IB Partner works"), 15, QFont::Bold, c.textPrimary), 1);
    howCol->addLayout(howTop);
    // Kept as plain char literals and converted with fromLatin1() below, so the texts have to stay
    // within Latin-1; other characters would come out wrong.
    const std::pair<const char*, const char*> steps[] = {
        {"1.", "Share your partner code with traders"},
        {"2.", "When they trade, you earn per lot they trade"},
        {"3.", "Rebates credited daily at 00:05 UTC"},
        {"4.", "More active traders = higher tier rates"},
    };
    for (const auto& [number, text] : steps) {
        auto* row = new QHBoxLayout();
        row->setSpacing(8);
        QLabel* n = textLabel(QString::fromLatin1(number), 13, QFont::Bold, c.accent);
        // The fixed width lines up the texts of the steps, and the top alignment keeps a number
        // beside the first line when its text wraps.
        n->setFixedWidth(20);
        row->addWidget(n, 0, Qt::AlignTop);
        QLabel* t = textLabel(QString::fromLatin1(text), 13, QFont::Normal, c.textPrimary);
        t->setWordWrap(true);
        row->addWidget(t, 1);
        howCol->addLayout(row);
    }
    QLabel* note =
        textLabel(QStringLiteral("Active trader = closed at least 1 trade in last 30 days."), 11,
                  QFont::Normal, c.textSecondary);
    // font() gives read access to the label's font, so a copy is changed and set back; size and
    // weight stay as textLabel() chose them.
    QFont italic = note->font();
    italic.setItalic(true);
    note->setFont(italic);
    note->setWordWrap(true);
    howCol->addWidget(note);
    col->addWidget(how);
    col->addStretch(1);

    // Deletes the previous overview with its copy button, and the new content starts at the top.
    // Pointers into the old overview are invalid from here on, so callers should ask
    // overviewContent() again after a rebuild.
    delete overviewArea_->takeWidget();
    overviewArea_->setWidget(content);
    content->setAutoFillBackground(false);
}
