/*
 * Mirrors the state of the unit's playback manager for the audio page and carries the page's
 * wishes back to it. Reports enter through EntrypointMessage, which checks their length and passes
 * the decoded values by queued signal to the Internal...Slot methods, and these update the models
 * and notify QML. Requests leave in two ways: as informs over the links made by CreateAssignments,
 * or as messages addressed to the handle that FoundObject stored. Uploads go through one sender
 * that is replaced after a failure, downloads through a downloader that exists only while it runs.
 * What both threads touch is guarded by the message-poll lock, and mRetired stops further sending
 * once the object is on its way out.
 */
#include "SystemManager/ScenePages/AudioPlaybackBackend.h"

#include "SystemManager/ScenePages/AudioTrackFile.h"
#include "SystemManager/ScenePages/ConfigAudioDownloader.h"
#include "SystemManager/SystemManager.h"
#include "TWNet/Core/Syscall.h"
#include "TWNet/Core/SystemBuilder.h"
#include "TWNet/Core/Trace.h"
#include "TWNet/QT/TWNetFileSender.h"

#include <QFileInfo>
#include <initializer_list>

namespace
{
constexpr UWORD TRACK_LIST = cPlaybackManager::METHOD_TRACK_LIST;
constexpr UWORD SPLIT_MONO = cPlaybackManager::METHOD_SPLIT_MONO;
constexpr UWORD SLOT_STATE = cPlaybackManager::METHOD_PLAYBACK_STATE;
constexpr UWORD DISK_USAGE = cPlaybackManager::METHOD_DISK_USAGE;
constexpr UWORD PLAY_REQUEST = cPlaybackManager::METHOD_PLAY_REQUEST;
constexpr UWORD SLOT_STATE_REQUEST = cPlaybackManager::METHOD_CHANGE_PLAYBACK_STATE;
// Stands in the connection, destination and source of an inform, whose receivers come from the
// links and not from an address.
constexpr UWORD NO_ONE = 0xFFFF;
// A slot report holds the slot in byte 0, the channel in byte 3 and the state in byte 4, then the
// zero-terminated track name from byte 5; bytes 1 and 2 are not read here.
constexpr int SLOT_STATE_NAME_OFFSET = 5;
// Two signed four-byte numbers: kB used at offset 0, kB free at offset 4.
constexpr int DISK_USAGE_LENGTH = 8;

QString const TRACK_DELETED = QStringLiteral("<Track deleted>");

// A range test, so it relies on Playing being the lowest state and Idle the highest.
bool ValidState(int state) { return state >= cPlayback::Playing && state <= cPlayback::Idle; }

// The bytes of a message, in order.
QByteArray Bytes(std::initializer_list<int> values)
{
    // Only the low eight bits of each value are kept, so a caller splits a 16-bit id by passing id
    // >> 8 and then id: 300 becomes the bytes 1 and 44.
    QByteArray bytes;
    for (int v : values)
        bytes.append(char(v & 0xFF));
    return bytes;
}
} // namespace

// ---- the items

void cPlayingTrack::playPause()
{
    // Only asks for the change; mState moves when the unit reports the new state through
    // setPlayState. An idle slot has nothing to pause or resume, so nothing is sent.
    if (mState == cPlayback::Playing)
        emit requestStateChange(mSlot, cPlayback::Paused);
    else if (mState == cPlayback::Paused)
        emit requestStateChange(mSlot, cPlayback::Playing);
}

void cPlayingTrack::stop()
{
    if (mState != cPlayback::Idle)
        emit requestStateChange(mSlot, cPlayback::Idle);
}

void cPlayingTrack::setName(QString Name)
{
    if (Name == mName)
        return;
    mName = std::move(Name);
    emit nameChanged(mName);
}

void cPlayingTrack::setPlayState(int State)
{
    // A state outside the enumeration is dropped here, before the cast, and the slot keeps its
    // previous state.
    if (!ValidState(State) || State == mState)
        return;
    mState = cPlayback::ePlaybackState(State);
    emit playStateChanged();
}

