/*
 * Shows a page whose app bar stays put while the view under it is swapped between a spinner, an
 * error with Retry, and the spec cards. The constructor puts up the spinner and starts
 * loadDetails(), a coroutine that stores details_ or error_, clears loading_ and calls rebuild().
 * rebuild() picks the view from those fields alone, so they must be set before it runs. retry()
 * sets them back to loading and takes the same path again. For the cards,
 * instrument_details::buildSpec turns the JSON into ready texts and tones, which the free helpers
 * lay out.
 */
#include "screens/markets/instrument_detail_screen.h"

#include "app/app_theme.h"
#include "app/navigator.h"
#include "app/translations.h"
#include "screens/markets/instrument_details.h"
#include "services/action_outcome.h"
#include "services/api_service.h"
#include "services/json_util.h"
#include "widgets/spinner.h"
#include "widgets/themed_label.h"
#include "widgets/ui_kit.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include <QDebug>

namespace {

using instrument_details::Tone;

// Opaque, and not taken from AppColors, so this end of the gradient stays the same when the
// palette changes.
constexpr QRgb kSpecGradientEnd = 0xFF150035;

ThemedLabel* specLabel(const QString& text, ui_kit::ColorOf color, int px, QFont::Weight weight,
                       QWidget* parent) {
    return new ThemedLabel(text, std::move(color), AppTheme::font(px, weight), parent);
}

// The switch has no default, so the compiler can warn when a new Tone is not handled. Primary
// leaves the switch and shares the final return, which also covers a value outside the enum.
ui_kit::ColorOf specToneColor(Tone tone) {
    switch (tone) {
    case Tone::positive:
        return [](const AppColors& c) { return c.positive; };
    case Tone::negative:
        return [](const AppColors& c) { return c.negative; };
    case Tone::primary:
        break;
    }
    return [](const AppColors& c) { return c.textPrimary; };
}

// The header card: a diagonal gradient from the accent colour to a deep purple.
class SpecHeaderCard : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // The accent is read at each paint and the gradient runs between the corners of the current
    // rect, so a repaint is enough to follow a new palette or size.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
        gradient.setColorAt(0, AppColors::current().accent);
        gradient.setColorAt(1, QColor::fromRgba(kSpecGradientEnd));
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 16, 16);
        p.fillPath(shape, gradient);
    }
};

// The category chip on the header card: white text on a veil of white.
class CategoryChip : public QLabel {
public:
    // The category comes from the loaded details; plain text format keeps any markup in it from
    // being rendered. The margins make the label larger than its text, which leaves room for the
    // rounded ends of the veil.
    CategoryChip(const QString& text, QWidget* parent)
        : QLabel(text, parent) {
        setTextFormat(Qt::PlainText);
        setFont(AppTheme::font(12, QFont::DemiBold));
        setContentsMargins(12, 4, 12, 4);
        QPalette pal = palette();
        pal.setColor(QPalette::WindowText, Qt::white);
        setPalette(pal);
    }

protected:
    // The inner braces end this painter before QLabel opens its own, since a widget can have only
    // one active painter at a time. The veil goes first so that the text lands on top. Half the
    // height as radius gives a pill: a chip 24 high gets radius 12.
    void paintEvent(QPaintEvent* event) override {
        {
            QPainter p(this);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(255, 255, 255, 46));
            p.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        }
        QLabel::paintEvent(event);
    }
};

