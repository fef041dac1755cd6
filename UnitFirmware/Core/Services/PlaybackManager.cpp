/*
 * Keeps the unit's audio tracks as files in one folder, tells other objects about them, and passes
 * on what is to be played. The folder is the master: the track table is rebuilt from it, and ids
 * come from the digits that begin each file name. An upload is written under a temporary name and
 * becomes a track only when complete, after which the new list and disk usage are announced. One
 * upload and one download can run at a time. The split-mono byte lives in non-volatile cells,
 * while the scene's track and channel are plain members that travel in the status record.
 */
#include "UnitFirmware/Core/Services/PlaybackManager.h"

#include "Common/FileLocations.h"
#include "Common/Qt/NonVolatileStorageManager.h"
#include "TWNet/Core/Syscall.h"
#include "TWNet/Core/Trace.h"
#include "TWNet/Core/ValueConversions.h"
#include "TWNet/QT/TWNetFileSender.h"
#include "TWNet/QT/TWNetFileTransfer.h"
#include "UnitFirmware/Core/StoredCellWords.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// The first eight characters of a track's file name: five digits and " - ".
constexpr int TRACK_NAME_OFFSET = 8;
constexpr int TRACK_ID_DIGITS = 5;

// QStorageInfo gives -1 for a folder it cannot resolve; RefreshDiskUsage counts that as no space.
qint64 SystemFreeSpace(QString const& folder)
{
    return QStorageInfo(folder).bytesAvailable();
}

bool IsUploadHeader(UWORD method)
{
    return method == cPlaybackManager::METHOD_UPLOAD_HEADER || method == cPlaybackManager::METHOD_RESTORE_HEADER;
}

// Tells whether the file name brings its own track id (restore) or is to be given the next one
// (upload).
bool IsRestore(UWORD method)
{
    return method == cPlaybackManager::METHOD_RESTORE_HEADER || method == cPlaybackManager::METHOD_RESTORE_BODY;
}

} // namespace

cPlaybackManager::cPlaybackManager(cNonVolatileStorageManager& storage)
    : cNetObject("Playback Manager", NUMBER_OF_PARAMETERS, true), mCells(&storage, "Playback Manager"),
      mFreeSpace(SystemFreeSpace)
{
    // Start sentinel, split mono, end sentinel, in the one region where the unit has always
    // kept the split-mono byte, so that the cells of every later object stay where they are.
    // A region whose sentinels are wrong (the old unframed byte, a damaged store) is reset:
    // split mono off.
    UBYTE* const cells = mCells.Take(CELLS_LENGTH);
    mCells.Close();
    // Two bytes of start sentinel, the split-mono byte, two bytes of end sentinel. The pointer
    // goes straight into the stored cells, so each write through it changes the stored setting.
    mSplitMono = cells + 2;
    if (ReadCellWord(cells) != SENTINEL_BEGINNING || ReadCellWord(cells + 3) != SENTINEL_END) {
        *mSplitMono = 0;
        // Written after the value is cleared: if this is cut short, the frame is still wrong and
        // the next start resets the region again.
        WriteCellWord(cells, SENTINEL_BEGINNING);
        WriteCellWord(cells + 3, SENTINEL_END);
    } else if (*mSplitMono > 1) {
        *mSplitMono = 0;
    }

    // The folder must exist before it is read, and the reading also sets the id for the next
    // upload.
    mAudioDirectory = cFileLocations::AudioFileDirectory();
    MakeAudioDirectory();
    RefreshTrackList();
}

cPlaybackManager::~cPlaybackManager()
{
    // Sender and transfer go first, while this object is still registered; an unfinished upload is
    // removed from the folder with its transfer.
    delete mSender;
    mSender = nullptr;
    DropTransfer();
    Unregister();
}

// ---------------------------------------------------------------------------------------
// Tracks

