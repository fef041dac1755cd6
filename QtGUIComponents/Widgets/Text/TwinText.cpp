/*
 * Places a value and its units on one baseline, and a label above or below a component, using two
 * QLayout subclasses with two slots each. Init builds the child widgets, installs a layout and
 * fills its slots; Qt then calls setGeometry, which measures the contents and positions them.
 * Texts arrive by signals from a value interpreter, so that connection needs the displays to exist
 * first. The layouts own their items but not the widgets inside them, which belong to their parent
 * widget.
 */
#include "QtGUIComponents/Widgets/Text/TwinText.h"

#include "QtGUIComponents/TWNetDrivers/Widgets/ValueInterpreterQObject.h"
#include "QtGUIComponents/Widgets/Controls/UserControl.h"
#include "TWNet/Core/Trace.h"

#include <QMouseEvent>
#include <QPalette>
#include <QWidgetItem>

// Only the first display's height centres the pair vertically.
void cUIUtility::LayoutTwinTextDisplays(QRect r, cTextDisplay* first, cTextDisplay* second, int alignment)
{
    // An absent display measures -1 by -1 with ascent 0, which lets the arithmetic below run
    // without null tests; it is skipped when the geometry is set.
    auto measure = [](cTextDisplay* d, int& w, int& h, int& ascent) {
        if (!d) {
            w = h = -1;
            ascent = 0;
            return;
        }
        QSize const s = d->sizeHint();
        w = std::max(s.width(), -1);
        h = std::max(s.height(), -1);
        ascent = d->GetAscent();
    };
    int w1, h1, a1, w2, h2, a2;
    measure(first, w1, h1, a1);
    measure(second, w2, h2, a2);
    int const yc = r.top() + (r.height() - h1) / 2;
    // The display with the smaller ascent moves down until both baselines meet.
    int y1 = yc, y2 = yc;
    // With yc 10 and ascents 20 and 12, the first display stays at 10, the second moves to 18, and
    // both baselines lie at 30.
    if (a1 >= a2)
        y2 = yc + (a1 - a2);
    else
        y1 = yc + (a2 - a1);
    int x = 0;
    switch (alignment) {
    case LEFT: x = r.left(); break;
    case CENTRE: x = r.left() + (r.width() - w1 - w2) / 2; break;
    // QRect::right() is left + width - 1, hence the + 1: with a width of 100 from 0 and displays
    // 30 and 20 wide, x is 50 and the second display ends on pixel 99.
    case RIGHT: x = r.right() - w1 - w2 + 1; break;
    default: TRACE_ERR("Unhandled enum value"); break;
    }
    if (first)
        first->setGeometry(x, y1, w1, h1);
    if (second)
        second->setGeometry(x + w1, y2, w2, h2);
}

// Creates the labelled component under the widget's own parent. Parent and geometry must be read
// before Init, because Init moves the widget into the component, where a layout positions it. A
// null widget is reported and gives null.
QWidget* cUIUtility::Label(QWidget* widget, QString text, const sFontStyle& style)
{
    if (!widget) {
        TRACE_ERR("No widget to label");
        return nullptr;
    }
    auto* component = new cLabeledComponent(widget->parentWidget());
    component->setGeometry(widget->geometry());
    return component->Init(text, style, widget, 2, 0);
}

QWidget* cUIUtility::Label(QWidget* widget, QString text, const sFontStyle& style, QSize size)
{
    // The size is fixed first because the other overload copies the widget's geometry to the
    // component. A null widget passes on to be reported there.
    if (widget)
        widget->setFixedSize(size);
    return Label(widget, text, style);
}

// Changes a copy of the palette and sets it back, so roles other than Window keep their brushes.
// The widget must not be null.
void cUIUtility::SetTransparent(QWidget* widget)
{
    QPalette palette = widget->palette();
    palette.setBrush(QPalette::All, QPalette::Window, QBrush(QColor(0, 0, 0, 0), Qt::SolidPattern));
    widget->setPalette(palette);
}


// ---- cTwinTextLayout --------------------------------------------------------------------------

cTwinTextLayout::cTwinTextLayout(QWidget* parent)
    : QLayout(parent)
{
    setContentsMargins(0, 0, 0, 0);
}

cTwinTextLayout::~cTwinTextLayout()
{
    // Deleting a QWidgetItem leaves its widget alone, so the displays stay with their parent.
    delete mFirstItem;
    delete mSecondItem;
}