void cPlayingTrack::setChannel(int Channel)
{
    // Only the two mono channels are accepted; a report with another value leaves the previous
    // channel standing.
    if ((Channel != cPlayback::Mono1 && Channel != cPlayback::Mono2) || Channel == mChannel)
        return;
    mChannel = cPlayback::eChannel(Channel);
    emit channelChanged();
}

cTrackNameBackend::cTrackNameBackend(cAudioPlaybackBackend& backend) : QObject(&backend), mBackend(backend) {}

QString cTrackNameBackend::labelForUniqueIndex(int index) const
{
    if (index == 0)
        return QStringLiteral("No track chosen");
    // The test is for a null text, not an empty one: TrackName returns null only when the id is
    // not stored, so a stored track without a name is not labelled as deleted.
    QString const name = mBackend.TrackName(index);
    // The name goes in last, so a "%1" or "%2" inside a track name is shown as it is and not taken
    // for a place marker.
    return QStringLiteral("%1: %2").arg(index).arg(name.isNull() ? TRACK_DELETED : name);
}

QString cTrackNameBackend::titleForUniqueIndex(int index) const
{
    QString const name = mBackend.TrackName(index);
    return name.isNull() ? TRACK_DELETED : name;
}

// ---- the backend

cAudioPlaybackBackend::cAudioPlaybackBackend(cSystemManager& systemManager)
    : cQObjectCppOwned(&systemManager), cSeekObject(NAME, cPlaybackManager::NUMBER_OF_PARAMETERS, false, 0),
      mSystemManager(systemManager), mTrackList(new QQmlObjectListModel<cAudioPlaybackTrack>(this)),
      mCurrentlyPlaying(new QQmlObjectListModel<cPlayingTrack>(this)),
      mSupportsSplitMono(systemManager.unitNumberOfPlaybackSlots() > 1),
      mSupportsFLAC(systemManager.connectedUnitType() == nZRXUnitType::ZRX_64_BRINDLET)
{
    setObjectName(QString::fromLatin1(NAME));
    // The track map crosses threads in a queued signal, and Qt can only copy an argument into the
    // event queue when its type is registered under the name used in the signal.
    qRegisterMetaType<QMap<UWORD, QString>>("QMap<UWORD,QString>");
    // Must be set before ConnectToRemote and CreateAssignments, which both address the unit by
    // this path.
    mUnitPath = QByteArray(systemManager.ConnectedUnitPath(UNIT_OBJECT_NAME));
    ConnectToRemote();
    // Slot numbers travel as one byte, and cPlayingTrack is given a UBYTE, so no slot above 255 is
    // created.
    for (int slot = 0; slot < systemManager.unitNumberOfPlaybackSlots() && slot <= 0xFF; ++slot) {
        auto* playing = new cPlayingTrack(UBYTE(slot));
        connect(playing, &cPlayingTrack::requestStateChange, this, &cAudioPlaybackBackend::requestStateChange);
        mCurrentlyPlaying->append(playing);
    }
    // These four connections carry the reports from the message-poll thread to this object's
    // thread. They are made before CreateAssignments sets up the links, as a report emitted with
    // no connection in place would be lost.
    connect(this, &cAudioPlaybackBackend::InternalSlotPlaybackStateChangedSignal, this,
            &cAudioPlaybackBackend::InternalSlotPlaybackStateChangedSlot, Qt::QueuedConnection);
    connect(this, &cAudioPlaybackBackend::InternalDiskUsageChangedSignal, this,
            &cAudioPlaybackBackend::InternalDiskUsageChangedSlot, Qt::QueuedConnection);
    connect(this, &cAudioPlaybackBackend::InternalSplitMonoChangedSignal, this,
            &cAudioPlaybackBackend::InternalSplitMonoChangedSlot, Qt::QueuedConnection);
    connect(this, &cAudioPlaybackBackend::InternalTrackListChangedSignal, this,
            &cAudioPlaybackBackend::InternalTrackListChangedSlot, Qt::QueuedConnection);
    CreateAssignments();
    mTrackNames = new cTrackNameBackend(*this);
}