// The error mark of the failed view: a ring with an exclamation mark.
class ErrorMark : public QWidget {
public:
    explicit ErrorMark(QWidget* parent)
        : QWidget(parent) {
        setFixedSize(56, 56);
        // The mark reads its colour while painting, so a theme change needs just a repaint. With
        // this as context the connection ends with the widget.
        connect(&AppTheme::instance(), &AppTheme::changed, this, qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The round cap makes the single point below a round dot as wide as the pen. The ring is
        // centred on 28 and its 4 wide stroke reaches from 4 to 52, inside the 56 pixel square.
        QPen pen(AppColors::current().negative, 4, Qt::SolidLine, Qt::RoundCap);
        p.setPen(pen);
        p.drawEllipse(QRectF(6, 6, 44, 44));
        p.drawLine(QPointF(28, 17), QPointF(28, 31));
        p.drawPoint(QPointF(28, 39));
    }
};

// The back arrow and, beside it, the symbol above the display name.
QWidget* specAppBar(const QString& symbol, const QString& name, QWidget* page) {
    auto* bar = new QWidget(page);
    bar->setObjectName(QStringLiteral("detailsAppBar"));
    bar->setFixedHeight(60);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 0, 16, 0);
    row->setSpacing(6);
    auto* back = new ui_kit::IconButton(
        line_icons::Glyph::backArrow, 22, 40, [](const AppColors& c) { return c.textPrimary; },
        bar);
    back->setObjectName(QStringLiteral("backButton"));
    back->setAccessibleName(QStringLiteral("Back"));
    // The page is the connection's context, so the captured pointer is not used after the page is
    // gone. The navigator is looked up at the click, and without one the press does nothing.
    QObject::connect(back, &QAbstractButton::clicked, page, [page] {
        if (Navigator* nav = Navigator::of(page))
            nav->pop();
    });
    row->addWidget(back);
    auto* titles = new QVBoxLayout();
    titles->setSpacing(0);
    // Equal stretches above and below keep the two lines together in the middle of the fixed
    // height.
    titles->addStretch(1);
    auto* symbolLabel = specLabel(
        symbol, [](const AppColors& c) { return c.textPrimary; }, 18, QFont::Bold, bar);
    symbolLabel->setObjectName(QStringLiteral("detailsSymbol"));
    auto* nameLabel = specLabel(
        name, [](const AppColors& c) { return c.textSecondary; }, 12, QFont::Normal, bar);
    nameLabel->setObjectName(QStringLiteral("detailsName"));
    titles->addWidget(symbolLabel);
    titles->addWidget(nameLabel);
    titles->addStretch(1);
    row->addLayout(titles, 1);
    return bar;
}

QWidget* sectionHeader(const QString& title, QWidget* parent) {
    auto* label = specLabel(
        title, [](const AppColors& c) { return c.textSecondary; }, 14, QFont::DemiBold, parent);
    label->setObjectName(QStringLiteral("sectionHeader"));
    label->setContentsMargins(4, 12, 0, 0);
    return label;
}

// The stretch between label and value pushes the value to the far edge. The label text goes into
// the object name, so a row can be found by it, while each value carries the same name.
QWidget* specRow(const instrument_details::SpecRow& row, QWidget* parent) {
    auto* line = new QWidget(parent);
    line->setObjectName(QStringLiteral("specRow:") + row.label);
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 6, 0, 6);
    layout->setSpacing(12);
    layout->addWidget(specLabel(
        row.label, [](const AppColors& c) { return c.textSecondary; }, 14, QFont::Normal, line));
    layout->addStretch(1);
    auto* value =
        specLabel(json::shownText(row.value), specToneColor(row.tone), 14, QFont::DemiBold, line);
    value->setObjectName(QStringLiteral("specValue"));
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    layout->addWidget(value);
    return line;
}

// Rows keep the order of the list. Column spacing is 0 because each row brings 6 pixels above and
// below, which puts 12 between neighbours.
QWidget* specCard(const QList<instrument_details::SpecRow>& rows, QWidget* parent) {
    auto* card = new ui_kit::Box([](const AppColors& c) { return c.cardBackground; },
                                 [](const AppColors& c) { return c.border; }, 12, parent);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(16, 8, 16, 8);
    column->setSpacing(0);
    for (const auto& row : rows)
        column->addWidget(specRow(row, card));
    return card;
}

} // namespace

InstrumentDetailScreen::InstrumentDetailScreen(QString symbol, QString name, QWidget* parent)
    : QWidget(parent)
    , symbol_(std::move(symbol))
    , name_(std::move(name)) {
    setObjectName(QStringLiteral("instrumentDetailPage"));
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    // The parameters have been moved from by now, so the members are read here.
    page->addWidget(specAppBar(symbol_, name_, this));
    body_ = new QVBoxLayout();
    body_->setContentsMargins(0, 0, 0, 0);
    page->addLayout(body_, 1);
    // body_ must exist before this call, which adds the first view to it. loading_ starts as true,
    // so that view is the spinner.
    rebuild();
    // A QCoro task starts at once and runs on when the returned object is dropped, so nothing has
    // to keep it.
    loadDetails();
}

