// The selected-object panel of the phone chart, its actions, the "Fibonacci Levels" sheet and the
// "Edit Text" dialog.

#include "screens/chart/chart_object_panel.h"

#include "app/app_colors.h"
#include "app/app_theme.h"
#include "app/translations.h"
#include "providers/account_overview.h"
#include "screens/chart/chart_prices.h"
#include "screens/chart/chart_screen.h"
#include "screens/chart/chart_sheet_kit.h"
#include "services/action_outcome.h"
#include "services/api_exception.h"
#include "services/api_service.h"
#include "widgets/bottom_sheet.h"
#include "widgets/line_icons.h"
#include "widgets/modal_dialogs.h"
#include "widgets/snack_bar.h"
#include "widgets/spinner.h"
#include "widgets/themed_label.h"
#include "widgets/typed_number.h"
#include "widgets/ui_kit.h"

#include <QAbstractButton>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

#include <cmath>

using phone_chart::SelectedKind;

namespace chart_screen {

namespace {

// The widths the panel's two stroke buttons work with: a tap moves by 0.4, and the minus button
// acts only while the width is above 0.5. From 1.2 it goes to 0.8, then 0.4, and stays there.
constexpr double strokeStep = 0.4;
constexpr double maxStroke = 5;
constexpr double minStrokeToStep = 0.5;
const QColor lockedOrange = QColor::fromRgba(0xFFFF9800);

enum class PanelIcon { palette, lockClosed, lockOpen, trash, close, tune, edit, bolt, textFields };

void paintPanelIcon(QPainter& p, PanelIcon icon, const QRectF& box, const QColor& colour) {
    // The pencil is a ready glyph that places itself in the box, so it is drawn and done before
    // the grid for the other icons is made.
    if (icon == PanelIcon::edit) {
        line_icons::paintGlyph(p, line_icons::Glyph::pencil, box, colour);
        return;
    }
    // The shapes below use fixed coordinates centred on (12, 12) and never mention the box, so
    // their place, size and pen all rest on this grid. A new icon has to be drawn in the same
    // coordinates.
    const line_icons::IconGrid grid(p, box, colour, 2);
    switch (icon) {
    case PanelIcon::palette:
        p.drawEllipse(QPointF(12, 12), 8.5, 8.5);
        for (const QPointF c : {QPointF(8.5, 10), QPointF(12, 7.5), QPointF(15.5, 10)})
            p.drawEllipse(c, 1, 1);
        break;
    case PanelIcon::lockClosed:
    case PanelIcon::lockOpen: {
        p.drawRoundedRect(QRectF(5, 11, 14, 9.5), 1.5, 1.5);
        // The open lock's shackle stops short of the body on its right.
        QPainterPath shackle;
        // The path goes up the left side, then from 180 degrees through -180, which is clockwise
        // over the top, to (16, 7.5). From there the closed lock runs down to the body's top edge
        // at 11, while the open one ends at 6.5.
        shackle.moveTo(8, 11);
        shackle.lineTo(8, 7.5);
        shackle.arcTo(QRectF(8, 3.5, 8, 8), 180, -180);
        shackle.lineTo(16, icon == PanelIcon::lockClosed ? 11 : 6.5);
        p.drawPath(shackle);
        break;
    }
    case PanelIcon::trash:
        p.drawLine(QPointF(4.5, 6.5), QPointF(19.5, 6.5));
        p.drawLine(QPointF(9.5, 6.5), QPointF(10, 4));
        p.drawLine(QPointF(10, 4), QPointF(14, 4));
        p.drawLine(QPointF(14, 4), QPointF(14.5, 6.5));
        p.drawPolyline(QPolygonF(
            {QPointF(6.5, 6.5), QPointF(7.5, 20), QPointF(16.5, 20), QPointF(17.5, 6.5)}));
        p.drawLine(QPointF(10.5, 10), QPointF(10.5, 16.5));
        p.drawLine(QPointF(13.5, 10), QPointF(13.5, 16.5));
        break;
    case PanelIcon::close:
        p.drawLine(QPointF(7, 7), QPointF(17, 17));
        p.drawLine(QPointF(7, 17), QPointF(17, 7));
        break;
    case PanelIcon::tune:
        // Each pair is the height of a slider line and the x of its knob, which is a short upright
        // stroke across that line.
        for (const auto& [y, knob] : {std::pair{6.0, 15.0}, {12.0, 8.0}, {18.0, 13.0}}) {
            p.drawLine(QPointF(4, y), QPointF(20, y));
            p.drawLine(QPointF(knob, y - 2.5), QPointF(knob, y + 2.5));
        }
        break;
    case PanelIcon::bolt:
        p.drawPolygon(QPolygonF({QPointF(13, 3), QPointF(6, 13.5), QPointF(11.5, 13.5),
                                 QPointF(10.5, 21), QPointF(18, 10), QPointF(12.5, 10)}));
        break;
    case PanelIcon::textFields:
        p.drawLine(QPointF(4, 6), QPointF(14, 6));
        p.drawLine(QPointF(9, 6), QPointF(9, 19));
        p.drawLine(QPointF(13, 12), QPointF(20, 12));
        p.drawLine(QPointF(16.5, 12), QPointF(16.5, 19));
        break;
    // The pencil has returned above. With this case the switch names every icon, so a compiler
    // that warns about unhandled enumerators points here when one is added without a drawing.
    case PanelIcon::edit:
        break;
    }
}

// A frameless icon button of one colour, with its tooltip.
class PanelIconButton : public QAbstractButton {
public:
    // `side` is the edge of the icon alone; the button adds 5 px all round, so an 18 px icon gives
    // a 28 px button. The colour is a function asked at each paint, so the icon takes the colours
    // of a changed theme at its next repaint without being told.
    PanelIconButton(PanelIcon icon, int side, ColorOf colour, const QString& tooltip,
                    QWidget* parent)
        : QAbstractButton(parent)
        , icon_(icon)
        , side_(side)
        , colour_(std::move(colour)) {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
        setToolTip(tooltip);
        setFixedSize(side + 10, side + 10);
    }
    // Changes the look of a button in place, as the lock does between open and closed. The size
    // stays the one the constructor fixed, so the new icon is drawn at the same edge length.
    void setLook(PanelIcon icon, ColorOf colour, const QString& tooltip) {
        icon_ = icon;
        colour_ = std::move(colour);
        setToolTip(tooltip);
        update();
    }
    PanelIcon icon() const { return icon_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const QRectF box(5, 5, side_, side_);
        paintPanelIcon(p, icon_, box, colour_(AppColors::current()));
    }

private:
    PanelIcon icon_;
    int side_;
    ColorOf colour_;
};

// The object's colour as a 22 px disc with a palette mark.
class SwatchDisc : public QAbstractButton {
public:
    explicit SwatchDisc(QWidget* parent)
        : QAbstractButton(parent) {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
        setFixedSize(26, 26);
    }
    void setColour(const QColor& colour) {
        colour_ = colour;
        update();
    }
    QColor colour() const { return colour_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF disc(2, 2, 22, 22);
        p.setPen(QPen(AppColors::current().border, 1));
        p.setBrush(colour_);
        p.drawEllipse(disc);
        // The mark in whichever of black and white stands out on the colour.
        const QColor mark = qGray(colour_.rgb()) > 140 ? QColor(0, 0, 0, 170) : QColor(Qt::white);
        // The disc is 22 px wide and loses 5 px on each side, so the mark gets a 12 px box in its
        // middle.
        paintPanelIcon(p, PanelIcon::palette, disc.adjusted(5, 5, -5, -5), mark);
    }

private:
    QColor colour_ = Qt::white;
};

// A width step: a bordered box holding a 10 px wide bar as tall as the width its tap gives.
class StrokeBox : public QAbstractButton {
public:
    explicit StrokeBox(QWidget* parent)
        : QAbstractButton(parent) {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
        setFixedSize(26, 26);
    }
    void setBar(double px) {
        bar_ = px;
        update();
    }
    double bar() const { return bar_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const AppColors& c = AppColors::current();
        p.setPen(QPen(c.border, 1));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
        p.setPen(Qt::NoPen);
        p.setBrush(c.textPrimary);
        // Centred in the 26 px box: 8 px are left on both sides of the 10 px width, and the top
        // follows from the height. A bar of 2 starts at y 12, and fractions stay fractions, as the
        // rectangle is a QRectF.
        p.drawRect(QRectF(8, (height() - bar_) / 2, 10, bar_));
    }

private:
    double bar_ = 1;
};

// A text button of the panel's row.
class PanelTextButton : public QAbstractButton {
public:
    PanelTextButton(const QString& text, bool filled, QWidget* parent)
        : QAbstractButton(parent)
        , filled_(filled) {
        setText(text);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
        setFont(AppTheme::font(12, filled ? QFont::Bold : QFont::DemiBold));
    }
    // The text's own width with 10 px on each side. It is measured with the button's font, which
    // the constructor sets in bold for the filled look, so the two looks differ in width for the
    // same text.
    QSize sizeHint() const override { return {fontMetrics().horizontalAdvance(text()) + 20, 28}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const AppColors& c = AppColors::current();
        if (filled_) {
            p.setPen(Qt::NoPen);
            p.setBrush(c.positive);
            p.drawRoundedRect(QRectF(rect()), 6, 6);
        }
        p.setPen(filled_ ? QColor(Qt::white) : c.accent);
        p.setFont(font());
        p.drawText(rect(), Qt::AlignCenter, text());
    }

private:
    bool filled_;
};

// A level's check box: ticked and filled in the level's colour when it is drawn, an empty box in
// the secondary text colour when not.
class LevelCheckBox : public QAbstractButton {
public:
    // The tick is fixed for the life of the box, and a click does not flip it here. The sheet
    // changes the level in its object and builds the rows again, which makes a new box with the
    // new state. The dynamic property lets code outside the class read that state.
    LevelCheckBox(bool ticked, const QColor& colour, QWidget* parent)
        : QAbstractButton(parent)
        , ticked_(ticked)
        , colour_(colour) {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
        setFixedSize(28, 28);
        setProperty("ticked", ticked);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box(5, 5, 18, 18);
        if (ticked_) {
            p.setPen(Qt::NoPen);
            p.setBrush(colour_);
            p.drawRoundedRect(box, 3, 3);
            // qGray weighs green most and blue least, giving 0 to 255. The orange FF9800 comes to
            // 163, so its tick is black; pure red comes to 79 or so above black but well under
            // 140, so its tick is white.
            const QColor mark = qGray(colour_.rgb()) > 140 ? QColor(Qt::black) : QColor(Qt::white);
            p.setPen(QPen(mark, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.drawPolyline(QPolygonF({QPointF(9, 14), QPointF(12.5, 17.5), QPointF(19, 10.5)}));
        } else {
            p.setPen(QPen(AppColors::current().textSecondary, 2));
            p.setBrush(Qt::NoBrush);
            // Drawn 1 px further in because the 2 px pen lies half outside its path. The outer
            // edge then falls on the same 18 px square that the filled box covers.
            p.drawRoundedRect(box.adjusted(1, 1, -1, -1), 3, 3);
        }
    }

private:
    bool ticked_;
    QColor colour_;
};

// A dialog's text field: the line edit on a rounded, filled box whose outline takes the accent
// while it has the focus.
class DialogField : public QWidget {
public:
    // Takes the line edit over as its child, so the edit is destroyed with this widget. Callers
    // that read the typed text later therefore hold the edit through a QPointer.
    DialogField(QLineEdit* edit, QWidget* parent)
        : QWidget(parent)
        , edit_(edit) {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(12, 0, 12, 0);
        edit->setParent(this);
        edit->setFrame(false);
        edit->setFont(AppTheme::font(14));
        ui_kit::styleFieldEdit(edit, 0.7);
        // The outline is painted by this widget, but the focus belongs to the edit. Without the
        // filter nothing here would repaint when the focus comes or goes.
        edit->installEventFilter(this);
        row->addWidget(edit);
        setFixedHeight(44);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Only a repaint is scheduled, and paintEvent() asks the edit for its focus later, when
        // the change is complete. The event is passed on to the base filter, which does not
        // consume it, so the edit still handles its own focus.
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)
            update();
        return QWidget::eventFilter(watched, event);
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const AppColors& c = AppColors::current();
        const bool focused = edit_->hasFocus();
        ui_kit::paintFieldBox(p, QRectF(rect()).adjusted(0.7, 0.7, -0.7, -0.7), focused,
                              focused ? c.accent : c.inputBorder, c.inputFill, 10);
    }

private:
    QLineEdit* edit_;
};

QLabel* panelText(QWidget* parent) {
    auto* label = new QLabel(parent);
    // A QLabel left to itself guesses whether its text is rich text. Plain text shows characters
    // such as < as they are.
    label->setTextFormat(Qt::PlainText);
    label->setFont(AppTheme::font(12));
    return label;
}

// The chip's short text for an order type. The switch has no default, so the empty text at the end
// is reached only by a value outside the enumerators listed.
QString pendingTypeText(phone_chart::PendingType type) {
    switch (type) {
    case phone_chart::PendingType::buyLimit:
        return QStringLiteral("BUY LMT");
    case phone_chart::PendingType::sellLimit:
        return QStringLiteral("SELL LMT");
    case phone_chart::PendingType::buyStop:
        return QStringLiteral("BUY STP");
    case phone_chart::PendingType::sellStop:
        return QStringLiteral("SELL STP");
    }
    return {};
}

// Pending orders and alerts can be selected too, but they live in the page's trading state and not
// in its drawings. The swatch and the width controls depend on this test, and so does
// changeSelectedColor(). A new kind counts as a drawing unless it is excluded here.
bool isDrawingKind(SelectedKind kind) {
    return kind != SelectedKind::none && kind != SelectedKind::pending &&
           kind != SelectedKind::alert;
}

// Runs `f` on the drawing object a selection points at; nothing for other kinds or an index
// beyond its list.
template <class D, class F> void withObject(D& d, phone_chart::SelectedObject s, F&& f) {
    // The lists hold different types, so both this lambda and `f` are compiled once for each of
    // them. `f` may therefore use only members that all eleven types have, such as `color` and
    // `locked`, or must test for the others with `if constexpr`, as the stroke methods do.
    auto at = [&](auto& list) {
        if (s.index >= 0 && s.index < list.size())
            f(list[s.index]);
    };
    switch (s.kind) {
    case SelectedKind::hLine:
        at(d.hLines);
        break;
    case SelectedKind::vLine:
        at(d.vLines);
        break;
    case SelectedKind::trendLine:
        at(d.trendLines);
        break;
    case SelectedKind::box:
        at(d.boxes);
        break;
    case SelectedKind::fib:
        at(d.fibs);
        break;
    case SelectedKind::ray:
        at(d.rays);
        break;
    case SelectedKind::channel:
        at(d.channels);
        break;
    case SelectedKind::ellipse:
        at(d.ellipses);
        break;
    case SelectedKind::textLabel:
        at(d.textLabels);
        break;
    case SelectedKind::arrow:
        at(d.arrows);
        break;
    case SelectedKind::eqChannel:
        at(d.eqChannels);
        break;
    // `f` is not called for these, nor for an index off its list, and the caller is not told.
    // Callers that read a value set a default first, such as white for the colour.
    case SelectedKind::none:
    case SelectedKind::pending:
    case SelectedKind::alert:
        break;
    }
}

// The kinds whose own width the width controls set: every one with a stroke but the Fibonacci
// (its levels keep their look) and the text label.
template <class T> constexpr bool hasOwnStroke = requires(T t) {
    // True just when the type has this member, so no list of kinds is kept. A type that gains or
    // loses `strokePx` changes how selectedStroke() and setSelectedStroke() treat it, with no edit
    // to either.
    t.strokePx;
};

} // namespace

// Keeps a label from ending up blank, which would leave nothing to see on the chart. "  Top "
// becomes "Top", and a text of spaces alone becomes "Label".
QString editedLabelText(const QString& typed) {
    const QString text = typed.trimmed();
    return text.isEmpty() ? QStringLiteral("Label") : text;
}

// Creates the widgets of all the forms once, in one row; refresh() then only shows and hides them.
// The slots use `page_` as a plain pointer with no test, so the page has to outlive the panel.
SelectedObjectPanel::SelectedObjectPanel(ChartScreen* page, QWidget* parent)
    : QWidget(parent)
    , page_(page) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(18, 6, 14, 6);
    row->setSpacing(6);
    const ColorOf secondary = [](const AppColors& c) { return c.textSecondary; };
    const ColorOf red = [](const AppColors& c) { return c.negative; };

