/*
 * Edits one indicator's configuration in an overlay. The constructor builds rows for the settings
 * the configuration uses; typed text stays in the line edits and picked colours in colors_ until a
 * button is pressed. Save combines both with the configuration the dialog was opened with, while
 * Reset takes the built-in one for the kind. Both end in finish, which reports the result, stores
 * it and closes the overlay; Cancel closes it and does neither.
 */
#include "screens/desktop/chart/indicator_settings_dialog.h"

#include "app/app_colors.h"
#include "app/app_theme.h"
#include "chart/chart_json.h"
#include "screens/desktop/chart/chart_overlay.h"
#include "screens/desktop/chart/indicator_config_store.h"
#include "widgets/themed_label.h"
#include "widgets/typed_number.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

#include <cmath>

namespace chart {

namespace {

constexpr int kContentWidth = 340;

QString widthText(double width) {
    return QString::number(width, 'f', 1);
}

// A length the user typed: a whole number from 1 to the largest accepted length.
std::optional<int> lengthOf(const QString& text) {
    const auto value = json::parseIntegerText(text.trimmed());
    // The range is checked before the narrowing to int. "20" gives 20, while "0", "-5" and text
    // that is no whole number give nothing.
    if (!value || *value <= 0 || *value > kMaxIndicatorLength)
        return std::nullopt;
    return int(*value);
}

// Nothing for text that is no number and for zero or less, so the caller treats such a width as
// not changed.
std::optional<double> widthOf(const QString& text) {
    const std::optional<double> value = ui_kit::readTypedNumber(text);
    if (!value || *value <= 0)
        return std::nullopt;
    return value;
}

QString mainColorLabel(IndicatorKind kind) {
    switch (kind) {
    case IndicatorKind::macd:
        return QStringLiteral("Line color");
    case IndicatorKind::adx:
        return QStringLiteral("ADX color");
    default:
        return QStringLiteral("Color");
    }
}

// In the built-in table the three kinds named here are the ones with a second colour. The fallback
// serves a configuration of another kind that carries one.
QString secondaryColorLabel(IndicatorKind kind) {
    switch (kind) {
    case IndicatorKind::macd:
        return QStringLiteral("Signal color");
    case IndicatorKind::adx:
        return QStringLiteral("+DI color");
    case IndicatorKind::stochastic:
        return QStringLiteral("%D color");
    default:
        return QStringLiteral("Secondary color");
    }
}

QString tertiaryColorLabel(IndicatorKind kind) {
    return kind == IndicatorKind::adx ? QStringLiteral("-DI color")
                                      : QStringLiteral("Tertiary color");
}

} // namespace

// Fills the texts of settings the dialog has no row for as well, because edits() starts from this
// result and applyIndicatorEdits compares against it.
IndicatorEdits indicatorEditsOf(const IndicatorConfig& config) {
    IndicatorEdits e;
    e.period = QString::number(config.period);
    e.stdDev = widthText(config.bbStdDev);
    e.macdFast = QString::number(config.macdFast);
    e.macdSlow = QString::number(config.macdSlow);
    e.macdSignal = QString::number(config.macdSignal);
    e.stochD = QString::number(config.stochD);
    e.color = config.color;
    e.secondaryColor = config.secondaryColor;
    e.tertiaryColor = config.tertiaryColor;
    return e;
}

// Lays the edits over the configuration. A text that cannot be read as a valid value leaves its
// change unset, so one bad field does not hold back the others.
IndicatorConfig applyIndicatorEdits(const IndicatorConfig& config, const IndicatorEdits& edits) {
    const IndicatorEdits shown = indicatorEditsOf(config);
    IndicatorConfig::Changes changes;
    changes.period = lengthOf(edits.period);
    changes.macdFast = lengthOf(edits.macdFast);
    changes.macdSlow = lengthOf(edits.macdSlow);
    changes.macdSignal = lengthOf(edits.macdSignal);
    changes.stochD = lengthOf(edits.stochD);
    // The width is shown rounded to one decimal; left as shown, it keeps its exact value.
    if (edits.stdDev.trimmed() != shown.stdDev)
        changes.bbStdDev = widthOf(edits.stdDev);
    changes.color = edits.color;
    changes.secondaryColor = edits.secondaryColor;
    changes.tertiaryColor = edits.tertiaryColor;
    return config.copyWith(changes);
}

const QList<QRgb>& indicatorSwatchColors() {
    static const QList<QRgb> colors{0xFFFFB74D, 0xFFFFCA28, 0xFFFFD54F, 0xFF42A5F5, 0xFF4DD0E1,
                                    0xFF80CBC4, 0xFF00E676, 0xFF66BB6A, 0xFFCE93D8, 0xFF7C5CFF,
                                    0xFFFF8A65, 0xFFFF5252, 0xFFE91E63, 0xFFFFFFFF, 0xFF9E9E9E};
    return colors;
}

// ---------------------------------------------------------------------------------------------

IndicatorSettingsDialog* IndicatorSettingsDialog::open(QWidget* context,
                                                       const IndicatorConfig& config,
                                                       OnChange onChange,
                                                       std::function<void()> onClosed) {
    auto* dialog = new IndicatorSettingsDialog(config, std::move(onChange));
    // The added 40 makes room for the column's left and right margins of 20 each, giving an
    // overlay 380 wide.
    auto* overlay = new ChartOverlay(
        context, dialog,
        {ChartOverlay::Placement::centred, kContentWidth + 40, kEditorBarrierOpacity});
    // The overlay is the connection's context object, so the handler goes away with it. The
    // caller's callback is skipped once the widget the dialog was opened for is gone.
    connect(overlay, &ChartOverlay::closed, overlay, [overlay, onClosed = std::move(onClosed)] {
        if (onClosed && overlay->contextAlive())
            onClosed();
    });
    return dialog;
}

IndicatorSettingsDialog::IndicatorSettingsDialog(const IndicatorConfig& config, OnChange onChange)
    : config_(config)
    , onChange_(std::move(onChange)) {
    const IndicatorKind kind = config.kind;
    const IndicatorEdits start = indicatorEditsOf(config);
    // Slots 0, 1 and 2 hold the main, second and third colour, and the same index picks the row of
    // swatches. An empty slot 1 or 2 means that the configuration has no such colour and gets no
    // row.
    colors_[0] = start.color;
    colors_[1] = start.secondaryColor;
    colors_[2] = start.tertiaryColor;

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 18, 20, 10);
    column->setSpacing(0);
    column->addWidget(new ThemedLabel(
        config.displayName(), [](const AppColors& c) { return c.textPrimary; },
        AppTheme::font(14, QFont::Bold), this));
    column->addSpacing(14);