// Fills both slots anew; a null display leaves its slot empty. The displays are not reparented
// here, so they must already be children of the widget that has this layout, as Init arranges.
void cTwinTextLayout::SetTextDisplays(cTextDisplay* first, cTextDisplay* second, int alignment)
{
    delete mFirstItem;
    delete mSecondItem;
    mFirstDisplay = first;
    mSecondDisplay = second;
    mFirstItem = first ? new QWidgetItem(first) : nullptr;
    mSecondItem = second ? new QWidgetItem(second) : nullptr;
    mAlignment = alignment;
    invalidate();
}

int cTwinTextLayout::count() const { return (mFirstItem ? 1 : 0) + (mSecondItem ? 1 : 0); }

QLayoutItem* cTwinTextLayout::itemAt(int index) const
{
    return index == 0 ? mFirstItem : (index == 1 ? mSecondItem : nullptr);
}

QLayoutItem* cTwinTextLayout::takeAt(int index)
{
    // Ownership of the item passes to the caller. Emptying the slot keeps the destructor from
    // deleting it a second time.
    QLayoutItem* item = itemAt(index);
    if (index == 0)
        mFirstItem = nullptr;
    else if (index == 1)
        mSecondItem = nullptr;
    return item;
}

// Widths add up and the taller display sets the height: displays of 30 by 20 and 12 by 14 need 42
// by 20 with zero margins.
QSize cTwinTextLayout::minimumSize() const
{
    int const w1 = mFirstItem ? std::max(mFirstItem->minimumSize().width(), -1) : -1;
    int const h1 = mFirstItem ? std::max(mFirstItem->minimumSize().height(), -1) : -1;
    int const w2 = mSecondItem ? mSecondItem->minimumSize().width() : 0;
    int const h2 = mSecondItem ? mSecondItem->minimumSize().height() : -1;
    QMargins const m = contentsMargins();
    return QSize(w1 + w2 + m.left() + m.right(), std::max(h1, h2) + m.top() + m.bottom());
}

void cTwinTextLayout::setGeometry(const QRect& r)
{
    // The base class stores r, which geometry() returns afterwards. The displays are laid out in
    // the whole of r, since the constructor sets the margins to zero.
    QLayout::setGeometry(r);
    cUIUtility::LayoutTwinTextDisplays(r, mFirstDisplay, mSecondDisplay, mAlignment);
}

void cTwinTextLayout::FontSizeAdjusterChanged()
{
    cUIUtility::LayoutTwinTextDisplays(geometry(), mFirstDisplay, mSecondDisplay, mAlignment);
}

// ---- cTwinTextWidget --------------------------------------------------------------------------

cTwinTextWidget::cTwinTextWidget(QWidget* parent)
    : QWidget(parent)
{
}

cTwinTextWidget::cTwinTextWidget(const sFontStyle& valueStyle, const sFontStyle& unitsStyle, QWidget* parent)
    : QWidget(parent)
{
    Init(valueStyle, unitsStyle);
}

// Call once per widget: a second call would add another pair of displays, while Qt keeps the
// layout installed first. Until then both display pointers are null, which the other methods test
// for.
void cTwinTextWidget::Init(const sFontStyle& valueStyle, const sFontStyle& unitsStyle)
{
    mValueDisplay = new cTextDisplay(QString(), valueStyle, this);
    mUnitsDisplay = new cTextDisplay(QString(), unitsStyle, this);
    auto* layout = new cTwinTextLayout(this);
    layout->SetTextDisplays(mValueDisplay, mUnitsDisplay, cUIUtility::CENTRE);
    setLayout(layout);
    cUIUtility::SetTransparent(this);
}

void cTwinTextWidget::ConnectToValueInterpreter(cValueInterpreterQObject* interpreter)
{
    // Testing the value display covers the units display too, because Init creates them together.
    if (!interpreter || !mValueDisplay)
        return;
    connect(interpreter, &cValueInterpreterQObject::ValueTextChanged, mValueDisplay, &cTextDisplay::TextChanged);
    connect(interpreter, &cValueInterpreterQObject::UnitsTextChanged, mUnitsDisplay, &cTextDisplay::TextChanged);
    // Must follow the connections, or the displays would miss the current texts and stay empty
    // until the next change.
    interpreter->Broadcast();
}

void cTwinTextWidget::ConnectToExternalControlState(cUserControl* control)
{
    if (!control || !mValueDisplay)
        return;
    // A unique connection lets this be called again for the same control without SetActive running
    // twice per signal.
    connect(control, &cUserControl::DisplayAsConnected, mValueDisplay, &cTextDisplay::SetActive, Qt::UniqueConnection);
    connect(control, &cUserControl::DisplayAsConnected, mUnitsDisplay, &cTextDisplay::SetActive, Qt::UniqueConnection);
}

