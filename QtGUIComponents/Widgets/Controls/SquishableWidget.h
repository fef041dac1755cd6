#pragma once
// The base of every control, switch, text display and meter of the widget library: four
// designer properties and the object-name rules (one leading "m" or "c" is dropped; a dynamic
// name is a base name followed by a decimal index).
#include "TWNet/Core/TWNetTypes.h"

#include <QString>
#include <QWidget>

class cSquishableWidget : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(bool Squishable MEMBER mSquishable)
    Q_PROPERTY(bool SquishNominalParent MEMBER mSquishNominalParent)
    Q_PROPERTY(bool DynamicWidget MEMBER mDynamicWidget)
    Q_PROPERTY(QString DynamicBaseName MEMBER mDynamicBaseName)
public:
    explicit cSquishableWidget(QWidget* parent = nullptr);
    ~cSquishableWidget() override;

    // Names the widget base + index ("mGain", 3 gives "Gain3") and marks it dynamic.
    virtual void SetDynamicName(QString base, UBYTE index);
    // Drops one leading "m" or "c" from the name. Hides QObject's non-virtual setter, so call it
    // through this class (or a derived one).
    virtual void setObjectName(const QString& name);

    // Removes every newline, apostrophe and backslash from text.
    static void ClearObjectNameIllegalChars(QString& text);
    // The name after the leading-letter rule.
    static QString StripNamePrefix(const QString& name);

    bool IsDynamicWidget() const { return mDynamicWidget; }
    QString GetDynamicBaseName() const { return mDynamicBaseName; }

private:
    bool mSquishable = true;
    bool mSquishNominalParent = false;
    bool mDynamicWidget = false;
    QString mDynamicBaseName;
};
