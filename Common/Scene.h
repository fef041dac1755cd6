#pragma once
// Scenes ("presets"): a stored snapshot of a unit's settings. A header (name, description,
// seven flags) and a data buffer of state records, one per processor object:
//   [UWORD big-endian record length][object name, NUL][object status]
// the record length counting the name, its NUL and the status.
//
// Message forms: the header is one 329-byte message (name at 0, description at 21, flags at
// 322); the data travels in chunks of at most 35,000 bytes, its total length separately.
// File forms: header record version 2 (329 bytes), data record version 1 (version, ULONG
// length, bytes, 'I'), and the scene file: version 1, header record, recall filter record,
// data record.
#include "SceneSafesOrRecallFilter.h"
#include "TWNet/Core/TWNetMessage.h"

#include <QByteArray>
#include <QString>

class QIODevice;
class cMixerConfigurationBase;

// Scene numbers with a meaning of their own.
constexpr UWORD NUMBER_OF_USER_SCENES = 500;          // 0..499
constexpr UWORD CURRENT_SETTINGS_SCENE_NUMBER = 65534;
constexpr bool IsUserScene(UWORD scene) { return scene < NUMBER_OF_USER_SCENES; }

class cSceneHeader
{
public:
    static constexpr int kMaxNameLength = 20;           // bytes of UTF-8
    static constexpr int kMaxDescriptionLength = 300;
    static constexpr int kFlagCount = 7;
    static constexpr int kMessageLength = 329;
    static constexpr int kNameOffset = 0;
    static constexpr int kDescriptionOffset = 21;
    static constexpr int kFlagsOffset = 322;
    static constexpr int kFileVersion = 2;
    static constexpr int kFileRecordLength = 329;      // version byte included
    static constexpr char kFileSentinel = ';';

    enum eFlag {
        LOCKED = 0,
        HAS_DATA = 1,
        ANY_FILTERS_SET = 2,
        ALL_FILTERS_SET = 3,
        HAS_EMBEDDED_RECALL = 4,
        HAS_PLAYBACK = 5,
        HAS_EXTERNAL_CONTROL = 6,
    };

    cSceneHeader();
    // Empty name and description, flags 0, 0, 1, 1, 0, 0, 0.
    void Reset();

    // Sets the message length to 329 and writes the header. A name or description longer
    // than its field is cut (at a character boundary) and reported.
    void CreateTWNetMessage(cTWNetMessage& message) const;
    // Reads name, description and all seven flags. A message shorter than 329 bytes is
    // refused (reported, header unchanged, false). A text without its NUL inside its field
    // is cut to the field's width.
    bool UnpackTWNetMessage(cTWNetMessage const& message);
    // Reads name, description and flags 0-2; flag 3 becomes 0, flags 4-6 stay.
    bool UnpackTWNetMessageLimited(cTWNetMessage const& message);

    // Header file record (version 2; version 1 is read too). Both return false on any
    // failure, which is also reported.
    bool WriteFileRecord(QIODevice& device) const;
    bool ReadFileRecord(QIODevice& device);

    QString GetName() const { return mName; }
    void SetName(QString const& name) { mName = name; }
    QString GetDescription() const { return mDescription; }
    void SetDescription(QString const& description) { mDescription = description; }
    bool GetFlag(int flag) const { return flag >= 0 && flag < kFlagCount && mFlags[flag]; }
    void SetFlag(int flag, bool value)
    {
        if (flag >= 0 && flag < kFlagCount)
            mFlags[flag] = value;
    }

    bool operator==(cSceneHeader const& other) const;
    bool operator!=(cSceneHeader const& other) const { return !(*this == other); }

    // The UTF-8 form of a text cut to at most width bytes without splitting a character.
    static QByteArray FieldBytes(QString const& text, int width, bool* wasCut = nullptr);

    QString mName;
    QString mDescription;
    bool mFlags[kFlagCount];
};

class cSceneData
{
public:
    static constexpr ULONG kCapacity = 400000;
    static constexpr ULONG kChunkLength = 35000;
    static constexpr int kFileVersion = 1;
    static constexpr char kFileSentinel = 'I';

    cSceneData();
    cSceneData(cSceneData const& other);
    cSceneData& operator=(cSceneData const& other);
    ~cSceneData();
    // Copies the used length and only the used bytes.
    void Copy(cSceneData const& other);
    // Used length 0 (the bytes stay as they are).
    void Reset() { mUsedLength = 0; }