cAudioPlaybackBackend::~cAudioPlaybackBackend()
{
    // The lock keeps the message-poll thread out while the sender, the downloader and the
    // registration go. After UnregisterAndDeleteLater the pointers are null and the object is
    // unregistered, so these steps then do nothing.
    cSyscallMessagesPollLocker lock;
    RetireSender();
    delete mDownloader;
    mDownloader = nullptr;
    if (IsRegistered())
        Unregister();
}

void cAudioPlaybackBackend::ConnectToRemote()
{
    cSyscallMessagesPollLocker lock;
    // Does nothing while a sender is in place, so repeated calls are harmless and SenderErrorSlot
    // has to retire the old sender before it calls this.
    if (mRetired || mSender)
        return;
    SeekObject(mUnitPath.constData());
    // The body method given here is only the starting value; UploadFilesToUnit sets the header and
    // body pair before each batch.
    mSender = new cTWNetFileSender(UPLOADER_NAME, mUnitPath.constData(), cPlaybackManager::METHOD_UPLOAD_BODY);
    // The sender's signals come from either thread; the slots run on the GUI thread.
    connect(mSender, &cTWNetFileSenderBase::filesRemainingChanged, this, &cAudioPlaybackBackend::filesRemainingChanged);
    connect(mSender, &cTWNetFileSenderBase::fileProgressChanged, this, &cAudioPlaybackBackend::fileProgressChanged);
    connect(mSender, &cTWNetFileSenderBase::filesRemainingChanged, this,
            &cAudioPlaybackBackend::SenderStateChangedSlot);
    connect(mSender, &cTWNetFileSenderBase::fileProgressChanged, this, &cAudioPlaybackBackend::SenderStateChangedSlot);
    connect(mSender, &cTWNetFileSenderBase::Finished, this, &cAudioPlaybackBackend::SenderStateChangedSlot);
    // Queued because SenderErrorSlot retires this very sender, which must not happen in the middle
    // of the sender's own emission.
    connect(mSender, &cTWNetFileSenderBase::errorEncountered, this, &cAudioPlaybackBackend::SenderErrorSlot,
            Qt::QueuedConnection);
    // Set once and not cleared when a sender is replaced, so the signal goes out a single time. It
    // says that the search and the sender have been set up; the unit's answer is recorded
    // separately by FoundObject.
    if (!mConnectedToRemote) {
        mConnectedToRemote = true;
        emit connectedToRemoteChanged();
    }
}

void cAudioPlaybackBackend::RetireSender()
{
    if (!mSender)
        return;
    // Disconnected before the cancel, so that signals raised by cancelling do not come back to
    // this object as a fresh error or a progress change.
    disconnect(mSender, nullptr, this, nullptr);
    mSender->CancelSend();
    mSender->UnregisterAndDeleteLater();
    mSender = nullptr;
}

void cAudioPlaybackBackend::CreateAssignments()
{
    if (!gSystemBuilder)
        return;
    // Each row links a parameter to the same number on the other side. Reports run from the unit
    // to this object and are synced; the two requests run the other way without sync, so that an
    // old play request is not treated as a state to bring up to date. Split mono is bidirectional
    // because setSplitMono informs over the same link that brings the unit's value.
    char const* unit = mUnitPath.constData();
    struct sLink {
        bool fromUnit;
        UWORD parameter;
        bool sync;
        bool bidirect;
    } const links[] = {
        {true, TRACK_LIST, true, false},  {true, SLOT_STATE, true, false},     {true, SPLIT_MONO, true, true},
        {true, DISK_USAGE, true, true},   {false, PLAY_REQUEST, false, false}, {false, SLOT_STATE_REQUEST, false, false},
    };
    cSyscallMessagesPollLocker lock;
    for (sLink const& l : links) {
        // The direction is given by which end is named first: the unit for reports, this object
        // for requests.
        sParameterLinkingCommand const command = l.fromUnit
                                                     ? sParameterLinkingCommand(unit, l.parameter, NAME, l.parameter, l.sync)
                                                     : sParameterLinkingCommand(NAME, l.parameter, unit, l.parameter, l.sync);
        gSystemBuilder->AddLinkCommandToList(command, l.bidirect);
    }
}

