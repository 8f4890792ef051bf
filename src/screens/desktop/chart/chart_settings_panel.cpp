/*
 * Builds the chart settings panel and keeps it in step with chartSettingsProvider. A click on a
 * row, chip or colour tile does not change that control's own look; it leads to a setter on the
 * provider's notifier. The new settings come back through the watch registered at the end of the
 * panel's constructor, and apply() hands them to the rows, chips and colour grid. The switch rows
 * are made from the kToggles table and later refreshed from the same table by index, so rows and
 * table have to keep one order.
 */
#include "screens/desktop/chart/chart_settings_panel.h"

#include "app/app_colors.h"
#include "app/app_theme.h"
#include "screens/desktop/chart/chart_overlay.h"
#include "screens/desktop/chart/colour_picker.h"
#include "state/providers.h"
#include "widgets/themed_label.h"

#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace chart {

namespace {

constexpr int kPanelWidth = 520;

// Looked up at each call and not stored, so the click handlers hold no reference and use the scope
// that is current when the click comes.
ChartSettingsNotifier& settingsNotifier() {
    return state::ProviderScope::current().notifier(chartSettingsProvider);
}

QColor hairline() {
    return QColor(0, 0, 0, 66); // black at 26 %
}

// There is no default case, so a compiler that warns about unhandled enumerators can point here
// when a theme is added. A value without a case gets an empty label.
QString themeLabel(ChartTheme theme) {
    switch (theme) {
    case ChartTheme::dark:
        return QStringLiteral("Dark");
    case ChartTheme::light:
        return QStringLiteral("Light");
    case ChartTheme::blue:
        return QStringLiteral("Blue");
    case ChartTheme::custom:
        return QStringLiteral("Custom");
    }
    return {};
}

// The switches of the panel: section, title, subtitle, the field shown and its setter.
struct SwitchRowDef {
    // Rows of one section have to stand next to each other in the table: the panel writes a title
    // whenever this text differs from that of the row before. The three texts are read as Latin-1.
    const char* section;
    const char* title;
    const char* subtitle;
    // A plain function pointer, which the lambdas in the table convert to because they capture
    // nothing.
    bool (*value)(const ChartSettings&);
    void (ChartSettingsNotifier::*set)(bool);
};

// The order here is the order on screen, and apply() fills row i from entry i. Titles have to
// differ from one another, because toggleRow() returns the first row whose title matches.
const SwitchRowDef kToggles[] = {
    {"Display", "Grid lines", "Faint price + time grid behind candles",
     [](const ChartSettings& s) { return s.gridOn; }, &ChartSettingsNotifier::setGridOn},
    {"Display", "Live price line", "Dashed line at the latest bid",
     [](const ChartSettings& s) { return s.bidAskLine; }, &ChartSettingsNotifier::setBidAskLine},
    {"Display", "Crosshair", "Cross with price / time tags on hover",
     [](const ChartSettings& s) { return s.crosshair; }, &ChartSettingsNotifier::setCrosshair},
    {"Display", "Ghost TP / SL handles", "Drag handles for trades missing TP or SL",
     [](const ChartSettings& s) { return s.ghostBadges; }, &ChartSettingsNotifier::setGhostBadges},
    {"Behavior", "Auto-follow live price", "Snap to the latest bar as new candles arrive",
     [](const ChartSettings& s) { return s.autoFollow; }, &ChartSettingsNotifier::setAutoFollow},
    {"Behavior", "One-click trading",
     "Chart menu Buy/Sell places a 0.01-lot order at once, without the ticket",
     [](const ChartSettings& s) { return s.oneClick; }, &ChartSettingsNotifier::setOneClick},
};

// A section title: upper case, 11 px bold, 4 px above and below.
QWidget* sectionTitle(const QString& title, QWidget* parent) {
    auto* label = new ThemedLabel(
        title.toUpper(), [](const AppColors& c) { return c.textSecondary; },
        AppTheme::font(11, QFont::Bold, 0.6), parent);
    label->setContentsMargins(0, 4, 0, 4);
    return label;
}

// The 26 x 18 preview of a theme: its background with a bull and a bear bar, or for the custom
// theme a colour gradient.
void paintThemePreview(QPainter& p, const QRectF& box, ChartTheme theme) {
    // ThemeChip::paintEvent() goes on painting with the same painter, so the pen, brush and hints
    // set here are put back at the end.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    if (theme == ChartTheme::custom) {
        // The four stops sit at equal thirds from left to right; in a 26 px box they fall at about
        // 0, 8.7, 17.3 and 26.
        QLinearGradient gradient(box.topLeft(), box.topRight());
        gradient.setColorAt(0, QColor::fromRgba(0xFFFF6B6B));
        gradient.setColorAt(1.0 / 3, QColor::fromRgba(0xFFFFD93D));
        gradient.setColorAt(2.0 / 3, QColor::fromRgba(0xFF6BCB77));
        gradient.setColorAt(1, QColor::fromRgba(0xFF4D96FF));
        p.setBrush(gradient);
    } else {
        // Taken from the preset of the theme being previewed, not from the app's current colours,
        // so the previews differ from chip to chip.
        p.setBrush(colorFromPreset(theme, u"bg"));
    }
    p.setPen(QPen(hairline(), 0.6));
    p.drawRoundedRect(box, 3, 3);
    if (theme != ChartTheme::custom) {
        // Two 4 px bars spaced evenly: 6 px before, between and after.
        const double gap = (box.width() - 8) / 3;
        p.setPen(Qt::NoPen);
        p.setBrush(colorFromPreset(theme, u"green"));
        // In a chip the box starts at x = 8 and the gap is 6: the first bar covers 14 to 18, the
        // second 24 to 28, which leaves 6 px to the box's right edge at 34.
        p.drawRect(QRectF(box.left() + gap, box.center().y() - 5, 4, 10));
        p.setBrush(colorFromPreset(theme, u"red"));
        p.drawRect(QRectF(box.left() + 2 * gap + 4, box.center().y() - 6, 4, 12));
    }
    p.restore();
}

} // namespace

