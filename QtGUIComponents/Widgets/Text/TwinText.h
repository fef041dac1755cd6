#pragma once
// A value and its units as two text displays on one baseline, fed by a value interpreter; the
// pair as a label above or below another control; and a control with a plain caption. The
// layouts hold two items each and place them by the rules of the widget library.
#include "QtGUIComponents/Widgets/Text/TextDisplay.h"
#include "QtGUIComponents/Widgets/UIUtility.h"

#include <QLayout>

class cValueInterpreterQObject;
class cUserControl;

// Where a labelled component's label goes.
enum eLabelAlignment { LABEL_ABOVE = 0, LABEL_BELOW = 1 };

class cTwinTextLayout : public QLayout
{
    Q_OBJECT
public:
    explicit cTwinTextLayout(QWidget* parent = nullptr);
    ~cTwinTextLayout() override;

    void SetTextDisplays(cTextDisplay* first, cTextDisplay* second, int alignment);

    void addItem(QLayoutItem*) override {}
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    QSize sizeHint() const override { return minimumSize(); }
    QSize minimumSize() const override;
    void setGeometry(const QRect& r) override;

private slots:
    void FontSizeAdjusterChanged();

private:
    cTextDisplay* mFirstDisplay = nullptr;
    cTextDisplay* mSecondDisplay = nullptr;
    QLayoutItem* mFirstItem = nullptr;
    QLayoutItem* mSecondItem = nullptr;
    int mAlignment = cUIUtility::CENTRE;
};

class cTwinTextWidget : public QWidget
{
    Q_OBJECT
public:
    explicit cTwinTextWidget(QWidget* parent = nullptr);
    cTwinTextWidget(const sFontStyle& valueStyle, const sFontStyle& unitsStyle, QWidget* parent = nullptr);

    void Init(const sFontStyle& valueStyle, const sFontStyle& unitsStyle);
    // Both texts follow the interpreter from now on, starting with its current ones.
    void ConnectToValueInterpreter(cValueInterpreterQObject* interpreter);
    void ConnectToExternalControlState(cUserControl* control);
    void SetBackground(QColor colour);

    cTextDisplay* GetValueDisplay() const { return mValueDisplay; }
    cTextDisplay* GetUnitsDisplay() const { return mUnitsDisplay; }

signals:
    void MousePressed();

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    cTextDisplay* mValueDisplay = nullptr;
    cTextDisplay* mUnitsDisplay = nullptr;
};

class cLabeledComponentLayout : public QLayout
{
    Q_OBJECT
public:
    cLabeledComponentLayout(int spacing, int labelAlignment, QWidget* parent = nullptr);
    ~cLabeledComponentLayout() override;

    void SetLabel(QWidget* label);
    void SetComponent(QWidget* component);

    // Holds at most one component: a new one replaces the old.
    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    QSize sizeHint() const override { return minimumSize(); }
    QSize minimumSize() const override;
    void setGeometry(const QRect& r) override;

private:
    int mLabelAlignment;
    QLayoutItem* mLabelItem = nullptr;
    QLayoutItem* mComponentItem = nullptr;
};

class cWidgetWithValue : public QWidget
{
    Q_OBJECT
public:
    explicit cWidgetWithValue(QWidget* parent = nullptr);
    cWidgetWithValue(QWidget* component, cValueInterpreterQObject* interpreter, const sFontStyle& style, int spacing,
                     int labelAlignment, QWidget* parent = nullptr);
    cWidgetWithValue(QWidget* component, cValueInterpreterQObject* interpreter, const sFontStyle& valueStyle,
                     const sFontStyle& unitsStyle, int spacing, int labelAlignment, QWidget* parent = nullptr);

    void Init(QWidget* component, cValueInterpreterQObject* interpreter, const sFontStyle& valueStyle,
              const sFontStyle& unitsStyle, int spacing, int labelAlignment);
    void SetTwinTextBackground(QColor colour);
    cTwinTextWidget* GetTwinText() const { return mTwinText; }

private:
    cTwinTextWidget* mTwinText = nullptr;
};

class cLabeledComponent : public QWidget
{
    Q_OBJECT
public:
    explicit cLabeledComponent(QWidget* parent = nullptr);
    cLabeledComponent(QString label, const sFontStyle& style, QWidget* component, QWidget* parent = nullptr);
    cLabeledComponent(QWidget* label, QWidget* component, QWidget* parent = nullptr);

    // The caption's text without newlines and blanks names this widget (and an unnamed
    // component); the caption shows the text unchanged.
    cTextDisplay* Init(QString text, const sFontStyle& style, QWidget* component, int spacing, int labelAlignment);
    QWidget* Init(QWidget* label, QWidget* component, int spacing, int labelAlignment);

protected:
    void paintEvent(QPaintEvent*) override {}
};