void cAudioPlaybackBackend::UnregisterAndDeleteLater()
{
    {
        // The lock covers the teardown only and is released before deleteLater. mRetired is set
        // first, because the object lives on until the event loop deletes it, and in that time
        // ConnectToRemote, Inform, SendToPlaybackManager and SenderErrorSlot must find it closed.
        cSyscallMessagesPollLocker lock;
        mRetired = true;
        RetireSender();
        delete mDownloader;
        mDownloader = nullptr;
        if (IsRegistered())
            Unregister();
    }
    deleteLater();
}

// ---- from the unit

void cAudioPlaybackBackend::FoundObject(char const*, UWORD connectionId, UWORD handle)
{
    // SendToPlaybackManager addresses its commands with this pair, and DownloadAllAudio hands it
    // to the downloader; until it is known, direct commands are refused.
    mPlaybackConnectionId = connectionId;
    mPlaybackHandle = handle;
}

void cAudioPlaybackBackend::EntrypointMessage(cTWNetMessage& message)
{
    switch (message.mMethod) {
    case TRACK_LIST: {
        if (!message.HasBytes(0, 2)) {
            TRACE_ERR("Track list of %d bytes refused: no count", message.GetLength());
            return;
        }
        int const count = message.GetDataBufferUWORD(0);
        // The map orders the tracks by id whatever order the unit sent them in, and of two entries
        // with the same id the later one wins.
        QMap<UWORD, QString> tracks;
        int offset = 2;
        for (int i = 0; i < count; ++i) {
            // Both checks come before any read of the entry: two bytes for the id, then a name
            // that ends within the message. One bad entry refuses the whole report, so the list
            // shown before stays and is never half replaced.
            if (!message.HasBytes(offset, 2) || !message.IsStringTerminated(offset + 2)) {
                TRACE_ERR("Track list refused: track %d of %d is cut short (%d bytes)", i + 1, count,
                          message.GetLength());
                return;
            }
            UWORD const id = message.GetDataBufferUWORD(offset);
            char const* name = message.GetDataBufferString(offset + 2);
            int const length = int(qstrlen(name));
            tracks.insert(id, QString::fromLatin1(name, length));
            // Steps over the id, the name and its terminating zero. With a first name of four
            // letters the id is at 2, the name at 4 and the next entry at 2 + 2 + 4 + 1 = 9.
            offset += 2 + length + 1;
        }
        emit InternalTrackListChangedSignal(tracks);
        return;
    }
    case SPLIT_MONO:
        if (!message.HasBytes(0, 1)) {
            TRACE_ERR("Split mono report of %d bytes refused", message.GetLength());
            return;
        }
        emit InternalSplitMonoChangedSignal(message.GetDataBufferUBYTE(0) != 0);
        return;
    case SLOT_STATE: {
        if (!message.HasBytes(0, SLOT_STATE_NAME_OFFSET) || !message.IsStringTerminated(SLOT_STATE_NAME_OFFSET)) {
            TRACE_ERR("Playback slot report of %d bytes refused: cut short", message.GetLength());
            return;
        }
        // The name is copied into a QString here because the slot runs later on another thread,
        // when the message buffer can no longer be counted on.
        emit InternalSlotPlaybackStateChangedSignal(message.GetDataBufferUBYTE(0), message.GetDataBufferUBYTE(3),
                                                    message.GetDataBufferUBYTE(4),
                                                    QString::fromLatin1(message.GetDataBufferString(SLOT_STATE_NAME_OFFSET)));
        return;
    }
    case DISK_USAGE:
        if (!message.HasBytes(0, DISK_USAGE_LENGTH)) {
            TRACE_ERR("Disk usage report of %d bytes refused", message.GetLength());
            return;
        }
        emit InternalDiskUsageChangedSignal(int(message.GetDataBufferSLONG(0)), int(message.GetDataBufferSLONG(4)));
        return;
    default: cSeekObject::EntrypointMessage(message);
    }
}

void cAudioPlaybackBackend::InternalTrackListChangedSlot(QMap<UWORD, QString> Tracks)
{
    QList<cAudioPlaybackTrack*> items;
    for (auto it = Tracks.constBegin(); it != Tracks.constEnd(); ++it)
        items.append(new cAudioPlaybackTrack(it.value(), it.key()));
    // Each report replaces the whole list, so a track missing from it disappears and rows may
    // shift; code that has to remember a track should keep its unique index, not its position.
    mTrackList->clear();
    mTrackList->append(items);
    emit trackListStringsChanged();
    emit trackNamesChanged();
}

