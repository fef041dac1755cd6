// A change made on the unit by another program while the Channels page is open in the real
// main window. The window runs its offline ZRX-64, whose unit listens on 127.0.0.1 as a unit
// on the network does; the unit_client helper connects to it there over TCP, finds the
// unit's "Mixer" by name and mutes an input and moves its fader. The unit takes both, and
// the open page's row of that input shows them.
#include "E2EOtherClient.h"
#include "UnitPeer.h"

#include "SystemManager/MixerPages/InputChannelBackend.h"
#include "TWNet/Core/Syscall.h"
#include "TWNet/Core/SystemBuilder.h"
#include "TWNet/QT/NetworkConnection.h"

#include <memory>

namespace test_e2e_other_client {

namespace
{

constexpr int INPUT = 2;   // input 3
constexpr UWORD INPUT_FADER = UWORD(0x7000 + INPUT);
constexpr UWORD INPUT_MUTE = UWORD(0x7080 + INPUT);

using E2EOtherClient = cE2EOtherClient;

TEST_F(E2EOtherClient, AnInputMutedAndMovedByAnotherProgramShowsOnTheOpenChannelsPage)
{
    ASSERT_TRUE(OpenChannelsPage());
    ASSERT_TRUE(WaitShown(QStringLiteral("inputsForm")));
    cInputChannelBackend* input = SM().inputChannelBackend(INPUT);
    ASSERT_NE(input, nullptr);
    QQuickItem* row = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (row = Item(QStringLiteral("inputRow%1").arg(INPUT))) && row->property("linked").toBool(); }, 30000));
    cParamHub* mixer = Mirror("Mixer", 33504);
    cParamHubBoolDriver* unitMute = mixer->BoolDriverForParam(INPUT_MUTE);
    cParamHubCCDriver* unitFader = mixer->CCDriverForParam(INPUT_FADER, 0, 65535, false, false);
    ASSERT_TRUE(WaitFor([] { return !gSystemBuilder->IsBusy(); }, 60000));
    ASSERT_TRUE(WaitFor([&] { return unitFader->networkValue() == input->faderDriver()->networkValue(); }));
    ASSERT_FALSE(unitMute->value());
    QQuickItem* lamp = In(row, QStringLiteral("muteLamp"));
    QQuickItem* faderText = In(row, QStringLiteral("faderText"));
    ASSERT_NE(lamp, nullptr);
    ASSERT_NE(faderText, nullptr);
    QColor const unmuted = lamp->property("color").value<QColor>();
    UWORD const minus10 = UWORD(32768 - 10 * 256);
    ASSERT_NE(input->faderDriver()->networkValue(), minus10);

    // The other program connects to the unit over loopback: a connection of the unit's.
    int const connections = cNetworkConnection::Instance()->GetNumberOfConnections();
    ASSERT_TRUE(StartClient()) << ClientLines().toStdString();
    ASSERT_TRUE(ClientSets(QStringLiteral("set 0x%1 byte 1 Mixer").arg(INPUT_MUTE, 0, 16)))
        << mClient->Lines().join('\n').toStdString();
    EXPECT_EQ(cNetworkConnection::Instance()->GetNumberOfConnections(), connections + 1);

    // The mute: on the unit, and lit in the row.
    EXPECT_TRUE(WaitFor([&] { return unitMute->value(); }, 30000));
    EXPECT_TRUE(WaitFor([&] { return input->muteSwitchDriver()->value(); }, 30000));
    EXPECT_TRUE(WaitFor([&] { return lamp->property("color").value<QColor>() == QColor("#b80000"); }, 30000))
        << lamp->property("color").value<QColor>().name().toStdString();
    EXPECT_NE(lamp->property("color").value<QColor>(), unmuted);

    // The fader to -10 dB: on the unit, and under the row's fader.
    ASSERT_TRUE(ClientSets(QStringLiteral("set 0x%1 word %2 Mixer").arg(INPUT_FADER, 0, 16).arg(minus10)))
        << mClient->Lines().join('\n').toStdString();
    EXPECT_TRUE(WaitFor([&] { return unitFader->networkValue() == minus10; }, 30000)) << unitFader->networkValue();
    EXPECT_TRUE(WaitFor([&] { return input->faderDriver()->networkValue() == minus10; }, 30000));
    EXPECT_TRUE(WaitFor([&] { return faderText->property("text").toString() == QStringLiteral("-10.0"); }))
        << faderText->property("text").toString().toStdString();
    Screenshot(QStringLiteral("channels_inputs_changed_by_other_client"));
    EXPECT_TRUE(mWarnings.isEmpty()) << mWarnings.join('\n').toStdString();
}

} // namespace

}  // namespace test_e2e_other_client
