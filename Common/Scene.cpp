/*
 * Converts scenes between memory, network messages and files. A scene file holds its version,
 * header record, recall filter record and data record in that order, with cUnitScene supplying the
 * filter part through two virtual calls. Scene data crosses the network in chunks, driven by an
 * offset that the caller keeps from one call to the next. Header flags 1 to 6 summarise the data
 * and the filter, so Rescan has to run after either changes to keep them current.
 */
#include "Scene.h"
#include "MixerConfiguration.h"
#include "TWNet/Core/Trace.h"
#include "TWNet/Core/ValueConversions.h"

#include <QIODevice>
#include <cstring>

namespace {
// A text field of a message: the bytes from offset up to the first NUL within width bytes,
// or up to width - 1 bytes when the field holds no NUL. Never reads past the message.
QString MessageText(cTWNetMessage const& message, int offset, int width)
{
    int const available = message.GetLength() - offset;
    if (available <= 0)
        return QString();
    int const limit = available < width ? available : width;
    char const* text = message.GetDataBufferString(offset);
    void const* nul = memchr(text, 0, static_cast<size_t>(limit));
    int length = nul ? static_cast<int>(static_cast<char const*>(nul) - text) : limit;
    // Without a NUL, the last byte of a full-width field is given up, since it is the terminator's
    // place: 21 bytes of name yield 20. A field cut short by the end of the message, say 5 bytes
    // left of 21, keeps all 5.
    if (!nul && length > width - 1)
        length = width - 1;
    return QString::fromUtf8(text, length);
}

// A zero-padded text field of a file record: up to the first zero byte, or all of it.
QString FileText(char const* field, int width)
{
    void const* nul = memchr(field, 0, static_cast<size_t>(width));
    int const length = nul ? static_cast<int>(static_cast<char const*>(nul) - field) : width;
    return QString::fromUtf8(field, length);
}

// Repeats the read because a QIODevice may return fewer bytes than asked for. On failure got tells
// the caller how many arrived, for its trace message. A size of 0 succeeds without touching the
// device.
bool ReadExactly(QIODevice& device, char* into, qint64 size, qint64& got)
{
    got = 0;
    while (got < size) {
        qint64 const n = device.read(into + got, size - got);
        if (n <= 0)
            break;
        got += n;
    }
    return got == size;
}
} // namespace

// ---------------------------------------------------------------------------------------
// cSceneHeader

cSceneHeader::cSceneHeader() { Reset(); }

void cSceneHeader::Reset()
{
    mName.clear();
    mDescription.clear();
    for (bool& f : mFlags)
        f = false;
    mFlags[ANY_FILTERS_SET] = true;
    mFlags[ALL_FILTERS_SET] = true;
}

QByteArray cSceneHeader::FieldBytes(QString const& text, int width, bool* wasCut)
{
    QByteArray bytes = text.toUtf8();
    bool const cut = bytes.size() > width;
    if (cut) {
        // The byte at index width exists because the text is longer than width. If it is a
        // continuation byte, the cut falls inside a character: with width 20 and a two-byte
        // character at indexes 19 and 20, n goes back to 19 and the whole character is dropped.
        int n = width;
        // Step back over continuation bytes so that no character is split.
        while (n > 0 && (static_cast<UBYTE>(bytes[n]) & 0xC0) == 0x80)
            --n;
        bytes.truncate(n);
    }
    if (wasCut)
        *wasCut = cut;
    return bytes;
}

void cSceneHeader::CreateTWNetMessage(cTWNetMessage& message) const
{
    message.SetLength(kMessageLength);
    UBYTE* data = message.GetDataBuffer();
    // Zeroing first supplies the NULs that end both texts, because each field is one byte wider
    // than the longest text FieldBytes returns for it. It also keeps old buffer contents out of
    // the padding.
    memset(data, 0, kMessageLength);
    bool nameCut = false;
    bool descriptionCut = false;
    QByteArray const name = FieldBytes(mName, kMaxNameLength, &nameCut);
    QByteArray const description = FieldBytes(mDescription, kMaxDescriptionLength, &descriptionCut);
    if (nameCut || descriptionCut)
        TRACE_ERR("Scene header text too long (name %d, description %d bytes); cut to its field",
                  mName.toUtf8().size(), mDescription.toUtf8().size());
    memcpy(data + kNameOffset, name.constData(), static_cast<size_t>(name.size()));
    memcpy(data + kDescriptionOffset, description.constData(), static_cast<size_t>(description.size()));
    for (int i = 0; i < kFlagCount; ++i)
        data[kFlagsOffset + i] = BoolToUBYTE(mFlags[i]);
}