    auto* swatch = new SwatchDisc(this);
    swatch->setObjectName(QStringLiteral("panelSwatch"));
    swatch_ = swatch;
    dirtyIcon_ = new PanelIconButton(PanelIcon::edit, 16, secondary, QString(), this);
    // This one is a mark and not a button. Letting the mouse through keeps it from taking clicks
    // or showing the hand cursor.
    dirtyIcon_->setAttribute(Qt::WA_TransparentForMouseEvents);
    chip_ = new QLabel(this);
    chip_->setObjectName(QStringLiteral("pendingChip"));
    chip_->setTextFormat(Qt::PlainText);
    chip_->setFont(AppTheme::font(11, QFont::Bold));

    label_ = panelText(this);
    label_->setObjectName(QStringLiteral("panelLabel"));
    dirtyText_ = panelText(this);
    dirtyText_->setObjectName(QStringLiteral("pendingChangedText"));
    dirtyText_->setText(QStringLiteral("Pending changed — drag to adjust, then save"));
    dirtyText_->setWordWrap(true);
    volume_ = panelText(this);
    volume_->setObjectName(QStringLiteral("pendingVolume"));

    minus_ = new StrokeBox(this);
    minus_->setObjectName(QStringLiteral("strokeMinus"));
    width_ = panelText(this);
    width_->setObjectName(QStringLiteral("strokeWidth"));
    width_->setAlignment(Qt::AlignCenter);
    width_->setMinimumWidth(24);
    plus_ = new StrokeBox(this);
    plus_->setObjectName(QStringLiteral("strokePlus"));
    levels_ = new PanelIconButton(PanelIcon::tune, 18, secondary, QStringLiteral("Levels"), this);
    levels_->setObjectName(QStringLiteral("fibLevelsButton"));
    lock_ = new PanelIconButton(PanelIcon::lockOpen, 18, secondary, QStringLiteral("Lock"), this);
    lock_->setObjectName(QStringLiteral("lockButton"));
    delete_ = new PanelIconButton(PanelIcon::trash, 18, red, QStringLiteral("Delete"), this);
    delete_->setObjectName(QStringLiteral("deleteButton"));

