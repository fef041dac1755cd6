#pragma once
// Creates, owns and forwards to the driver of one continuous widget control; the kind of driver
// follows the widget's controller type. The widget is the wrapper's Qt parent, and the driver
// goes (under the message-poll lock) as soon as the widget announces its deletion.
#include "QtGUIComponents/Widgets/Controls/UserControl.h"

#include <QObject>

class cContinuousControllerDriver;
class cNonLinearContCntrDriver;
class cNonLinearLookup;
class cNetObject;
class cTWCCFormat;
class cTWCCValueInterpreterQObject;
class cExternalControllerManagerBase;

class cUserControlDriverWrapper : public QObject
{
    Q_OBJECT
public:
    // No driver: forwarding does nothing, queries give 0 or null.
    cUserControlDriverWrapper(cUserControl* widget, cUserControl::eContinuousControllerType kind);
    cUserControlDriverWrapper(const cTWCCFormat* format, cUserControl* widget, const char* name, UWORD lower,
                              UWORD upper, bool levelType, cExternalControllerManagerBase* manager,
                              cUserControl::eContinuousControllerType kind);
    // A non-linear control over the lookup (not owned).
    cUserControlDriverWrapper(const cTWCCFormat* format, cUserControl* widget, const char* name,
                              const cNonLinearLookup* lookup, cExternalControllerManagerBase* manager);
    ~cUserControlDriverWrapper() override;

    void LinkRange(const char* path, UWORD parameter, UBYTE remove);
    void ReverseLinkRange(const char* path, UWORD parameter, UBYTE remove);
    void Link(const char* path, UWORD parameter, UBYTE remove, bool bidirect);
    void ReverseLink(const char* path, UWORD parameter, UBYTE remove, bool bidirect);
    UWORD GetControllerRangeLower() const;
    UWORD GetControllerRangeUpper() const;
    void PostContinuousControllerValue(UWORD value);
    void PostContinuousControllerRangeAndValue(UWORD lower, UWORD upper, UWORD value);
    cNetObject* GetAudioObject() const;
    cTWCCValueInterpreterQObject* GetValueInterpreter() const { return mValueInterpreter; }
    cUserControl::eContinuousControllerType GetKind() const { return mKind; }

signals:
    void ValueChangedSignal();

protected slots:
    virtual void ValueChanged();

private slots:
    void UserControlAboutToBeDeleted();

private:
    void Init(const cTWCCFormat* format, cUserControl* widget, const char* name, UWORD lower, UWORD upper,
              bool levelType, const cNonLinearLookup* lookup, cExternalControllerManagerBase* manager);
    void DeleteDriver();

    cUserControl::eContinuousControllerType mKind;
    cContinuousControllerDriver* mLinearDriver = nullptr;
    cNonLinearContCntrDriver* mNonLinearDriver = nullptr;
    cTWCCValueInterpreterQObject* mValueInterpreter = nullptr;
};