void cAudioPlaybackBackend::InternalSplitMonoChangedSlot(bool SplitMono)
{
    // Also absorbs the unit's report of a value that setSplitMono has already stored, so that QML
    // is not notified twice.
    if (SplitMono == mSplitMono)
        return;
    mSplitMono = SplitMono;
    emit splitMonoChanged();
}

void cAudioPlaybackBackend::InternalSlotPlaybackStateChangedSlot(int Slot, int Channel, int NewState,
                                                                 QString TrackName)
{
    cPlayingTrack* playing = nullptr;
    // Matched by slot number and not by position in the model; a report for a slot that was not
    // created is ignored.
    for (cPlayingTrack* p : mCurrentlyPlaying->toList())
        if (p && p->slotNumber() == Slot)
            playing = p;
    if (!playing)
        return;
    playing->setName(TrackName);
    playing->setPlayState(NewState);
    playing->setChannel(Channel);
    // Sent for every accepted report, even if the count stays the same; it is the notification for
    // both the count and the maximum property.
    emit currentlyPlayingCountChanged();
}

// The report gives used before free, while SetUnitSpace takes free first.
void cAudioPlaybackBackend::InternalDiskUsageChangedSlot(int KBUsed, int KBFree) { SetUnitSpace(KBFree, KBUsed); }

void cAudioPlaybackBackend::SetUnitSpace(int freeKB, int usedKB)
{
    // Both comparisons are made before either value is stored, and both values are stored before
    // either signal, so a handler that reads used and free together sees a matching pair.
    bool const usedChanged = usedKB != mKBUsed;
    bool const freeChanged = freeKB != mKBFree;
    mKBUsed = usedKB;
    mKBFree = freeKB;
    if (usedChanged)
        emit kBytesUsedChanged();
    if (freeChanged)
        emit kBytesFreeChanged();
}

// ---- what QML reads

QStringList cAudioPlaybackBackend::trackListStrings() const
{
    QStringList names;
    for (cAudioPlaybackTrack const* t : mTrackList->toList())
        names << t->name();
    return names;
}

QStringList cAudioPlaybackBackend::trackListStringsWithID() const
{
    QStringList names;
    for (cAudioPlaybackTrack const* t : mTrackList->toList())
        names << QStringLiteral("%1: %2").arg(t->uniqueIndex()).arg(t->name());
    return names;
}

QString cAudioPlaybackBackend::DiskUsageText(qint64 kBytes)
{
    // The unit changes at 700 and not at 1024, so the smallest amounts in the larger unit still
    // read well: 699 gives "699kB", 700 gives "0.7MB", and 700 * 1024 gives "0.7GB".
    if (kBytes < 700)
        return QStringLiteral("%1kB").arg(kBytes);
    if (kBytes < 700 * 1024)
        return QStringLiteral("%1MB").arg(double(kBytes) / 1024, 0, 'f', 1);
    return QStringLiteral("%1GB").arg(double(kBytes) / (1024 * 1024), 0, 'f', 1);
}

QString cAudioPlaybackBackend::TrackName(int uniqueIndex) const
{
    // A null name in the list is turned into an empty one, which keeps a null result free to mean
    // that no track has this id.
    for (cAudioPlaybackTrack const* t : mTrackList->toList())
        if (t->uniqueIndex() == uniqueIndex)
            return t->name().isNull() ? QStringLiteral("") : t->name();
    return QString();
}

int cAudioPlaybackBackend::positionForUniqueIndex(int uniqueIndex) const
{
    QList<cAudioPlaybackTrack*> const& tracks = mTrackList->toList();
    for (int i = 0; i < tracks.size(); ++i)
        if (tracks.at(i)->uniqueIndex() == uniqueIndex)
            return i;
    return -1;
}

int cAudioPlaybackBackend::currentlyPlayingCount() const
{
    // A paused slot counts as busy, since only Idle is left out.
    int busy = 0;
    for (cPlayingTrack const* p : mCurrentlyPlaying->toList())
        if (p->playState() != cPlayback::Idle)
            ++busy;
    return busy;
}