    revert_ = new PanelTextButton(QStringLiteral("Revert"), false, this);
    revert_->setObjectName(QStringLiteral("revertButton"));
    save_ = new PanelTextButton(i18n::tr("save"), true, this);
    save_->setObjectName(QStringLiteral("savePendingButton"));
    cancelOrder_ =
        new PanelIconButton(PanelIcon::trash, 18, red, QStringLiteral("Cancel order"), this);
    cancelOrder_->setObjectName(QStringLiteral("cancelOrderButton"));
    editPending_ =
        new PanelIconButton(PanelIcon::edit, 18, secondary, QStringLiteral("Edit pending"), this);
    editPending_->setObjectName(QStringLiteral("editPendingButton"));
    execute_ = new PanelIconButton(PanelIcon::bolt, 18, secondary,
                                   QStringLiteral("Execute at market"), this);
    execute_->setObjectName(QStringLiteral("executeButton"));
    busy_ = new Spinner(18, 2, this);
    busy_->setObjectName(QStringLiteral("pendingBusy"));
    close_ = new PanelIconButton(PanelIcon::close, 18, secondary, QStringLiteral("Close"), this);
    close_->setObjectName(QStringLiteral("closeButton"));

    for (QWidget* w : {static_cast<QWidget*>(swatch_), dirtyIcon_, static_cast<QWidget*>(chip_)})
        row->addWidget(w);
    // The label, the changed text and the volume all stretch, but each belongs to a different form
    // and a box layout gives hidden widgets no room. The one shown thus takes the free width and
    // pushes the buttons to the end.
    row->addWidget(label_, 1);
    row->addWidget(dirtyText_, 1);
    row->addWidget(volume_, 1);
    for (QWidget* w : std::initializer_list<QWidget*>{minus_, width_, plus_, levels_, lock_,
                                                      delete_, revert_, save_, cancelOrder_,
                                                      editPending_, execute_, busy_, close_})
        row->addWidget(w);