void cPlaybackManager::MakeAudioDirectory()
{
    // Judged by whether the folder exists afterwards, not by the result of mkpath. A failure is
    // only traced; the track list is then empty.
    QDir().mkpath(mAudioDirectory);
    if (!QDir(mAudioDirectory).exists())
        TRACE_ERR("%s does not exist and could not be created",
                  QDir(mAudioDirectory).absolutePath().toLocal8Bit().constData());
}

int cPlaybackManager::TrackIdOfFileName(QString const& fileName)
{
    // Looks at the five digits only, not at the " - " after them. "00012 - Song.mp3" gives 12;
    // "00000 - Song.mp3" gives -1, as ids start at 1. A name starting with "TMP" also gives -1,
    // which keeps a file still being received out of the track list.
    if (fileName.size() < TRACK_ID_DIGITS)
        return -1;
    int id = 0;
    for (int i = 0; i < TRACK_ID_DIGITS; ++i) {
        QChar const c = fileName.at(i);
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return -1;
        id = id * 10 + (c.unicode() - '0');
    }
    return id >= 1 && id <= LAST_TRACK_ID ? id : -1;
}

QString cPlaybackManager::GetFilePath(UWORD track) const
{
    // An empty path is how callers learn that there is no such track.
    auto const it = mTracks.constFind(track);
    return it == mTracks.constEnd() ? QString() : it->path;
}

QString cPlaybackManager::GetTrackName(UWORD track) const
{
    auto const it = mTracks.constFind(track);
    return it == mTracks.constEnd() ? QString() : it->name;
}

void cPlaybackManager::SetTrackFilePath(UWORD track, QString const& path)
{
    // Changes the table only, replacing an entry of the same id; the next RefreshTrackList drops
    // it again unless the folder has such a file.
    mTracks.insert(track, sTrack{track, QFileInfo(path).fileName().mid(TRACK_NAME_OFFSET), path});
}

void cPlaybackManager::RefreshTrackList()
{
    // The table mirrors the folder: a file that has gone since is no longer a track.
    mTracks.clear();
    int largest = 0;
    QDir const folder(mAudioDirectory);
    for (QString const& file : folder.entryList(QDir::Files | QDir::Hidden, QDir::Unsorted)) {
        int const id = TrackIdOfFileName(file);
        if (id < 0)
            continue;
        // Of two files with the same id, the one listed later wins, and the listing is unsorted.
        mTracks.insert(UWORD(id), sTrack{UWORD(id), file.mid(TRACK_NAME_OFFSET), folder.filePath(file)});
        largest = std::max(largest, id);
    }
    // Gaps are not filled: ids 1, 2 and 7 give 8, and an empty folder gives 1. With the last id in
    // use this lies one past the limit, which StartTransfer refuses.
    mNextId = UWORD(largest + 1);
}

void cPlaybackManager::SetFreeSpaceSource(std::function<qint64(QString const&)> source)
{
    // An empty function would throw when called, so it stands for a return to the system's figure.
    mFreeSpace = source ? std::move(source) : std::function<qint64(QString const&)>(SystemFreeSpace);
}

void cPlaybackManager::RefreshDiskUsage()
{
    // Free space is what the disk has beyond the reserve, but no more than the tracks' own quota
    // has left. Disk space rounds down to whole KB and use rounds up, so neither figure promises
    // too much. The use is summed over the track table, which therefore has to be up to date.
    qint64 const available = mFreeSpace(mAudioDirectory);
    qint64 freeKB = available > 0 ? available / 1024 : 0;
    freeKB = freeKB > RESERVED_KB ? freeKB - RESERVED_KB : 0;
    qint64 usedBytes = 0;
    for (sTrack const& track : mTracks)
        usedBytes += std::max<qint64>(0, QFileInfo(track.path).size());
    // Rounded once, over the sum: 2049 bytes in all count as 3 KB.
    qint64 const usedKB = (usedBytes + 1023) / 1024;
    freeKB = std::min(freeKB, std::max<qint64>(0, MAX_TRACKS_KB - usedKB));
    mUsedKB = qint32(std::min<qint64>(usedKB, INT32_MAX));
    mFreeKB = qint32(freeKB);
}