bool cAudioPlaybackBackend::currentlyPlayingMaximum() const
{
    // With no slots at all this is true (0 >= 0), so the page then sees no room to play.
    return currentlyPlayingCount() >= mCurrentlyPlaying->count();
}

// The sender guards these with its own mutex, which it lets go between messages; the
// message-poll lock would be held for the whole of an upload to the offline unit, whose
// answers are dispatched in one go. The sender is only replaced on this thread.
float cAudioPlaybackBackend::fileProgress() { return mSender ? mSender->fileProgress() : 0.0f; }

int cAudioPlaybackBackend::filesRemaining() { return mSender ? mSender->filesRemaining() : 0; }

bool cAudioPlaybackBackend::uploadingFiles() { return mSender && mSender->uploadingFiles(); }

void cAudioPlaybackBackend::SenderStateChangedSlot()
{
    // Runs on every progress and file count signal as well as on Finished; mUploading holds the
    // last known answer, so QML hears only of the start and the end of uploading.
    bool const uploading = uploadingFiles();
    if (uploading == mUploading)
        return;
    mUploading = uploading;
    emit uploadingFilesChanged();
}

// A sender that failed or was cancelled sends nothing more: the user is told, and a fresh
// one takes its place for the next upload.
void cAudioPlaybackBackend::SenderErrorSlot()
{
    {
        cSyscallMessagesPollLocker lock;
        // An error call already queued is still delivered after RetireSender has disconnected. If
        // one sender raises two errors, the second call finds the healthy replacement, which is
        // neither in error nor cancelled, and leaves it alone.
        if (mRetired || !mSender || !(mSender->IsInError() || mSender->IsCancelled()))
            return;
        // The count has to be read before the sender is retired, as the new one starts with its
        // own.
        TRACE_ERR("Track upload to the unit failed; %d further files not sent", int(mSender->filesRemaining()));
        // ConnectToRemote takes the same lock again, so this relies on the lock being recursive.
        RetireSender();
        ConnectToRemote();
    }
    // The values now come from the new sender, so QML is told to read them again. The dialog
    // follows only after the lock is released, so that message handling does not wait on it.
    emit filesRemainingChanged();
    emit fileProgressChanged();
    SenderStateChangedSlot();
    mSystemManager.showMainDialog(QString::fromLatin1(UPLOAD_FAILED_TEXT));
}

// ---- to the unit

void cAudioPlaybackBackend::FillOutgoing(UWORD method, QByteArray const& data, UWORD connectionId, UWORD destination,
                                         UWORD source)
{
    // The length is set before the buffer is filled. It is a 16-bit number, far above the three
    // bytes of the longest payload built here.
    mOutgoing.SetLength(UWORD(data.size()));
    if (!data.isEmpty())
        memcpy(mOutgoing.GetDataBuffer(), data.constData(), size_t(data.size()));
    mOutgoing.mConnectionId = connectionId;
    mOutgoing.mDestination = destination;
    mOutgoing.mSource = source;
    mOutgoing.mMethod = method;
}

void cAudioPlaybackBackend::Inform(UWORD method, QByteArray const& data)
{
    cSyscallMessagesPollLocker lock;
    // Dropped without a trace: once retired or unregistered, this object has no links to inform
    // over.
    if (mRetired || !IsRegistered())
        return;
    FillOutgoing(method, data, NO_ONE, NO_ONE, NO_ONE);
    InformOtherObjects(mOutgoing);
}

void cAudioPlaybackBackend::SendToPlaybackManager(UWORD method, QByteArray const& data)
{
    cSyscallMessagesPollLocker lock;
    if (mRetired || mPlaybackHandle == INVALID_HANDLE) {
        TRACE_ERR("The unit's \"%s\" has not been found; request %u not sent", UNIT_OBJECT_NAME, unsigned(method));
        return;
    }
    // Carries this object's own handle as the source, unlike an inform, because the message goes
    // to one known receiver.
    FillOutgoing(method, data, mPlaybackConnectionId, mPlaybackHandle, GetHandle());
    SyscallSendMessage(mOutgoing);
}

