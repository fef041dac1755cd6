// The unit's MIDI mapping: what MIDI received does (kept, then applied on the tick), what the
// unit reports as MIDI, and the system exclusive commands and requests.
#include "UnitFirmware/Core/MIDI/UnitMIDIManager.h"

#include "UnitFirmware/Core/AudioCoreDM.h"
#include "UnitFirmware/Core/MIDI/MIDISoftControlManager.h"
#include "UnitFirmware/Core/Mixing/MixMixer.h"
#include "UnitFirmware/Core/Mixing/Mixer.h"
#include "UnitFirmware/Core/Mixing/SourceSelectorController.h"
#include "UnitFirmware/Core/Services/PlaybackManager.h"

#include "Common/MixerConfiguration.h"
#include "TWNet/Core/SystemBuilder.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr UBYTE SYSEX_ID[] = {0x00, 0x6B, 0x3C, 0x50, 0x12, 0x01, 0x00};

// Text inside a system exclusive message must stay below 0x80, or it would read as a status.
UBYTE SysexText(char c) { return UBYTE(c) < 0x80 ? UBYTE(c) : UBYTE('?'); }
} // namespace

cUnitMIDIManager::cUnitMIDIManager(char const* name, cMixer* mixer, cMixMixer* mixMixer,
                                   cPlaybackManager* playbackManager, cMIDISoftControlManager* softControls,
                                   cMixerConfigurationBase& mixerConfiguration, cAudioCoreDM* audioCore,
                                   UBYTE numberOfInputs)
    : cMIDIManager(name, nullptr, NUMBER_OF_PARAMETERS), mMixer(mixer), mMixMixer(mixMixer),
      mPlaybackManager(playbackManager), mSoftControls(softControls), mMixerConfiguration(mixerConfiguration),
      mAudioCore(audioCore), mNumberOfInputs(std::min<UBYTE>(numberOfInputs, MAX_INPUTS))
{
    if (mMixer)
        mMixer->SetUnitMIDIManager(this);
    if (mMixMixer)
        mMixMixer->SetUnitMIDIManager(this);
}

void cUnitMIDIManager::LinkSceneEngine()
{
    if (!gSystemBuilder)
        return;
    // The scene number both ways (a program change recalls, the engine's echo is ignored), and
    // the last recalled scene, which is reported as MIDI.
    gSystemBuilder->AddLinkCommandToList(sParameterLinkingCommand("Unit Scene Manager", PARAMETER_BASE, GetName(),
                                                                  PARAMETER_BASE + SCENE_PARAMETER, true),
                                         true);
    gSystemBuilder->AddLinkCommandToList(sParameterLinkingCommand("Unit Scene Manager",
                                                                  PARAMETER_BASE + LAST_SCENE_ENGINE_PARAMETER,
                                                                  GetName(), PARAMETER_BASE + LAST_SCENE_PARAMETER, true),
                                         false);
}

cUnitMIDIManager::~cUnitMIDIManager()
{
    if (mMixer && mMixer->GetUnitMIDIManager() == this)
        mMixer->SetUnitMIDIManager(nullptr);
    if (mMixMixer && mMixMixer->GetUnitMIDIManager() == this)
        mMixMixer->SetUnitMIDIManager(nullptr);
}

UBYTE cUnitMIDIManager::NumberOfZones() const
{
    return std::min<UBYTE>(mMixerConfiguration.GetNumberOfZones(), MAX_ZONES);
}

bool cUnitMIDIManager::IsItem(UBYTE channel, UBYTE item) const
{
    switch (channel - mBaseChannel) {
    case 0: return IsInput(item);
    case 1: return IsZone(item);
    case 2: return IsGroup(item);
    default: return false;
    }
}

UBYTE cUnitMIDIManager::LeftInput(UBYTE input) const
{
    return (input & 1) && mMixerConfiguration.IsInputStereoPair(input / 2) ? UBYTE(input - 1) : input;
}