bool cPlaybackManager::PackTrackList(cTWNetMessage& message) const
{
    // The names are converted once and kept, so that the length measured here and the bytes copied
    // below agree.
    QList<QByteArray> names;
    int length = 2;
    for (sTrack const& track : mTracks) {
        names << track.name.toLocal8Bit();
        // Each track takes its id, its name and a NUL; with the count in front, a single track
        // "Song.mp3" makes 2 + 2 + 8 + 1 = 13 bytes.
        length += 2 + names.last().size() + 1;
        if (length > MAX_TRACK_LIST_LENGTH) {
            TRACE_ERR("Message too long: the list of %d tracks is not sent", mTracks.size());
            // The message has not been touched yet; callers send nothing rather than a shortened
            // list.
            return false;
        }
    }
    message.SetLength(UWORD(length));
    message.SetDataBufferUWORD(UWORD(mTracks.size()), 0);
    int offset = 2;
    int i = 0;
    // Walks the unchanged table in the same order as the first loop, so names[i] belongs to this
    // track.
    for (sTrack const& track : mTracks) {
        QByteArray const& name = names[i++];
        message.SetDataBufferUWORD(track.id, offset);
        std::memcpy(message.GetDataBuffer() + offset + 2, name.constData(), size_t(name.size()));
        message.SetDataBufferUBYTE(0, offset + 2 + name.size());
        offset += 2 + name.size() + 1;
    }
    return true;
}

void cPlaybackManager::InformTrackList()
{
    // Reads the folder anew, so callers that changed files need not mend the table themselves. The
    // id for the next upload is renewed even when the list is too long to send.
    RefreshTrackList();
    cTWNetMessage m;
    if (!PackTrackList(m))
        return;
    m.mMethod = METHOD_TRACK_LIST;
    InformEveryone(m);
}

void cPlaybackManager::InformDiskUsage()
{
    // Goes after InformTrackList where files have changed, because the sum is taken over the table
    // that call rebuilds.
    RefreshDiskUsage();
    cTWNetMessage m(8);
    m.SetDataBufferSLONG(mUsedKB, 0);
    m.SetDataBufferSLONG(mFreeKB, 4);
    m.mMethod = METHOD_DISK_USAGE;
    InformEveryone(m);
}

void cPlaybackManager::DeleteAllTracks()
{
    // Comes first, so that no transfer is still writing into the folder being removed.
    DropTransfer();
    QDir folder(mAudioDirectory);
    // Removes the folder itself as well, hence the call to make it again below. Files that could
    // not be deleted reappear as tracks when InformTrackList reads the folder.
    if (folder.exists() && !folder.removeRecursively())
        TRACE_ERR("Failed to delete some of the Audio directory");
    MakeAudioDirectory();
    mTracks.clear();
    InformTrackList();
    InformDiskUsage();
}

void cPlaybackManager::DeleteTrack(cTWNetMessage const& request)
{
    if (!request.HasBytes(0, 2)) {
        TRACE_ERR("Track delete request too short, length = %d", request.GetLength());
        return;
    }
    UWORD const track = request.GetDataBufferUWORD(0);
    QString const path = GetFilePath(track);
    // For an unknown track or a file that cannot be removed nothing has changed, so nothing is
    // announced.
    if (path.isEmpty() || !QFile::remove(path))
        return;
    mTracks.remove(track);
    InformTrackList();
    InformDiskUsage();
}