bool cSceneHeader::UnpackTWNetMessage(cTWNetMessage const& message)
{
    if (message.GetLength() < kMessageLength) {
        TRACE_ERR("Scene header message too short: %d bytes (%d needed)", message.GetLength(), kMessageLength);
        return false;
    }
    mName = MessageText(message, kNameOffset, kMaxNameLength + 1);
    mDescription = MessageText(message, kDescriptionOffset, kMaxDescriptionLength + 1);
    for (int i = 0; i < kFlagCount; ++i)
        mFlags[i] = UBYTEToBool(message.GetDataBufferUBYTE(kFlagsOffset + i));
    return true;
}

bool cSceneHeader::UnpackTWNetMessageLimited(cTWNetMessage const& message)
{
    // Only three flags are needed here, so 322 + 3 = 325 bytes are enough where the full form asks
    // for 329.
    if (message.GetLength() < kFlagsOffset + 3) {
        TRACE_ERR("Scene header message too short: %d bytes (%d needed)", message.GetLength(), kFlagsOffset + 3);
        return false;
    }
    mName = MessageText(message, kNameOffset, kMaxNameLength + 1);
    mDescription = MessageText(message, kDescriptionOffset, kMaxDescriptionLength + 1);
    for (int i = 0; i < 3; ++i)
        mFlags[i] = UBYTEToBool(message.GetDataBufferUBYTE(kFlagsOffset + i));
    mFlags[ALL_FILTERS_SET] = false;
    return true;
}

bool cSceneHeader::WriteFileRecord(QIODevice& device) const
{
    char const version = static_cast<char>(kFileVersion);
    bool ok = device.write(&version, 1) == 1;

    QByteArray const fullName = mName.toUtf8();
    QByteArray const fullDescription = mDescription.toUtf8();
    int const excess = (fullName.size() > kMaxNameLength ? fullName.size() - kMaxNameLength : 0) +
                       (fullDescription.size() > kMaxDescriptionLength ? fullDescription.size() - kMaxDescriptionLength : 0);
    if (excess > 0)
        TRACE_ERR("Unexpected SceneHeader Data length: %d", excess);

    // The block must come to 328 bytes, which with the version byte makes kFileRecordLength: 20 +
    // 300 for the padded texts, 7 flags and the sentinel. Unlike in the message, a text that fills
    // its field has no NUL after it.
    QByteArray block;
    block.reserve(kFileRecordLength - 1);
    QByteArray name = FieldBytes(mName, kMaxNameLength);
    name.append(QByteArray(kMaxNameLength - name.size(), '\0'));
    QByteArray description = FieldBytes(mDescription, kMaxDescriptionLength);
    description.append(QByteArray(kMaxDescriptionLength - description.size(), '\0'));
    block.append(name).append(description);
    for (bool f : mFlags)
        block.append(static_cast<char>(BoolToUBYTE(f)));
    block.append(kFileSentinel);
    ok = device.write(block) == block.size() && ok;
    return ok;
}