UBYTE cUnitMIDIManager::LeftZone(UBYTE zone) const
{
    return (zone & 1) && mMixerConfiguration.IsZoneStereoPair(zone / 2) ? UBYTE(zone - 1) : zone;
}

void cUnitMIDIManager::Keep(sKept& kept, UBYTE value)
{
    kept.value = value;
    kept.pending = true;
    mAnythingPending = true;
}

void cUnitMIDIManager::Step(sKept& kept, UBYTE value)
{
    if (value == 63 && kept.value > 0)
        --kept.value;
    else if (value == 127 && kept.value < 127)
        ++kept.value;
}

// ---------------------------------------------------------------------------------------
// Conversions

UWORD cUnitMIDIManager::MIDIByteToCCValue(UBYTE value)
{
    if (value == 0)
        return 0;
    if (value == 105)
        return 32768;
    return UWORD(std::min<int>(value, 127) * 14848 / 127 + 20480);
}

UBYTE cUnitMIDIManager::CCValueToMIDIByte(UWORD gain)
{
    if (gain == 0)
        return 0;
    if (gain <= 20480)
        return 1;
    if (gain >= 35328)
        return 127;
    return UBYTE((gain - 20480) / 116);
}

UWORD cUnitMIDIManager::MIDIByteToTrim(UBYTE value)
{
    if (value == 63)
        return 32768;
    return UWORD(std::min<int>(value, 127) * 12288 / 127 + 26624);
}

UBYTE cUnitMIDIManager::CCTrimValueToMIDIByte(UWORD trim)
{
    if (trim <= 26624)
        return 0;
    if (trim >= 38912)
        return 127;
    return UBYTE(int((trim - 26624) / 12288.0 * 127.0));
}

SWORD cUnitMIDIManager::MIDIByteToMicPreGain(UBYTE value)
{
    return SWORD(std::min<int>(value, 127) * 14080 / 127 + 1280);
}

UBYTE cUnitMIDIManager::MicPreGainToMIDIByte(SWORD gain)
{
    int const v = int((gain - 1280) / 14080.0 * 127.0);
    return UBYTE(std::clamp(v, 0, 127));
}

// ---------------------------------------------------------------------------------------
// Messages and the tick

void cUnitMIDIManager::EntrypointMessage(cTWNetMessage& message)
{
    if (message.mMethod == PARAMETER_BASE + SCENE_PARAMETER)
        return;   // the scene engine's echo of the current scene
    if (message.mMethod == PARAMETER_BASE + LAST_SCENE_PARAMETER) {
        if (message.HasBytes(0, 2))
            LastSceneNumber(message.GetDataBufferUWORD(0));
        else
            TRACE_ERR("%s: last scene message of %d bytes ignored", GetName(), int(message.GetLength()));
        return;
    }
    cMIDIManager::EntrypointMessage(message);
}

void cUnitMIDIManager::ActionTick()
{
    cMIDIManager::ActionTick();
    UpdateSettingsFromMIDI();
}

void cUnitMIDIManager::LastSceneNumber(UWORD scene)
{
    mLastScene = scene;
    if (scene <= MAX_SCENE)
        SendSceneNumber();
}