void cPlaybackManager::SendTrack(cTWNetMessage const& request)
{
    if (!request.HasBytes(0, 2)) {
        TRACE_ERR("Track request too short, length = %d", request.GetLength());
        return;
    }
    // A request during a running download is dropped without an answer. A sender that has finished
    // stays until the next request or the destructor deletes it.
    if (mSender && mSender->uploadingFiles())
        return;
    delete mSender;
    mSender = nullptr;
    QString const path = GetFilePath(request.GetDataBufferUWORD(0));
    if (path.isEmpty()) {
        // An unknown track is answered with a body message that carries no file, so the requester
        // is not left waiting.
        cTWNetMessage none;
        SendTo(request.mConnectionId, request.mSource, METHOD_UPLOAD_BODY, none);
        return;
    }
    mSender = new cTWNetFileSenderWithoutSeek("Playback Manager File Sender", request.mConnectionId, request.mSource,
                                              METHOD_UPLOAD_BODY);
    mSender->SendFiles({path});
}

// ---------------------------------------------------------------------------------------
// Receiving a track

void cPlaybackManager::DropTransfer()
{
    // An unfinished transfer takes its partly written file with it.
    delete mTransfer;
    // May be called with no transfer, as deleting null does nothing. Clears the name and the
    // sender's identity too, so FinishTransfer copies the name beforehand. The timeout count is
    // not touched here.
    mTransfer = nullptr;
    mTransferFileName.clear();
    mTransferConnectionId = INVALID_CONNECTION_ID;
    mTransferSource = INVALID_HANDLE;
}

bool cPlaybackManager::StartTransfer(cTWNetMessage const& message, bool restore)
{
    // The name is read here, before anything is opened: what the transfer writes is the
    // prefix and this name, in the audio folder and nowhere else.
    int const length = message.GetLength();
    if (!message.HasBytes(0, cTWNetFileTransfer::NAME_OFFSET)) {
        TRACE_ERR("Track upload refused: a header of %d bytes is too short", length);
        return false;
    }
    UWORD const headerLength = message.GetDataBufferUWORD(0);
    // Bounded before the subtraction below, where a negative result would wrap to a huge size_t
    // and let memchr run past the message.
    if (headerLength < cTWNetFileTransfer::HEADER_FIXED_LENGTH || headerLength > length) {
        TRACE_ERR("Track upload refused: header length %d in a message of %d bytes", headerLength, length);
        return false;
    }
    UBYTE const* data = message.GetDataBuffer();
    size_t const nameRoom = size_t(headerLength - cTWNetFileTransfer::NAME_OFFSET);
    void const* nul = std::memchr(data + cTWNetFileTransfer::NAME_OFFSET, 0, nameRoom);
    if (!nul) {
        TRACE_ERR("Track upload refused: the file name is not terminated within the header");
        return false;
    }
    int const nameLength = int(static_cast<UBYTE const*>(nul) - (data + cTWNetFileTransfer::NAME_OFFSET));
    QString const name =
        QString::fromUtf8(reinterpret_cast<char const*>(data + cTWNetFileTransfer::NAME_OFFSET), nameLength);
    // The lengths must match exactly, so the header holds its fixed part and the name, with
    // nothing hidden after the NUL.
    if (nameLength + cTWNetFileTransfer::HEADER_FIXED_LENGTH != headerLength || !cTWNetFileTransfer::IsPlainFileName(name)) {
        TRACE_ERR("Track upload refused: unsafe file name \"%s\"", name.toLocal8Bit().constData());
        return false;
    }
    if (restore) {
        // A restored file keeps the id in its name, so a name without one could never become a
        // track.
        if (TrackIdOfFileName(name) < 0) {
            TRACE_ERR("Track upload refused: \"%s\" does not begin with a track id", name.toLocal8Bit().constData());
            return false;
        }
        mTransferPrefix = QStringLiteral("TMP");
    } else {
        if (mNextId > LAST_TRACK_ID) {
            TRACE_ERR("Track upload refused: no track id is left after %d", LAST_TRACK_ID);
            return false;
        }
        // With 7 as the next id, "Song.mp3" is received as "TMP00007 - Song.mp3"; FinishTransfer
        // cuts the first three characters and leaves "00007 - Song.mp3". A restored "00012 -
        // Song.mp3" gets the bare "TMP" and ends under its own name.
        mTransferPrefix = QStringLiteral("TMP%1 - ").arg(mNextId, TRACK_ID_DIGITS, 10, QLatin1Char('0'));
    }
    mTransfer = cTWNetFileTransfer::Construct();
    // Remembered so that ReceiveTrackMessage takes the following messages from this sender alone.
    // The header itself is not unpacked here; the caller does that with the same message.
    mTransferConnectionId = message.mConnectionId;
    mTransferSource = message.mSource;
    return true;
}