bool cSceneHeader::ReadFileRecord(QIODevice& device)
{
    char version = 0;
    if (device.read(&version, 1) != 1) {
        TRACE_ERR("Truncated Scene Header (Expected %d, got %d)", kFileRecordLength, 0);
        return false;
    }
    // Bytes after the version: both versions hold 320 bytes of text and a sentinel, version 1 with
    // 4 flags (325) and version 2 with 7 (328).
    int rest = 0;
    if (version == 1)
        rest = 325;
    else if (version == 2)
        rest = 328;
    else {
        TRACE_ERR("Invalid Scene Header Version: %d", static_cast<int>(static_cast<UBYTE>(version)));
        return false;
    }
    char record[328];
    qint64 got = 0;
    if (!ReadExactly(device, record, rest, got)) {
        TRACE_ERR("Truncated Scene Header (Expected %d, got %d)", rest + 1, static_cast<int>(got) + 1);
        return false;
    }
    mName = FileText(record, kMaxNameLength);
    mDescription = FileText(record + kMaxNameLength, kMaxDescriptionLength);
    char const* flags = record + kMaxNameLength + kMaxDescriptionLength;
    int sentinelAt = 0;
    // Version 1 stores four flags in an order of its own: the fourth byte belongs to
    // HAS_EMBEDDED_RECALL, not to index 3. The flags it lacks keep the values the header had
    // before the call.
    if (version == 1) {
        mFlags[LOCKED] = UBYTEToBool(static_cast<UBYTE>(flags[0]));
        mFlags[HAS_DATA] = UBYTEToBool(static_cast<UBYTE>(flags[1]));
        mFlags[ANY_FILTERS_SET] = UBYTEToBool(static_cast<UBYTE>(flags[2]));
        mFlags[HAS_EMBEDDED_RECALL] = UBYTEToBool(static_cast<UBYTE>(flags[3]));
        sentinelAt = 4;
    } else {
        for (int i = 0; i < kFlagCount; ++i)
            mFlags[i] = UBYTEToBool(static_cast<UBYTE>(flags[i]));
        sentinelAt = kFlagCount;
    }
    if (flags[sentinelAt] != kFileSentinel) {
        TRACE_ERR("Unexpected SceneHeader Data sentinel: %d", static_cast<int>(static_cast<UBYTE>(flags[sentinelAt])));
        return false;
    }
    return true;
}

bool cSceneHeader::operator==(cSceneHeader const& other) const
{
    if (mName != other.mName || mDescription != other.mDescription)
        return false;
    for (int i = 0; i < kFlagCount; ++i)
        if (mFlags[i] != other.mFlags[i])
            return false;
    return true;
}

// ---------------------------------------------------------------------------------------
// cSceneData

cSceneData::cSceneData() : mBuffer(new UBYTE[kCapacity]) {}

// Each buffer has the full capacity from the start, so Copy never has to allocate and can serve
// assignment as well. mUsedLength is 0 by its initializer until Copy sets it.
cSceneData::cSceneData(cSceneData const& other) : mBuffer(new UBYTE[kCapacity]) { Copy(other); }

cSceneData& cSceneData::operator=(cSceneData const& other)
{
    Copy(other);
    return *this;
}

cSceneData::~cSceneData() { delete[] mBuffer; }

void cSceneData::Copy(cSceneData const& other)
{
    if (this == &other)
        return;
    mUsedLength = other.mUsedLength;
    if (mUsedLength)
        memcpy(mBuffer, other.mBuffer, mUsedLength);
}

// Sets the length only; the bytes themselves are put in the buffer separately. The limit held here
// keeps kCapacity - mUsedLength in AddRecord from wrapping below zero.
bool cSceneData::SetUsedLength(ULONG length)
{
    if (length > kCapacity) {
        TRACE_ERR("Scene data length %u exceeds the maximum of %u; scene emptied", static_cast<unsigned>(length),
                  static_cast<unsigned>(kCapacity));
        mUsedLength = 0;
        return false;
    }
    mUsedLength = length;
    return true;
}

// The caller starts offset at 0 and calls until all is sent. With 80,000 bytes in use the chunks
// are 35,000, 35,000 and 10,000. A further call gives an empty message and leaves offset alone, as
// does an offset beyond the end.
void cSceneData::CreateTWNetMessage(cTWNetMessage& message, ULONG& offset) const
{
    ULONG const left = offset < mUsedLength ? mUsedLength - offset : 0;
    ULONG const chunk = left < kChunkLength ? left : kChunkLength;
    message.SetLength(static_cast<UWORD>(chunk));
    if (chunk)
        memcpy(message.GetDataBuffer(), mBuffer + offset, chunk);
    offset += chunk;
}

