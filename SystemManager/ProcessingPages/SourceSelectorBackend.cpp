// The source selector's mirror of the unit's selector: its links, what arrives from the unit,
// what the user changes and the list editing.
#include "SystemManager/ProcessingPages/SourceSelectorBackend.h"

#include "Common/Scene.h"
#include "SystemManager/SystemManager.h"
#include "TWNet/Core/Syscall.h"
#include "TWNet/Core/SystemBuilder.h"
#include "TWNet/Core/Trace.h"

#include <QMetaType>
#include <algorithm>
#include <cstring>
#include <utility>

// ---- fade-time adapters

cSourceSelectorOnFadeTimeAdapter::cSourceSelectorOnFadeTimeAdapter(cSourceSelectorBackend& selector)
    : cAdaptingCCDriver(0, cSourceSelectorBackend::FADE_TIME_MAX, false, &selector), mSelector(selector)
{
    // The adapter keeps no copy of the time. It passes on the selector's change signal, which
    // comes both for values from the unit and for values set here, and GetValue reads the selector
    // again.
    connect(&selector, &cSourceSelectorBackend::onFadeTimeChanged, this,
            &cSourceSelectorOnFadeTimeAdapter::networkValueChanged);
}

int cSourceSelectorOnFadeTimeAdapter::GetValue() const { return mSelector.onFadeTime(); }

void cSourceSelectorOnFadeTimeAdapter::SetValue(int value)
{
    // Limits the value to the adapter's own range; setOnFadeTime by itself would take anything up
    // to 0xFFFF.
    mSelector.setOnFadeTime(std::clamp(value, min(), max()));
}

cSourceSelectorOffFadeTimeAdapter::cSourceSelectorOffFadeTimeAdapter(cSourceSelectorBackend& selector)
    : cAdaptingCCDriver(0, cSourceSelectorBackend::FADE_TIME_MAX, false, &selector), mSelector(selector)
{
    connect(&selector, &cSourceSelectorBackend::offFadeTimeChanged, this,
            &cSourceSelectorOffFadeTimeAdapter::networkValueChanged);
}

int cSourceSelectorOffFadeTimeAdapter::GetValue() const { return mSelector.offFadeTime(); }

void cSourceSelectorOffFadeTimeAdapter::SetValue(int value)
{
    // The same limit for the fade-out time, as setOffFadeTime also accepts the whole word range.
    mSelector.setOffFadeTime(std::clamp(value, min(), max()));
}

// ---- names

QString cSourceSelectorBackend::FitName(QString const& name)
{
    // Works out the name as the unit will hold it: cut at the first NUL, then at the character
    // limit, then at the byte limit. Storing this form keeps the name shown here equal to the one
    // sent.
    QString text = name;
    int const nul = text.indexOf(QChar(0));
    if (nul >= 0)
        text.truncate(nul);   // the unit's field would end there
    if (text.size() > NAME_CHARACTERS) {
        int keep = NAME_CHARACTERS;
        // A character outside the basic plane takes two QChars. If the cut falls between them, the
        // last one kept would be a lone high surrogate, so the cut moves one place back.
        if (text.at(keep - 1).isHighSurrogate())
            --keep;   // never half a character
        text.truncate(keep);
    }
    // Encoding and decoding again applies the byte limit. UTF-8 takes up to four bytes for a
    // character, so a text within the character limit can still be too long for the field.
    QByteArray const encoded = EncodeName(text);
    return QString::fromUtf8(encoded.constData(), encoded.size());
}

QByteArray cSourceSelectorBackend::EncodeName(QString const& name)
{
    // A name ends at its first NUL; the rest is cut as the scene fields are.
    int const nul = name.indexOf(QChar(0));
    return cSceneHeader::FieldBytes(nul >= 0 ? name.left(nul) : name, NAME_BYTES);
}

QString cSourceSelectorBackend::DecodeName(char const* data, int length)
{
    if (!data || length <= 0)
        return QString();
    // The field need not end in a NUL: reading stops at the first one, at the end of the data or
    // at NAME_BYTES, whichever comes first. The bytes B, a, r, 0 give "Bar", whatever follows the
    // 0.
    int const width = std::min(length, int(NAME_BYTES));
    int n = 0;
    while (n < width && data[n] != '\0')
        ++n;
    return QString::fromUtf8(data, n);
}

