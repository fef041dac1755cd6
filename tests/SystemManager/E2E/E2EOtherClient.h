#pragma once
// The real main window with another program beside it: the unit_client helper, a second client
// of the window's unit over loopback, as a second copy of the application on another computer
// would be. It is started by the case and quits before the window goes.
#include "E2EMainWindow.h"

#include <memory>

class cE2EOtherClient : public cE2EMainWindow
{
protected:
    void TearDown() override
    {
        if (mClient)
            EXPECT_TRUE(mClient->Quit()) << mClient->Lines().join('\n').toStdString();
        mClient.reset();
        cE2EMainWindow::TearDown();
    }

    // Starts the other program; true once it is ready for commands.
    bool StartClient()
    {
        mClient = std::make_unique<cHelperProcess>(QStringLiteral("unit_client"), QStringList{});
        return !WaitLine(*mClient, QStringLiteral("^READY"), 30000).isEmpty();
    }
    // A command to the other program, and its report that the message has gone to the unit.
    bool ClientSets(QString const& command)
    {
        int const before = mClient->Lines().size();
        mClient->Command(command);
        return WaitFor([&] { return mClient->Lines().size() > before && mClient->Lines().last().startsWith("SET "); },
                       30000);
    }
    QString ClientLines() const { return mClient ? mClient->Lines().join('\n') : QString(); }

    std::unique_ptr<cHelperProcess> mClient;
};