// The colour is not stored, so a call before Init has no effect on displays created later.
void cTwinTextWidget::SetBackground(QColor colour)
{
    if (mValueDisplay)
        mValueDisplay->SetBackground(colour);
    if (mUnitsDisplay)
        mUnitsDisplay->SetBackground(colour);
}

// QWidget's own handler, which ignores the press, is not called. The event therefore stays
// accepted, and a press with another button does not travel on to the parent either.
void cTwinTextWidget::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        emit MousePressed();
}

// ---- cLabeledComponentLayout ------------------------------------------------------------------

cLabeledComponentLayout::cLabeledComponentLayout(int spacing, int labelAlignment, QWidget* parent)
    : QLayout(parent)
    , mLabelAlignment(labelAlignment)
{
    setSpacing(spacing);
    setContentsMargins(0, 0, 0, 0);
}

cLabeledComponentLayout::~cLabeledComponentLayout()
{
    delete mLabelItem;
    delete mComponentItem;
}

void cLabeledComponentLayout::SetLabel(QWidget* label)
{
    // Drops the old item but leaves the old label widget alive. addChildWidget then makes the new
    // label a child of the widget that has this layout.
    delete mLabelItem;
    mLabelItem = label ? new QWidgetItem(label) : nullptr;
    if (label)
        addChildWidget(label);
    invalidate();
}

void cLabeledComponentLayout::SetComponent(QWidget* component)
{
    if (component)
        addChildWidget(component);
    // Null is passed on as well, which empties the component slot.
    addItem(component ? new QWidgetItem(component) : nullptr);
}

// Takes ownership of the item and puts it in the component slot; the label slot is filled through
// SetLabel alone.
void cLabeledComponentLayout::addItem(QLayoutItem* item)
{
    delete mComponentItem;
    mComponentItem = item;
    invalidate();
}

int cLabeledComponentLayout::count() const { return (mLabelItem ? 1 : 0) + (mComponentItem ? 1 : 0); }

QLayoutItem* cLabeledComponentLayout::itemAt(int index) const
{
    return index == 0 ? mLabelItem : (index == 1 ? mComponentItem : nullptr);
}

QLayoutItem* cLabeledComponentLayout::takeAt(int index)
{
    QLayoutItem* item = itemAt(index);
    if (index == 0)
        mLabelItem = nullptr;
    else if (index == 1)
        mComponentItem = nullptr;
    return item;
}

// The component counts with its size hint, the label with its minimum size. A component of 80 by
// 30 with a label of 40 by 12 and spacing 2 needs 80 by 44.
QSize cLabeledComponentLayout::minimumSize() const
{
    int w = -1, h = -1;
    if (mComponentItem) {
        w = std::max(mComponentItem->sizeHint().width(), -1);
        h = std::max(mComponentItem->sizeHint().height(), -1);
    }
    if (mLabelItem) {
        QSize const l = mLabelItem->minimumSize();
        w = std::max(w, l.width());
        h += spacing() + l.height();
    }
    QMargins const m = contentsMargins();
    return QSize(w + m.left() + m.right(), h + m.top() + m.bottom());
}

void cLabeledComponentLayout::setGeometry(const QRect& r)
{
    QLayout::setGeometry(r);
    QMargins const m = contentsMargins();
    int const x0 = r.left() + m.left(), y0 = r.top() + m.top();
    int const W = r.width() - m.left() - m.right(), H = r.height() - m.top() - m.bottom();
    int cw = -1, ch = -1, lw = -1, lh = -1;
    if (mComponentItem) {
        cw = std::max(mComponentItem->sizeHint().width(), -1);
        ch = std::max(mComponentItem->sizeHint().height(), -1);
    }
    if (mLabelItem) {
        lw = std::max(mLabelItem->minimumSize().width(), -1);
        lh = std::max(mLabelItem->minimumSize().height(), -1);
        // A label wider than the space starts at the left edge, so the start of its text stays in
        // view instead of both ends being cut.
        int const lx = W > lw ? x0 + (W - lw) / 2 : x0;
        int const ly = mLabelAlignment == LABEL_BELOW ? y0 + (H - lh) : y0;
        mLabelItem->setGeometry(QRect(lx, ly, lw, lh));
    }
    if (!mComponentItem)
        return;
    // s is the height taken by the label and its gap. A label above pushes the component down by
    // s; a label below sits at the bottom edge and leaves the component at the top.
    int const s = mLabelItem ? spacing() + lh : 0;
    int const offset = mLabelItem && mLabelAlignment == LABEL_ABOVE ? s : 0;
    Qt::Orientations const expanding = mComponentItem->expandingDirections();
    int w = cw, h = ch, x = W > cw ? x0 + (W - cw) / 2 : x0;
    // An expanding component fills the space left but does not shrink under its size hint. With H
    // 100, label height 12 and spacing 2, it gets 86 vertically; a hint of 90 would win and
    // overlap the label.
    if (expanding & Qt::Horizontal) {
        w = std::max(W, cw);
        x = x0;
    }
    if (expanding & Qt::Vertical)
        h = std::max(ch, H - s);
    mComponentItem->setGeometry(QRect(x, y0 + offset, w, h));
}