// ---- construction

cSourceSelectorBackend::cSourceSelectorBackend(QObject* parent, cSystemManager& systemManager, int zone,
                                               char const* localName, char const* unitObjectPath)
    : cQObjectCppOwned(parent),
      cNetObject(localName, NUMBER_OF_PARAMETERS),
      mSystemManager(systemManager),
      mZone(zone),
      mSources(new QQmlObjectListModel<cSourceSelectorSourceBackend>(this)),
      mOnFadeTimeAdapter(new cSourceSelectorOnFadeTimeAdapter(*this)),
      mOffFadeTimeAdapter(new cSourceSelectorOffFadeTimeAdapter(*this))
{
    // Queued connections copy their arguments into an event, so Qt's meta-type system has to know
    // these types before the signals below are used.
    qRegisterMetaType<UWORD>("UWORD");
    qRegisterMetaType<UBYTE>("UBYTE");
    // Without a system builder or a unit path no links are made, but the rest of the construction
    // goes on and the object can still be used locally.
    if (gSystemBuilder && unitObjectPath && *unitObjectPath) {
        cSyscallMessagesPollLocker lock;
        // Links a parameter of the unit's object to the parameter of the same number here, so
        // EntrypointMessage can use one set of numbers for both ends.
        auto link = [this, unitObjectPath](UWORD parameter) {
            sParameterLinkingCommand command;
            command.SetSourcePath(unitObjectPath);
            command.SetDestinationPath(GetName());
            command.SourceParam = parameter;
            command.DestParam = parameter;
            command.Sync = true;
            gSystemBuilder->AddLinkCommandToList(command, true);
        };
        for (UWORD parameter : {SOURCES, ON_FADE_TIME, OFF_FADE_TIME, CURRENT_SOURCE})
            link(parameter);
        // Each slot has its own on-level, name and colour parameter, numbered from a base: slot 3
        // uses ON_LEVEL + 3, NAME + 3 and COLOUR + 3. EntrypointMessage subtracts the base again
        // to get the slot.
        for (int i = 0; i < MAX_SOURCES; ++i) {
            link(UWORD(ON_LEVEL + i));
            link(UWORD(NAME + i));
            link(UWORD(COLOUR + i));
        }
    } else {
        TRACE_ERR("Source selector of zone %d: nothing to link to", zone + 1);
    }
    // EntrypointMessage emits these signals on the message-poll thread. The queued type moves the
    // work to this object's own thread, where the item list and the slot arrays are changed; a
    // direct connection would change them while the GUI reads them.
    auto const queued = Qt::ConnectionType(Qt::QueuedConnection | Qt::UniqueConnection);
    connect(this, &cSourceSelectorBackend::sourcesFromNWInternalSignal, this,
            &cSourceSelectorBackend::sourcesFromNWInternalSlot, queued);
    connect(this, &cSourceSelectorBackend::sourceNameFromNWInternalSignal, this,
            &cSourceSelectorBackend::sourceNameFromNWInternalSlot, queued);
    connect(this, &cSourceSelectorBackend::sourceColourIndexFromNWInternalSignal, this,
            &cSourceSelectorBackend::sourceColourIndexFromNWInternalSlot, queued);
    connect(this, &cSourceSelectorBackend::sourceOnLevelFromNWInternalSignal, this,
            &cSourceSelectorBackend::sourceOnLevelFromNWInternalSlot, queued);
    connect(this, &cSourceSelectorBackend::onFadeTimeFromNWInternalSignal, this,
            &cSourceSelectorBackend::onFadeTimeFromNWInternalSlot, queued);
    connect(this, &cSourceSelectorBackend::offFadeTimeFromNWInternalSignal, this,
            &cSourceSelectorBackend::offFadeTimeFromNWInternalSlot, queued);
    connect(this, &cSourceSelectorBackend::currentSourceFromNWInternalSignal, this,
            &cSourceSelectorBackend::currentSourceFromNWInternalSlot, queued);
}