    // Each action works on the selection at the moment of the tap.
    connect(swatch_, &QAbstractButton::clicked, this, [this] { page_->changeSelectedColor(); });
    connect(minus_, &QAbstractButton::clicked, this, [this] {
        const double w = page_->selectedStroke();
        if (w > minStrokeToStep)
            page_->setSelectedStroke(w - strokeStep);
    });
    connect(plus_, &QAbstractButton::clicked, this, [this] {
        const double w = page_->selectedStroke();
        if (w < maxStroke)
            page_->setSelectedStroke(w + strokeStep);
    });
    connect(levels_, &QAbstractButton::clicked, this, [this] {
        // The selection is tested at the tap, since dereferencing an empty optional is undefined
        // behaviour. The index is checked against the list by openFibSettings().
        if (page_->drawings_.selected)
            page_->openFibSettings(page_->drawings_.selected->index);
    });
    connect(lock_, &QAbstractButton::clicked, this, [this] { page_->toggleLockSelected(); });
    connect(delete_, &QAbstractButton::clicked, this, [this] { page_->deleteSelected(); });
    // Shares deleteSelected() with the Delete button. The kind of the selection decides there
    // whether an object is dropped from its list or a cancel request is sent as well.
    connect(cancelOrder_, &QAbstractButton::clicked, this, [this] { page_->deleteSelected(); });
    connect(revert_, &QAbstractButton::clicked, this, [this] { page_->revertPendingEdit(); });
    connect(save_, &QAbstractButton::clicked, this, [this] { page_->confirmPendingEdit(); });
    connect(editPending_, &QAbstractButton::clicked, this, [this] {
        if (page_->drawings_.selected)
            page_->openEditPendingDialog(page_->drawings_.selected->index);
    });
    connect(execute_, &QAbstractButton::clicked, this, [this] {
        if (page_->drawings_.selected)
            page_->executePendingNowFromChart(page_->drawings_.selected->index);
    });
    connect(close_, &QAbstractButton::clicked, this, [this] { page_->clearSelection(); });
    // The painted buttons look their colours up at each paint, but the labels carry colours
    // written into style sheets, which stay as they are until refresh() sets them anew.
    connect(&AppTheme::instance(), &AppTheme::changed, this, [this] { refresh(); });
    // refresh() hides the panel only when it goes from another form to none, so the hidden state
    // at the start has to be set here.
    hide();
}

// Picks the form from the page's state of the moment. An order shows the changed form only if the
// unsaved edit is its own: with order A changed and order B selected, B gets the plain pending
// form. A pending selection whose index is off the list falls through to the object form.
SelectedObjectPanel::Form SelectedObjectPanel::formOf() const {
    const auto& selected = page_->drawings_.selected;
    if (!selected)
        return Form::none;
    const TradingOverlay& t = page_->trading_;
    if (selected->kind == SelectedKind::pending && selected->index >= 0 &&
        selected->index < t.pendingOrders.size()) {
        const phone_chart::PendingOrder& order = t.pendingOrders[selected->index];
        return t.pendingDirty && t.pendingDirtyId == order.id ? Form::pendingDirty : Form::pending;
    }
    return Form::object;
}

// Brings the whole panel in line with the page. The form is settled first because the visibility
// rules below and sizeHint() depend on it. The page has to call this after a change of selection,
// object or order, since the panel watches nothing but the theme.
void SelectedObjectPanel::refresh() {
    const Form was = form_;
    form_ = formOf();
    if (form_ == Form::none) {
        // Done only on the change to none, so repeated calls with nothing selected do not ask the
        // layout for another pass.
        if (was != Form::none) {
            hide();
            updateGeometry();
        }
        return;
    }
    show();
    const AppColors& c = AppColors::current();
    const auto& selected = *page_->drawings_.selected;
    const bool object = form_ == Form::object;
    const bool drawing = object && isDrawingKind(selected.kind);
    // Either of these two being true means that formOf() has just found an order at the selected
    // index. The lookups in `pendingOrders` further down rest on that and do not check the range
    // again.
    const bool pending = form_ == Form::pending;
    const bool dirty = form_ == Form::pendingDirty;

    swatch_->setVisible(drawing);
    label_->setVisible(object);
    for (QWidget* w : std::initializer_list<QWidget*>{minus_, width_, plus_})
        w->setVisible(drawing);
    levels_->setVisible(object && selected.kind == SelectedKind::fib);
    // Alerts have no lock to show.
    lock_->setVisible(object && selected.kind != SelectedKind::alert);
    delete_->setVisible(object);
    dirtyIcon_->setVisible(dirty);
    dirtyText_->setVisible(dirty);
    // A second press while the order's request is out sends nothing: its buttons give way to
    // the spinner.
    const bool busy = (pending || dirty) && page_->trading_.pendingActions.contains(
                                                page_->trading_.pendingOrders[selected.index].id);
    revert_->setVisible(dirty && !busy);
    save_->setVisible(dirty && !busy);
    for (QWidget* w : std::initializer_list<QWidget*>{chip_, volume_})
        w->setVisible(pending);
    for (QWidget* w : std::initializer_list<QWidget*>{cancelOrder_, editPending_, execute_})
        w->setVisible(pending && !busy);
    busy_->setVisible(busy);
    // While an order has unsaved changes there is no Close, so the row offers only Revert and
    // Save, or the spinner while a request runs.
    close_->setVisible(!dirty);

    // Style sheets are costly to apply and every layout pass comes here: only a new colour is.
    const QString textStyle =
        QStringLiteral("color: %1;").arg(c.textSecondary.name(QColor::HexArgb));
    for (QLabel* l : {label_, dirtyText_, volume_, width_})
        if (l->styleSheet() != textStyle)
            l->setStyleSheet(textStyle);
    if (object) {
        label_->setText(page_->selectedLabel());
        // The casts here and below hold because the constructor made these widgets with exactly
        // these types. Whoever changes a type there has to change it here too.
        static_cast<SwatchDisc*>(swatch_)->setColour(page_->selectedColor());
        const double w = page_->selectedStroke();
        width_->setText(QString::number(w, 'f', 1));
        // The bar never gets thinner than 1 px, so that it can still be seen. At a width of 1.2 a
        // tap gives 0.8, but the bar is drawn at 1.0.
        static_cast<StrokeBox*>(minus_)->setBar(std::max(w - strokeStep, 1.0));
        static_cast<StrokeBox*>(plus_)->setBar(std::min(w + strokeStep, maxStroke));
        const bool locked = page_->selectedIsLocked();
        // The icon shows the present state and the tooltip names what a tap will do, so a locked
        // object has the closed lock and "Unlock". An open lock is faded to 0.7 of the secondary
        // colour.
        static_cast<PanelIconButton*>(lock_)->setLook(
            locked ? PanelIcon::lockClosed : PanelIcon::lockOpen,
            locked ? ColorOf([](const AppColors&) { return lockedOrange; })
                   : ColorOf([](const AppColors& c) { return withOpacity(c.textSecondary, 0.7); }),
            locked ? QStringLiteral("Unlock") : QStringLiteral("Lock"));
    }
    if (pending) {
        const phone_chart::PendingOrder& order =
            page_->trading_.pendingOrders[page_->drawings_.selected->index];
        const QColor tint = order.isBuy() ? c.info : c.negative;
        chip_->setText(pendingTypeText(order.type));
        const QString chipStyle =
            QStringLiteral("color: %1; background: %2; border-radius: 4px; padding: 2px 6px;")
                .arg(tint.name(QColor::HexArgb), withOpacity(tint, 0.18).name(QColor::HexArgb));
        if (chip_->styleSheet() != chipStyle)
            chip_->setStyleSheet(chipStyle);
        // The lots have two decimals and the price as many as the symbol has. With five price
        // digits, 0.1 lots at 1.085 read "0.10L @ 1.08500".
        volume_->setText(QString::number(order.lots, 'f', 2) + QStringLiteral("L @ ") +
                         QString::number(order.price, 'f', digitsForSymbol(page_->symbol())));
    }
    // Other widgets and texts may be showing now, so the layout around the panel has to ask
    // sizeHint() again.
    updateGeometry();
    update();
}

// The width comes from the row of visible widgets, while the height is a fixed 44 so that the
// panel does not jump between forms. With nothing selected it asks for no space at all.
QSize SelectedObjectPanel::sizeHint() const {
    if (form_ == Form::none)
        return {0, 0};
    return {QWidget::sizeHint().width(), 44};
}

void SelectedObjectPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppColors& c = AppColors::current();
    p.setPen(QPen(c.border, 1));
    p.setBrush(withOpacity(c.cardBackground, 0.95));
    // The box is narrower than the widget by 8 px on each side, which is why the row's margins are
    // as wide as 18 and 14. The extra half pixel puts the 1 px outline on whole pixels.
    p.drawRoundedRect(QRectF(rect()).adjusted(8.5, 0.5, -8.5, -0.5), 10, 10);
}