// ---------------------------------------------------------------------------------------------
// SettingsToggleRow

SettingsToggleRow::SettingsToggleRow(const QString& title, const QString& subtitle,
                                     std::function<void(bool)> onChanged, QWidget* parent)
    : QAbstractButton(parent)
    , onChanged_(std::move(onChanged)) {
    setCursor(Qt::PointingHandCursor);
    // Makes Qt repaint the row when the pointer enters or leaves. paintEvent() reads underMouse(),
    // so without this the tint could appear late or stay behind.
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 8, 4, 8);
    row->setSpacing(12);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(1);
    title_ = new ThemedLabel(
        title, [](const AppColors& c) { return c.textPrimary; },
        AppTheme::font(13, QFont::DemiBold), this);
    auto* sub = new ThemedLabel(
        subtitle, [](const AppColors& c) { return c.textSecondary; }, AppTheme::font(11), this);
    for (QWidget* w : {static_cast<QWidget*>(title_), static_cast<QWidget*>(sub)}) {
        // The labels let the mouse through to the row, so that a click on the text counts as a
        // click on the row.
        w->setAttribute(Qt::WA_TransparentForMouseEvents);
        texts->addWidget(w);
    }
    row->addLayout(texts, 1);
    // The switch is the one place where the row's value is kept; value() reads it back from here.
    switch_ = new ChartSwitch(QSize(36, 20), this);
    row->addWidget(switch_, 0, Qt::AlignVCenter);
    // Asks for the opposite value without moving the switch: a row showing off calls
    // onChanged_(true) and still shows off until setValue() is called. A change that is not taken
    // up therefore leaves the row as it was.
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (onChanged_)
            onChanged_(!value());
    });
    connect(&AppTheme::instance(), &AppTheme::changed, this, [this] { update(); });
}

// Does not call onChanged_, so filling the rows from the settings cannot start another change.
void SettingsToggleRow::setValue(bool value) {
    switch_->setOn(value);
}

bool SettingsToggleRow::value() const {
    return switch_->isOn();
}

QString SettingsToggleRow::title() const {
    return title_->text();
}