cSourceSelectorBackend::~cSourceSelectorBackend()
{
    // Comes first, so that the object is unregistered before the list and its items are taken
    // apart.
    Retire();
    // The items are scheduled for deletion while the list can still name them; after clear() their
    // pointers would be gone from it.
    for (int i = 0; i < mSources->count(); ++i)
        mSources->at(i)->deleteLater();
    mSources->clear();
    delete mSources;
    // The fade time adapters are children of this object and go with it.
}

void cSourceSelectorBackend::Retire()
{
    if (mRetired)
        return;
    // Set before unregistering, so a second call, such as the destructor's after an earlier
    // Retire, returns at once.
    mRetired = true;
    cSyscallMessagesPollLocker lock;
    Unregister();
}

// ---- slots

bool cSourceSelectorBackend::CheckSlot(int which, char const* what) const
{
    // The range test shared by the per-slot setters. It must pass before a slot number is used as
    // an array index, and it traces a refusal with the name of the property concerned.
    if (which >= 0 && which < MAX_SOURCES)
        return true;
    TRACE_ERR("Source selector of zone %d: %s of slot %d, slots are 0-%d; ignored", mZone + 1, what, which,
              MAX_SOURCES - 1);
    return false;
}

QString cSourceSelectorBackend::SlotName(int slot) const
{
    // The slot getters answer an out-of-range number quietly with an empty name or 0, where the
    // setters trace it through CheckSlot.
    return slot >= 0 && slot < MAX_SOURCES ? mNames[slot] : QString();
}
int cSourceSelectorBackend::SlotColour(int slot) const { return slot >= 0 && slot < MAX_SOURCES ? mColours[slot] : 0; }
UWORD cSourceSelectorBackend::SlotOnLevel(int slot) const
{
    return slot >= 0 && slot < MAX_SOURCES ? mOnLevels[slot] : 0;
}
int cSourceSelectorBackend::SlotType(int slot) const { return slot >= 0 && slot < MAX_SOURCES ? mTypes[slot] : 0; }
UWORD cSourceSelectorBackend::SlotNumber(int slot) const
{
    return slot >= 0 && slot < MAX_SOURCES ? mNumbers[slot] : 0;
}

cSourceSelectorSourceBackend* cSourceSelectorBackend::Item(int slot) const { return mSources->at(slot); }

cSourceSelectorSourceBackend* cSourceSelectorBackend::MakeItem(int slot)
{
    // The item gets its first values from the slot arrays, so a caller that has new values must
    // store them before calling this. The caller also puts the item into mSources.
    return new cSourceSelectorSourceBackend(mSystemManager, *this, slot, mZone, mNames[slot], mColours[slot],
                                            mOnLevels[slot], mTypes[slot], mNumbers[slot]);
}

bool cSourceSelectorBackend::IsValidChannel(int type, int channel) const
{
    switch (type) {
    case SOURCE_SELECTOR_INPUT:
        // ALL_OFF is accepted for the input type alone, besides the real inputs; groups and
        // presets must lie within their fixed counts.
        return channel == ALL_OFF || (channel >= 0 && channel < mSystemManager.unitNumberOfInputs());
    case SOURCE_SELECTOR_GROUP: return channel >= 0 && channel < CONTROL_GROUPS;
    case SOURCE_SELECTOR_PRESET: return channel >= 0 && channel < SCENES;
    default: return false;
    }
}

bool cSourceSelectorBackend::ChannelPresentInSources(int type, int number, int except) const
{
    // Looks through the listed slots, not the stale entries beyond mCount. Passing the slot being
    // edited as except keeps that slot from matching itself.
    for (int k = 0; k < mCount; ++k)
        if (k != except && mTypes[k] == type && mNumbers[k] == number)
            return true;
    return false;
}

bool cSourceSelectorBackend::InputPresentInSources(int input) const
{
    return ChannelPresentInSources(SOURCE_SELECTOR_INPUT, input);
}

bool cSourceSelectorBackend::GroupPresentInSources(int group) const
{
    return ChannelPresentInSources(SOURCE_SELECTOR_GROUP, group);
}

// ---- from the unit (message-poll thread)