// The sheet keeps no pointer to its Fibonacci but asks `fib` for it each time, and null means that
// it is gone. Edits run through change(), and `changed` tells the owner to redraw and save.
FibLevelsSheet::FibLevelsSheet(std::function<phone_chart::FibObj*()> fib,
                               std::function<void()> changed, PickColor pickColor, QWidget* parent)
    : QWidget(parent)
    , fib_(std::move(fib))
    , changed_(std::move(changed))
    , pickColor_(std::move(pickColor)) {
    setObjectName(QStringLiteral("fibLevelsSheet"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 0, 16, 16);
    column->setSpacing(8);
    auto* header = new QHBoxLayout;
    auto* title = new ThemedLabel(
        QStringLiteral("Fibonacci Levels"), [](const AppColors& c) { return c.textPrimary; },
        AppTheme::font(16, QFont::Bold), this);
    header->addWidget(title, 1);
    auto* add = new PanelTextButton(QStringLiteral("+ Add"), false, this);
    add->setObjectName(QStringLiteral("addLevelChip"));
    header->addWidget(add);
    column->addLayout(header);
    rows_ = new QWidget(this);
    auto* rowsColumn = new QVBoxLayout(rows_);
    rowsColumn->setContentsMargins(0, 0, 0, 0);
    rowsColumn->setSpacing(2);
    column->addWidget(rows_);
    auto* reset = new PanelTextButton(i18n::tr("reset_defaults"), false, this);
    reset->setObjectName(QStringLiteral("resetLevels"));
    column->addWidget(reset, 0, Qt::AlignLeft);
    connect(add, &QAbstractButton::clicked, this, [this] { openAddDialog(); });
    connect(reset, &QAbstractButton::clicked, this, [this] {
        change([](phone_chart::FibObj& f) { f.levels = phone_chart::FibObj::defaultLevels(); });
    });
    rebuildRows();
}

// The one way in for edits to the levels. The object is fetched anew, edited, shown in new rows,
// and only then is the owner told, so that it draws and saves the finished state. If the object is
// gone, nothing is edited and nothing is saved.
void FibLevelsSheet::change(const std::function<void(phone_chart::FibObj&)>& edit) {
    phone_chart::FibObj* fib = fib_();
    if (!fib)
        return;
    edit(*fib);
    rebuildRows();
    changed_();
}

// Builds all rows from scratch instead of patching them. Each row's handlers hold the index of its
// level, and after a removal the indices of the later ones have moved: with level 1 gone, the
// former level 2 must answer to 1.
void FibLevelsSheet::rebuildRows() {
    auto* column = static_cast<QVBoxLayout*>(rows_->layout());
    while (QLayoutItem* item = column->takeAt(0)) {
        // A layout item does not own its widget, so both are deleted. Without the first the old
        // rows would stay on the sheet as children of `rows_`.
        delete item->widget();
        delete item;
    }
    const phone_chart::FibObj* fib = fib_();
    if (!fib)
        return;
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(13);
    const ColorOf secondary = [](const AppColors& c) { return c.textSecondary; };
    for (int i = 0; i < fib->levels.size(); ++i) {
        const phone_chart::FibLevel level = fib->levels[i];
        auto* row = new QWidget(rows_);
        row->setObjectName(QStringLiteral("fibLevel%1").arg(i));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(10);
        auto* check = new LevelCheckBox(level.enabled, level.color, row);
        check->setObjectName(QStringLiteral("levelEnabled"));
        line->addWidget(check);
        // Levels are stored as fractions and shown as percentages with one decimal: 0.618 reads
        // "61.8%", and -0.27 reads "-27.0%".
        auto* percent = new ThemedLabel(
            QString::number(level.value * 100, 'f', 1) + QStringLiteral("%"),
            level.enabled ? ColorOf([](const AppColors&) { return QColor(Qt::white); }) : secondary,
            mono, row);
        percent->setObjectName(QStringLiteral("levelPercent"));
        line->addWidget(percent, 1);
        auto* swatch = new SwatchButton(
            level.color,
            SwatchButton::Look{{18, 18}, 3, 1, [](const AppColors& c) { return c.border; }}, row);
        swatch->setObjectName(QStringLiteral("levelColor"));
        line->addWidget(swatch);
        auto* remove = new PanelIconButton(PanelIcon::close, 14, secondary, QString(), row);
        remove->setObjectName(QStringLiteral("removeLevel"));
        line->addWidget(remove);
        column->addWidget(row);

        // The handler keeps the index and not the level, as a pointer into the list could dangle
        // once the list changes. The index is compared with the list's size again at the moment of
        // the edit.
        connect(check, &QAbstractButton::clicked, this, [this, i] {
            change([i](phone_chart::FibObj& f) {
                if (i < f.levels.size())
                    f.levels[i].enabled = !f.levels[i].enabled;
            });
        });
        connect(remove, &QAbstractButton::clicked, this, [this, i] {
            change([i](phone_chart::FibObj& f) {
                if (i < f.levels.size())
                    f.levels.removeAt(i);
            });
        });
        connect(swatch, &QAbstractButton::clicked, this, [this, i, colour = level.color] {
            if (!pickColor_)
                return;
            // The colour may be picked long after the tap, when the sheet could be closed already.
            // The QPointer turns that into no action, and change() looks the object up again for
            // the same reason.
            QPointer<FibLevelsSheet> self(this);
            pickColor_(colour, [self, i](const QColor& picked) {
                if (!self)
                    return;
                self->change([i, picked](phone_chart::FibObj& f) {
                    if (i < f.levels.size())
                        f.levels[i].color = picked;
                });
            });
        });
    }
}

void FibLevelsSheet::addLevel(const QString& text) {
    // Levels below 0 and above 1 extend the retracement, so a sign is part of what is typed.
    const std::optional<double> level =
        ui_kit::readTypedNumber(text, ui_kit::TypedNumberRules{.allowSign = true});
    // Not a number (nor an infinity, which no line can be drawn at): nothing is added.
    if (!level)
        return;
    const double value = *level;
    // The new level goes to the end, switched on and in the Fibonacci's own colour; the list is
    // neither sorted nor searched for an equal value. The number is a fraction, so 0.786 gives
    // "78.6%" while 78.6 would give "7860.0%".
    change([value](phone_chart::FibObj& f) { f.levels.append({value, f.color, true}); });
}

void FibLevelsSheet::openAddDialog() {
    auto* field = new QLineEdit;
    field->setObjectName(QStringLiteral("levelField"));
    field->setPlaceholderText(QStringLiteral("e.g. 0.786"));
    field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    auto* box = new DialogField(field, nullptr);
    std::vector<ui_kit::ConfirmDialog::Action> actions(2);
    actions[0].text = i18n::tr("cancel");
    actions[0].result = false;
    actions[1].text = i18n::tr("add");
    actions[1].color = [](const AppColors& c) { return c.accent; };
    actions[1].bold = true;
    actions[1].result = true;
    auto* dialog = ui_kit::ConfirmDialog::open(this, i18n::tr("add_level"), QString(), box, actions,
                                               ui_kit::ConfirmDialog::Look());
    dialog->setObjectName(QStringLiteral("addLevelDialog"));
    QPointer<FibLevelsSheet> self(this);
    QPointer<QLineEdit> input(field);
    // Only a yes adds the level, and only while both the sheet and the field still exist. Text
    // that does not read as a number is turned down in addLevel(), after the answer is given.
    connect(dialog, &ui_kit::ConfirmDialog::answered, this, [self, input](bool yes) {
        if (yes && self && input)
            self->addLevel(input->text());
    });
    field->setFocus();
}

} // namespace chart_screen