// Paints just the tint behind the row, stronger while pressed than while hovered; the labels and
// the switch are child widgets and draw themselves over it.
void SettingsToggleRow::paintEvent(QPaintEvent*) {
    if (!underMouse() && !isDown())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(::withOpacity(AppColors::current().textSecondary, isDown() ? 0.12 : 0.06));
    p.drawRoundedRect(rect(), 6, 6);
}

// ---------------------------------------------------------------------------------------------
// ThemeChip

ThemeChip::ThemeChip(ChartTheme theme, QWidget* parent)
    : QAbstractButton(parent)
    , theme_(theme) {
    // The label is kept as the button's text, which sizeHint() measures and paintEvent() draws.
    setText(themeLabel(theme));
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(&AppTheme::instance(), &AppTheme::changed, this, [this] { update(); });
}

// apply() calls this on all chips at each settings change; the early return limits the repaint to
// the chips whose state really changes. A click alone does not select a chip.
void ThemeChip::setSelected(bool selected) {
    if (selected_ == selected)
        return;
    selected_ = selected;
    update();
}

QSize ThemeChip::sizeHint() const {
    // Measured in bold even when the chip is drawn in medium weight, so selecting it does not
    // change its size and push its neighbours along. A 40 px text gives 8 + 26 + 8 + 40 + 12 = 94
    // px.
    const QFontMetrics fm(AppTheme::font(12, QFont::Bold));
    return {8 + 26 + 8 + fm.horizontalAdvance(text()) + 12, 6 + std::max(18, fm.height()) + 6};
}

void ThemeChip::paintEvent(QPaintEvent*) {
    const AppColors& c = AppColors::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double border = selected_ ? 1.4 : 0.8;
    // A pen is centred on its path, so the box is inset by half the pen's width. The 1.4 px ring
    // of a selected chip moves in by 0.7 px and is not cut off at the widget's edge.
    const QRectF box = QRectF(rect()).adjusted(border / 2, border / 2, -border / 2, -border / 2);
    QColor fill = Qt::transparent;
    if (selected_)
        fill = ::withOpacity(c.accent, 0.12);
    else if (underMouse())
        fill = ::withOpacity(c.textSecondary, 0.08);
    p.setBrush(fill);
    p.setPen(QPen(selected_ ? c.accent : c.border, border));
    p.drawRoundedRect(box, 8, 8);
    const double mid = height() / 2.0;
    paintThemePreview(p, QRectF(8, mid - 9, 26, 18), theme_);
    p.setFont(AppTheme::font(12, selected_ ? QFont::Bold : QFont::Medium));
    p.setPen(c.textPrimary);
    // The 42 taken off the width is the same 8 + 26 + 8 as the text's left edge; the two have to
    // change together.
    p.drawText(QRectF(8 + 26 + 8, 0, width() - 42, height()), Qt::AlignVCenter | Qt::AlignLeft,
               text());
}

// ---------------------------------------------------------------------------------------------
// ColorSwatchEditable

ColorSwatchEditable::ColorSwatchEditable(const QString& label, QWidget* parent)
    : QAbstractButton(parent) {
    setText(label);
    // paintEvent() may shorten a long label with an ellipsis; the tip still shows it in full.
    setToolTip(label);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setFixedSize(sizeHint());
    connect(&AppTheme::instance(), &AppTheme::changed, this, [this] { update(); });
}

void ColorSwatchEditable::setColor(const QColor& color) {
    // A new tile holds an invalid QColor, which differs from any valid one, so the first real
    // colour gets through and is painted.
    if (color_ == color)
        return;
    color_ = color;
    update();
}