void cPlaybackManager::FinishTransfer()
{
    // Copied before DropTransfer clears it. The transfer has to be gone before the rename, so that
    // it no longer has a hand on the file.
    QString const written = mTransferFileName;
    DropTransfer();
    mUploadTicksLeft = 0;
    QDir const folder(mAudioDirectory);
    if (!written.isEmpty() && QFile::exists(folder.filePath(written))) {
        QString const finalName = written.mid(3);
        int const id = TrackIdOfFileName(finalName);
        // Looked up before the list is rebuilt, while the table still knows the file that had this
        // id.
        QString const oldPath = id > 0 ? GetFilePath(UWORD(id)) : QString();
        // rename() replaces a file of the final name in one step; a restored track whose id
        // was stored under another name replaces that file too.
        QByteArray const from = QFile::encodeName(folder.filePath(written));
        QByteArray const to = QFile::encodeName(folder.filePath(finalName));
        if (std::rename(from.constData(), to.constData()) != 0) {
            TRACE_ERR("Could not rename %s to %s", from.constData(), to.constData());
            QFile::remove(folder.filePath(written));
        } else if (!oldPath.isEmpty() && QFileInfo(oldPath).fileName() != finalName) {
            // Done only after the rename worked, so a failure keeps the old track. With equal
            // names the rename has already replaced the file, and removing oldPath would delete
            // the new one. Example: restoring "00012 - New.mp3" over "00012 - Old.mp3" removes the
            // latter here.
            QFile::remove(oldPath);
        }
    }
    // Announced even if no file was kept, so listeners see the folder as it now stands.
    InformTrackList();
    InformDiskUsage();
}

void cPlaybackManager::ReceiveTrackMessage(cTWNetMessage& message)
{
    // A header starts a file and a body continues one. A body that comes with no transfer open is
    // put through the header checks of StartTransfer like any first message.
    bool const header = IsUploadHeader(message.mMethod);
    if (!mTransfer || (header && !mTransfer->IsDone())) {
        if (!mTransfer && message.GetLength() == 0)
            return;
        // A new file while one is unfinished: the sender has started again.
        DropTransfer();
        // Stopped before the start is tried, so that a refused header leaves no count running.
        mUploadTicksLeft = 0;
        if (!StartTransfer(message, IsRestore(message.mMethod))) {
            SendReply(message, false);
            return;
        }
        mUploadTicksLeft = UPLOAD_TIMEOUT_TICKS;
    } else {
        // A stranger's message is refused before the count is renewed, so it cannot keep a stalled
        // upload alive.
        if (message.mConnectionId != mTransferConnectionId || message.mSource != mTransferSource) {
            TRACE_ERR("Track upload message refused: it is not from the sender of the file being received");
            SendReply(message, false);
            return;
        }
        mUploadTicksLeft = UPLOAD_TIMEOUT_TICKS;
    }
    QString fileName;
    // The message that opened the transfer is unpacked here as well, so headers and bodies share
    // one path and get one reply.
    bool const ok = mTransfer->UnpackMessage(message, QDir(mAudioDirectory), mTransferPrefix, &fileName);
    if (!fileName.isEmpty())
        mTransferFileName = fileName;
    SendReply(message, ok);
    // A body that fails while the file is unfinished fits neither branch: the transfer stays open
    // for further messages until the timeout.
    if (!ok && !mTransfer->IsHeaderDone()) {
        DropTransfer();   // a header the transfer refused: nothing was opened
        mUploadTicksLeft = 0;
    } else if (mTransfer->IsDone()) {
        if (!ok)
            mTransferFileName.clear();   // nothing was kept
        FinishTransfer();
    }
}