bool cSceneData::UnpackTWNetMessage(cTWNetMessage const& message, ULONG& offset)
{
    ULONG const length = message.GetLength();
    // Testing offset first keeps the unsigned subtraction from wrapping. At offset 390,000 a chunk
    // of 10,000 bytes still fits, one of 10,001 does not.
    if (offset > kCapacity || length > kCapacity - offset) {
        TRACE_ERR("Scene data chunk of %u bytes at offset %u would pass the maximum of %u; scene emptied",
                  static_cast<unsigned>(length), static_cast<unsigned>(offset), static_cast<unsigned>(kCapacity));
        mUsedLength = 0;
        // The offset moves on even for a refused chunk, so it counts the bytes received and not
        // those stored.
        offset += length;
        return false;
    }
    if (length)
        memcpy(mBuffer + offset, message.GetDataBuffer(), length);
    offset += length;
    return true;
}

// Walks the records from the start of the data on each call, whatever offset held on entry. Each
// step moves by at least the two length bytes, so the walk ends even on records of length 0. A
// record of length 20 at offset 0 puts the next one at 22.
bool cSceneData::FindObjectInScene(char const* name, ULONG& offset) const
{
    offset = 0;
    if (mUsedLength == 0)
        return false;
    size_t const nameLength = strlen(name);
    while (offset < mUsedLength) {
        if (mUsedLength - offset < 2)
            break;
        ULONG const recordLength = (static_cast<ULONG>(mBuffer[offset]) << 8) | mBuffer[offset + 1];
        ULONG const recordEnd = offset + 2 + recordLength;
        if (recordEnd > mUsedLength)
            break;
        // The strict comparison guarantees that the byte after the name still lies inside the
        // record. Without the NUL test, a search would also match a longer name that starts with
        // the one sought.
        if (recordLength > nameLength && memcmp(mBuffer + offset + 2, name, nameLength) == 0 &&
            mBuffer[offset + 2 + nameLength] == 0)
            return true;
        offset = recordEnd;
    }
    if (offset > mUsedLength)
        offset = mUsedLength;
    return false;
}

// Builds the record in place behind the used bytes. A name of 3 characters with 4 status bytes
// gives a record length of 3 + 1 + 4 = 8, stored as 0x00 0x08, and the used length grows by 10.
// Duplicate names are not looked for, and FindObjectInScene finds the first of them.
bool cSceneData::AddRecord(char const* name, UBYTE const* status, int statusLength)
{
    size_t const nameLength = name ? strlen(name) : 0;
    if (nameLength == 0 || statusLength < 0)
        return false;
    size_t const recordLength = nameLength + 1 + static_cast<size_t>(statusLength);
    // The two extra bytes are the length prefix, which recordLength does not count.
    if (recordLength > 0xFFFF || recordLength + 2 > kCapacity - mUsedLength)
        return false;
    UBYTE* p = mBuffer + mUsedLength;
    p[0] = static_cast<UBYTE>(recordLength >> 8);
    p[1] = static_cast<UBYTE>(recordLength);
    memcpy(p + 2, name, nameLength + 1);
    if (statusLength)
        memcpy(p + 3 + nameLength, status, static_cast<size_t>(statusLength));
    mUsedLength += static_cast<ULONG>(recordLength + 2);
    return true;
}

bool cSceneData::WriteFileRecord(QIODevice& device) const
{
    char head[5];
    head[0] = static_cast<char>(kFileVersion);
    // The length is stored most significant byte first, whatever the machine's byte order: 80,000
    // (0x00013880) becomes 00 01 38 80. ReadFileRecord puts it together the same way.
    head[1] = static_cast<char>(mUsedLength >> 24);
    head[2] = static_cast<char>(mUsedLength >> 16);
    head[3] = static_cast<char>(mUsedLength >> 8);
    head[4] = static_cast<char>(mUsedLength);
    bool ok = device.write(head, 5) == 5;
    if (mUsedLength)
        ok = device.write(reinterpret_cast<char const*>(mBuffer), mUsedLength) == static_cast<qint64>(mUsedLength) && ok;
    ok = device.write(&kFileSentinel, 1) == 1 && ok;
    return ok;
}

