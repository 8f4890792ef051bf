/*
 * Shows a dialog of colour swatches and hands the chosen colour to the caller. The grid places its
 * swatches itself, and one calculation of how many fit in a row drives both the height it asks for
 * and the positions it sets. A tap passes the colour on first and closes the dialog afterwards.
 */
#include "screens/chart/chart_color_picker.h"

#include "screens/chart/chart_settings.h"
#include "screens/chart/chart_sheet_kit.h"
#include "widgets/modal_dialogs.h"

#include <QPointer>

namespace chart_screen {

namespace {

constexpr int swatchSide = 34;
constexpr int swatchGap = 10;

// The swatches, wrapped as the width requires.
class SwatchGrid : public QWidget {
public:
    explicit SwatchGrid(QWidget* parent)
        : QWidget(parent) {
        setObjectName(QStringLiteral("swatchGrid"));
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    // Only records the swatch, which must already be a child of the grid. Positions are set at the
    // next resize.
    void add(QWidget* swatch) { swatches_ << swatch; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override {
        // Rounds up to whole rows: 14 swatches at width 254 go 6 to a row, (14 + 5) / 6 gives 3
        // rows, and the height is 3 × 34 + 2 × 10 = 122.
        const int rows = (int(swatches_.size()) + perRow(width) - 1) / perRow(width);
        return rows * swatchSide + std::max(rows - 1, 0) * swatchGap;
    }
    QSize sizeHint() const override {
        const int w = 6 * swatchSide + 5 * swatchGap;
        return {w, heightForWidth(w)};
    }
    QSize minimumSizeHint() const override { return {swatchSide, swatchSide}; }

protected:
    void resizeEvent(QResizeEvent*) override {
        const int n = perRow(width());
        for (int i = 0; i < swatches_.size(); ++i)
            swatches_[i]->move((i % n) * (swatchSide + swatchGap),
                               (i / n) * (swatchSide + swatchGap));
    }

private:
    static int perRow(int width) {
        // The last swatch needs no gap after it, so one gap is added before dividing: 254 gives
        // 264 / 44 = 6, while 253 gives 5. The minimum of 1 keeps the callers from dividing by
        // zero.
        return std::max(1, (width + swatchGap) / (swatchSide + swatchGap));
    }
    QList<QWidget*> swatches_;
};

} // namespace

ui_kit::ConfirmDialog* openColorPicker(QWidget* context, const QColor& current,
                                       std::function<void(const QColor&)> onPicked) {
    auto* grid = new SwatchGrid(nullptr);
    const QList<QColor> colours = pickColorSwatches(AppColors::current());
    QList<SwatchButton*> buttons;
    for (int i = 0; i < colours.size(); ++i) {
        // Alpha counts too, so a colour differing only in opacity is not marked.
        const bool marked = colours[i].rgba() == current.rgba();
        SwatchButton::Look look{{swatchSide, swatchSide},
                                8,
                                marked ? 2.0 : 1.0,
                                marked
                                    ? ColorOf([](const AppColors& c) { return c.textPrimary; })
                                    : ColorOf([](const AppColors& c) { return c.textSecondary; })};
        auto* swatch = new SwatchButton(colours[i], look, grid);
        swatch->setObjectName(QStringLiteral("swatch%1").arg(i + 1));
        swatch->setProperty("marked", marked);
        grid->add(swatch);
        buttons << swatch;
    }
    ui_kit::ConfirmDialog::Look look;
    look.titlePx = 13;
    look.titleBold = false;
    auto* dialog = ui_kit::ConfirmDialog::open(context, QStringLiteral("Pick color"), QString(),
                                               grid, {}, look);
    dialog->setObjectName(QStringLiteral("pickColorDialog"));
    QPointer<ui_kit::ConfirmDialog> guard(dialog);
    // All swatches share this one callback, so emptying it on the first tap empties it for the
    // others as well.
    auto shared = std::make_shared<std::function<void(const QColor&)>>(std::move(onPicked));
    for (SwatchButton* swatch : buttons) {
        QObject::connect(swatch, &QAbstractButton::clicked, dialog, [guard, swatch, shared] {
            // Once: a second tap while the dialog is closing hands nothing more.
            if (!guard || guard->isFinished())
                return;
            const QColor picked = swatch->colour();
            const auto callback = std::exchange(*shared, nullptr);
            if (callback)
                callback(picked);
            // Tested again because the callback may itself have destroyed the dialog.
            if (guard)
                guard->finish();
        });
    }
    return dialog;
}

} // namespace chart_screen
