#pragma once
// The twnet_peer helper program, run as a child process and talked to over its stdin and
// stdout.
#include "TransportHelpers.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <gtest/gtest.h>

class cPeerProcess
{
public:
    explicit cPeerProcess(QStringList const& arguments)
    {
        QObject::connect(&mProcess, &QProcess::readyReadStandardOutput, [this] {
            while (mProcess.canReadLine())
                mLines << QString::fromLocal8Bit(mProcess.readLine()).trimmed();
        });
        mProcess.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        mProcess.start(QString(ZRX_FIXTURES_BIN_DIR) + "/twnet_peer", arguments);
    }
    ~cPeerProcess()
    {
        if (mProcess.state() != QProcess::NotRunning) {
            Command("quit");
            if (!mProcess.waitForFinished(5000)) {
                mProcess.kill();
                mProcess.waitForFinished(2000);
            }
        }
    }
    void Command(QString const& line)
    {
        mProcess.write((line + '\n').toLocal8Bit());
        mProcess.waitForBytesWritten(1000);
    }
    // Waits for an output line that matches; returns it, or an empty string.
    QString WaitForLine(QString const& pattern, int timeoutMs = 5000)
    {
        QRegularExpression const re(pattern);
        QString found;
        WaitUntil(
            [&] {
                for (int i = mSeen; i < mLines.size(); ++i) {
                    if (re.match(mLines[i]).hasMatch()) {
                        found = mLines[i];
                        mSeen = i + 1;
                        return true;
                    }
                }
                return false;
            },
            timeoutMs);
        return found;
    }
    QStringList Lines() const { return mLines; }
    QProcess& Process() { return mProcess; }

private:
    QProcess mProcess;
    QStringList mLines;
    int mSeen = 0;
};