void cAudioPlaybackBackend::startPlayingTrack(int Channel, int TrackNumber)
{
    // Id 0 means that no track is chosen, as in labelForUniqueIndex, so playable ids start at 1.
    if (TrackNumber <= 0 || TrackNumber > cPlaybackManager::LAST_TRACK_ID) {
        TRACE_ERR("No track %d to play", TrackNumber);
        return;
    }
    // One byte of channel and two of track id, high byte first: track 300 on Mono2 is sent as
    // Mono2, 1, 44. Any channel other than Mono2 is sent as Mono1.
    Inform(PLAY_REQUEST, Bytes({Channel == cPlayback::Mono2 ? cPlayback::Mono2 : cPlayback::Mono1, TrackNumber >> 8,
                                TrackNumber}));
}

void cAudioPlaybackBackend::requestStateChange(int slot, int state)
{
    if (slot < 0 || slot > 0xFF || !ValidState(state))
        return;
    // The slot's displayed state is not touched here; it follows when the unit reports the change.
    Inform(SLOT_STATE_REQUEST, Bytes({slot, state}));
}

void cAudioPlaybackBackend::setSplitMono(bool value)
{
    if (value == mSplitMono)
        return;
    Inform(SPLIT_MONO, QByteArray(1, value ? '\1' : '\0'));
    // Stored at once without waiting for the unit, so a QML switch bound to the property does not
    // jump back in the meantime.
    mSplitMono = value;
    emit splitMonoChanged();
}

void cAudioPlaybackBackend::deleteTrack(int TrackNumber)
{
    // The id is sent as two bytes, so anything outside 0 to 0xFFFF would be cut down to the id of
    // a different track.
    if (TrackNumber < 0 || TrackNumber > 0xFFFF)
        return;
    SendToPlaybackManager(cPlaybackManager::METHOD_DELETE_TRACK, Bytes({TrackNumber >> 8, TrackNumber}));
}

void cAudioPlaybackBackend::deleteAllTracks() { SendToPlaybackManager(cPlaybackManager::METHOD_DELETE_ALL_TRACKS, {}); }

// ---- uploads

qint64 cAudioPlaybackBackend::GetTotalKBytes(QStringList const& paths)
{
    // Bytes are summed before rounding, so two files of 100 bytes need 1 kB, not 2, and a total of
    // 1025 bytes needs 2 kB. QFileInfo gives size 0 for a file that does not exist.
    qint64 bytes = 0;
    for (QString const& path : paths)
        bytes += QFileInfo(path).size();
    return (bytes + 1023) / 1024;
}

void cAudioPlaybackBackend::uploadFiles(QList<QUrl> Urls)
{
    QStringList paths;
    for (QUrl const& url : Urls) {
        // toLocalFile gives an empty text for a URL without the file scheme, so a plain path
        // passed as a URL is taken from its text instead.
        QString const path = url.isLocalFile() ? url.toLocalFile() : url.toString();
        // The first missing file ends the call before anything is queued, so a selection is
        // uploaded whole or not at all.
        if (!QFileInfo(path).isFile()) {
            TRACE_ERR("Track file not found: %s", path.toLocal8Bit().constData());
            mSystemManager.showMainDialog(QStringLiteral("Unable to upload %1: the file was not found").arg(path));
            return;
        }
        paths << path;
    }
    // The unit takes any file as a track; one it cannot play goes no further than here.
    QStringList refused;
    // Every file is checked before the dialog is shown, so the user gets all the reasons at once;
    // a single refusal still holds back the whole selection.
    for (QString const& path : qAsConst(paths)) {
        QString const why = nAudioTrackFile::WhyUnplayable(path, mSupportsFLAC);
        if (why.isEmpty())
            continue;
        TRACE_ERR("Track file %s not uploaded: %s", path.toLocal8Bit().constData(), why.toLocal8Bit().constData());
        refused << QStringLiteral("Unable to upload %1: %2").arg(QFileInfo(path).fileName(), why);
    }
    if (!refused.isEmpty()) {
        mSystemManager.showMainDialog(refused.join('\n'));
        return;
    }
    UploadFilesToUnit(paths, false, false);
}