void cSourceSelectorBackend::EntrypointMessage(cTWNetMessage& message)
{
    UWORD const method = message.mMethod;
    int const length = message.GetLength();
    // Returns true when the data is shorter than wanted, after tracing it, so that a caller drops
    // the message before reading past its end.
    auto tooShort = [this, method, length](int wanted) {
        if (length >= wanted)
            return false;
        TRACE_ERR("Source selector of zone %d: parameter 0x%04X in %d bytes, %d expected; dropped", mZone + 1,
                  int(method), length, wanted);
        return true;
    };
    if (method == SOURCES) {
        if (tooShort(LIST_BYTES))
            return;
        // The list travels to the GUI thread as a flat run of pairs, type then number. An entry
        // holds a used flag, the type in the next byte and the number in the word after it; the
        // first flag of 0 ends the list. An entry with flag 1, type 0 and number 5 adds 0, 5.
        QList<int> list;
        for (int k = 0; k < MAX_SOURCES; ++k) {
            int const at = LIST_ENTRY_BYTES * k;
            if (message.GetDataBufferUBYTE(at) == 0)
                break;
            list << message.GetDataBufferUBYTE(at + 1) << message.GetDataBufferUWORD(at + 2);
        }
        emit sourcesFromNWInternalSignal(list);
    } else if (method >= ON_LEVEL && method < ON_LEVEL + MAX_SOURCES) {
        if (!tooShort(2))
            emit sourceOnLevelFromNWInternalSignal(method - ON_LEVEL, message.GetDataBufferUWORD(0));
    } else if (method >= NAME && method < NAME + MAX_SOURCES) {
        // One byte is enough for a name, since DecodeName stops at the end of the data; a single
        // NUL gives an empty name.
        if (!tooShort(1))
            emit sourceNameFromNWInternalSignal(
                method - NAME, DecodeName(reinterpret_cast<char const*>(message.GetDataBuffer()), length));
    } else if (method >= COLOUR && method < COLOUR + MAX_SOURCES) {
        if (!tooShort(1))
            emit sourceColourIndexFromNWInternalSignal(method - COLOUR, message.GetDataBufferUBYTE(0));
    } else if (method == ON_FADE_TIME || method == OFF_FADE_TIME) {
        if (tooShort(2))
            return;
        if (method == ON_FADE_TIME)
            emit onFadeTimeFromNWInternalSignal(message.GetDataBufferUWORD(0));
        else
            emit offFadeTimeFromNWInternalSignal(message.GetDataBufferUWORD(0));
    } else if (method == CURRENT_SOURCE) {
        if (!tooShort(1))
            emit currentSourceFromNWInternalSignal(message.GetDataBufferUBYTE(0));
    } else {
        // Parameters other than the selector's own are left to the base class.
        cNetObject::EntrypointMessage(message);
    }
}

// ---- from the unit (GUI thread)

void cSourceSelectorBackend::sourcesFromNWInternalSlot(QList<int> Sources)
{
    // Two numbers make one source, so 6 entries give 3 sources. The cap keeps the loop below
    // within the slot arrays.
    int const count = std::min(int(Sources.size() / 2), int(MAX_SOURCES));
    // Existing items are reused and updated in place. Going from 5 sources to 3 takes items 4 and
    // 3 off the end, each removed from the model before its deletion is scheduled.
    while (mSources->count() > count) {
        cSourceSelectorSourceBackend* last = mSources->at(mSources->count() - 1);
        mSources->remove(mSources->count() - 1);
        last->deleteLater();
    }
    // A new item may start with the slot's old type and number; the loop below stores the new ones
    // and passes them to it.
    while (mSources->count() < count)
        mSources->append(MakeItem(mSources->count()));
    mCount = count;
    for (int k = 0; k < count; ++k) {
        mTypes[k] = Sources.at(2 * k);
        mNumbers[k] = UWORD(Sources.at(2 * k + 1));
        cSourceSelectorSourceBackend* item = Item(k);
        item->SetIndex(k);
        // Name, colour and on level are not part of the list message. They come from the slot
        // arrays, which may have been filled by their own messages before the list arrived.
        item->SetNameLocal(mNames[k]);
        item->SetColourLocal(mColours[k]);
        item->SetOnLevelLocal(mOnLevels[k]);
        item->SetChannelLocal(mTypes[k], mNumbers[k]);
    }
    emit sourcesListChanged();
}