// ---------------------------------------------------------------------------------------
// Status, split mono and the scene's choice

void cPlaybackManager::GetStatus(cTWNetMessage& message) const
{
    // The scene record: version at 0, track at 1, channel at 3, split mono at 4. SetStatus reads
    // the same offsets, so the two must change together, with a new version.
    message.SetLength(STATUS_LENGTH);
    message.SetDataBufferUBYTE(STATUS_VERSION, 0);
    message.SetDataBufferUWORD(mSceneTrack, 1);
    message.SetDataBufferUBYTE(mSceneChannel, 3);
    message.SetDataBufferUBYTE(IsSplitMono() ? 1 : 0, 4);
}

void cPlaybackManager::InformSceneChoice()
{
    cTWNetMessage m(3);
    m.SetDataBufferUWORD(mSceneTrack, 0);
    m.SetDataBufferUBYTE(mSceneChannel, 2);
    m.mMethod = METHOD_SCENE_PLAYBACK;
    InformEveryone(m);
}

void cPlaybackManager::SetStatus(cTWNetMessage const& message, bool applySplitMono)
{
    if (!message.HasBytes(0, 1)) {
        TRACE_ERR("Playback status refused: empty");
        return;
    }
    // Checked before the full length, so that a record of another version is reported as such and
    // not as too short.
    if (message.GetDataBufferUBYTE(0) != STATUS_VERSION) {
        TRACE_ERR("Version number mismatch, Version  = %d", message.GetDataBufferUBYTE(0));
        return;
    }
    if (!message.HasBytes(0, STATUS_LENGTH)) {
        TRACE_ERR("Playback status refused: %d bytes where %d are due", message.GetLength(), STATUS_LENGTH);
        return;
    }
    UWORD const track = message.GetDataBufferUWORD(1);
    UBYTE const channel = message.GetDataBufferUBYTE(3);
    if (channel > cPlayback::Mono2) {
        TRACE_ERR("Playback status refused: unknown channel %d", channel);
        return;
    }
    bool const splitMono = UBYTEToBool(message.GetDataBufferUBYTE(4));
    // Announced only on a change, but the track below is started even when the same choice is
    // recalled again.
    if (track != mSceneTrack || channel != mSceneChannel) {
        mSceneTrack = track;
        mSceneChannel = cPlayback::eChannel(channel);
        InformSceneChoice();
    }
    // The two ways of giving the record back do opposite halves: without applySplitMono the track
    // is played and the split-mono value ignored, with it the setting is taken over and nothing is
    // played. Track 0 means no track.
    if (!applySplitMono && mSceneTrack != 0)
        StartPlaying(mSceneChannel, mSceneTrack);
    if (applySplitMono && splitMono != IsSplitMono()) {
        *mSplitMono = splitMono ? 1 : 0;
        // Playing slots are stopped before the channel configuration changes under them.
        StopAllSlots();
        SetSplitMonoConfiguration();
        cTWNetMessage m(1);
        m.SetDataBufferUBYTE(*mSplitMono, 0);
        m.mMethod = METHOD_SPLIT_MONO;
        InformEveryone(m);
    }
}

void cPlaybackManager::InformEveryone(cTWNetMessage& message)
{
    // Blanks the origin, so the message names no sender. Messages that EntrypointMessage passes on
    // go to InformOtherObjects directly and keep theirs.
    message.mConnectionId = INVALID_CONNECTION_ID;
    message.mSource = INVALID_HANDLE;
    InformOtherObjects(message);
}

void cPlaybackManager::SetSplitMono(UBYTE value)
{
    *mSplitMono = value;
    // Only stores and announces the value; unlike the split-mono message it stops no slot and sets
    // no configuration.
    cTWNetMessage m(1);
    m.mMethod = METHOD_SPLIT_MONO;
    m.SetDataBufferUBYTE(value, 0);
    InformEveryone(m);
}