// ---- cWidgetWithValue -------------------------------------------------------------------------

cWidgetWithValue::cWidgetWithValue(QWidget* parent)
    : QWidget(parent)
{
}

cWidgetWithValue::cWidgetWithValue(QWidget* component, cValueInterpreterQObject* interpreter,
                                   const sFontStyle& style, int spacing, int labelAlignment, QWidget* parent)
    : QWidget(parent)
{
    Init(component, interpreter, style, style, spacing, labelAlignment);
}

cWidgetWithValue::cWidgetWithValue(QWidget* component, cValueInterpreterQObject* interpreter,
                                   const sFontStyle& valueStyle, const sFontStyle& unitsStyle, int spacing,
                                   int labelAlignment, QWidget* parent)
    : QWidget(parent)
{
    Init(component, interpreter, valueStyle, unitsStyle, spacing, labelAlignment);
}

void cWidgetWithValue::Init(QWidget* component, cValueInterpreterQObject* interpreter,
                            const sFontStyle& valueStyle, const sFontStyle& unitsStyle, int spacing,
                            int labelAlignment)
{
    mTwinText = new cTwinTextWidget(valueStyle, unitsStyle, this);
    auto* layout = new cLabeledComponentLayout(spacing, labelAlignment);
    // Installed before the widgets are added, so that addChildWidget already knows which parent to
    // give them.
    setLayout(layout);
    layout->SetLabel(mTwinText);
    layout->SetComponent(component);
    // Comes last because it broadcasts the current texts into the displays just built. A null
    // interpreter leaves them empty.
    mTwinText->ConnectToValueInterpreter(interpreter);
}

void cWidgetWithValue::SetTwinTextBackground(QColor colour)
{
    if (mTwinText)
        mTwinText->SetBackground(colour);
}

// ---- cLabeledComponent ------------------------------------------------------------------------

cLabeledComponent::cLabeledComponent(QWidget* parent)
    : QWidget(parent)
{
}

cLabeledComponent::cLabeledComponent(QString label, const sFontStyle& style, QWidget* component, QWidget* parent)
    : QWidget(parent)
{
    Init(std::move(label), style, component, 2, LABEL_ABOVE);
}

cLabeledComponent::cLabeledComponent(QWidget* label, QWidget* component, QWidget* parent)
    : QWidget(parent)
{
    Init(label, component, 2, LABEL_ABOVE);
}

// The caption "Input\nGain 1" gives the name "InputGain1", and its label becomes
// "InputGain1Label". The name has to be set before the other Init runs, as that one derives the
// label's name from it.
cTextDisplay* cLabeledComponent::Init(QString text, const sFontStyle& style, QWidget* component, int spacing,
                                      int labelAlignment)
{
    QString name = text;
    name.remove(QLatin1Char('\n'));
    name.remove(QLatin1Char(' '));
    setObjectName(name);
    if (component && component->objectName().isEmpty()) {
        // Through the library's own setter when the component has one.
        if (auto* squishable = qobject_cast<cSquishableWidget*>(component))
            squishable->setObjectName(name);
        else
            component->setObjectName(name);
    }
    auto* label = new cTextDisplay(text, style, this);
    Init(label, component, spacing, labelAlignment);
    return label;
}

// Also used directly with a ready-made label, whose name is then built from whatever object name
// this widget has at that moment. Either widget may be null, leaving its slot empty.
QWidget* cLabeledComponent::Init(QWidget* label, QWidget* component, int spacing, int labelAlignment)
{
    if (label)
        label->QObject::setObjectName(objectName() + QStringLiteral("Label"));
    auto* layout = new cLabeledComponentLayout(spacing, labelAlignment);
    setLayout(layout);
    layout->SetLabel(label);
    layout->SetComponent(component);
    return label;
}