    // The row helpers append to this layout, so it must exist before they are called, and the
    // order of the calls is the order on screen.
    body_ = new QVBoxLayout();
    body_->setContentsMargins(0, 0, 0, 0);
    body_->setSpacing(0);
    column->addLayout(body_);

    // MACD is set by its three lengths, so it gets those in place of the period.
    if (kind != IndicatorKind::macd)
        addFieldRow(Field::period, QStringLiteral("Period"), start.period);
    if (kind == IndicatorKind::macd) {
        addFieldRow(Field::macdFast, QStringLiteral("Fast period"), start.macdFast);
        addFieldRow(Field::macdSlow, QStringLiteral("Slow period"), start.macdSlow);
        addFieldRow(Field::macdSignal, QStringLiteral("Signal period"), start.macdSignal);
    }
    if (kind == IndicatorKind::bb)
        addFieldRow(Field::stdDev, QStringLiteral("Std Dev"), start.stdDev);
    if (kind == IndicatorKind::stochastic)
        addFieldRow(Field::stochD, QStringLiteral("%D smoothing"), start.stochD);

    body_->addSpacing(10);
    addColorRow(0, mainColorLabel(kind));
    // Colour rows follow the colours present and not the kind: with the built-in values SMA shows
    // one row, the stochastic two and ADX three.
    if (colors_[1]) {
        body_->addSpacing(14);
        addColorRow(1, secondaryColorLabel(kind));
    }
    if (colors_[2]) {
        body_->addSpacing(14);
        addColorRow(2, tertiaryColorLabel(kind));
    }
    body_->addSpacing(4);
    column->addSpacing(14);

    auto* actions = new QHBoxLayout();
    actions->setContentsMargins(0, 0, 0, 0);
    actions->setSpacing(4);
    const auto secondary = [](const AppColors& c) { return c.textSecondary; };
    auto* reset = new ChartTextButton(QStringLiteral("Reset"), secondary, this);
    auto* cancel = new ChartTextButton(QStringLiteral("Cancel"), secondary, this);
    auto* save = new ChartTextButton(
        QStringLiteral("Save"), [](const AppColors& c) { return c.accent; }, this);
    save->setBold(true);
    actions->addWidget(reset);
    actions->addStretch(1);
    actions->addWidget(cancel);
    actions->addWidget(save);
    column->addLayout(actions);
    reset_ = reset;
    cancel_ = cancel;
    save_ = save;

    // The edits are gathered at the click, so the latest text and colours count.
    connect(save, &QAbstractButton::clicked, this,
            [this] { finish(applyIndicatorEdits(config_, edits())); });
    // Reset does not refill the fields: it applies and stores the kind's defaults at once and
    // closes the dialog.
    connect(reset, &QAbstractButton::clicked, this,
            [this] { finish(defaultIndicatorConfig(config_.kind)); });
    connect(cancel, &QAbstractButton::clicked, this, [this] {
        if (ChartOverlay* o = overlay())
            o->dismiss();
    });
    refreshSwatches();
}