using namespace chart_screen;

// White is the answer when nothing is selected, and also for orders and alerts, which withObject()
// passes over. changeSelectedColor() starts its picker from this value.
QColor ChartScreen::selectedColor() const {
    QColor colour = Qt::white;
    if (drawings_.selected)
        withObject(drawings_, *drawings_.selected, [&](const auto& o) { colour = o.color; });
    return colour;
}

// The 1.2 stands for everything without a width of its own: no selection, an order, an alert, a
// Fibonacci or a text label. The compile-time test is needed because the last two types have no
// `strokePx` to name.
double ChartScreen::selectedStroke() const {
    double stroke = 1.2;
    if (drawings_.selected)
        withObject(drawings_, *drawings_.selected, [&](const auto& o) {
            if constexpr (hasOwnStroke<std::decay_t<decltype(o)>>)
                stroke = o.strokePx;
        });
    return stroke;
}

bool ChartScreen::selectedIsLocked() const {
    if (!drawings_.selected)
        return false;
    const phone_chart::SelectedObject s = *drawings_.selected;
    // Orders carry their own lock in the trading state, where withObject() does not look, so they
    // are read here. Alerts go on to the code below, which leaves the answer at false.
    if (s.kind == SelectedKind::pending)
        return s.index >= 0 && s.index < trading_.pendingOrders.size() &&
               trading_.pendingOrders[s.index].locked;
    bool locked = false;
    withObject(drawings_, s, [&](const auto& o) { locked = o.locked; });
    return locked;
}