void cUnitMIDIManager::UpdateSettingsFromMIDI()
{
    if (!mAnythingPending)
        return;
    mAnythingPending = false;
    // Each value applied is reported back as the unit now holds it (the mixer and the inputs
    // send no report for a change that MIDI made). Nothing is applied without its target.
    auto apply = [](sKept& kept, bool present, auto const& set) {
        if (!kept.pending)
            return;
        kept.pending = false;
        if (present)
            set(kept.value);
    };
    cMixer* const mixer = mMixer;
    cMixMixer* const sends = mMixMixer;
    cAudioCoreDM* const core = mAudioCore;
    UBYTE const zones = NumberOfZones();
    for (UBYTE in = 0; in < mNumberOfInputs; ++in) {
        UBYTE const left = LeftInput(in);
        apply(mInputMute[in], mixer, [&](UBYTE v) {
            mixer->MIDISetInputMainMute(in, v);
            mixer->MIDIGetInputMute(left);
        });
        apply(mInputLevel[in], mixer, [&](UBYTE v) {
            mixer->MIDISetInputMainGain(in, MIDIByteToCCValue(v));
            mixer->MIDIGetInputGain(left);
        });
        apply(mTrim[in], core, [&](UBYTE v) {
            core->MIDIInputTrim(in, MIDIByteToTrim(v));
            core->MIDISendInputTrim(in);
        });
        apply(mPreampGain[in], core, [&](UBYTE v) {
            core->MIDIInputMicPreGain(in, MIDIByteToMicPreGain(v));
            core->MIDIGetMicPreGain(in);
        });
        apply(mPad[in], core, [&](UBYTE v) {
            core->MIDIInputMicPrePad(in, v);
            core->MIDIGetMicPrePad(in);
        });
        apply(mPhantom[in], core, [&](UBYTE v) {
            core->MIDIInputMicPrePP(in, v);
            core->MIDIGetMicPrePP(in);
        });
        for (UBYTE z = 0; z < zones; ++z) {
            apply(mInputSendMute[in][z], mixer, [&](UBYTE v) {
                mixer->MIDISetInputSendMute(in, z, v);
                mixer->MIDIGetInputSendMute(left, LeftZone(z));
            });
            apply(mInputSendLevel[in][z], mixer, [&](UBYTE v) {
                mixer->MIDISetInputSendGain(in, z, MIDIByteToCCValue(v));
                mixer->MIDIGetInputSendGain(left, LeftZone(z));
            });
        }
    }
    for (UBYTE z = 0; z < zones; ++z) {
        UBYTE const left = LeftZone(z);
        apply(mZoneMute[z], mixer, [&](UBYTE v) {
            mixer->MIDISetOutputMainMute(z, v);
            mixer->MIDIGetOutputMute(left);
        });
        apply(mZoneLevel[z], mixer, [&](UBYTE v) {
            mixer->MIDISetOutputMainGain(z, MIDIByteToCCValue(v));
            mixer->MIDIGetOutputGain(left);
        });
        for (UBYTE d = 0; d < zones; ++d) {
            apply(mMixSendMute[z][d], sends, [&](UBYTE v) {
                sends->MIDISetZoneSendMute(z, d, v);
                sends->MIDIGetZoneSendMute(left, LeftZone(d));
            });
            apply(mMixSendLevel[z][d], sends, [&](UBYTE v) {
                sends->MIDISetZoneSendGain(z, d, MIDIByteToCCValue(v));
                sends->MIDIGetZoneSendGain(left, LeftZone(d));
            });
        }
    }
    for (UBYTE g = 0; g < MAX_GROUPS; ++g) {
        apply(mGroupMute[g], mixer, [&](UBYTE v) {
            mixer->MIDISetGroupMute(g, v);
            mixer->MIDIGetGroupMute(g);
        });
        apply(mGroupLevel[g], mixer, [&](UBYTE v) {
            mixer->MIDISetGroupGain(g, MIDIByteToCCValue(v));
            mixer->MIDIGetGroupGain(g);
        });
    }
}

// ---------------------------------------------------------------------------------------
// MIDI received

bool cUnitMIDIManager::MIDIChannelIsValid(UBYTE status)
{
    int const relative = GetMIDIChannel(status) - mBaseChannel;
    return relative >= 0 && relative <= 2;
}

bool cUnitMIDIManager::ProcessNoteOn(UBYTE channel, UBYTE note, UBYTE velocity)
{
    sKept* target = nullptr;
    switch (channel - mBaseChannel) {
    case 0:
        if (IsInput(note))
            target = &mInputMute[note];
        break;
    case 1:
        if (IsZone(note))
            target = &mZoneMute[note];
        break;
    case 2:
        if (IsGroup(note))
            target = &mGroupMute[note];
        break;
    default: break;
    }
    if (!target)
        return false;
    if (velocity != 0)
        Keep(*target, velocity >= 64);
    return true;
}

