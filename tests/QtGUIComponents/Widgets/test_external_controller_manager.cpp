// The external controller manager against real network objects: a driver object and a control
// surface's knob, linked and unlinked through the system builder; the control told each time.
#include "ControlTestSupport.h"
#include "QtGUIComponents/Widgets/Controls/RotaryWidget.h"
#include "QtGUIComponents/Widgets/ExternalControllerManagerBase.h"
#include "RecordingNetObject.h"
#include "SyscallFixture.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr UWORD VALUE = 0;  // parameter indexes of the recording objects
constexpr UWORD RANGE = 2;
constexpr UWORD DELTA = 4;

class cSurfaceManager : public cExternalControllerManagerBase
{
public:
    char const* GetExternalControlObjectName() override { return "Surface Knob"; }
};

class ExternalControllerManager : public cSyscallFixture
{
protected:
    void SetUp() override
    {
        cSyscallFixture::SetUp();
        nControlTest::EnsureGui();
        mKnob = std::make_unique<cRecordingNetObject>("Surface Knob", 5);
        mDriverA = std::make_unique<cRecordingNetObject>("Driver A", 6);
        mDriverB = std::make_unique<cRecordingNetObject>("Driver B", 6);
    }
    void TearDown() override
    {
        mKnob.reset();
        mDriverA.reset();
        mDriverB.reset();
        cSyscallFixture::TearDown();
    }
    static void Set(cRecordingNetObject& o, UWORD parameter, UWORD value)
    {
        {
            cSyscallMessagesPollLocker lock;
            o.SetParameter(parameter, value);
        }
        Pump();
    }
    std::unique_ptr<cRecordingNetObject> mKnob, mDriverA, mDriverB;
};

TEST_F(ExternalControllerManager, AbsoluteControlFollowsBothWaysUntilReleased)
{
    cSurfaceManager manager;
    cRotaryWidget a({}), b({});
    QSignalSpy aChanged(&a, &cUserControl::ConnectionChanged);

    manager.ConnectWidget(&a, "Driver A", 0x1000, 0x1002, cExternalControllerManagerBase::ABSOLUTE_VALUE);
    EXPECT_TRUE(a.IsControlConnected());
    EXPECT_EQ(manager.GetCurrentExternalParameter(), 0x1000);
    ASSERT_TRUE(PumpUntilLinked());
    // Value and range links are made with sync: the driver object is asked for its values.
    EXPECT_EQ(mLog.ErrorCount(QStringLiteral("UpdateNewObject needs overloading")), 2);
    Set(*mKnob, VALUE, 1234);
    EXPECT_EQ(mDriverA->Value(VALUE), 1234);
    Set(*mDriverA, VALUE, 777);
    EXPECT_EQ(mKnob->Value(VALUE), 777);
    Set(*mDriverA, RANGE, 4096);
    EXPECT_EQ(mKnob->Value(RANGE), 4096);

    // B takes over: A's links go, A is told, then B's links come.
    manager.ConnectWidget(&b, "Driver B", 0x1000, 0, cExternalControllerManagerBase::ABSOLUTE_VALUE);
    EXPECT_FALSE(a.IsControlConnected());
    EXPECT_TRUE(b.IsControlConnected());
    EXPECT_EQ(aChanged.count(), 2);
    ASSERT_TRUE(PumpUntilLinked());
    Set(*mKnob, VALUE, 2000);
    EXPECT_EQ(mDriverA->Value(VALUE), 777);
    EXPECT_EQ(mDriverB->Value(VALUE), 2000);
    Set(*mDriverA, RANGE, 9);
    EXPECT_EQ(mKnob->Value(RANGE), 4096);

    // Connecting the current control again: a disconnect, then a connect.
    QSignalSpy bChanged(&b, &cUserControl::ConnectionChanged);
    manager.ConnectWidget(&b, "Driver B", 0x1000, 0, cExternalControllerManagerBase::ABSOLUTE_VALUE);
    ASSERT_EQ(bChanged.count(), 2);
    EXPECT_FALSE(bChanged.at(0).at(0).toBool());
    EXPECT_TRUE(bChanged.at(1).at(0).toBool());
    ASSERT_TRUE(PumpUntilLinked());
    Set(*mKnob, VALUE, 3000);
    EXPECT_EQ(mDriverB->Value(VALUE), 3000);

    // Another control asking to go: nothing.
    manager.DisconnectWidget(&a);
    EXPECT_TRUE(b.IsControlConnected());
    manager.DisconnectCurrentWidget();
    EXPECT_FALSE(b.IsControlConnected());
    EXPECT_EQ(manager.GetCurrentWidget(), nullptr);
    ASSERT_TRUE(PumpUntilLinked());
    Set(*mKnob, VALUE, 4000);
    EXPECT_EQ(mDriverB->Value(VALUE), 3000);
    manager.DisconnectCurrentWidget();
}

TEST_F(ExternalControllerManager, DeltaControlAndForgottenControls)
{
    cSurfaceManager manager;
    auto widget = std::make_unique<cRotaryWidget>(QFlags<cControlData::ControlFlags>());
    manager.ConnectWidget(widget.get(), "Driver A", 0x1004, 0, cExternalControllerManagerBase::DELTA_VALUE);
    EXPECT_EQ(manager.GetCurrentExternalParameter(), 0x1004);
    ASSERT_TRUE(PumpUntilLinked());
    // Deltas are not synced.
    EXPECT_FALSE(mLog.HasError(QStringLiteral("UpdateNewObject needs overloading")));
    Set(*mKnob, DELTA, 3);
    EXPECT_EQ(mDriverA->Value(DELTA), 3);

    // The control goes: the manager forgets it and tells nobody; the links stay.
    QSignalSpy disconnected(&manager, &cExternalControllerManagerBase::DisconnectedFromExternalControlSignal);
    widget.reset();
    EXPECT_EQ(manager.GetCurrentWidget(), nullptr);
    EXPECT_TRUE(manager.GetCurrentObjectName().isEmpty());
    EXPECT_EQ(disconnected.count(), 0);
    Set(*mKnob, DELTA, 5);
    EXPECT_EQ(mDriverA->Value(DELTA), 5);

    // An unknown kind: reported, attached without a value link.
    cRotaryWidget odd({});
    manager.ConnectWidget(&odd, "Driver B", 0x1000, 0, static_cast<cExternalControllerManagerBase::eControlType>(7));
    EXPECT_TRUE(mLog.HasError(QStringLiteral("Unhandled eControlType")));
    EXPECT_TRUE(odd.IsControlConnected());
    ASSERT_TRUE(PumpUntilLinked());
    Set(*mKnob, VALUE, 42);
    EXPECT_EQ(mDriverB->Value(VALUE), 0);
    manager.SetNULL();
    EXPECT_EQ(manager.GetCurrentWidget(), nullptr);
    EXPECT_TRUE(odd.IsControlConnected());
    manager.WidgetDriverDeleted(&odd);
}

} // namespace