bool cAudioPlaybackBackend::UploadFilesToUnit(QStringList paths, bool restore, bool countUsedAsFree)
{
    QStringList queued;
    {
        // Held while the sender is set up and its queue is read, and let go before the file sizes
        // are looked up on disk.
        cSyscallMessagesPollLocker lock;
        if (!mSender) {
            TRACE_ERR("Could not upload file");
            return false;
        }
        if (restore)
            mSender->SetDualFileTransferParameter(cPlaybackManager::METHOD_RESTORE_HEADER,
                                                  cPlaybackManager::METHOD_RESTORE_BODY);
        else
            mSender->SetDualFileTransferParameter(cPlaybackManager::METHOD_UPLOAD_HEADER,
                                                  cPlaybackManager::METHOD_UPLOAD_BODY);
        // Files still waiting on the sender will take space that the unit's last report cannot
        // include, so their size is added to that of the new ones.
        queued = mSender->FilePathsRemaining();
    }
    qint64 needed = GetTotalKBytes(paths);
    if (!queued.isEmpty())
        needed += GetTotalKBytes(queued);
    // Added in 64 bits so that the sum of two int values cannot overflow. With 1000 kB free and
    // 500 kB used, 1500 kB are available when countUsedAsFree is set, otherwise 1000.
    qint64 const available = qint64(mKBFree) + (countUsedAsFree ? mKBUsed : 0);
    if (needed > available) {
        if (restore)
            TRACE_ERR("Unable to restore config audio, needed %d kB but only %d available (Free: %d Used: %d)",
                      int(needed), int(available), mKBFree, mKBUsed);
        else
            emit notEnoughSpace();
        return false;
    }
    if (paths.isEmpty())
        return true;
    // Called without the lock; the pointer still holds because the sender is replaced only on this
    // thread.
    mSender->SendFiles(paths);
    return true;
}

// ---- downloads

void cAudioPlaybackBackend::DownloadAllAudio(QString folder)
{
    if (mDownloader)
        return;
    QList<int> ids;
    // The ids are taken once at the start, so a track that arrives during the download is not part
    // of it.
    for (cAudioPlaybackTrack const* t : mTrackList->toList())
        ids << t->uniqueIndex();
    {
        cSyscallMessagesPollLocker lock;
        mDownloader = new cConfigAudioDownloader(DOWNLOADER_NAME, mPlaybackConnectionId, mPlaybackHandle, folder, ids);
    }
    // Queued because the completed slot deletes the downloader, which must not happen inside its
    // own emission. Both connections are made before BeginDownload so that no signal is missed.
    connect(mDownloader, &cConfigAudioDownloader::completed, this, &cAudioPlaybackBackend::downloadAllAudioCompletedSlot,
            Qt::QueuedConnection);
    connect(mDownloader, &cConfigAudioDownloader::progressChanged, this,
            &cAudioPlaybackBackend::downloadAllAudioProgressChanged, Qt::QueuedConnection);
    if (mPlaybackHandle == INVALID_HANDLE)
        TRACE_ERR("The unit's \"%s\" has not been found; the tracks cannot be fetched", UNIT_OBJECT_NAME);
    mDownloader->BeginDownload();
}

void cAudioPlaybackBackend::downloadAllAudioCompletedSlot()
{
    cConfigAudioDownloader* downloader = mDownloader;
    // Cleared before the result is signalled, so a handler may start the next download straight
    // away. The state is read before the delete, and a call with no downloader counts as a
    // failure.
    mDownloader = nullptr;
    bool const ok = downloader && downloader->State() == cConfigAudioDownloader::STATE_COMPLETED;
    delete downloader;
    if (ok)
        emit downloadAllAudioComplete();
    else
        emit downloadAllAudioFailed();
}

// Falls back to DOWNLOAD_NONE as soon as the completed slot has run, so the outcome has to be
// taken from the two signals and not from a later poll.
int cAudioPlaybackBackend::DownloadAllAudioStatus() const { return mDownloader ? mDownloader->State() : DOWNLOAD_NONE; }

int cAudioPlaybackBackend::DownloadAllAudioProgress() const { return mDownloader ? mDownloader->progress() : 0; }