void cSourceSelectorBackend::sourceNameFromNWInternalSlot(int Which, QString Name)
{
    if (Which < 0 || Which >= MAX_SOURCES)
        return;
    // Stored even for a slot that is not listed yet, so that MakeItem finds the name when the list
    // grows.
    mNames[Which] = Name;
    if (cSourceSelectorSourceBackend* item = Item(Which))
        item->SetNameLocal(Name);
}

void cSourceSelectorBackend::sourceColourIndexFromNWInternalSlot(int Which, int Colour)
{
    if (Which < 0 || Which >= MAX_SOURCES)
        return;
    // Kept for unlisted slots too, in the same way as the name.
    mColours[Which] = UBYTE(Colour);
    if (cSourceSelectorSourceBackend* item = Item(Which))
        item->SetColourLocal(Colour);
}

void cSourceSelectorBackend::sourceOnLevelFromNWInternalSlot(int Which, int Level)
{
    if (Which < 0 || Which >= MAX_SOURCES)
        return;
    // The level left EntrypointMessage as a UWORD, so the cast back from int loses nothing.
    mOnLevels[Which] = UWORD(Level);
    if (cSourceSelectorSourceBackend* item = Item(Which))
        item->SetOnLevelLocal(UWORD(Level));
}

void cSourceSelectorBackend::onFadeTimeFromNWInternalSlot(UWORD Time)
{
    // Stores and announces the value without going through setOnFadeTime, which would send it back
    // to the unit.
    mOnFadeTime = Time;
    emit onFadeTimeChanged();
}

void cSourceSelectorBackend::offFadeTimeFromNWInternalSlot(UWORD Time)
{
    mOffFadeTime = Time;
    emit offFadeTimeChanged();
}

void cSourceSelectorBackend::currentSourceFromNWInternalSlot(UBYTE Which)
{
    // Taken without the check against mCount that setCurrentSource makes, because the list comes
    // in a message of its own and may arrive after this one.
    mCurrentSource = Which;
    emit currentSourceChanged();
}

// ---- sending (GUI thread, at once)

void cSourceSelectorBackend::Inform()
{
    // The caller holds the message-poll lock and has filled the message.
    if (!IsRegistered())
        return;
    // The message names no single receiver; InformOtherObjects takes it to the linked objects.
    // mOutgoing is one message reused by the Send methods, so these fields are filled in again
    // each time and the caller's lock has to cover filling as well as sending.
    mOutgoing.mConnectionId = INVALID_CONNECTION_ID;
    mOutgoing.mDestination = INVALID_HANDLE;
    mOutgoing.mSource = GetHandle();
    InformOtherObjects(mOutgoing);
}

void cSourceSelectorBackend::SendList()
{
    mOutgoing.mMethod = SOURCES;
    mOutgoing.SetLength(LIST_BYTES);
    // The list has a fixed length whatever its count. With two sources the flags are 1, 1 and then
    // 0 to the end; type and number are still written for unused slots, but a reader stops at the
    // first 0.
    for (int k = 0; k < MAX_SOURCES; ++k) {
        int const at = LIST_ENTRY_BYTES * k;
        mOutgoing.SetDataBufferUBYTE(k < mCount ? 1 : 0, at);
        mOutgoing.SetDataBufferUBYTE(UBYTE(mTypes[k]), at + 1);
        mOutgoing.SetDataBufferUWORD(mNumbers[k], at + 2);
    }
    Inform();
}

void cSourceSelectorBackend::SendName(int slot)
{
    QByteArray const bytes = EncodeName(mNames[slot]);
    mOutgoing.mMethod = UWORD(NAME + slot);
    mOutgoing.SetLength(NAME_FIELD);
    // The whole field is zeroed first, because the buffer is reused and a short name would
    // otherwise be followed by bytes of an earlier message. The copy is limited to NAME_BYTES.
    std::memset(mOutgoing.GetDataBuffer(), 0, NAME_FIELD);
    std::memcpy(mOutgoing.GetDataBuffer(), bytes.constData(), size_t(std::min(int(bytes.size()), NAME_BYTES)));
    Inform();
}

void cSourceSelectorBackend::SendColour(int slot) { SendByte(UWORD(COLOUR + slot), mColours[slot]); }
void cSourceSelectorBackend::SendOnLevel(int slot) { SendWord(UWORD(ON_LEVEL + slot), mOnLevels[slot]); }

