#pragma once
// Where the e-mail notification manager hands its mails: the sender's queue. A mail is taken
// on any thread and the call returns at once; sending happens elsewhere (the sender's own
// thread). A queue that is also a QObject with the signal messageResult(bool PassToUI, bool
// Error, QString Result) has its outcomes brought back to the manager, queued, when it is
// attached (cEmailNotificationManager::SetEmailNotificationSender).
#include "UnitFirmware/Core/Services/EmailConnectionProfile.h"

#include <QString>

class cEmailNotificationQueue
{
public:
    virtual ~cEmailNotificationQueue() = default;

    // One plain-text mail without attachments to one receiver. passToUI: the outcome is to be
    // shown to the user (a test mail).
    virtual void QueueEmail(cEmailConnectionProfile const& profile, QByteArray const& receiverAddress,
                            QByteArray const& receiverName, QString const& subject, QString const& body,
                            bool passToUI) = 0;
};
