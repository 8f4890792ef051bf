/*
 * Builds a dialog offering to close groups of open positions: all of them, the profitable, the
 * losing, one side or one symbol. The groups, their labels and sums come ready in a snapshot that
 * the dialog keeps, and the buttons refer back into it, so the figures on show and the positions
 * handed over come from the same data. A click copies the group's label and positions, dismisses
 * the surface and then calls the callback; nothing is closed here. Cancel dismisses without
 * calling it. The lookup methods at the end search the list of buttons filled during construction.
 */
#include "screens/desktop/trades/close_all_dialog.h"

#include "app/app_colors.h"
#include "app/app_theme.h"
#include "screens/desktop/trades/trades_kit.h"
#include "widgets/reading_order.h"
#include "widgets/themed_label.h"
#include "widgets/wrap_layout.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace trades_table {

namespace {

// Opaque and the same in each theme, unlike the other row colours, which are read from the current
// AppColors.
constexpr QRgb kOrange = 0xFFFF9800;

// A full-width choice: the icon in a tinted box, the label over the count, the summed profit
// and a chevron.
class ChoiceRow : public ui_kit::HoverButton {
public:
    // The count and the sum are formatted once here, so the row keeps showing the snapshot's
    // figures. A sum of exactly 0 counts as a gain and takes the positive colour. The label is
    // stored as the button's text, which painting and shownChoices() read back.
    ChoiceRow(trades_kit::Glyph glyph, const CloseGroup& group, ui_kit::ColorOf color,
              QWidget* parent)
        : HoverButton(parent)
        , glyph_(glyph)
        , count_(tradeCount(int(group.positions.size())))
        , sum_(signedMoney(group.sum))
        , gain_(group.sum >= 0)
        , color_(std::move(color)) {
        setText(group.label);
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(52);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    QString figures() const { return count_ + QLatin1Char(' ') + sum_; }

protected:
    void paintEvent(QPaintEvent*) override {
        const AppColors& c = AppColors::current();
        const QColor color = color_(c);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (isHovered()) {
            p.setPen(Qt::NoPen);
            p.setBrush(withOpacity(c.textSecondary, 0.06));
            p.drawRoundedRect(QRectF(rect()), 6, 6);
        }
        // Laid out from the reading start and mirrored here once; the sum is one figure.
        const ui_kit::Mirror mirror(this);
        // In a row 52 high the box starts at y = 11 and covers x from 6 to 36 before mirroring;
        // the inset of 7 leaves the glyph a square of 16.
        const QRectF box(6, (height() - 30) / 2.0, 30, 30);
        p.setPen(Qt::NoPen);
        p.setBrush(withOpacity(color, 0.12));
        p.drawRoundedRect(mirror(box), 6, 6);
        trades_kit::paintGlyph(p, glyph_, mirror(box.adjusted(7, 7, -7, -7)), color);

        const QFont sumFont = AppTheme::font(13, QFont::Bold);
        const int chevron = 16;
        // Measured in the font that draws it, since the label's width below depends on this
        // figure.
        const int sumWidth = QFontMetrics(sumFont).horizontalAdvance(sum_);
        // The sum ends here: for a row 360 wide, 360 - 6 - 16 - 8 = 330, which leaves 8 px before
        // the chevron.
        const int right = width() - 6 - chevron - 8;
        p.setFont(sumFont);
        p.setPen(gain_ ? c.positive : c.negative);
        p.drawText(mirror(QRect(right - sumWidth, 0, sumWidth, height())),
                   mirror(Qt::AlignVCenter | Qt::AlignRight) | ui_kit::leftToRightRun, sum_);
        // The chevron points onwards, to the reading end.
        const QRectF chevronBox =
            mirror(QRectF(width() - 6 - chevron, (height() - chevron) / 2.0, chevron, chevron));
        // Mirroring the rectangle moves the chevron but doesn't turn it. For right-to-left,
        // scaling x by -1 about the box's centre flips the glyph in place; restore() keeps the
        // flip from reaching the texts drawn next.
        p.save();
        if (mirror.rightToLeft()) {
            p.translate(chevronBox.center());
            p.scale(-1, 1);
            p.translate(-chevronBox.center());
        }
        trades_kit::paintGlyph(p, trades_kit::Glyph::chevronRight, chevronBox, c.textSecondary);
        p.restore();

        const int textX = int(box.right()) + 12;
        // What remains between the icon and the sum. With right = 330, a sum 60 wide and textX =
        // 48, the label gets 330 - 60 - 8 - 48 = 214 px; a longer sum narrows it.
        const int textWidth = right - sumWidth - 8 - textX;
        const QFont labelFont = AppTheme::font(13, QFont::DemiBold);
        const QFont countFont = AppTheme::font(11);
        const int lh = QFontMetrics(labelFont).height();
        const int ch = QFontMetrics(countFont).height();
        // Centres the two lines together with the 2 px gap between them.
        const int top = (height() - lh - ch - 2) / 2;
        const int start = mirror(Qt::AlignLeft | Qt::AlignVCenter);
        p.setFont(labelFont);
        p.setPen(c.textPrimary);
        p.drawText(mirror(QRect(textX, top, textWidth, lh)), start, text());
        p.setFont(countFont);
        p.setPen(c.textSecondary);
        p.drawText(mirror(QRect(textX, top + lh + 2, textWidth, ch)),
                   start | ui_kit::leftToRightRun, count_);
    }

private:
    trades_kit::Glyph glyph_;
    QString count_;
    QString sum_;
    // Chooses the colour of the sum alone; the icon and its box use color_.
    bool gain_;
    ui_kit::ColorOf color_;
};

// A chip: "EURUSD (2)" in its colour on a faint fill of it.
class Chip : public ui_kit::HoverButton {
public:
    Chip(const QString& label, int count, ui_kit::ColorOf color, QWidget* parent)
        : HoverButton(parent)
        , color_(std::move(color)) {
        setText(label + QStringLiteral(" (") + QString::number(count) + QLatin1Char(')'));
        setCursor(Qt::PointingHandCursor);
        setFont(AppTheme::font(12, QFont::Bold));
    }
    // Leaves 12 px on each side of the text. It measures the widget's own font, the one
    // paintEvent() draws with, so a font change must go through setFont() to keep the two in step.
    QSize sizeHint() const override {
        return {QFontMetrics(font()).horizontalAdvance(text()) + 24, 30};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const QColor color = color_(AppColors::current());
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(withOpacity(color, 0.25), 1));
        p.setBrush(withOpacity(color, isHovered() ? 0.16 : 0.08));
        // Inset by half a pixel so that the 1 px outline falls wholly inside the widget and isn't
        // cut at its edges.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 7, 7);
        p.setFont(font());
        p.setPen(color);
        p.drawText(rect(), Qt::AlignCenter, text());
    }

private:
    ui_kit::ColorOf color_;
};

// Returns a function instead of a colour, so that the buttons look the colour up at each paint and
// follow the current theme.
ui_kit::ColorOf positive() {
    return [](const AppColors& c) { return c.positive; };
}
ui_kit::ColorOf negative() {
    return [](const AppColors& c) { return c.negative; };
}

} // namespace