bool cUnitMIDIManager::ProcessControlChange(UBYTE channel, UBYTE controller, UBYTE value, bool fromNetwork)
{
    sControllerState& state = mControllerState[fromNetwork ? 1 : 0];
    switch (controller) {
    case 99:
        state.index = value;
        return true;
    case 98:
        state.parameter = value;
        return true;
    case 6:
        return NewParameterValueMSB(value, state.parameter, channel, state.index);
    case 38:
        if (state.parameter >= NRPN_TRIM && state.parameter <= NRPN_PHANTOM)
            return true;
        return (state.parameter == NRPN_LEVEL || state.parameter == NRPN_LEVEL_STEP) && IsItem(channel, state.index);
    case 0:
        if (value >= MAX_NUMBER_BANK_SELECTS)
            return false;
        mBank = value;
        return true;
    default:
        return false;
    }
}

bool cUnitMIDIManager::NewParameterValueMSB(UBYTE value, UBYTE parameter, UBYTE channel, UBYTE index)
{
    int const relative = channel - mBaseChannel;
    if (!IsItem(channel, index))
        return false;
    switch (parameter) {
    case NRPN_LEVEL:
        Keep(relative == 0 ? mInputLevel[index] : relative == 1 ? mZoneLevel[index] : mGroupLevel[index], value);
        return true;
    case NRPN_LEVEL_STEP: {
        if (value != 63 && value != 127)
            return false;
        sKept& kept = relative == 0 ? mInputLevel[LeftInput(index)]
                                    : relative == 1 ? mZoneLevel[LeftZone(index)] : mGroupLevel[index];
        Step(kept, value);
        Keep(kept, kept.value);
        return true;
    }
    case NRPN_TRIM:
    case NRPN_PREAMP_GAIN:
    case NRPN_PAD:
    case NRPN_PHANTOM: {
        if (relative != 0)
            return false;
        if (parameter == NRPN_TRIM)
            Keep(mTrim[index], value);
        else if (parameter == NRPN_PREAMP_GAIN)
            Keep(mPreampGain[index], value);
        else
            Keep(parameter == NRPN_PAD ? mPad[index] : mPhantom[index], MIDIByteToBool(value));
        return true;
    }
    default:
        return false;
    }
}

bool cUnitMIDIManager::ProcessProgramChange(UBYTE program)
{
    UWORD const scene = UWORD(mBank * 128 + program);
    if (scene > MAX_SCENE)
        return true;
    cTWNetMessage m(2);
    m.mConnectionId = INVALID_CONNECTION_ID;
    m.mSource = INVALID_HANDLE;
    m.mMethod = PARAMETER_BASE + SCENE_PARAMETER;
    m.SetDataBufferUWORD(scene, 0);
    InformOtherObjects(m);
    return true;
}

bool cUnitMIDIManager::SendTarget(UBYTE sourceChannel, UBYTE source, UBYTE destinationChannel, UBYTE destination,
                                  bool& fromZone) const
{
    if (GetMIDIChannel(destinationChannel) != mBaseChannel + 1 || !IsZone(destination))
        return false;
    int const relative = GetMIDIChannel(sourceChannel) - mBaseChannel;
    fromZone = relative == 1;
    return relative == 0 ? IsInput(source) : relative == 1 && IsZone(source);
}