void cSourceSelectorBackend::SendWord(UWORD method, UWORD value)
{
    mOutgoing.mMethod = method;
    mOutgoing.SetLength(2);
    mOutgoing.SetDataBufferUWORD(value, 0);
    Inform();
}

void cSourceSelectorBackend::SendByte(UWORD method, UBYTE value)
{
    mOutgoing.mMethod = method;
    mOutgoing.SetLength(1);
    mOutgoing.SetDataBufferUBYTE(value, 0);
    Inform();
}

void cSourceSelectorBackend::setSourceName(int Which, QString Name)
{
    if (!CheckSlot(Which, "name"))
        return;
    QString const fitted = FitName(Name);
    // The comparison uses the fitted form, so a name that is cut down to the one already stored
    // causes no update and no message.
    if (fitted == mNames[Which])
        return;
    mNames[Which] = fitted;
    if (cSourceSelectorSourceBackend* item = Item(Which))
        item->SetNameLocal(fitted);
    // Taken before SendName, since Inform expects its caller to hold the lock.
    cSyscallMessagesPollLocker lock;
    SendName(Which);
}

void cSourceSelectorBackend::setSourceColourIndex(int Which, int Colour)
{
    if (!CheckSlot(Which, "colour"))
        return;
    // Refused rather than clamped, so the slot keeps its earlier colour. The test also guarantees
    // that the value is not negative when it is cast to a byte.
    if (Colour < 0 || Colour >= COLOURS) {
        TRACE_ERR("Source selector of zone %d: colour %d of slot %d, colours are 0-%d; ignored", mZone + 1, Colour,
                  Which, COLOURS - 1);
        return;
    }
    if (mColours[Which] == Colour)
        return;
    mColours[Which] = UBYTE(Colour);
    if (cSourceSelectorSourceBackend* item = Item(Which))
        item->SetColourLocal(Colour);
    cSyscallMessagesPollLocker lock;
    SendColour(Which);
}

void cSourceSelectorBackend::setSourceOnLevel(int Which, int Gain)
{
    if (!CheckSlot(Which, "on level"))
        return;
    // The level is stored in 16 bits, so without this test 65536 would wrap to 0.
    if (Gain < 0 || Gain > 0xFFFF) {
        TRACE_ERR("Source selector of zone %d: on level %d of slot %d is no gain word; ignored", mZone + 1, Gain,
                  Which);
        return;
    }
    if (mOnLevels[Which] == Gain)
        return;
    mOnLevels[Which] = UWORD(Gain);
    if (cSourceSelectorSourceBackend* item = Item(Which))
        item->SetOnLevelLocal(UWORD(Gain));
    cSyscallMessagesPollLocker lock;
    SendOnLevel(Which);
}

void cSourceSelectorBackend::setSourceChannel(int Which, int ChannelType, int Channel)
{
    if (!CheckSlot(Which, "channel"))
        return;
    // Checked before the value is stored, so a type that IsValidChannel does not know cannot get
    // into the arrays from here.
    if (!IsValidChannel(ChannelType, Channel)) {
        TRACE_ERR("Source selector of zone %d: channel %d of type %d for slot %d does not exist; ignored", mZone + 1,
                  Channel, ChannelType, Which);
        return;
    }
    if (mTypes[Which] == ChannelType && mNumbers[Which] == Channel)
        return;
    mTypes[Which] = ChannelType;
    mNumbers[Which] = UWORD(Channel);
    if (cSourceSelectorSourceBackend* item = Item(Which))
        item->SetChannelLocal(ChannelType, UWORD(Channel));
    cSyscallMessagesPollLocker lock;
    // Type and number have no parameter of their own; they travel inside the list, so a change to
    // one slot sends the whole list.
    SendList();
}

void cSourceSelectorBackend::setOnFadeTime(int Time)
{
    if (Time < 0 || Time > 0xFFFF) {
        TRACE_ERR("Source selector of zone %d: fade-in time %d; ignored", mZone + 1, Time);
        return;
    }
    // Unlike the slot setters, this one does not compare with the old value: an accepted call
    // signals and sends even when the time stays the same.
    mOnFadeTime = UWORD(Time);
    emit onFadeTimeChanged();
    cSyscallMessagesPollLocker lock;
    SendWord(ON_FADE_TIME, mOnFadeTime);
}