// The dialog is created without a parent and handed to openModal(). Don't keep the returned
// pointer beyond the dismissal, as the dialog goes away with it. The 2 * 20 matches the left and
// right content margins set in the constructor, leaving 360 for the rows.
CloseAllDialog* CloseAllDialog::open(QWidget* context, CloseSnapshot snapshot, OnChoose onChoose) {
    auto* dialog = new CloseAllDialog(std::move(snapshot), std::move(onChoose));
    trades_kit::openModal(context, dialog, 360 + 2 * 20, 10);
    return dialog;
}

// The argument is moved from at once, so the body must read snapshot_ and not snapshot.
CloseAllDialog::CloseAllDialog(CloseSnapshot snapshot, OnChoose onChoose)
    : snapshot_(std::move(snapshot))
    , onChoose_(std::move(onChoose)) {
    setObjectName(QStringLiteral("closeAllDialog"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 18, 20, 12);
    column->setSpacing(0);
    column->addWidget(new ThemedLabel(
        QStringLiteral("Close Positions"), [](const AppColors& c) { return c.textPrimary; },
        AppTheme::font(15, QFont::Bold), this));
    column->addSpacing(12);

    const auto addRow = [&](trades_kit::Glyph glyph, const CloseGroup& group,
                            ui_kit::ColorOf color) {
        auto* row = new ChoiceRow(glyph, group, std::move(color), this);
        row->setObjectName(QStringLiteral("choice:") + group.label);
        choices_.append({group.label, row});
        column->addWidget(row);
        // The captured reference points at a group inside snapshot_, not at a local, so it stays
        // good after addRow returns. Replacing snapshot_ or changing its bySymbol list later could
        // leave the click handlers with dangling references.
        connect(row, &QAbstractButton::clicked, this, [this, &group] { choose(group); });
    };
    addRow(trades_kit::Glyph::closeFullscreen, snapshot_.all, negative());
    if (!snapshot_.profitable.positions.isEmpty())
        addRow(trades_kit::Glyph::trendingUp, snapshot_.profitable, positive());
    if (!snapshot_.losing.positions.isEmpty())
        addRow(trades_kit::Glyph::trendingDown, snapshot_.losing,
               [](const AppColors&) { return QColor::fromRgba(kOrange); });

    const auto addChip = [&](const CloseGroup& group, ui_kit::ColorOf color) {
        auto* chip = new Chip(group.label, int(group.positions.size()), std::move(color), this);
        chip->setObjectName(QStringLiteral("chip:") + group.label);
        choices_.append({group.label, chip});
        connect(chip, &QAbstractButton::clicked, this, [this, &group] { choose(group); });
        return chip;
    };
    // With one side empty, the other would hold the same positions as the row for all, so both
    // chips are left out.
    if (!snapshot_.buys.positions.isEmpty() && !snapshot_.sells.positions.isEmpty()) {
        column->addSpacing(6);
        auto* sides = new QHBoxLayout;
        sides->setSpacing(8);
        // A braced list is evaluated from left to right, so buys precede sells in choices_ as well
        // as on screen.
        for (QWidget* chip :
             {addChip(snapshot_.buys, positive()), addChip(snapshot_.sells, negative())}) {
            chip->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            sides->addWidget(chip);
        }
        column->addLayout(sides);
    }
    // A single symbol would merely repeat the row for all.
    if (snapshot_.bySymbol.size() > 1) {
        column->addSpacing(12);
        column->addWidget(new ThemedLabel(
            QStringLiteral("By Symbol"), [](const AppColors& c) { return c.textSecondary; },
            AppTheme::font(11, QFont::DemiBold, 0.4), this));
        column->addSpacing(6);
        auto* run = new QWidget(this);
        auto* flow = new ui_kit::WrapLayout(6, 6, run);
        for (const CloseGroup& group : snapshot_.bySymbol) {
            const bool gain = group.sum >= 0;
            auto* chip = addChip(group, gain ? positive() : negative());
            // addChip makes the chip a child of the dialog; it moves to the container whose layout
            // places it.
            chip->setParent(run);
            flow->addWidget(chip);
        }
        column->addWidget(run);
    }
    column->addSpacing(8);
    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    auto* cancel = new trades_kit::TextButton(
        QStringLiteral("Cancel"), [](const AppColors& c) { return c.textSecondary; }, false, this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    cancel_ = cancel;
    actions->addWidget(cancel);
    column->addLayout(actions);
    connect(cancel, &QAbstractButton::clicked, this, [this] {
        if (auto* s = surface())
            s->dismiss();
    });
}

ui_kit::DialogSurface* CloseAllDialog::surface() const {
    return ui_kit::DialogSurface::of(this);
}

// Searches by the group's plain label, not the text on the button: "EURUSD" finds the chip that
// reads "EURUSD (2)". The first match wins if labels repeat, and a choice that isn't offered gives
// nullptr.
QAbstractButton* CloseAllDialog::choice(const QString& label) const {
    for (const auto& [l, button] : choices_)
        if (l == label)
            return button;
    return nullptr;
}

// In the order the buttons were added: rows, sides, then symbols. Rows give their bare label,
// chips the label with its count.
QStringList CloseAllDialog::shownChoices() const {
    QStringList shown;
    for (const auto& [label, button] : choices_)
        shown.append(button->text());
    return shown;
}

QString CloseAllDialog::choiceFigures(const QString& label) const {
    for (const auto& [l, button] : choices_) {
        if (l != label)
            continue;
        // Chips have no figures line, so a label that belongs to a chip falls through to the empty
        // string.
        if (const auto* row = dynamic_cast<const ChoiceRow*>(button))
            return row->figures();
    }
    return {};
}

// The argument usually lies within snapshot_, and the callback is a member too, so all three are
// copied before dismiss(). After that call neither members nor the argument may be touched.
// Dismissing first also means the callback runs once this dialog has been told to close; an empty
// callback just closes it.
void CloseAllDialog::choose(const CloseGroup& group) {
    // Copied: the dialog goes away with its snapshot.
    const QString label = group.label;
    const QJsonArray positions = group.positions;
    const OnChoose onChoose = onChoose_;
    if (auto* s = surface())
        s->dismiss();
    if (onChoose)
        onChoose(label, positions);
}

} // namespace trades_table