bool cSceneData::ReadFileRecord(QIODevice& device)
{
    char version = 0;
    if (device.read(&version, 1) != 1) {
        TRACE_ERR("Truncated Scene Required %d Actual %d", 1, 0);
        mUsedLength = 0;
        return false;
    }
    if (version != kFileVersion) {
        TRACE_ERR("Invalid Scene Data Version: %d", static_cast<int>(static_cast<UBYTE>(version)));
        return false;
    }
    UBYTE lengthBytes[4];
    qint64 got = 0;
    if (!ReadExactly(device, reinterpret_cast<char*>(lengthBytes), 4, got)) {
        TRACE_ERR("Truncated Scene Required %d Actual %d", 4, static_cast<int>(got));
        mUsedLength = 0;
        return false;
    }
    ULONG const length = (static_cast<ULONG>(lengthBytes[0]) << 24) | (static_cast<ULONG>(lengthBytes[1]) << 16) |
                         (static_cast<ULONG>(lengthBytes[2]) << 8) | lengthBytes[3];
    // The length comes from the device, so it has to be checked before it decides how much is read
    // into the fixed buffer.
    if (length > kCapacity) {
        TRACE_ERR("Scene data length %u exceeds the maximum of %u; scene emptied", static_cast<unsigned>(length),
                  static_cast<unsigned>(kCapacity));
        mUsedLength = 0;
        return false;
    }
    // Read straight into the buffer: a record that turns out bad leaves the used length 0.
    mUsedLength = 0;
    if (!ReadExactly(device, reinterpret_cast<char*>(mBuffer), length, got))
        TRACE_ERR("Truncated Scene Required %d Actual %d", static_cast<int>(length), static_cast<int>(got));
    char sentinel = 0;
    if (device.read(&sentinel, 1) != 1)
        sentinel = 0;
    // Both tests are needed: the sentinel is tried even after a short read, and got is what shows
    // that the data is incomplete.
    if (got != static_cast<qint64>(length) || sentinel != kFileSentinel) {
        TRACE_ERR("Invalid Scene SentinelData: %d, Bytes: %d", static_cast<int>(static_cast<UBYTE>(sentinel)),
                  static_cast<int>(length));
        return false;
    }
    mUsedLength = length;
    return true;
}

bool cSceneData::operator==(cSceneData const& other) const
{
    return mUsedLength == other.mUsedLength && (mUsedLength == 0 || memcmp(mBuffer, other.mBuffer, mUsedLength) == 0);
}

// ---------------------------------------------------------------------------------------
// cScene, cUnitScene

cScene::cScene() = default;
cScene::~cScene() = default;

void cScene::Reset()
{
    mSceneHeader.Reset();
    mSceneData.Reset();
}

bool cScene::StoreRecallFilters(QIODevice&)
{
    TRACE_ERR("Base class should never be called");
    return false;
}

bool cScene::RestoreRecallFilters(QIODevice&)
{
    TRACE_ERR("Base class should never be called");
    return false;
}

// Each record is attempted even after a failure, and ok ends up false if one of them failed. A
// plain cScene gets false from StoreRecallFilters, though its header and data records are still
// written.
bool cScene::WriteSceneFile(QIODevice& device)
{
    char const version = 1;
    bool ok = device.write(&version, 1) == 1;
    ok = mSceneHeader.WriteFileRecord(device) && ok;
    ok = StoreRecallFilters(device) && ok;
    ok = mSceneData.WriteFileRecord(device) && ok;
    if (!ok)
        TRACE_ERR("Could not write the scene: %s", device.errorString().toLocal8Bit().constData());
    return ok;
}

bool cScene::ReadSceneFile(QIODevice& device)
{
    char version = 0;
    if (device.read(&version, 1) != 1) {
        TRACE_ERR("Scene file is empty");
        return false;
    }
    if (version != 1) {
        TRACE_ERR("Invalid Scene Version: %d", static_cast<int>(static_cast<UBYTE>(version)));
        return false;
    }
    // A record that fails leaves the device at an unknown place: what follows is not read.
    return mSceneHeader.ReadFileRecord(device) && RestoreRecallFilters(device) && mSceneData.ReadFileRecord(device);
}