bool cUnitMIDIManager::SetSend(UBYTE command, UBYTE const* s)
{
    bool fromZone = false;
    UBYTE source = s[10];
    UBYTE destination = s[12];
    UBYTE const value = s[13];
    if (!SendTarget(s[8], source, s[11], destination, fromZone))
        return false;
    if (command == SYSEX_SEND_STEP) {
        if (value != 63 && value != 127)
            return false;
        source = fromZone ? LeftZone(source) : LeftInput(source);
        destination = LeftZone(destination);
    }
    sKept& level = fromZone ? mMixSendLevel[source][destination] : mInputSendLevel[source][destination];
    sKept& mute = fromZone ? mMixSendMute[source][destination] : mInputSendMute[source][destination];
    if (command == SYSEX_SEND_LEVEL)
        Keep(level, value);
    else if (command == SYSEX_SEND_MUTE)
        Keep(mute, MIDIByteToBool(value));
    else {
        Step(level, value);
        Keep(level, level.value);
    }
    return true;
}

bool cUnitMIDIManager::Request(UBYTE const* s, int dataLength)
{
    if (dataLength < 1)
        return false;
    UBYTE const channel = GetMIDIChannel(s[8]);
    int const relative = channel - mBaseChannel;
    switch (s[10] & 0x0F) {
    case 0x9: {
        if (dataLength < 2 || !mMixer || !IsItem(channel, s[11]))
            return false;
        UBYTE const item = s[11];
        if (relative == 0)
            mMixer->MIDIGetInputMute(item);
        else if (relative == 1)
            mMixer->MIDIGetOutputMute(item);
        else
            mMixer->MIDIGetGroupMute(item);
        return true;
    }
    case 0xB: {
        if (dataLength < 3 || !IsItem(channel, s[12]))
            return false;
        UBYTE const parameter = s[11];
        UBYTE const item = s[12];
        if (parameter == NRPN_LEVEL) {
            if (!mMixer)
                return false;
            if (relative == 0)
                mMixer->MIDIGetInputGain(item);
            else if (relative == 1)
                mMixer->MIDIGetOutputGain(item);
            else
                mMixer->MIDIGetGroupGain(item);
            return true;
        }
        if (parameter < NRPN_TRIM || parameter > NRPN_PHANTOM || relative != 0 || !mAudioCore)
            return false;
        if (parameter == NRPN_TRIM)
            mAudioCore->MIDISendInputTrim(item);
        else if (parameter == NRPN_PREAMP_GAIN)
            mAudioCore->MIDIGetMicPreGain(item);
        else if (parameter == NRPN_PAD)
            mAudioCore->MIDIGetMicPrePad(item);
        else
            mAudioCore->MIDIGetMicPrePP(item);
        return true;
    }
    case 0xC:
        SendSceneNumber();
        return true;
    case 0xF: {
        if (dataLength < 2)
            return false;
        if (s[11] == 8) {
            if (dataLength < 3 || s[12] > 63 || !mAudioCore)
                return false;
            mAudioCore->MIDIGetSourceSelectorSource(s[12]);
            return true;
        }
        if (s[11] != 2 && s[11] != 3)
            return false;
        bool fromZone = false;
        if (dataLength < 5 || !SendTarget(s[8], s[12], s[13], s[14], fromZone))
            return false;
        bool const mute = s[11] == 3;
        if (fromZone) {
            if (!mMixMixer)
                return false;
            if (mute)
                mMixMixer->MIDIGetZoneSendMute(s[12], s[14]);
            else
                mMixMixer->MIDIGetZoneSendGain(s[12], s[14]);
        } else {
            if (!mMixer)
                return false;
            if (mute)
                mMixer->MIDIGetInputSendMute(s[12], s[14]);
            else
                mMixer->MIDIGetInputSendGain(s[12], s[14]);
        }
        return true;
    }
    default:
        return false;
    }
}