QString ChartScreen::selectedLabel() const {
    if (!drawings_.selected)
        return {};
    switch (drawings_.selected->kind) {
    case SelectedKind::none:
        return {};
    case SelectedKind::hLine:
        return QStringLiteral("H-Line");
    case SelectedKind::pending:
        return QStringLiteral("Pending");
    case SelectedKind::vLine:
        return QStringLiteral("V-Line");
    case SelectedKind::trendLine:
        return QStringLiteral("Trendline");
    case SelectedKind::box:
        return QStringLiteral("Rectangle");
    case SelectedKind::fib:
        return QStringLiteral("Fibonacci");
    case SelectedKind::ray:
        return QStringLiteral("Ray");
    case SelectedKind::channel:
        return QStringLiteral("Channel");
    case SelectedKind::alert:
        return QStringLiteral("Alert");
    // The ellipse, the text label, the arrow and the equal channel come here, as does any kind
    // added later. The label is what follows the first dot of the enumerator's text, so a text
    // ending in ".ellipse" gives "ellipse"; without a dot it would be empty.
    default:
        // The newer kinds go by their own names.
        return phone_chart::enumText(drawings_.selected->kind).section(QLatin1Char('.'), 1);
    }
}

void ChartScreen::deleteSelected() {
    if (!drawings_.selected)
        return;
    // A copy, because the selection itself is cleared further down while this index and kind are
    // still what the removal works from.
    const phone_chart::SelectedObject s = *drawings_.selected;
    auto removeFrom = [&s](auto& list) {
        if (s.index >= 0 && s.index < list.size())
            list.removeAt(s.index);
    };
    DrawingsState& d = drawings_;
    switch (s.kind) {
    case SelectedKind::hLine:
        removeFrom(d.hLines);
        break;
    case SelectedKind::vLine:
        removeFrom(d.vLines);
        break;
    case SelectedKind::trendLine:
        removeFrom(d.trendLines);
        break;
    case SelectedKind::box:
        removeFrom(d.boxes);
        break;
    case SelectedKind::fib:
        removeFrom(d.fibs);
        break;
    case SelectedKind::ray:
        removeFrom(d.rays);
        break;
    case SelectedKind::channel:
        removeFrom(d.channels);
        break;
    case SelectedKind::ellipse:
        removeFrom(d.ellipses);
        break;
    case SelectedKind::textLabel:
        removeFrom(d.textLabels);
        break;
    case SelectedKind::arrow:
        removeFrom(d.arrows);
        break;
    case SelectedKind::eqChannel:
        removeFrom(d.eqChannels);
        break;
    case SelectedKind::pending: {
        QList<phone_chart::PendingOrder>& orders = trading_.pendingOrders;
        if (s.index >= 0 && s.index < orders.size()) {
            // The id is copied out before the order leaves the list, since a reference into the
            // list would not survive the removal. An order with an empty id has nothing to cancel
            // by, so it only disappears from the chart.
            const QString id = orders[s.index].id;
            if (!id.isEmpty())
                cancelPendingOrder(id);
            // Off the chart at once; the next overview brings it back should the server keep it.
            orders.removeAt(s.index);
        }
        // The unsaved edit goes with the order. The three are cleared together because formOf()
        // reads the flag along with the id to choose the form with Save and Revert.
        trading_.pendingDirty = false;
        trading_.pendingDirtyId.reset();
        trading_.pendingBackup.reset();
        break;
    }
    case SelectedKind::alert:
        if (s.index >= 0 && s.index < trading_.alerts.size())
            removeAlert(s.index);
        break;
    case SelectedKind::none:
        break;
    }
    // Has to follow the removal and come before the redraw. The index would otherwise point at the
    // next object: with the second of three removed, index 1 is the former third, and the panel
    // would show that one as selected.
    d.selected.reset();
    d.selectedId.reset();
    rebuild();
    saveShapesForSymbol();
}

// Flips the lock of drawing objects only. For an order or an alert withObject() does nothing, so
// their state stays as it is.
void ChartScreen::toggleLockSelected() {
    if (!drawings_.selected)
        return;
    withObject(drawings_, *drawings_.selected, [](auto& o) { o.locked = !o.locked; });
    rebuild();
    saveShapesForSymbol();
}