cUnitScene::cUnitScene() = default;

void cUnitScene::Reset()
{
    cScene::Reset();
    mSceneSafesOrRecallFilter.Reset();
}

bool cUnitScene::StoreRecallFilters(QIODevice& device) { return mSceneSafesOrRecallFilter.WriteFileRecord(device); }

bool cUnitScene::RestoreRecallFilters(QIODevice& device) { return mSceneSafesOrRecallFilter.ReadFileRecord(device); }

// Derives the flags afresh and assigns just those that differ, so true means a real change. The
// configuration decides which filter flags count, so the same scene can give another result under
// a different configuration.
bool cUnitScene::Rescan(cMixerConfigurationBase& configuration)
{
    bool const any = mSceneSafesOrRecallFilter.AreAnyFiltersSet(configuration);
    bool const all = mSceneSafesOrRecallFilter.AreAllFiltersSet(configuration);
    bool embedded = false;
    bool playback = false;
    bool external = false;
    bool const hasData = mSceneData.GetUsedLength() != 0;
    if (hasData) {
        // FindObjectInScene sets offset itself, so one variable serves all the searches and its
        // value is not used. Without data the searches are skipped and their flags become false.
        ULONG offset = 0;
        embedded = mSceneData.FindObjectInScene(EMBEDDED_SCENE_RECALL_OBJECT_NAME, offset);
        playback = mSceneData.FindObjectInScene(PLAYBACK_MANAGER_OBJECT_NAME, offset);
        bool const midi = mSceneData.FindObjectInScene(SCENE_CUSTOM_MIDI_OBJECT_NAME, offset);
        bool const ip = mSceneData.FindObjectInScene(CUSTOM_IP_SEND_OBJECT_NAME, offset);
        external = midi || ip;
    }
    // The order must follow eFlag. The first entry stands in the place of LOCKED and is never
    // read, because the loop starts at HAS_DATA.
    bool const values[cSceneHeader::kFlagCount] = {false, hasData, any, all, embedded, playback, external};
    bool changed = false;
    for (int flag = cSceneHeader::HAS_DATA; flag < cSceneHeader::kFlagCount; ++flag) {
        if (mSceneHeader.mFlags[flag] != values[flag]) {
            mSceneHeader.mFlags[flag] = values[flag];
            changed = true;
        }
    }
    return changed;
}

// ---------------------------------------------------------------------------------------
// Stream operators

QIODevice& operator<<(QIODevice& device, cSceneHeader const& header)
{
    // The operator has to return the device, so the bool result is dropped here and in the
    // operators below; call the member function where success matters.
    header.WriteFileRecord(device);
    return device;
}

QIODevice& operator>>(QIODevice& device, cSceneHeader& header)
{
    header.ReadFileRecord(device);
    return device;
}

QIODevice& operator<<(QIODevice& device, cSceneData const& data)
{
    data.WriteFileRecord(device);
    return device;
}

QIODevice& operator>>(QIODevice& device, cSceneData& data)
{
    data.ReadFileRecord(device);
    return device;
}

QIODevice& operator<<(QIODevice& device, cScene& scene)
{
    scene.WriteSceneFile(device);
    return device;
}

QIODevice& operator>>(QIODevice& device, cScene& scene)
{
    scene.ReadSceneFile(device);
    return device;
}

QString SceneFileName(UWORD sceneNumber)
{
    // Scene numbers count from 0 and file names from 1: scene 0 gives Scene1.dat and scene 499
    // gives Scene500.dat.
    if (sceneNumber < NUMBER_OF_USER_SCENES)
        return QStringLiteral("Scene%1.dat").arg(sceneNumber + 1);
    if (sceneNumber == CURRENT_SETTINGS_SCENE_NUMBER)
        return QStringLiteral("CurrentSettings.dat");
    return QString();
}