bool cUnitMIDIManager::NameOrColour(UBYTE command, UBYTE channelByte, UBYTE index)
{
    if (!mAudioCore)
        return false;
    int const relative = GetMIDIChannel(channelByte) - mBaseChannel;
    UBYTE out[SYSEX_HEADER + 2 + 8 + 1];
    int n = SysexHeader(out, channelByte, command == SYSEX_NAME_REQUEST ? SYSEX_NAME : SYSEX_COLOUR);
    out[n++] = index;
    if (command == SYSEX_NAME_REQUEST) {
        char const* name = relative == 0   ? mAudioCore->GetInputChannelName(index)
                           : relative == 1 ? mAudioCore->GetZoneChannelName(index)
                                           : mAudioCore->GetControlGroupChannelName(index);
        if (!name)
            return false;
        size_t const length = strnlen(name, 8);
        for (size_t k = 0; k < 8; ++k)
            out[n++] = k < length ? SysexText(name[k]) : 0;
    } else {
        if (!IsItem(GetMIDIChannel(channelByte), index))
            return false;
        UBYTE const colour = relative == 0   ? mAudioCore->GetInputChannelColour(index)
                             : relative == 1 ? mAudioCore->GetZoneChannelColour(index)
                                             : mAudioCore->GetControlGroupChannelColour(index);
        out[n++] = colour & 0x7F;
    }
    out[n++] = 0xF7;
    Report(out, n);
    return true;
}

bool cUnitMIDIManager::ProcessSysex()
{
    UBYTE const* s = GetSysex();
    int const length = GetSysexLength();
    // F0, identifier and model, channel, command, then F7.
    if (length < SYSEX_HEADER + 2 || s[0] != 0xF0 || s[length - 1] != 0xF7)
        return false;
    if (std::memcmp(s + 1, SYSEX_ID, 5) != 0)
        return false;
    int const relative = GetMIDIChannel(s[8]) - mBaseChannel;
    if (relative < 0 || relative > 2)
        return false;
    int const dataLength = length - SYSEX_HEADER - 2;   // bytes from s[10] up to the F7
    switch (s[9]) {
    case SYSEX_REQUEST:
        return Request(s, dataLength);
    case SYSEX_SEND_LEVEL:
    case SYSEX_SEND_MUTE:
    case SYSEX_SEND_STEP:
        return dataLength >= 4 && SetSend(s[9], s);
    case SYSEX_PLAY:
        if (dataLength < 2 || !mPlaybackManager)
            return false;
        if (s[10] <= cPlayback::Mono2)
            mPlaybackManager->StartPlaying(cPlayback::eChannel(s[10]), UWORD(s[11] + 1));
        return true;
    case SYSEX_SOFT_CONTROL:
        if (dataLength < 1 || !mSoftControls)
            return false;
        mSoftControls->MIDISoftControlRxed(s[10]);
        return true;
    case SYSEX_SOURCE_SELECT:
        if (dataLength < 2 || !mAudioCore)
            return false;
        mAudioCore->MIDINewSourceSelectorSource(s[10], s[11]);
        return true;
    case SYSEX_NAME_REQUEST:
    case SYSEX_COLOUR_REQUEST:
        return dataLength >= 1 && NameOrColour(s[9], s[8], s[10]);
    default:
        return false;
    }
}

// ---------------------------------------------------------------------------------------
// Reports

void cUnitMIDIManager::Report(UBYTE const* bytes, int length)
{
    UBYTE copy[BUFFER_SIZE];
    int const n = std::min<int>(length, BUFFER_SIZE);
    std::memcpy(copy, bytes, size_t(n));
    TxMIDIData(copy, UWORD(n));
    SendOffNodeMessage(bytes, UWORD(n));
}

int cUnitMIDIManager::SysexHeader(UBYTE* out, UBYTE channel, UBYTE command) const
{
    out[0] = 0xF0;
    std::memcpy(out + 1, SYSEX_ID, sizeof(SYSEX_ID));
    out[8] = channel;
    out[9] = command;
    return SYSEX_HEADER + 1;
}

void cUnitMIDIManager::SendNoteMute(UBYTE channel, UBYTE item, bool mute)
{
    // A note-on and, in running status, the same note off (velocity 0).
    UBYTE const bytes[] = {UBYTE(0x90 + channel), UBYTE(item & 0x7F), BoolToMIDIByte(mute), UBYTE(item & 0x7F), 0};
    Report(bytes, sizeof(bytes));
}

