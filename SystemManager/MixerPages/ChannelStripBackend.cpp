/*
 * Gives a channel strip its name and colour from borrowed hub drivers and passes their changes on
 * as its own signals. Nothing is cached: setters write to the driver, whose valueChanged comes
 * back through the slots and on to the NameOrColourChanged hook. Until BorrowNameAndColour has
 * run, the name is empty and the colour index 0. In a stereo pair the right half takes its
 * numbered name from its partner and passes insert changes to it.
 */
#include "SystemManager/MixerPages/ChannelStripBackend.h"

#include "SystemManager/SystemManager.h"
#include "TWNet/Core/Trace.h"

#include <QQmlEngine>

cChannelStripBackend::cChannelStripBackend(cSystemManager& systemManager, int channel)
    : QObject(&systemManager), mSystemManager(systemManager), mChannel(channel)
{
    QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
}

cChannelStripBackend::~cChannelStripBackend()
{
    // The partner may outlive this strip by a turn of the event loop.
    if (mPartner && mPartner->mPartner == this)
        mPartner->mPartner = nullptr;
}

void cChannelStripBackend::PairWith(cChannelStripBackend* left)
{
    if (!left || left == this)
        return;
    // This does not make the channels stereo; mStereoLHS and mStereoRHS do, so numberedName and
    // NotifyInsertsChanged test those too.
    mPartner = left;
    left->mPartner = this;
}

void cChannelStripBackend::BorrowNameAndColour(cParamHub* hub, UWORD nameBase, UWORD colourBase)
{
    if (!hub) {
        TRACE_ERR("Channel %d: no names and colours hub", mChannel);
        return;
    }
    // A base of 100 and channel 5 give parameter 105. Call this once per strip, as each connect
    // adds another connection.
    mColourDriver = hub->UBYTEDriverForParam(static_cast<UWORD>(colourBase + mChannel));
    mNameDriver = hub->StringDriverForParam(static_cast<UWORD>(nameBase + mChannel));
    if (mColourDriver)
        connect(mColourDriver, &cParamHubUBYTEDriver::valueChanged, this, &cChannelStripBackend::colourChangedSlot);
    if (mNameDriver)
        connect(mNameDriver, &cParamHubStringDriver::valueChanged, this, &cChannelStripBackend::nameChangedSlot);
}

QString cChannelStripBackend::name() const { return mNameDriver ? mNameDriver->value() : QString(); }

void cChannelStripBackend::setName(QString const& name)
{
    // A blank name would leave only the number ("1:") wherever the channel is named.
    if (name.trimmed().isEmpty()) {
        TRACE_ERR("Channel %d: blank name ignored, \"%s\" kept", mChannel + 1, qUtf8Printable(this->name()));
        // The name is unchanged, but the signal makes bound views read it again and drop the blank
        // text.
        emit nameChanged();
        return;
    }
    if (mNameDriver)
        mNameDriver->setValue(name);
}

int cChannelStripBackend::colourIndex() const { return mColourDriver ? mColourDriver->value() : 0; }

void cChannelStripBackend::setColourIndex(int index)
{
    // Checked before the cast, which would turn 256 into 0.
    if (index < 0 || index >= COLOUR_COUNT) {
        TRACE_ERR("Channel %d: colour index %d ignored", mChannel, index);
        return;
    }
    if (mColourDriver)
        mColourDriver->setValue(static_cast<UBYTE>(index));
}

QColor cChannelStripBackend::colour() const { return mSystemManager.colourForIndex(colourIndex()); }

QString cChannelStripBackend::numberedName() const
{
    // A right half names the pair as its left half does (never a right half in turn).
    if (mStereoRHS && mPartner && !mPartner->mStereoRHS)
        return mPartner->numberedName();
    // Channel 4 named Piano gives "5/6: Piano". The name is inserted last, so a "%1" inside it
    // stays as typed.
    if (mStereoLHS)
        return QStringLiteral("%1/%2: %3").arg(mChannel + 1).arg(mChannel + 2).arg(name());
    return QStringLiteral("%1: %2").arg(mChannel + 1).arg(name());
}

void cChannelStripBackend::NotifyInsertsChanged()
{
    // Counted first, so receivers of the signal read the new count.
    ++mInsertChanges;
    emit insertsChanged();
    // The left half of a pair reports its right half's send as well.
    if (mStereoRHS && mPartner && !mPartner->mStereoRHS)
        mPartner->NotifyInsertsChanged();
}

void cChannelStripBackend::colourChangedSlot()
{
    emit colourChanged();
    NameOrColourChanged();
}

void cChannelStripBackend::nameChangedSlot()
{
    emit nameChanged();
    NameOrColourChanged();
}