void cSourceSelectorBackend::setOffFadeTime(int Time)
{
    if (Time < 0 || Time > 0xFFFF) {
        TRACE_ERR("Source selector of zone %d: fade-out time %d; ignored", mZone + 1, Time);
        return;
    }
    // As with the fade-in time, an unchanged value is signalled and sent too.
    mOffFadeTime = UWORD(Time);
    emit offFadeTimeChanged();
    cSyscallMessagesPollLocker lock;
    SendWord(OFF_FADE_TIME, mOffFadeTime);
}

void cSourceSelectorBackend::setCurrentSource(int Which)
{
    // The slot must be listed, not just exist: with three sources 0 to 2 are accepted, and with an
    // empty list nothing is.
    if (Which < 0 || Which >= mCount) {
        TRACE_ERR("Source selector of zone %d: source %d is not one of the %d listed; ignored", mZone + 1, Which,
                  mCount);
        return;
    }
    mCurrentSource = Which;
    emit currentSourceChanged();
    cSyscallMessagesPollLocker lock;
    SendByte(CURRENT_SOURCE, UBYTE(Which));
}

// ---- the list

void cSourceSelectorBackend::UpdateAllToNW()
{
    // Held over the whole sequence, because the Send methods fill the shared message one after
    // another. The list goes first, then the names, colours and on levels of all MAX_SOURCES
    // slots, so the unlisted ones are brought into line as well.
    cSyscallMessagesPollLocker lock;
    SendList();
    for (int k = 0; k < MAX_SOURCES; ++k)
        SendName(k);
    for (int k = 0; k < MAX_SOURCES; ++k)
        SendColour(k);
    for (int k = 0; k < MAX_SOURCES; ++k)
        SendOnLevel(k);
}

void cSourceSelectorBackend::UpdateSourceIndexes()
{
    // Needed after items have moved or one was taken out: an item keeps its number until it is
    // told a new one, and that number has to match its slot in the arrays.
    for (int k = 0; k < mSources->count(); ++k)
        mSources->at(k)->SetIndex(k);
}

void cSourceSelectorBackend::addSource(int type, UWORD number, QString name, UBYTE colour)
{
    // A full list is left unchanged without a trace. The test must come before mCount is used as
    // the index of the new slot.
    if (mCount >= MAX_SOURCES)
        return;
    if (!IsValidChannel(type, number)) {
        TRACE_ERR("Source selector of zone %d: source of type %d, channel %d does not exist; not added", mZone + 1,
                  type, int(number));
        return;
    }
    int const slot = mCount;
    // The slot arrays are filled before MakeItem is called, because the new item takes its values
    // from them.
    mNames[slot] = FitName(name);
    // An unknown colour becomes 0 here, where setSourceColourIndex would refuse it.
    mColours[slot] = colour < COLOURS ? colour : 0;
    mOnLevels[slot] = LEVEL_0DB;
    mTypes[slot] = type;
    mNumbers[slot] = number;
    mSources->append(MakeItem(slot));
    ++mCount;
    emit sourcesListChanged();
    UpdateAllToNW();
}

void cSourceSelectorBackend::removeSource(int Which)
{
    if (Which < 0 || Which >= mCount) {
        TRACE_ERR("Source selector of zone %d: no source %d to remove (%d listed)", mZone + 1, Which, mCount);
        return;
    }
    // The later slots move down by one and the removed name goes into the slot that falls free.
    // Removing 1 from A, B, C, D leaves A, C, D listed, with B behind them in slot 3.
    QString const removedName = mNames[Which];
    for (int k = Which; k + 1 < mCount; ++k) {
        mOnLevels[k] = mOnLevels[k + 1];
        mNames[k] = mNames[k + 1];
        mColours[k] = mColours[k + 1];
        mTypes[k] = mTypes[k + 1];
        mNumbers[k] = mNumbers[k + 1];
    }
    mNames[mCount - 1] = removedName;
    if (cSourceSelectorSourceBackend* item = Item(Which)) {
        // Taken out of the model before its deletion is scheduled, so that the model does not hold
        // a pointer to a deleted item.
        mSources->remove(Which);
        item->deleteLater();
    }
    --mCount;
    // The items behind the removed one still carry their old numbers, each one too high.
    UpdateSourceIndexes();
    emit sourcesListChanged();
    UpdateAllToNW();
}