    ULONG GetUsedLength() const { return mUsedLength; }
    // A length above the capacity is refused: reported, the used length becomes 0, false.
    bool SetUsedLength(ULONG length);
    UBYTE* GetDataBuffer() { return mBuffer; }
    UBYTE const* GetDataBuffer() const { return mBuffer; }

    // The next chunk from the running offset: message length = the smaller of 35,000 and
    // the bytes left; the offset advances.
    void CreateTWNetMessage(cTWNetMessage& message, ULONG& offset) const;
    // Copies the message's data to the running offset and advances it by the message
    // length; the used length is left for the receiver to set. A chunk that would pass the
    // capacity is refused: nothing is copied, the used length becomes 0 (reported, false).
    bool UnpackTWNetMessage(cTWNetMessage const& message, ULONG& offset);

    // True with the record's offset when a record of that exact name exists (the first of
    // several); false with the offset where the walk stopped. Malformed records end the walk.
    bool FindObjectInScene(char const* name, ULONG& offset) const;

    // Appends one state record; false (nothing changed) when it would not fit, the name is
    // empty or the record would be longer than a UWORD can say.
    bool AddRecord(char const* name, UBYTE const* status, int statusLength);

    // Data file record (version 1). Reading refuses a length above the capacity and a
    // record whose sentinel is wrong: both leave the used length 0 and return false.
    bool WriteFileRecord(QIODevice& device) const;
    bool ReadFileRecord(QIODevice& device);

    // Same used length and used bytes.
    bool operator==(cSceneData const& other) const;
    bool operator!=(cSceneData const& other) const { return !(*this == other); }

private:
    UBYTE* mBuffer;
    ULONG mUsedLength = 0;
};

class cScene
{
public:
    cScene();
    virtual ~cScene();
    // Header reset, no data.
    virtual void Reset();
    // The recall filter's file record; a plain scene has none (reported, false).
    virtual bool StoreRecallFilters(QIODevice& device);
    virtual bool RestoreRecallFilters(QIODevice& device);

    bool FindObjectInScene(char const* name, ULONG& offset) const
    {
        return mSceneData.FindObjectInScene(name, offset);
    }

    // The scene file: version 1, header record, recall filter record, data record. Both
    // return false on any failure (reported). Reading stops at the first failing record,
    // leaving what was read before it.
    bool WriteSceneFile(QIODevice& device);
    bool ReadSceneFile(QIODevice& device);

    cSceneHeader mSceneHeader;
    cSceneData mSceneData;
};

class cUnitScene : public cScene
{
public:
    cUnitScene();
    // Header and data reset, every filter flag set.
    void Reset() override;
    bool StoreRecallFilters(QIODevice& device) override;
    bool RestoreRecallFilters(QIODevice& device) override;

    // Recomputes header flags 1 to 6 from the data and the recall filter; true when any of
    // them changed. Flag 0, the name and the description are not touched.
    bool Rescan(cMixerConfigurationBase& configuration);

    cUnitSceneSafesOrRecallFilter mSceneSafesOrRecallFilter;
};

// Names of the objects whose records set header flags 4 to 6.
constexpr char const* EMBEDDED_SCENE_RECALL_OBJECT_NAME = "Embedded Scene Recall";
constexpr char const* PLAYBACK_MANAGER_OBJECT_NAME = "Playback Manager";
constexpr char const* SCENE_CUSTOM_MIDI_OBJECT_NAME = "Scene Custom MIDI";
constexpr char const* CUSTOM_IP_SEND_OBJECT_NAME = "Custom IP Send";

// File records; callers open and close the device.
QIODevice& operator<<(QIODevice& device, cSceneHeader const& header);
QIODevice& operator>>(QIODevice& device, cSceneHeader& header);
QIODevice& operator<<(QIODevice& device, cSceneData const& data);
QIODevice& operator>>(QIODevice& device, cSceneData& data);
QIODevice& operator<<(QIODevice& device, cScene& scene);
QIODevice& operator>>(QIODevice& device, cScene& scene);

// "Scene%1.dat" with the scene number plus 1 for 0..499, "CurrentSettings.dat" for 65534,
// empty for any other number.
QString SceneFileName(UWORD sceneNumber);