void ColorSwatchEditable::paintEvent(QPaintEvent*) {
    const AppColors& c = AppColors::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(underMouse() ? ::withOpacity(c.textSecondary, 0.8) : c.border, 0.8));
    p.setBrush(underMouse() ? ::withOpacity(c.textSecondary, 0.06) : QColor(Qt::transparent));
    p.drawRoundedRect(QRectF(rect()).adjusted(0.4, 0.4, -0.4, -0.4), 6, 6);
    const double mid = height() / 2.0;
    p.setPen(QPen(hairline(), 0.6));
    p.setBrush(color_);
    p.drawRoundedRect(QRectF(6, mid - 8, 16, 16), 3, 3);
    const QFont font = AppTheme::font(11);
    p.setFont(font);
    p.setPen(c.textPrimary);
    // The text starts after 6 px, the 16 px square and another 6 px, and stops 8 px before the
    // right edge: 110 - 28 - 8 leaves 74 px, and a longer label is elided.
    const QRectF textBox(6 + 16 + 6, 0, width() - (6 + 16 + 6) - 8, height());
    p.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft,
               QFontMetrics(font).elidedText(text(), Qt::ElideRight, int(textBox.width())));
}

// ---------------------------------------------------------------------------------------------
// CustomColorGrid

CustomColorGrid::CustomColorGrid(std::function<void(const QString&, const QColor&)> onSetColor,
                                 std::function<void()> onReset, QWidget* parent)
    : QWidget(parent)
    , onSetColor_(std::move(onSetColor)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* heading = new QHBoxLayout();
    heading->addWidget(new ThemedLabel(
        QStringLiteral("Custom colors"), [](const AppColors& c) { return c.textPrimary; },
        AppTheme::font(12, QFont::DemiBold), this));
    heading->addStretch(1);
    auto* reset = new ChartTextButton(
        QStringLiteral("Reset all"), [](const AppColors& c) { return c.textSecondary; }, this);
    reset->setCompact(true);
    heading->addWidget(reset);
    reset_ = reset;
    // onReset moves into the lambda and lives as long as the connection, so it needs no member.
    // onSetColor_ is a member because the picker's callback reaches it through the grid.
    connect(reset, &QAbstractButton::clicked, this, [onReset = std::move(onReset)] {
        if (onReset)
            onReset();
    });
    column->addLayout(heading);
    column->addSpacing(4);
    auto* tiles = new QWidget(this);
    auto* wrap = new WrapLayout(6, 6, tiles);
    for (const QString& key : colorKeys()) {
        auto* tile = new ColorSwatchEditable(colorKeyLabel(key), tiles);
        wrap->addWidget(tile);
        tiles_.insert(key, tile);
        connect(tile, &QAbstractButton::clicked, this, [this, key, tile] {
            // The picker answers later through a callback. If the grid is destroyed before that,
            // the guarded pointer turns null and the answer is dropped.
            QPointer<CustomColorGrid> self(this);
            ColorPickerDialog::open(this, tile->color(), tile->text(),
                                    [self, key](std::optional<QColor> picked) {
                                        // An empty answer changes nothing. A picked colour goes
                                        // out through onSetColor_ and reaches the tile when the
                                        // settings come back to setSettings().
                                        if (self && picked && self->onSetColor_)
                                            self->onSetColor_(key, *picked);
                                    });
        });
    }
    column->addWidget(tiles);
}

QColor CustomColorGrid::currentColor(const ChartSettings& settings, const QString& key) {
    // The fallback works key by key: with one custom colour stored, that key shows it while the
    // others show the dark preset. constFind() looks the key up without adding it.
    const auto it = settings.customColors.constFind(key);
    if (it != settings.customColors.constEnd())
        return colorFromArgb(*it);
    return colorFromPreset(ChartTheme::dark, key);
}

void CustomColorGrid::setSettings(const ChartSettings& settings) {
    for (auto it = tiles_.cbegin(); it != tiles_.cend(); ++it)
        it.value()->setColor(currentColor(settings, it.key()));
}

// ---------------------------------------------------------------------------------------------
// ChartSettingsPanel

ChartSettingsPanel* ChartSettingsPanel::open(QWidget* context) {
    // The panel is complete when the overlay receives it. It has no parent up to then, and
    // overlay() has to be asked after this point, not from the constructor.
    auto* panel = new ChartSettingsPanel;
    new ChartOverlay(context, panel,
                     {ChartOverlay::Placement::centred, kPanelWidth, kMenuBarrierOpacity});
    return panel;
}