void cUnitMIDIManager::SendNRPN(UBYTE channel, UBYTE item, UBYTE parameter, UBYTE value)
{
    UBYTE const bytes[] = {UBYTE(0xB0 + channel), 99, UBYTE(item & 0x7F), 98, parameter, 6, UBYTE(value & 0x7F)};
    Report(bytes, sizeof(bytes));
}

void cUnitMIDIManager::SendSysexSend(UBYTE command, UBYTE sourceChannel, UBYTE source, UBYTE destination, UBYTE value)
{
    UBYTE out[SYSEX_HEADER + 6];
    int n = SysexHeader(out, sourceChannel, command);
    out[n++] = source & 0x7F;
    out[n++] = UBYTE(mBaseChannel + 1);
    out[n++] = destination & 0x7F;
    out[n++] = value & 0x7F;
    out[n++] = 0xF7;
    Report(out, n);
}

void cUnitMIDIManager::SendInputMute(UBYTE input, bool mute) { SendNoteMute(mBaseChannel, input, mute); }
void cUnitMIDIManager::SendZoneMute(UBYTE zone, bool mute) { SendNoteMute(UBYTE(mBaseChannel + 1), zone, mute); }
void cUnitMIDIManager::SendGroupMute(UBYTE group, bool mute) { SendNoteMute(UBYTE(mBaseChannel + 2), group, mute); }

void cUnitMIDIManager::SyncInputMainGain(UBYTE input, UWORD gain)
{
    if (input < MAX_INPUTS)
        mInputLevel[input].value = CCValueToMIDIByte(gain);
}

void cUnitMIDIManager::SyncZoneMainGain(UBYTE zone, UWORD gain)
{
    if (zone < MAX_ZONES)
        mZoneLevel[zone].value = CCValueToMIDIByte(gain);
}

void cUnitMIDIManager::SyncGroupGain(UBYTE group, UWORD gain)
{
    if (group < MAX_GROUPS)
        mGroupLevel[group].value = CCValueToMIDIByte(gain);
}

void cUnitMIDIManager::SyncInputSendGain(UBYTE input, UBYTE zone, UWORD gain)
{
    if (input < MAX_INPUTS && zone < MAX_ZONES)
        mInputSendLevel[input][zone].value = CCValueToMIDIByte(gain);
}

void cUnitMIDIManager::SyncMixSendGain(UBYTE source, UBYTE destination, UWORD gain)
{
    if (source < MAX_ZONES && destination < MAX_ZONES)
        mMixSendLevel[source][destination].value = CCValueToMIDIByte(gain);
}

void cUnitMIDIManager::SendInputMainGain(UBYTE input, UWORD gain)
{
    if (input >= MAX_INPUTS)
        return;
    mInputLevel[input] = {CCValueToMIDIByte(gain), false};
    SendNRPN(mBaseChannel, input, NRPN_LEVEL, mInputLevel[input].value);
}

void cUnitMIDIManager::SendZoneMainGain(UBYTE zone, UWORD gain)
{
    if (zone >= MAX_ZONES)
        return;
    mZoneLevel[zone] = {CCValueToMIDIByte(gain), false};
    SendNRPN(UBYTE(mBaseChannel + 1), zone, NRPN_LEVEL, mZoneLevel[zone].value);
}

void cUnitMIDIManager::SendGroupGain(UBYTE group, UWORD gain)
{
    if (group >= MAX_GROUPS)
        return;
    mGroupLevel[group] = {CCValueToMIDIByte(gain), false};
    SendNRPN(UBYTE(mBaseChannel + 2), group, NRPN_LEVEL, mGroupLevel[group].value);
}