void cPlaybackManager::SendTo(UWORD connectionId, UWORD handle, UWORD method, cTWNetMessage& message)
{
    // Sets all the addressing fields, so a message that was used before can be sent again.
    message.mConnectionId = connectionId;
    message.mDestination = handle;
    message.mSource = GetHandle();
    message.mMethod = method;
    SyscallSendMessage(message);
}

void cPlaybackManager::SendReply(cTWNetMessage const& message, bool ok)
{
    // A message without a return address gets no reply, whatever its outcome.
    if (message.mConnectionId == INVALID_CONNECTION_ID || message.mSource == INVALID_HANDLE)
        return;
    cTWNetMessage reply;
    SendTo(message.mConnectionId, message.mSource, ok ? M_REPLY_OK : M_REPLY_FAIL, reply);
}

// ---------------------------------------------------------------------------------------
// Messages, tick and sync

void cPlaybackManager::EntrypointMessage(cTWNetMessage& message)
{
    switch (message.mMethod) {
    case METHOD_SPLIT_MONO: {
        if (!message.HasBytes(0, 1)) {
            TRACE_ERR("Split mono message too short, length = %d", message.GetLength());
            return;
        }
        UBYTE const value = UBYTEToBool(message.GetDataBufferUBYTE(0)) ? 1 : 0;
        if (value != *mSplitMono) {
            *mSplitMono = value;
            StopAllSlots();
            SetSplitMonoConfiguration();
        }
        // Passed on even when the value was already set; only the stop and the new configuration
        // depend on a change.
        InformOtherObjects(message);
        return;
    }
    case METHOD_SCENE_PLAYBACK:
        if (!message.HasBytes(0, 3) || message.GetDataBufferUBYTE(2) > cPlayback::Mono2) {
            TRACE_ERR("Scene playback message refused: length %d", message.GetLength());
            return;
        }
        // Only remembered for the next scene record: nothing is played or passed on.
        mSceneTrack = message.GetDataBufferUWORD(0);
        mSceneChannel = cPlayback::eChannel(message.GetDataBufferUBYTE(2));
        return;
    case METHOD_PLAYER_ERROR:
        if (!message.HasBytes(0, 3)) {
            TRACE_ERR("Player error report too short, length = %d", message.GetLength());
            return;
        }
        InformOtherObjects(message);
        return;
    case METHOD_PLAY_REQUEST: {
        if (!message.HasBytes(0, 3)) {
            TRACE_ERR("Play request too short, length = %d", message.GetLength());
            return;
        }
        // Passed on before the channel is checked, so other objects also see requests that this
        // unit does not play, track 0 among them.
        InformOtherObjects(message);
        // The request is also this unit's to carry out: the model's manager plays the track.
        UBYTE const channel = message.GetDataBufferUBYTE(0);
        // The channel comes first here and the track second, the reverse of the scene playback
        // message.
        UWORD const track = message.GetDataBufferUWORD(1);
        if (channel > cPlayback::Mono2) {
            TRACE_ERR("Play request refused: unknown channel %d", channel);
            return;
        }
        if (track != 0)
            StartPlaying(cPlayback::eChannel(channel), track);
        return;
    }
    case METHOD_CHANGE_PLAYBACK_STATE:
        if (!message.HasBytes(0, 2)) {
            TRACE_ERR("Playback state request too short, length = %d", message.GetLength());
            return;
        }
        RequestChangePlaybackState(message.GetDataBufferUBYTE(0),
                                   static_cast<cPlayback::ePlaybackState>(message.GetDataBufferUBYTE(1)));
        return;
    case METHOD_SEND_TRACK:
        SendTrack(message);
        return;
    case METHOD_UPLOAD_HEADER:
    case METHOD_UPLOAD_BODY:
    case METHOD_RESTORE_HEADER:
    case METHOD_RESTORE_BODY:
        // The method stays in the message and tells a header from a body and a restore from an
        // upload.
        ReceiveTrackMessage(message);
        return;
    case METHOD_DELETE_TRACK:
        DeleteTrack(message);
        return;
    case METHOD_DELETE_ALL_TRACKS:
        DeleteAllTracks();
        return;
    case M_ALL_SET_CURRENT_STORE:
        SetStatus(message, true);
        return;
    case M_ALL_SET_CURRENT_STORE_IF_NOT_SAFED:
        SetStatus(message, false);
        return;
    case M_ALL_GET_CURRENT_STORE: {
        if (message.mConnectionId == INVALID_CONNECTION_ID || message.mSource == INVALID_HANDLE)
            return;
        cTWNetMessage reply;
        GetStatus(reply);
        SendTo(message.mConnectionId, message.mSource, M_REPLY_OK, reply);
        return;
    }
    default:
        cNetObject::EntrypointMessage(message);
    }
}