void cSourceSelectorBackend::SwapSlots(int a, int b)
{
    // The five arrays together describe a slot, so they must be swapped together. A further
    // per-slot array would have to be added here, in removeSource and in SetFromOther.
    std::swap(mOnLevels[a], mOnLevels[b]);
    std::swap(mNames[a], mNames[b]);
    std::swap(mColours[a], mColours[b]);
    std::swap(mTypes[a], mTypes[b]);
    std::swap(mNumbers[a], mNumbers[b]);
}

void cSourceSelectorBackend::moveSourceUp(int Which)
{
    // Moving the first source up is a quiet no-op; a number outside the list is traced.
    if (Which < 1 || Which >= mSources->count()) {
        if (Which != 0)
            TRACE_ERR("Source selector of zone %d: no source %d to move up", mZone + 1, Which);
        return;
    }
    // The slot data and the item move separately but must end in the same order. With A, B, C and
    // Which 2, the arrays become A, C, B, and the item of C moves from 2 to 1 and is then
    // renumbered.
    SwapSlots(Which - 1, Which);
    UpdateAllToNW();
    mSources->move(Which, Which - 1);
    UpdateSourceIndexes();
    emit sourcesListChanged();
}

void cSourceSelectorBackend::moveSourceDown(int Which)
{
    // The last source has nowhere to go, so asking to move it down is ignored without a trace.
    if (Which < 0 || Which + 1 >= mSources->count()) {
        if (Which + 1 != mSources->count())
            TRACE_ERR("Source selector of zone %d: no source %d to move down", mZone + 1, Which);
        return;
    }
    SwapSlots(Which, Which + 1);
    UpdateAllToNW();
    // Moving the next item up by one gives the same order as moving this one down: for A, B, C and
    // Which 0, B goes from 1 to 0.
    mSources->move(Which + 1, Which);
    UpdateSourceIndexes();
    emit sourcesListChanged();
}

void cSourceSelectorBackend::resetAll()
{
    setOnFadeTime(0);
    setOffFadeTime(0);
    // Set to 0 before ResetSourceBackends, which makes as many items as mCount says, and before
    // UpdateAllToNW, which then sends a list whose used flags are all 0.
    mCount = 0;
    ResetSourceBackends();
    UpdateAllToNW();
}

void cSourceSelectorBackend::ResetSourceBackends()
{
    // The pointers are collected before clear(), as the items still have to be deleted after the
    // model has let go of them.
    QList<cSourceSelectorSourceBackend*> old;
    for (int k = 0; k < mSources->count(); ++k)
        old.append(mSources->at(k));
    mSources->clear();
    for (cSourceSelectorSourceBackend* item : qAsConst(old))
        item->deleteLater();
    // Rebuilds the items from the slot arrays, so arrays and mCount must have their new values
    // before this method is called.
    QList<cSourceSelectorSourceBackend*> items;
    for (int k = 0; k < mCount; ++k)
        items.append(MakeItem(k));
    mSources->append(items);
    emit sourcesListChanged();
}

void cSourceSelectorBackend::SetFromOther(cSourceSelectorBackend* other)
{
    // A missing selector or this one itself changes nothing and sends nothing.
    if (!other || other == this)
        return;
    // The setters announce and send the fade times themselves; the slot data below is copied
    // directly and sent at the end.
    setOnFadeTime(other->mOnFadeTime);
    setOffFadeTime(other->mOffFadeTime);
    // Unlisted slots are copied too, since UpdateAllToNW sends the names, colours and on levels of
    // the whole range.
    for (int k = 0; k < MAX_SOURCES; ++k) {
        mTypes[k] = other->mTypes[k];
        mNumbers[k] = other->mNumbers[k];
        mNames[k] = other->mNames[k];
        mColours[k] = other->mColours[k];
        mOnLevels[k] = other->mOnLevels[k];
    }
    // The count must be in place before the items are rebuilt. Sending comes last, when the arrays
    // and the items already agree.
    mCount = other->mCount;
    ResetSourceBackends();
    UpdateAllToNW();
}
