/*
 * Builds the settings sheet and keeps its widgets in step with one working copy, draft_. A tap, a
 * theme choice or a picked colour changes draft_ first and then calls applyAll, which hands the
 * copy to the page and afterwards refreshes the widgets from it. The widgets hold no setting of
 * their own: each row registers a small function in refreshers_ that shows its field again.
 * Because the page may destroy the sheet during the hand-over, nothing may touch the sheet after
 * applyAll without checking that it still exists.
 */
#include "screens/chart/chart_settings_sheet.h"

#include "app/app_theme.h"
#include "app/translations.h"
#include "screens/chart/chart_sheet_kit.h"
#include "widgets/bottom_sheet.h"
#include "widgets/modal_dialogs.h"
#include "widgets/reading_order.h"
#include "widgets/themed_label.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include <array>

using phone_chart::ChartThemePreset;

namespace chart_screen {

namespace {

// The order here is the order in the drop-down. Each entry carries its enumerator, so the list can
// be rearranged without changing which theme an entry selects.
const std::array<std::pair<const char*, ChartThemePreset>, 4> themeChoices{{
    {"Dark", ChartThemePreset::dark},
    {"Light", ChartThemePreset::light},
    {"Blue", ChartThemePreset::blue},
    {"Custom", ChartThemePreset::custom},
}};

QColor settingsText(const AppColors& c) {
    return c.textPrimary;
}

// A settings line: its title at the left and the switch at the right; a tap anywhere on the line
// turns the switch.
class SettingSwitchRow : public QAbstractButton {
public:
    // The title doubles as the object name, so a row can be looked up by its visible text.
    SettingSwitchRow(const QString& title, QWidget* parent)
        : QAbstractButton(parent) {
        setObjectName(title);
        setText(title);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
        setFixedHeight(44);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        auto* label = new ThemedLabel(title, settingsText, AppTheme::font(13), this);
        // Mouse events pass through the label to the row; the switch below gets the same
        // attribute, as it would otherwise take the press itself and the row's clicked signal
        // would not fire.
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(label, 1);
        toggle = new SheetSwitch({{40, 22},
                                  18,
                                  [](const AppColors& c) { return withOpacity(c.accent, 0.5); },
                                  [](const AppColors& c) { return c.accent; },
                                  [](const AppColors& c) { return c.border; },
                                  [](const AppColors& c) { return c.textSecondary; }},
                                 this);
        toggle->setObjectName(QStringLiteral("switch"));
        toggle->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(toggle);
    }
    // Public so that the refresher made in addSwitchRow can set it; the row owns it as a child
    // widget.
    SheetSwitch* toggle;

protected:
    // QAbstractButton leaves paintEvent pure virtual, so an override is required; the label and
    // switch paint themselves and the row adds nothing.
    void paintEvent(QPaintEvent*) override {}
};

// The theme drop-down, with a chevron of its own where the style sheet leaves the arrow out.
class ThemeBox : public QComboBox {
public:
    using QComboBox::QComboBox;

protected:
    void paintEvent(QPaintEvent* event) override {
        // The style paints first, otherwise its background would cover the chevron.
        QComboBox::paintEvent(event);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(AppColors::current().textSecondary, 1.6, Qt::SolidLine, Qt::RoundCap,
                      Qt::RoundJoin));
        // Over the style's drop-down, which a right-to-left page puts at the left.
        const QPointF c = ui_kit::Mirror(this)(QPointF(width() - 14, height() / 2.0));
        // In the 120 by 34 box of this sheet, read left to right, the centre is (106, 17) and the
        // line runs (102, 15), (106, 19), (110, 15). The shape is symmetric, so only its centre
        // needs mirroring.
        p.drawPolyline(QPolygonF{c + QPointF(-4, -2), c + QPointF(0, 2), c + QPointF(4, -2)});
    }
};

} // namespace