void IndicatorSettingsDialog::addFieldRow(Field which, const QString& label, const QString& text) {
    auto* row = new QHBoxLayout();
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto* caption = new ThemedLabel(
        label, [](const AppColors& c) { return c.textSecondary; }, AppTheme::font(12), this);
    caption->setFixedWidth(110);
    row->addWidget(caption);
    auto* field = new ChartTextField(text, 12, this);
    // The hints steer on-screen keyboards and do not filter what is typed, so the texts still have
    // to be checked when they are applied.
    field->edit()->setInputMethodHints(which == Field::stdDev ? Qt::ImhFormattedNumbersOnly
                                                              : Qt::ImhDigitsOnly);
    row->addWidget(field, 1);
    body_->addLayout(row);
    body_->addSpacing(8);
    // Registering the line edit under its field is what lets edits() read it; a setting without a
    // row has no entry to read.
    fields_[int(which)] = field->edit();
}

void IndicatorSettingsDialog::addColorRow(int row, const QString& label) {
    body_->addWidget(new ThemedLabel(
        label, [](const AppColors& c) { return c.textSecondary; },
        AppTheme::font(11, QFont::DemiBold), this));
    body_->addSpacing(6);
    auto* holder = new QWidget(this);
    auto* wrap = new WrapLayout(6, 6, holder);
    const ChartSwatch::Look look{22,
                                 4,
                                 [](const AppColors& c) { return c.textPrimary; },
                                 2,
                                 [](const AppColors& c) { return c.border; },
                                 0.8};
    for (QRgb color : indicatorSwatchColors()) {
        auto* swatch = new ChartSwatch(color, look, holder);
        wrap->addWidget(swatch);
        swatches_[row].append(swatch);
        // Row and colour are captured by value because both belong to the building loop, which is
        // long over when a click arrives. The refresh also clears the mark on the swatch chosen
        // before.
        connect(swatch, &QAbstractButton::clicked, this, [this, row, color] {
            colors_[row] = color;
            refreshSwatches();
        });
    }
    body_->addWidget(holder);
}

void IndicatorSettingsDialog::refreshSwatches() {
    // A colour outside the palette marks no swatch: the Bollinger default 0xFF7E57C2 is not in the
    // list, so its row starts unmarked. The colour stays in colors_ and is saved unless the user
    // picks another.
    for (int row = 0; row < 3; ++row)
        for (QAbstractButton* b : swatches_[row]) {
            // The cast relies on addColorRow, which puts nothing but ChartSwatch objects into
            // these lists.
            auto* swatch = static_cast<ChartSwatch*>(b);
            swatch->setSelected(colors_[row] && *colors_[row] == swatch->color());
        }
}

QLineEdit* IndicatorSettingsDialog::field(Field which) const {
    return fields_[int(which)];
}

QList<QAbstractButton*> IndicatorSettingsDialog::swatches(int row) const {
    return row >= 0 && row < 3 ? swatches_[row] : QList<QAbstractButton*>{};
}

ChartOverlay* IndicatorSettingsDialog::overlay() const {
    return ChartOverlay::of(this);
}

IndicatorEdits IndicatorSettingsDialog::edits() const {
    // Starting from the configuration gives settings without a row their present values, which
    // then apply as no change.
    IndicatorEdits e = indicatorEditsOf(config_);
    const auto text = [this](Field which, QString& out) {
        if (QLineEdit* edit = fields_[int(which)])
            out = edit->text();
    };
    text(Field::period, e.period);
    text(Field::stdDev, e.stdDev);
    text(Field::macdFast, e.macdFast);
    text(Field::macdSlow, e.macdSlow);
    text(Field::macdSignal, e.macdSignal);
    text(Field::stochD, e.stochD);
    e.color = colors_[0].value_or(config_.color);
    e.secondaryColor = colors_[1];
    e.tertiaryColor = colors_[2];
    return e;
}

void IndicatorSettingsDialog::finish(const IndicatorConfig& result) {
    // The callback below runs the caller's code, which may delete the overlay. The guarded pointer
    // turns null in that case and the last step is skipped.
    QPointer<ChartOverlay> o = overlay();
    // Once the overlay is dismissed, a further click on Save or Reset neither reports nor stores a
    // second time.
    if (!o || o->isDismissed())
        return;
    // With the context gone the result is dropped, neither reported nor stored, but the overlay is
    // still dismissed.
    if (o->contextAlive()) {
        if (onChange_)
            onChange_(result);
        // Stored after the callback, so the caller has the new configuration even if writing
        // fails; a failure is logged by the store and does not keep the dialog open.
        storeIndicatorConfig(result);
    }
    if (o)
        o->dismiss();
}

} // namespace chart
