/*
 * Builds a sheet that edits a private copy of the display settings, working_, and hands it to the
 * caller on Apply; Cancel closes without handing anything over. The constructor assembles the rows
 * from builder methods, each given pointers to the DisplaySettings members it edits. Builders also
 * register closures in refreshers_ that copy a setting into its widgets. A control changes
 * working_ first and then calls refresh(), which runs all these closures, so widgets sharing a
 * setting stay in step. Colours come back through a callback that may run after the sheet is gone.
 */
#include "screens/chart/chart_indicators_sheet.h"

#include "app/app_theme.h"
#include "app/translations.h"
#include "screens/chart/chart_settings.h"
#include "screens/chart/chart_sheet_kit.h"
#include "widgets/bottom_sheet.h"
#include "widgets/modal_dialogs.h"
#include "widgets/themed_label.h"
#include "widgets/ui_kit.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>

namespace chart_screen {

namespace {

constexpr int extrasIndent = 46;
// The sliders move in thousandths, which reads as a slider without steps.
constexpr int sliderScale = 1000;

// Passed around as a function rather than as a colour, so that the value is taken from whichever
// palette it is called with.
QColor dimIndicatorText(const AppColors& c) {
    return c.textSecondary;
}

// Rounds to the nearest whole percent: 0.256 becomes "26%".
QString percentText(double value) {
    return QString::number(std::lround(value * 100)) + QStringLiteral("%");
}

// Cancel (outlined) and Apply (filled) at the foot of the sheet, both in the border colour.
class FootButton : public QAbstractButton {
public:
    FootButton(const QString& text, bool filled, QWidget* parent)
        : QAbstractButton(parent)
        , filled_(filled) {
        setText(text);
        setFont(AppTheme::font(13, filled ? QFont::DemiBold : QFont::Normal));
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
        setFixedHeight(40);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // The colours are read in paintEvent, so a repaint is all a theme change needs. qOverload
        // picks the update() without arguments among its overloads.
        connect(&AppTheme::instance(), &AppTheme::changed, this, qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const AppColors& c = AppColors::current();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // A 1 px pen is centred on its path; the half-pixel inset keeps the whole stroke inside
        // the widget.
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(QPen(c.border, 1));
        p.setBrush(filled_ ? QBrush(c.border) : QBrush(Qt::NoBrush));
        p.drawRoundedRect(r, 8, 8);
        p.setPen(c.textPrimary);
        p.setFont(font());
        p.drawText(rect(), Qt::AlignCenter, text());
    }

private:
    bool filled_;
};

// The line of one indicator: a tap on the switch turns it; the name lets taps through.
QHBoxLayout* lineOf(QWidget* w, int indent) {
    // Constructing the layout with w installs it there, so w must not have a layout yet. Callers
    // that want gaps set their own spacing on the result.
    auto* line = new QHBoxLayout(w);
    line->setContentsMargins(indent, 0, 0, 0);
    line->setSpacing(0);
    return line;
}

} // namespace

ChartIndicatorsSheet::ChartIndicatorsSheet(const DisplaySettings& current, Apply apply,
                                           PickColor pickColor, QWidget* parent)
    : QWidget(parent)
    , working_(current)
    , apply_(std::move(apply))
    , pickColor_(std::move(pickColor)) {
    setObjectName(QStringLiteral("indicatorsSheet"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 16);
    column->setSpacing(0);
    ui_kit::SheetHandle::Look handle;
    handle.topMargin = 0;
    handle.bottomMargin = 8;
    column->addWidget(new ui_kit::SheetHandle(handle, this));

    auto* header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 4);
    header->addWidget(new ThemedLabel(
                          i18n::tr("indicators"), [](const AppColors& c) { return c.textPrimary; },
                          AppTheme::font(13, QFont::DemiBold), this),
                      1);
    auto* reset = new ui_kit::DialogButton(
        i18n::tr("reset"), [](const AppColors& c) { return c.accent; },
        ui_kit::DialogButton::Style::text, false, this);
    reset->setObjectName(QStringLiteral("resetIndicators"));
    // Reset acts on the working copy like the other controls, so Cancel still discards it. The
    // refresh is needed because the settings change here without any row's control being used.
    connect(reset, &QAbstractButton::clicked, this, [this] {
        resetIndicatorSwitches(working_);
        refresh();
    });
    header->addWidget(reset);
    column->addLayout(header);

    // list_ and listColumn_ must exist before the first row is built: the builders below create
    // their widgets in the one and append to the other.
    list_ = new QWidget(this);
    list_->setObjectName(QStringLiteral("indicatorList"));
    listColumn_ = new QVBoxLayout(list_);
    listColumn_->setContentsMargins(0, 0, 6, 8);
    listColumn_->setSpacing(2);
    QScrollArea* scroll = ui_kit::scroller(list_, this);
    scroll->setObjectName(QStringLiteral("indicatorScroll"));
    scroll->verticalScrollBar()->setStyleSheet(QStringLiteral(
        "QScrollBar:vertical { background: transparent; width: 6px; margin: 2px; }"
        "QScrollBar::handle:vertical { background: rgba(128,128,128,110); border-radius: 3px;"
        " min-height: 24px; }"
        "QScrollBar::add-line, QScrollBar::sub-line { height: 0; }"
        "QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }"));
    // The stretch gives the spare height to the list alone, so the header and the foot buttons
    // stay in place while the rows scroll.
    column->addWidget(scroll, 1);

    using D = DisplaySettings;
    sectionLabel(QStringLiteral("OVERLAY"));
    // The steppers are arguments, so they are built, and their refreshers registered, before
    // indRow runs. They start as children of list_ and indRow moves them into the row.
    indRow(QStringLiteral("SMA"), &D::smaOn, &D::smaColor,
           {stepper(QStringLiteral("SMA"), QStringLiteral("P:"), &D::smaPeriod, 2)});
    indRow(QStringLiteral("EMA"), &D::emaOn, &D::emaColor,
           {stepper(QStringLiteral("EMA"), QStringLiteral("P:"), &D::emaPeriod, 2)});
    indRow(QStringLiteral("Bollinger Bands"), &D::bbOn, &D::bbColor,
           {stepper(QStringLiteral("Bollinger Bands"), QStringLiteral("P:"), &D::bbPeriod, 2),
            dStepper(QStringLiteral("Bollinger Bands"), QStringLiteral("σ:"), &D::bbStdDev, 0.1,
                     0.5, 5.0)});
    indRow(QStringLiteral("VWAP"), &D::vwapOn, &D::vwapColor, {});
    listColumn_->addSpacing(10);
    sectionLabel(QStringLiteral("OSCILLATORS"));
    indRow(QStringLiteral("RSI"), &D::rsiOn, &D::rsiColor,
           {stepper(QStringLiteral("RSI"), QStringLiteral("P:"), &D::rsiPeriod, 2)});
    // The row's swatch and the K swatch of the pair edit the same field; a colour picked on either
    // reaches both through refresh(). MACD's Line and Ichimoku's Tenkan are paired with their
    // row's swatch in the same way.
    indRow(
        QStringLiteral("Stochastic"), &D::stochOn, &D::stochKColor,
        {stepper(QStringLiteral("Stochastic"), QStringLiteral("K:"), &D::stochKPeriod, 2),
         stepper(QStringLiteral("Stochastic"), QStringLiteral("D:"), &D::stochDPeriod, 1)},
        {dualColorRow(QStringLiteral("K"), &D::stochKColor, QStringLiteral("D"), &D::stochDColor)});
    indRow(QStringLiteral("MACD"), &D::macdOn, &D::macdColor,
           {stepper(QStringLiteral("MACD"), QStringLiteral("F:"), &D::macdFast, 2),
            stepper(QStringLiteral("MACD"), QStringLiteral("S:"), &D::macdSlow, 2),
            stepper(QStringLiteral("MACD"), QStringLiteral("Sig:"), &D::macdSignal, 1)},
           {dualColorRow(QStringLiteral("Line"), &D::macdColor, QStringLiteral("Signal"),
                         &D::macdSignalColor)});
    indRow(QStringLiteral("ATR"), &D::atrOn, &D::atrColor,
           {stepper(QStringLiteral("ATR"), QStringLiteral("P:"), &D::atrPeriod, 2)});
    // Here the pair holds two further colours; the ADX colour itself is reached through the row's
    // swatch.
    indRow(QStringLiteral("ADX"), &D::adxOn, &D::adxColor,
           {stepper(QStringLiteral("ADX"), QStringLiteral("P:"), &D::adxPeriod, 2)},
           {dualColorRow(QStringLiteral("+DI"), &D::plusDiColor, QStringLiteral("-DI"),
                         &D::minusDiColor)});
    indRow(QStringLiteral("Williams %R"), &D::willROn, &D::willRColor,
           {stepper(QStringLiteral("Williams %R"), QStringLiteral("P:"), &D::willRPeriod, 2)});
    indRow(QStringLiteral("Ichimoku"), &D::ichimokuOn, &D::tenkanColor,
           {stepper(QStringLiteral("Ichimoku"), QStringLiteral("T:"), &D::tenkanPeriod, 2),
            stepper(QStringLiteral("Ichimoku"), QStringLiteral("K:"), &D::kijunPeriod, 2),
            stepper(QStringLiteral("Ichimoku"), QStringLiteral("B:"), &D::senkouBPeriod, 4)},
           {dualColorRow(QStringLiteral("Tenkan"), &D::tenkanColor, QStringLiteral("Kijun"),
                         &D::kijunColor),
            dualColorRow(QStringLiteral("SenkouA"), &D::senkouAColor, QStringLiteral("SenkouB"),
                         &D::senkouBColor)});
    listColumn_->addSpacing(12);
    sectionLabel(QStringLiteral("OPACITY"));
    opacityRow(QStringLiteral("indicatorOpacity"), i18n::tr("indicators"), &D::indicatorOpacity);
    opacityRow(QStringLiteral("shapesOpacity"), QStringLiteral("Shapes"), &D::shapesOpacity);
    // Takes up the height left over when few rows are unfolded, so the rows stay together at the
    // top.
    listColumn_->addStretch(1);

    auto* foot = new QHBoxLayout;
    foot->setContentsMargins(0, 10, 0, 0);
    foot->setSpacing(10);
    auto* cancel = new FootButton(i18n::tr("cancel"), false, this);
    cancel->setObjectName(QStringLiteral("cancelIndicators"));
    auto* applyButton = new FootButton(i18n::tr("apply"), true, this);
    applyButton->setObjectName(QStringLiteral("applyIndicators"));
    foot->addWidget(cancel, 1);
    foot->addWidget(applyButton, 1);
    column->addLayout(foot);
    connect(cancel, &QAbstractButton::clicked, this, [this] { close(); });
    connect(applyButton, &QAbstractButton::clicked, this, [this] {
        // The callback is the caller's code and may delete this sheet, so it is watched through a
        // QPointer and closed only if it still exists. Without a callback, Apply just closes.
        QPointer<ChartIndicatorsSheet> self(this);
        if (apply_)
            apply_(working_);
        if (self)
            close();
    });
    // The rows were built without their state: number labels are empty and the extras of
    // switched-off indicators are not hidden yet. This first pass fills them in, so it has to
    // follow the last builder call.
    refresh();
}

// Closes the bottom sheet around this widget and does nothing when there is none. It hides
// QWidget::close(), which would act on this widget instead of the enclosing sheet.
void ChartIndicatorsSheet::close() {
    if (ui_kit::BottomSheet* sheet = ui_kit::BottomSheet::of(this))
        sheet->close();
}

// Appends straight to the list, as indRow and opacityRow do, so the order of the calls is the
// order on screen. The stepper and colour pair builders return their widget for indRow to place.
void ChartIndicatorsSheet::sectionLabel(const QString& text) {
    QFont font = AppTheme::font(12, QFont::Bold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
    auto* label = new ThemedLabel(text, dimIndicatorText, font, list_);
    label->setContentsMargins(0, 4, 0, 4);
    listColumn_->addWidget(label);
}

// Creates a button showing one colour setting; a click passes the current colour to the caller's
// picker, and the answer goes through takeColour. The swatch registers its own refresher, so its
// users need not update it.
QWidget* ChartIndicatorsSheet::swatch(QColor DisplaySettings::*color, QWidget* parent) {
    auto* button = new SwatchButton(
        working_.*color, {{18, 18}, 3, 1, [](const AppColors& c) { return c.border; }}, parent);
    QPointer<ChartIndicatorsSheet> self(this);
    connect(button, &QAbstractButton::clicked, this, [this, self, color] {
        if (!pickColor_)
            return;
        // The picker may answer long after the click. The click connection ends with the sheet,
        // but this callback belongs to the picker, so it has to check self before touching
        // anything.
        pickColor_(working_.*color, [self, color](const QColor& picked) {
            if (!self)
                return;
            self->takeColour(color, picked);
        });
    });
    // The closure keeps a plain pointer to the button, as the other refreshers do with their
    // widgets. That holds because rows live as long as the sheet; code that removes a row must
    // also remove its refreshers.
    refreshers_.push_back([this, button, color] { button->setColour(working_.*color); });
    return button;
}

// Builds one indicator's block: a line with switch, name and swatch, and below it the steppers and
// colour pairs, which show while the indicator is on. The passed widgets become children of the
// block.
void ChartIndicatorsSheet::indRow(const QString& name, bool DisplaySettings::*on,
                                  QColor DisplaySettings::*color,
                                  const std::vector<QWidget*>& steppers,
                                  const std::vector<QWidget*>& colourPairs) {
    auto* block = new QWidget(list_);
    block->setObjectName(name);
    auto* blockColumn = new QVBoxLayout(block);
    blockColumn->setContentsMargins(0, 0, 0, 0);
    blockColumn->setSpacing(4);

    auto* main = new QWidget(block);
    main->setFixedHeight(32);
    QHBoxLayout* line = lineOf(main, 0);
    auto* toggle = new SheetSwitch(
        {{32, 18},
         14,
         [this, color](const AppColors&) { return withOpacity(working_.*color, 0.25); },
         [this, color](const AppColors&) { return working_.*color; },
         [](const AppColors& c) { return withOpacity(c.border, 0.4); },
         dimIndicatorText},
        main);
    toggle->setObjectName(QStringLiteral("switch"));
    line->addWidget(toggle);
    line->addSpacing(8);
    auto* label = new ThemedLabel(name, dimIndicatorText, AppTheme::font(12, QFont::Medium), main);
    label->setObjectName(QStringLiteral("name"));
    line->addWidget(label, 1);
    QWidget* rowSwatch = swatch(color, main);
    rowSwatch->setObjectName(QStringLiteral("swatch"));
    line->addWidget(rowSwatch);
    blockColumn->addWidget(main);
    // The click flips the setting, not the switch; the switch takes its state from working_ in the
    // refresh.
    connect(toggle, &QAbstractButton::clicked, this, [this, on] {
        working_.*on = !(working_.*on);
        refresh();
    });

    std::vector<QWidget*> extras;
    if (!steppers.empty()) {
        auto* stepLine = new QWidget(block);
        QHBoxLayout* l = lineOf(stepLine, extrasIndent);
        l->setSpacing(14);
        for (QWidget* s : steppers) {
            // Moving the stepper under stepLine lets one setVisible call on that line hide or show
            // all steppers of the row.
            s->setParent(stepLine);
            l->addWidget(s);
        }
        l->addStretch(1);
        extras.push_back(stepLine);
    }
    for (QWidget* pair : colourPairs) {
        pair->setParent(block);
        // The pair's own layout was made without an indent, so the indent goes on the widget,
        // whose margins are added outside those of the layout.
        pair->setContentsMargins(extrasIndent, 0, 0, 0);
        extras.push_back(pair);
    }
    for (QWidget* extra : extras)
        blockColumn->addWidget(extra);
    listColumn_->addWidget(block);

    // The closure holds its own copy of extras, since the local list is gone once this method
    // returns.
    refreshers_.push_back([this, on, toggle, label, extras] {
        const bool isOn = working_.*on;
        toggle->setOn(isOn);
        // A picked colour changes the look of the switch while its on state stays the same, so a
        // repaint is requested in any case.
        toggle->update();
        label->setColor(isOn ? ui_kit::ColorOf([](const AppColors& c) { return c.textPrimary; })
                             : ui_kit::ColorOf(dimIndicatorText));
        // Hidden widgets take no room in a layout, so a switched-off row shrinks to its first
        // line. Its periods and colours stay in working_ and reappear when it is switched on.
        for (QWidget* extra : extras)
            extra->setVisible(isOn);
    });
}

// Builds minus, value and plus for a whole number. Minus stops at lowest: with 2 as the limit, 3
// goes to 2 and then stays. A stored value already below the limit is not raised by minus; plus
// moves it up one at a time.
QWidget* ChartIndicatorsSheet::stepper(const QString& row, const QString& label,
                                       int DisplaySettings::*field, int lowest) {
    auto* box = new QWidget(list_);
    // The row name keeps the object names apart, as with "Stochastic K:" and "Ichimoku K:".
    box->setObjectName(row + QLatin1Char(' ') + label);
    QHBoxLayout* line = lineOf(box, 0);
    line->setSpacing(4);
    line->addWidget(new ThemedLabel(label, dimIndicatorText, AppTheme::font(12), box));
    auto* minus = new StepButton(false, box);
    minus->setObjectName(QStringLiteral("minus"));
    auto* value = new ThemedLabel(
        QString(), [](const AppColors& c) { return c.textPrimary; },
        AppTheme::font(12, QFont::DemiBold), box);
    value->setObjectName(QStringLiteral("value"));
    value->setMinimumWidth(22);
    value->setAlignment(Qt::AlignCenter);
    auto* plus = new StepButton(true, box);
    plus->setObjectName(QStringLiteral("plus"));
    line->addWidget(minus);
    line->addWidget(value);
    line->addWidget(plus);
    connect(minus, &QAbstractButton::clicked, this, [this, field, lowest] {
        if (working_.*field > lowest)
            working_.*field -= 1;
        refresh();
    });
    connect(plus, &QAbstractButton::clicked, this, [this, field] {
        // No upper bound, but an int that cannot grow further stays where it is.
        if (working_.*field < std::numeric_limits<int>::max())
            working_.*field += 1;
        refresh();
    });
    refreshers_.push_back(
        [this, field, value] { value->setText(QString::number(working_.*field)); });
    return box;
}

// The counterpart of stepper for a decimal setting with limits at both ends. Steps and limits
// should be multiples of 0.1: a step of 0.04 from 2.0 would be rounded back to 2.0 and never move
// the value.
QWidget* ChartIndicatorsSheet::dStepper(const QString& row, const QString& label,
                                        double DisplaySettings::*field, double step, double lowest,
                                        double highest) {
    auto* box = new QWidget(list_);
    box->setObjectName(row + QLatin1Char(' ') + label);
    QHBoxLayout* line = lineOf(box, 0);
    line->setSpacing(4);
    line->addWidget(new ThemedLabel(label, dimIndicatorText, AppTheme::font(12), box));
    auto* minus = new StepButton(false, box);
    minus->setObjectName(QStringLiteral("minus"));
    auto* value = new ThemedLabel(
        QString(), [](const AppColors& c) { return c.textPrimary; },
        AppTheme::font(12, QFont::DemiBold), box);
    value->setObjectName(QStringLiteral("value"));
    value->setMinimumWidth(26);
    value->setAlignment(Qt::AlignCenter);
    auto* plus = new StepButton(true, box);
    plus->setObjectName(QStringLiteral("plus"));
    line->addWidget(minus);
    line->addWidget(value);
    line->addWidget(plus);
    const auto move = [this, field, lowest, highest](double by) {
        // Kept on tenths, so that repeated steps do not drift from the values shown.
        const double next = std::round((working_.*field + by) * 10) / 10;
        // Clamping comes after rounding, so 5.0 plus 0.1 stays at 5.0. A stored value outside the
        // limits is brought inside by the first press: 7.0 minus 0.1 gives 5.0 with that upper
        // limit.
        working_.*field = std::clamp(next, lowest, highest);
        refresh();
    };
    // The handlers hold copies of move, which carries the field and its limits, so they outlast
    // this method's locals.
    connect(minus, &QAbstractButton::clicked, this, [move, step] { move(-step); });
    connect(plus, &QAbstractButton::clicked, this, [move, step] { move(step); });
    refreshers_.push_back(
        [this, field, value] { value->setText(QString::number(working_.*field, 'f', 1)); });
    return box;
}

// Puts two labelled swatches on one line. It registers no refresher of its own, because swatch()
// does so for each button.
QWidget* ChartIndicatorsSheet::dualColorRow(const QString& label1, QColor DisplaySettings::*color1,
                                            const QString& label2,
                                            QColor DisplaySettings::*color2) {
    auto* box = new QWidget(list_);
    box->setObjectName(label1 + QLatin1Char('/') + label2);
    QHBoxLayout* line = lineOf(box, 0);
    for (const auto& [text, color] : {std::pair{label1, color1}, std::pair{label2, color2}}) {
        // True for the second colour only, which sets the two pairs 12 px apart.
        if (line->count() > 0)
            line->addSpacing(12);
        line->addWidget(new ThemedLabel(text, dimIndicatorText, AppTheme::font(12), box));
        line->addSpacing(4);
        QWidget* s = swatch(color, box);
        s->setObjectName(text);
        line->addWidget(s);
    }
    line->addStretch(1);
    return box;
}

void ChartIndicatorsSheet::opacityRow(const QString& name, const QString& label,
                                      double DisplaySettings::*field) {
    auto* row = new QWidget(list_);
    row->setObjectName(name);
    QHBoxLayout* line = lineOf(row, 0);
    line->setSpacing(8);
    line->addWidget(new ThemedLabel(label, dimIndicatorText, AppTheme::font(12), row));
    auto* slider = new QSlider(Qt::Horizontal, row);
    slider->setObjectName(QStringLiteral("slider"));
    // The slider covers 10 % to 100 %, that is 100 to 1000. Raising the minimum moves a new slider
    // from 0 to 100 and emits valueChanged, so this must stay ahead of the connection below, which
    // would otherwise write 0.1 into the setting.
    slider->setRange(sliderScale / 10, sliderScale);
    slider->setFocusPolicy(Qt::NoFocus);
    const auto style = [slider] {
        const AppColors& c = AppColors::current();
        // The style sheet contains the colours as text, so it has to be rebuilt on a theme change.
        // HexArgb preserves the border colour's transparency, which the plain name() would drop.
        slider->setStyleSheet(
            QStringLiteral("QSlider::groove:horizontal { height: 2px; background: %1; }"
                           "QSlider::sub-page:horizontal { background: %2; }"
                           "QSlider::handle:horizontal { background: %2; width: 12px; "
                           "height: 12px; margin: -5px 0; border-radius: 6px; }")
                .arg(c.border.name(QColor::HexArgb), c.accent.name()));
    };
    style();
    // With the slider as context, the connection ends when the slider is destroyed, so style never
    // runs on a dead pointer.
    connect(&AppTheme::instance(), &AppTheme::changed, slider, style);
    line->addWidget(slider, 1);
    auto* value = new ThemedLabel(QString(), dimIndicatorText, AppTheme::font(12), row);
    value->setObjectName(QStringLiteral("value"));
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Room for "100%" too.
    value->setFixedWidth(
        std::max(28, value->fontMetrics().horizontalAdvance(QStringLiteral("100%")) + 2));
    line->addWidget(value);
    listColumn_->addWidget(row);
    connect(slider, &QSlider::valueChanged, this, [this, field](int v) {
        // The cast avoids integer division, which would give 0 for every position below 1000.
        working_.*field = double(v) / sliderScale;
        refresh();
    });
    refreshers_.push_back([this, field, slider, value] {
        // Without the blocker, setValue would emit valueChanged, which writes the slider's
        // position back and refreshes again. Merely opening the sheet could then alter a setting:
        // 0.3337 would become 0.334, and 0.05 would become 0.1 because the slider starts at 100.
        const QSignalBlocker quiet(slider);
        // Rounding rather than truncating returns the exact position the user dragged to: 350 is
        // stored as 0.35 and comes back as 350, so the handle does not shift during a drag.
        slider->setValue(int(std::lround(working_.*field * sliderScale)));
        value->setText(percentText(working_.*field));
    });
}

// Entry point for the picker's answer. The full refresh also recolours the row's switch and any
// second swatch on the same field.
void ChartIndicatorsSheet::takeColour(QColor DisplaySettings::*field, const QColor& colour) {
    working_.*field = colour;
    refresh();
}

// Call it after working_ has been changed. The closures read working_ and write to widgets, so
// their order does not matter; one that changed a setting or let a control emit its change signal
// would lead back into this method.
void ChartIndicatorsSheet::refresh() {
    for (const auto& refreshOne : refreshers_)
        refreshOne();
}

} // namespace chart_screen