void cUnitMIDIManager::SendInputTrim(UBYTE input, UWORD trim)
{
    if (input >= MAX_INPUTS)
        return;
    mTrim[input] = {CCTrimValueToMIDIByte(trim), false};
    SendNRPN(mBaseChannel, input, NRPN_TRIM, mTrim[input].value);
}

void cUnitMIDIManager::SendMicPreGain(UBYTE input, SWORD gain)
{
    if (input >= MAX_INPUTS)
        return;
    mPreampGain[input] = {MicPreGainToMIDIByte(gain), false};
    SendNRPN(mBaseChannel, input, NRPN_PREAMP_GAIN, mPreampGain[input].value);
}

void cUnitMIDIManager::SendMicPrePad(UBYTE input, bool on)
{
    if (input >= MAX_INPUTS)
        return;
    mPad[input] = {on, false};
    SendNRPN(mBaseChannel, input, NRPN_PAD, BoolToMIDIByte(on));
}

void cUnitMIDIManager::SendMicPrePP(UBYTE input, bool on)
{
    if (input >= MAX_INPUTS)
        return;
    mPhantom[input] = {on, false};
    SendNRPN(mBaseChannel, input, NRPN_PHANTOM, BoolToMIDIByte(on));
}

void cUnitMIDIManager::SendInputSendMute(UBYTE input, UBYTE zone, bool mute)
{
    SendSysexSend(SYSEX_SEND_MUTE, mBaseChannel, input, zone, BoolToMIDIByte(mute));
}

void cUnitMIDIManager::SendInputSendGain(UBYTE input, UBYTE zone, UWORD gain)
{
    UBYTE const value = CCValueToMIDIByte(gain);
    if (input < MAX_INPUTS && zone < MAX_ZONES)
        mInputSendLevel[input][zone].value = value;
    SendSysexSend(SYSEX_SEND_LEVEL, mBaseChannel, input, zone, value);
}

void cUnitMIDIManager::SendMixSendMute(UBYTE source, UBYTE destination, bool mute)
{
    SendSysexSend(SYSEX_SEND_MUTE, UBYTE(mBaseChannel + 1), source, destination, BoolToMIDIByte(mute));
}

void cUnitMIDIManager::SendMixSendGain(UBYTE source, UBYTE destination, UWORD gain)
{
    UBYTE const value = CCValueToMIDIByte(gain);
    if (source < MAX_ZONES && destination < MAX_ZONES)
        mMixSendLevel[source][destination].value = value;
    SendSysexSend(SYSEX_SEND_LEVEL, UBYTE(mBaseChannel + 1), source, destination, value);
}

void cUnitMIDIManager::SendSceneNumber()
{
    if (mLastScene > MAX_SCENE)
        return;
    mBank = UBYTE(mLastScene / 128);
    UBYTE const bytes[] = {UBYTE(0xB0 + mBaseChannel), 0, mBank, UBYTE(0xC0 + mBaseChannel), UBYTE(mLastScene % 128)};
    Report(bytes, sizeof(bytes));
}

void cUnitMIDIManager::SourceSelectorSettings(cSourceSelectorController& controller)
{
    UBYTE out[BUFFER_SIZE];
    int n = SysexHeader(out, 0, SYSEX_SOURCE_SELECT);
    int const sources = std::min<int>(controller.GetNumberOfSources(), MAX_SOURCES);
    out[n++] = controller.GetZone() & 0x7F;
    out[n++] = UBYTE(sources);
    out[n++] = controller.GetCurrentSource() & 0x7F;
    for (int k = 0; k < sources; ++k)
        out[n++] = controller.GetSourceColour(UBYTE(k)) & 0x7F;
    for (int k = 0; k < sources; ++k) {
        char const* name = controller.GetSourceName(UBYTE(k));
        size_t const length = name ? strnlen(name, 16) : 0;   // names hold at most 16 characters
        for (size_t c = 0; c < length; ++c)
            out[n++] = SysexText(name[c]);
        out[n++] = 0;
    }
    out[n++] = 0xF7;
    Report(out, n);
}