InstrumentDetailScreen::~InstrumentDetailScreen() = default;

QCoro::Task<> InstrumentDetailScreen::loadDetails() {
    // Both locals live in the coroutine frame. The page can be destroyed during the wait, so no
    // member may be touched after it until self has been checked.
    QPointer<InstrumentDetailScreen> self(this);
    const QString symbol = symbol_;
    std::optional<QJsonObject> details;
    std::optional<QString> failure;
    // Whatever is thrown becomes a text here, and std::current_exception() has to be read inside
    // the handler. Afterwards exactly one of details and failure is set.
    try {
        details = co_await ApiService::instance().getInstrumentDetails(symbol);
    } catch (...) {
        failure = outcome::shownText(outcome::textForm(
            std::current_exception(), QStringLiteral("Failed to load instrument details")));
    }
    // The page has closed: nobody is left to show the answer to.
    if (!self)
        co_return;
    // Success does not clear error_; retry() has done that before a second read. A failure leaves
    // details_ as it was.
    if (details)
        details_ = std::move(details);
    else
        error_ = failure;
    // Must come before rebuild(), which tests loading_ first and would otherwise show the spinner
    // again.
    loading_ = false;
    rebuild();
}

// The old error has to go before the new read: rebuild() tests error_ ahead of the content, so a
// leftover would hide details that did arrive.
void InstrumentDetailScreen::retry() {
    loading_ = true;
    error_.reset();
    rebuild();
    loadDetails();
}

// The order of the tests is the priority: loading, then error, then content. The old view is
// deleted by the event loop later, not in this call, and view_ is null only on the first run.
void InstrumentDetailScreen::rebuild() {
    QWidget* next = nullptr;
    if (loading_)
        next = buildSpinner();
    else if (error_)
        next = buildError();
    else
        next = buildContent();
    if (view_)
        view_->deleteLater();
    view_ = next;
    body_->addWidget(view_, 1);
}

QWidget* InstrumentDetailScreen::buildSpinner() {
    auto* view = new QWidget(this);
    view->setObjectName(QStringLiteral("detailsLoading"));
    auto* layout = new QVBoxLayout(view);
    auto* spinner = new Spinner(32, 3, view);
    spinner->setObjectName(QStringLiteral("detailsSpinner"));
    layout->addWidget(spinner, 0, Qt::AlignCenter);
    return view;
}