void ChartScreen::setSelectedStroke(double width) {
    if (!drawings_.selected)
        return;
    withObject(drawings_, *drawings_.selected, [width](auto& o) {
        if constexpr (hasOwnStroke<std::decay_t<decltype(o)>>)
            o.strokePx = width;
    });
    // The width is kept in the drawing state too, next to the object's own. This happens for any
    // selection, even one whose type has no `strokePx` and so is not changed above.
    drawings_.drawStroke = width;
    rebuild();
    saveShapesForSymbol();
}

void ChartScreen::changeSelectedColor() {
    if (!drawings_.selected)
        return;
    // The object selected now gets the colour, whatever is selected when it is picked.
    const phone_chart::SelectedObject target = *drawings_.selected;
    // Stops before the picker opens for orders and alerts, as withObject() would find no object to
    // colour afterwards.
    if (!isDrawingKind(target.kind))
        return;
    QPointer<ChartScreen> self(this);
    pickColor(selectedColor(), [self, target](const QColor& picked) {
        if (!self)
            return;
        // The target is an index and not a pointer, and withObject() checks it against the list as
        // it is now. If the list has become too short in the meantime, no object is changed.
        withObject(self->drawings_, target, [&picked](auto& o) { o.color = picked; });
        self->drawings_.drawColor = picked;
        self->rebuild();
        self->saveShapesForSymbol();
    });
}

void ChartScreen::openFibSettings(int index) {
    if (index < 0 || index >= drawings_.fibs.size())
        return;
    QPointer<ChartScreen> self(this);
    // The sheet gets a way to find the object rather than a pointer to it, because the list may
    // move its elements or lose some while the sheet is open. The lower bound was checked above
    // and the index does not change, so only the upper one is tested again.
    auto* content = new FibLevelsSheet(
        [self, index]() -> phone_chart::FibObj* {
            if (!self || index >= self->drawings_.fibs.size())
                return nullptr;
            return &self->drawings_.fibs[index];
        },
        [self] {
            if (!self)
                return;
            self->rebuild();
            self->saveShapesForSymbol();
        },
        [self](const QColor& current, std::function<void(const QColor&)> onPicked) {
            if (self)
                self->pickColor(current, std::move(onPicked));
        });
    ui_kit::BottomSheet::Options options;
    options.maxHeightFactor = 0.55;
    ui_kit::BottomSheet::open(this, content, options)->setObjectName(QStringLiteral("fibSheet"));
}

void ChartScreen::editTextLabel(int index) {
    if (index < 0 || index >= drawings_.textLabels.size())
        return;
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    auto* icon = new PanelIconButton(
        PanelIcon::textFields, 20, [](const AppColors& c) { return c.accent; }, QString(), content);
    // The button class is used here just to paint its icon, so the mouse passes through it.
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    header->addWidget(icon);
    header->addWidget(new ThemedLabel(
                          QStringLiteral("Edit Text"),
                          [](const AppColors& c) { return c.textPrimary; },
                          AppTheme::font(16, QFont::Bold), content),
                      1);
    column->addLayout(header);
    auto* field = new QLineEdit(drawings_.textLabels[index].text, content);
    field->setObjectName(QStringLiteral("labelTextField"));
    field->setPlaceholderText(QStringLiteral("Enter label text"));
    column->addWidget(new DialogField(field, content));

    std::vector<ui_kit::ConfirmDialog::Action> actions(2);
    actions[0].text = i18n::tr("cancel");
    actions[0].result = false;
    actions[1].text = QStringLiteral("SAVE");
    actions[1].color = [](const AppColors& c) { return c.accent; };
    actions[1].bold = true;
    actions[1].result = true;
    auto* dialog = ui_kit::ConfirmDialog::open(this, QString(), QString(), content, actions,
                                               ui_kit::ConfirmDialog::Look());
    dialog->setObjectName(QStringLiteral("editTextDialog"));
    QPointer<ChartScreen> self(this);
    QPointer<QLineEdit> input(field);
    connect(dialog, &ui_kit::ConfirmDialog::answered, this, [self, input, index](bool yes) {
        // No answer (also a page going away) changes nothing.
        if (!yes || !self || !input || index >= self->drawings_.textLabels.size())
            return;
        // The label exists by now only if its index is still on the list, which the test above
        // made sure of. A blank entry is stored as "Label", so saving an emptied field does not
        // remove the object.
        self->drawings_.textLabels[index].text = editedLabelText(input->text());
        self->rebuild();
        self->saveShapesForSymbol();
    });
    field->setFocus();
    // With the old text selected, typing replaces it at once, while a tap into the field still
    // allows a small correction.
    field->selectAll();
}

namespace {

// Both parameters are taken by value so that they live in the coroutine's own frame. The caller's
// id is a local that is gone before the answer arrives, and the page may be closed by then, which
// the QPointer shows.
QCoro::Task<> cancelFromChart(QPointer<ChartScreen> page, QString id) {
    std::optional<QString> error;
    try {
        co_await ApiService::instance().cancelOrder(id);
    } catch (const std::exception& e) {
        error = outcome::shownText(e);
    } catch (...) {
        error = QStringLiteral("Cancel failed");
    }
    // Comes before the page is tested, so the account overview is fetched afresh after a cancelled
    // order even if the chart has been closed. After a failure it is left alone. The scope is
    // asked for first because the answer may arrive when there is none.
    if (!error && state::ProviderScope::hasCurrent())
        state::ProviderScope::current().invalidate(accountOverviewProvider);
    // Success is silent, as the order has already left the chart. A failure is shown only while
    // there is a page to show it on.
    if (!page || !error)
        co_return;
    SnackBar::clear(page);
    SnackBar::showError(page, QStringLiteral("Cancel failed: ") + *error);
}

} // namespace

void ChartScreen::cancelPendingOrder(const QString& id) {
    // The task is not awaited: the coroutine starts at once, returns here at its first wait and
    // finishes by itself. It catches its own exceptions, as nobody here would receive them.
    cancelFromChart(this, id);
}