void cPlaybackManager::ActionTick()
{
    // Zero means that no upload is being timed.
    if (mUploadTicksLeft <= 0)
        return;
    // The transfer is tested too, because DeleteAllTracks drops it without stopping the count. The
    // trace has to come before DropTransfer, which clears the file name.
    if (--mUploadTicksLeft == 0 && mTransfer) {
        TRACE_ERR("Track upload of %s dropped: no message for %d s", mTransferFileName.toLocal8Bit().constData(),
                  UPLOAD_TIMEOUT_TICKS / 50);
        DropTransfer();
    }
}

void cPlaybackManager::UpdateNewObject(UWORD connectionId, UWORD handle, UWORD destinationMethod, UWORD sourceMethod)
{
    cTWNetMessage& m = mSystemMessage;
    // The source method picks the value and the destination method is the one it is sent under, so
    // a new listener starts with the current state instead of waiting for a change. The track list
    // is sent from the table as it stands, while the disk usage is measured anew.
    switch (sourceMethod) {
    case METHOD_TRACK_LIST:
        if (!PackTrackList(m))
            return;
        break;
    case METHOD_SPLIT_MONO:
        m.SetLength(1);
        m.SetDataBufferUBYTE(*mSplitMono, 0);
        break;
    case METHOD_DISK_USAGE:
        RefreshDiskUsage();
        m.SetLength(8);
        m.SetDataBufferSLONG(mUsedKB, 0);
        m.SetDataBufferSLONG(mFreeKB, 4);
        break;
    case METHOD_SCENE_PLAYBACK:
        m.SetLength(3);
        m.SetDataBufferUWORD(mSceneTrack, 0);
        m.SetDataBufferUBYTE(mSceneChannel, 2);
        break;
    default:
        cNetObject::UpdateNewObject(connectionId, handle, destinationMethod, sourceMethod);
        return;
    }
    SendTo(connectionId, handle, destinationMethod, m);
}

void cPlaybackManager::PackPlaybackStateMessage(cTWNetMessage& message, UBYTE slot, UWORD track,
                                                cPlayback::eChannel channel, cPlayback::ePlaybackState state,
                                                QString const& name)
{
    QByteArray const text = name.toLocal8Bit();
    // The five bytes before the name and its NUL must fit a 16-bit length along with it, so a name
    // is cut at 65529 bytes. "Song" gives a message of 10 bytes with the NUL at offset 9.
    int const length = qMin(text.size(), 0xFFFF - 6);
    message.SetLength(static_cast<UWORD>(length + 6));
    message.SetDataBufferUBYTE(slot, 0);
    message.SetDataBufferUWORD(track, 1);
    message.SetDataBufferUBYTE(channel, 3);
    message.SetDataBufferUBYTE(state, 4);
    for (int i = 0; i < length; ++i)
        message.SetDataBufferUBYTE(static_cast<UBYTE>(text[i]), 5 + i);
    message.SetDataBufferUBYTE(0, 5 + length);
}