ChartSettingsSheet::ChartSettingsSheet(const SettingsDraft& draft, ApplyAll onChange,
                                       PickColor pickColor, QWidget* parent)
    : QWidget(parent)
    , draft_(draft)
    , applyAll_(std::move(onChange))
    , pickColor_(std::move(pickColor)) {
    setObjectName(QStringLiteral("chartSettingsSheet"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(0);
    auto* title = new ThemedLabel(QStringLiteral("Chart Settings"), settingsText,
                                  AppTheme::font(16, QFont::ExtraBold), this);
    title->setContentsMargins(0, 0, 0, 8);
    column->addWidget(title);

    addSwitchRow(QStringLiteral("Grid"), &SettingsDraft::showGrid);
    addSwitchRow(QStringLiteral("Bid/Ask lines + prices"), &SettingsDraft::showBidAsk);
    addSwitchRow(QStringLiteral("Crosshair"), &SettingsDraft::showCrosshair);
    addSwitchRow(QStringLiteral("Auto-follow price"), &SettingsDraft::autoFollow);
    addSwitchRow(QStringLiteral("Ghost badges (axis labels)"), &SettingsDraft::showGhost);

    auto* themeRow = new QWidget(this);
    themeRow->setFixedHeight(48);
    auto* themeLine = new QHBoxLayout(themeRow);
    themeLine->setContentsMargins(0, 0, 0, 0);
    themeLine->addWidget(
        new ThemedLabel(QStringLiteral("Theme"), settingsText, AppTheme::font(13), themeRow), 1);
    theme_ = new ThemeBox(themeRow);
    theme_->setObjectName(QStringLiteral("themePreset"));
    theme_->setFont(AppTheme::font(13));
    theme_->setFixedSize(120, 34);
    for (const auto& [text, preset] : themeChoices)
        theme_->addItem(QString::fromLatin1(text), static_cast<int>(preset));
    themeLine->addWidget(theme_);
    column->addWidget(themeRow);
    // The style sheet is text with the colours written into it, so it has to be rebuilt whenever
    // the theme changes. The border is written with its alpha, which a plain name() would drop.
    const auto styleTheme = [this] {
        const AppColors& c = AppColors::current();
        theme_->setStyleSheet(
            QStringLiteral("QComboBox { background: %1; color: %2; border: 1px solid %3; "
                           "border-radius: 8px; padding: 0 10px; }"
                           "QComboBox::drop-down { border: none; width: 26px; }"
                           "QComboBox QAbstractItemView { background: %1; color: %2; "
                           "selection-background-color: %4; }")
                .arg(c.raisedBackground.name(), c.textPrimary.name(),
                     c.border.name(QColor::HexArgb), c.accent.name()));
    };
    styleTheme();
    connect(&AppTheme::instance(), &AppTheme::changed, theme_, styleTheme);
    // Connected only after the items are in: adding the first item to an empty box moves the index
    // from -1 to 0, which would replace the draft's theme with the first entry and report a change
    // nobody made.
    connect(theme_, &QComboBox::currentIndexChanged, this, [this](int index) {
        // A choice of nothing is no choice.
        if (index < 0)
            return;
        draft_.choosePreset(static_cast<ChartThemePreset>(theme_->itemData(index).toInt()));
        applyAll();
    });

    // A container of its own lets refresh show or hide all the colour rows with one call.
    customRows_ = new QWidget(this);
    customRows_->setObjectName(QStringLiteral("customColors"));
    auto* customColumn = new QVBoxLayout(customRows_);
    customColumn->setContentsMargins(0, 4, 0, 4);
    customColumn->setSpacing(8);
    column->addWidget(customRows_);
    // Slots without a label get no row, but their colours stay in draft_.palette and are handed
    // over with the rest.
    for (const CustomPaletteSlot& slot : customPaletteSlots())
        if (slot.row)
            addColorRow(slot);

    auto* close = new ui_kit::DialogButton(
        i18n::tr("close"), [](const AppColors& c) { return c.accent; },
        ui_kit::DialogButton::Style::text, false, this);
    close->setObjectName(QStringLiteral("closeSettings"));
    connect(close, &QAbstractButton::clicked, this, [this] {
        // Looked up at the click, and null when the widget does not sit in a bottom sheet; the
        // button then does nothing.
        if (ui_kit::BottomSheet* sheet = ui_kit::BottomSheet::of(this))
            sheet->close();
    });
    column->addSpacing(8);
    column->addWidget(close, 0, Qt::AlignRight);
    // Has to come last: it fills in the switches, the theme box and the visibility of the colour
    // rows, all of which must exist by now. It does not call the page.
    refresh();
}

// The member pointer ties the row to one flag of the draft, so the same code serves every switch.
// It needs the column layout, which the constructor installs before the first call.
void ChartSettingsSheet::addSwitchRow(const QString& title, bool SettingsDraft::*field) {
    auto* row = new SettingSwitchRow(title, this);
    layout()->addWidget(row);
    connect(row, &QAbstractButton::clicked, this, [this, field] {
        // Flips the draft and not the visible switch, which follows when applyAll refreshes.
        draft_.*field = !(draft_.*field);
        applyAll();
    });
    // The raw row pointer is good for as long as the sheet is, since the row is its child.
    refreshers_.push_back([this, row, field] { row->toggle->setOn(draft_.*field); });
}

void ChartSettingsSheet::addColorRow(const CustomPaletteSlot& slot) {
    auto* row = new QWidget(customRows_);
    const QString label = QString::fromLatin1(slot.row);
    row->setObjectName(QStringLiteral("color ") + label);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->addWidget(new ThemedLabel(label, settingsText, AppTheme::font(13), row), 1);
    auto* swatch =
        new SwatchButton(draft_.palette.*slot.slot,
                         {{44, 24}, 7, 1, [](const AppColors& c) { return c.textSecondary; }}, row);
    swatch->setObjectName(QStringLiteral("swatch"));
    line->addWidget(swatch);
    customRows_->layout()->addWidget(row);
    // Only the member pointer is kept for later, so the lambdas below do not depend on the slot
    // reference.
    const auto member = slot.slot;
    QPointer<ChartSettingsSheet> self(this);
    connect(swatch, &QAbstractButton::clicked, this, [this, self, member] {
        // The chooser is optional; calling an empty std::function would throw.
        if (!pickColor_)
            return;
        // The chooser may answer after the sheet has gone, so its callback holds the guarded
        // pointer and not a bare one; a late pick is then dropped.
        pickColor_(draft_.palette.*member, [self, member](const QColor& picked) {
            if (!self)
                return;
            self->takeColour(member, picked);
        });
    });
    refreshers_.push_back([this, swatch, member] { swatch->setColour(draft_.palette.*member); });
}

void ChartSettingsSheet::takeColour(QColor phone_chart::ChartPalette::*slot, const QColor& colour) {
    // The preset needs no change here, because the rows that lead to this point are shown only
    // under the custom theme.
    draft_.palette.*slot = colour;
    applyAll();
}

void ChartSettingsSheet::applyAll() {
    // The page may close the sheet while it takes the copy.
    QPointer<ChartSettingsSheet> self(this);
    // The page gets a reference to the member itself, so it must copy whatever it needs beyond the
    // life of the sheet.
    if (applyAll_)
        applyAll_(draft_);
    // If the sheet was destroyed during the call, refreshers_ and the widgets are gone with it.
    // Callers have applyAll as their last step for the same reason.
    if (self)
        refresh();
}

void ChartSettingsSheet::refresh() {
    for (const auto& refreshOne : refreshers_)
        refreshOne();
    {
        // Without the blocker, setCurrentIndex would run the handler for a user's choice: opening
        // with the blue theme moves the index from 0 to 2, which would call the page from the
        // constructor.
        const QSignalBlocker quiet(theme_);
        theme_->setCurrentIndex(theme_->findData(static_cast<int>(draft_.themePreset)));
    }
    const bool custom = draft_.themePreset == ChartThemePreset::custom;
    // A hidden widget takes no room in the layout, so under the other themes the close button
    // moves up.
    customRows_->setVisible(custom);
}

} // namespace chart_screen