ChartSettingsPanel::ChartSettingsPanel(QWidget* parent)
    : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 18, 20, 14);
    column->setSpacing(0);
    column->addWidget(
        chartDialogHeader(ChartGlyph::gear, 20, QStringLiteral("Chart settings"), 16, this));
    column->addSpacing(14);

    // The section of the previous row. It is empty at the first row, so no gap goes above the
    // first title; "Behavior" then differs from "Display" at the fifth row and brings a 10 px gap
    // and a new title.
    QString section;
    for (const SwitchRowDef& def : kToggles) {
        const QString name = QString::fromLatin1(def.section);
        if (name != section) {
            if (!section.isEmpty())
                column->addSpacing(10);
            column->addWidget(sectionTitle(name, this));
            section = name;
        }
        // The lambda takes a copy of the member pointer, and the notifier it is applied to is
        // fetched at the click.
        const auto set = def.set;
        auto* row = new SettingsToggleRow(
            QString::fromLatin1(def.title), QString::fromLatin1(def.subtitle),
            [set](bool on) { (settingsNotifier().*set)(on); }, this);
        column->addWidget(row);
        rows_.append(row);
    }
    column->addSpacing(10);

    column->addWidget(sectionTitle(QStringLiteral("Theme"), this));
    column->addSpacing(6);
    auto* chips = new QWidget(this);
    auto* wrap = new WrapLayout(8, 8, chips);
    for (ChartTheme theme : kAllChartThemes) {
        auto* chip = new ThemeChip(theme, chips);
        wrap->addWidget(chip);
        // themeChip() finds a chip by int(theme), so kAllChartThemes has to list the themes in the
        // order of their enum values, starting at 0.
        chips_.append(chip);
        connect(chip, &QAbstractButton::clicked, this,
                [theme] { settingsNotifier().setTheme(theme); });
    }
    column->addWidget(chips);

    // The wrapper carries the 12 px gap above the grid as its own margin, so hiding the block
    // takes the gap away as well.
    gridBlock_ = new QWidget(this);
    auto* gridColumn = new QVBoxLayout(gridBlock_);
    gridColumn->setContentsMargins(0, 12, 0, 0);
    grid_ = new CustomColorGrid(
        [](const QString& key, const QColor& color) {
            settingsNotifier().setCustomColor(key, color);
        },
        [] { settingsNotifier().clearCustomColors(); }, gridBlock_);
    gridColumn->addWidget(grid_);
    column->addWidget(gridBlock_);

    column->addSpacing(14);
    auto* actions = new QHBoxLayout();
    actions->addStretch(1);
    auto* close = new ChartTextButton(
        QStringLiteral("Close"), [](const AppColors& c) { return c.accent; }, this);
    actions->addWidget(close);
    column->addLayout(actions);
    close_ = close;
    connect(close, &QAbstractButton::clicked, this, [this] {
        // Asked for at the click, because the panel is built before it is put on an overlay.
        // Without an overlay the button does nothing.
        if (ChartOverlay* o = overlay())
            o->dismiss();
    });

    // Registered last: apply() uses rows_, chips_, gridBlock_ and grid_, which have to exist by
    // the first call.
    state::ProviderScope::current().watch(chartSettingsProvider, this,
                                          [this](const ChartSettings& s) { apply(s); });
}

// The one place that sets the state of the panel's controls. The setters called here do not report
// back to the notifier, so an update ends here.
void ChartSettingsPanel::apply(const ChartSettings& settings) {
    for (int i = 0; i < rows_.size(); ++i)
        rows_[i]->setValue(kToggles[i].value(settings));
    for (ThemeChip* chip : chips_)
        chip->setSelected(chip->theme() == settings.theme);
    const bool custom = settings.theme == ChartTheme::custom;
    gridBlock_->setVisible(custom);
    // The grid keeps following the settings while hidden, so it opens up to date.
    grid_->setSettings(settings);
}

// The match is exact and case-sensitive; an unknown title gives null.
SettingsToggleRow* ChartSettingsPanel::toggleRow(const QString& title) const {
    for (SettingsToggleRow* row : rows_)
        if (row->title() == title)
            return row;
    return nullptr;
}

ChartOverlay* ChartSettingsPanel::overlay() const {
    return ChartOverlay::of(this);
}

} // namespace chart