QWidget* InstrumentDetailScreen::buildError() {
    auto* view = new QWidget(this);
    view->setObjectName(QStringLiteral("detailsError"));
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(32, 0, 32, 0);
    column->setSpacing(12);
    column->addStretch(1);
    column->addWidget(new ErrorMark(view), 0, Qt::AlignHCenter);
    auto* title = specLabel(
        QStringLiteral("Failed to load details"), [](const AppColors& c) { return c.textPrimary; },
        17, QFont::Bold, view);
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    // rebuild() comes here only with error_ set, so the empty fallback is just a guard. Wrapping
    // lets a long message grow downwards instead of widening the page.
    auto* message = specLabel(
        json::shownText(error_.value_or(QString())),
        [](const AppColors& c) { return c.textSecondary; }, 13, QFont::Normal, view);
    message->setObjectName(QStringLiteral("detailsErrorText"));
    message->setAlignment(Qt::AlignCenter);
    message->setWordWrap(true);
    column->addWidget(message);
    auto* retryButton = new ui_kit::SpinnerButton({.height = 44,
                                                   .radius = 10,
                                                   .spinnerSize = 18,
                                                   .font = AppTheme::font(15, QFont::DemiBold),
                                                   .sizeHint = QSize(140, 44)},
                                                  view);
    retryButton->setObjectName(QStringLiteral("retryButton"));
    retryButton->setText(i18n::tr("retry"));
    // Both the click and the queued call use the page as context, so a retry still waiting when
    // the page is destroyed is dropped.
    connect(retryButton, &QAbstractButton::clicked, this, [this] {
        // The view goes with the rebuild: leave the click's handler first.
        QMetaObject::invokeMethod(
            this, [this] { retry(); }, Qt::QueuedConnection);
    });
    column->addSpacing(8);
    column->addWidget(retryButton, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return view;
}

// Without details an empty object is passed, and buildSpec fills in its fallbacks with symbol_ as
// the title.
QWidget* InstrumentDetailScreen::buildContent() {
    const instrument_details::Spec spec =
        instrument_details::buildSpec(details_.value_or(QJsonObject()), symbol_);
    // Made without a parent, unlike the other two views; it is handed to the scroller at the end,
    // and the scroller is what becomes the view.
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("detailsContent"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 8, 16, 24);
    column->setSpacing(8);

    auto* header = new SpecHeaderCard(content);
    header->setObjectName(QStringLiteral("specHeaderCard"));
    auto* inHeader = new QVBoxLayout(header);
    inHeader->setContentsMargins(20, 22, 20, 22);
    inHeader->setSpacing(10);
    // White whatever the palette, because it stands on the header's gradient and not on a themed
    // card.
    auto* title = specLabel(
        json::shownText(spec.title), [](const AppColors&) { return QColor(Qt::white); }, 24,
        QFont::Bold, header);
    title->setObjectName(QStringLiteral("specTitle"));
    title->setAlignment(Qt::AlignCenter);
    title->setWordWrap(true);
    inHeader->addWidget(title);
    auto* chip = new CategoryChip(json::shownText(spec.category), header);
    chip->setObjectName(QStringLiteral("specCategory"));
    inHeader->addWidget(chip, 0, Qt::AlignHCenter);
    auto* pair = new QHBoxLayout();
    pair->setSpacing(0);
    pair->addStretch(1);
    auto* base = specLabel(
        json::shownText(spec.baseCurrency), [](const AppColors& c) { return c.info; }, 15,
        QFont::DemiBold, header);
    base->setObjectName(QStringLiteral("specBase"));
    auto* slash = specLabel(
        QStringLiteral(" / "), [](const AppColors&) { return QColor(255, 255, 255, 179); }, 15,
        QFont::Normal, header);
    auto* quote = specLabel(
        json::shownText(spec.quoteCurrency), [](const AppColors& c) { return c.positive; }, 15,
        QFont::DemiBold, header);
    quote->setObjectName(QStringLiteral("specQuote"));
    // A currency pair reads left to right on every page: "EUR / USD", base first.
    auto* pairBox = new QWidget(header);
    // The direction is set on a widget because a layout takes its direction from the widget it
    // belongs to. The outer row, with its stretches, only centres the box.
    pairBox->setLayoutDirection(Qt::LeftToRight);
    auto* pairRow = new QHBoxLayout(pairBox);
    pairRow->setContentsMargins(0, 0, 0, 0);
    pairRow->setSpacing(0);
    // Adding the labels to this row also moves them from the header to pairBox as their parent.
    pairRow->addWidget(base);
    pairRow->addWidget(slash);
    pairRow->addWidget(quote);
    pair->addWidget(pairBox);
    pair->addStretch(1);
    inHeader->addLayout(pair);
    column->addWidget(header);

    // Headings are translated now, so a language change needs a new build. The untranslated key is
    // kept in a property and in the card's name, where it stays the same in every language.
    for (const auto& section : spec.sections) {
        auto* title = sectionHeader(i18n::tr(section.titleKey), content);
        title->setProperty("sectionKey", section.titleKey);
        column->addWidget(title);
        auto* card = specCard(section.rows, content);
        card->setObjectName(QStringLiteral("specCard:") + section.titleKey);
        column->addWidget(card);
    }
    // Takes up the spare height, so a short list of cards stays at the top instead of spreading
    // out.
    column->addStretch(1);
    auto* scroll = ui_kit::scroller(content, this);
    scroll->setObjectName(QStringLiteral("detailsScroll"));
    return scroll;
}

void InstrumentDetailScreen::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), AppColors::current().pageBackground);
}

// Translated texts are fixed when a view is built, hence the rebuild. The spinner view has no text
// and is left alone, as is the app bar, which shows only the symbol and name. The base class gets
// the event in either case.
void InstrumentDetailScreen::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange && !loading_)
        rebuild();
    QWidget::changeEvent(event);
}
