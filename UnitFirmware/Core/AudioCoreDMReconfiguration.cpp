// The audio core's changes after start-up: mixer-configuration and stereo changes, scene
// recall filters, the MIDI manager's requests, insert assignment and name and colour
// queries.
#include "UnitFirmware/Core/AudioCoreDM.h"

#include "Common/FileLocations.h"

#include "UnitFirmware/Core/Inputs/AnalogueInput.h"
#include "UnitFirmware/Core/Routing/ChannelMapperDriver.h"
#include "UnitFirmware/Core/Inputs/InputChannel.h"
#include "UnitFirmware/Core/MIDI/UnitMIDIManager.h"
#include "UnitFirmware/Core/Mixing/MultiPriorityDucker.h"
#include "UnitFirmware/Core/Processing/MixChannel.h"
#include "UnitFirmware/Core/Routing/ChannelMapper.h"
#include "UnitFirmware/Core/Routing/OutputPolarity.h"
#include "UnitFirmware/Core/Mixing/SourceSelectorController.h"
#include "UnitFirmware/Core/Inputs/UnitMicPreInputDriver.h"
#include "UnitFirmware/Core/IPControllers/IPCtlrManagerHolderBase.h"
#include "UnitFirmware/Core/MIDI/MIDISoftControlManager.h"
#include "UnitFirmware/Core/Mixing/ExpanderReturnMixer.h"
#include "UnitFirmware/Core/Mixing/MixMixer.h"
#include "UnitFirmware/Core/Mixing/Mixer.h"
#include "UnitFirmware/Core/Mixing/AmbientNoiseCompensator.h"
#include "UnitFirmware/Core/Mixing/AutoMicMixer.h"
#include "UnitFirmware/Core/Processing/XOverLevelControl.h"
#include "UnitFirmware/Core/Mirobus/YKDriver.h"
#include "UnitFirmware/Core/Mixing/NameColourManager.h"
#include "UnitFirmware/Core/PortBPlus/PortBPlusManager.h"
#include "UnitFirmware/Core/PortBPlus/PortBPlusTavlexDriver.h"
#include "UnitFirmware/Core/Processing/AECController.h"

#include "Common/MixerConfiguration.h"
#include "Common/Qt/NonVolatileStorageManager.h"
#include "Common/SceneSafesOrRecallFilter.h"

// ---------------------------------------------------------------------------------------
// The mix channels are rebuilt into the cells of the ones they replace: the allocation
// cursor goes back to their mark and afterwards forward again.
void cAudioCoreDM::SetStorageNextFree(quint64 offset)
{
    mNonVolatileStorage->SetNextFreeOffset(offset);
}

// ---------------------------------------------------------------------------------------
// Mixer configuration

void cAudioCoreDM::MixerConfigAboutToChange()
{
    // The zone intermediates are bound to block objects of the mix channels, so they are deleted
    // before the channels themselves.
    DestroyMixIntermediates();
    DestroyMixChannels();
    DestroyIntermediatesForXOvers();
    // The true call here is the first half of a pair: MixerConfigChanged makes the matching false
    // call once each control has taken the new configuration.
    for (int n = 0; n < mNumberOfMixes && n < MAX_CHANNELS; ++n)
        if (mXOverLevelControls[n])
            mXOverLevelControls[n]->CreateAssignments(true);
}

// Rebuilds the zone side in three stages: delete what is left, recreate the channels in their old
// storage cells, then build the intermediates on top of the new channels.
void cAudioCoreDM::RecreateMixChannelsandIntermediates()
{
    // A change that arrives without its announcement still leaves nothing behind.
    DestroyMixIntermediates();
    DestroyMixChannels();
    DestroyIntermediatesForXOvers();

    // The cursor has to be read before it is moved, because this local is the only record of where
    // free storage really starts. With a mark of 1000 and a cursor of 5000, the channels allocate
    // from 1000 upwards and the cursor then returns to 5000.
    const quint64 next = mNonVolatileStorage->NextFreeOffset();
    SetStorageNextFree(mMixChannelStorageMark);
    // The cursor runs forward as the channels allocate, so the creation order decides which cells
    // each one gets. Zones come before crossovers, and changing that order would shift the
    // channels onto each other's stored settings.
    CreateMixChannelsForZones(true);
    CreateMixChannelsForXOvers(true);
    // Without this step the next object to allocate storage would be given cells that already
    // belong to objects created after the mix channels.
    SetStorageNextFree(next);

    // The intermediates bind to the block objects of the channels just created, so they can only
    // be built now.
    CreateMixIntermediates();
    CreateIntermediatesForXOvers();
}

// Second half of a configuration change, after MixerConfigAboutToChange. The channels and
// intermediates are rebuilt first, so that everything notified afterwards finds the new set. The
// drivers, managers and controllers are optional and are skipped when null.
void cAudioCoreDM::MixerConfigChanged()
{
    RecreateMixChannelsandIntermediates();

    if (mExpanderReturnMixerDriver)
        mExpanderReturnMixerDriver->MixerConfigurationChanged();
    if (mMixMixerDriver)
        mMixMixerDriver->MixerConfigurationChanged();
    if (cChannelMapper* router = GetChannelMapper())
        router->NewMixerConfiguration();

    for (int n = 0; n < mNumberOfMixes && n < MAX_CHANNELS; ++n) {
        if (mXOverLevelControls[n]) {
            // The control takes the new configuration before its assignments are made again, so
            // that they are made for the new layout and not the old one.
            mXOverLevelControls[n]->NewMixerConfiguration(*mMixerConfiguration);
            mXOverLevelControls[n]->CreateAssignments(false);
        }
        // Compensators are indexed like mixes here, so only those below the mix count are checked
        // against the new configuration.
        if (mAmbientNoiseCompensators[n])
            mAmbientNoiseCompensators[n]->ValidateSettings();
    }
    for (cSourceSelectorController* controller : mSourceSelectorControllers)
        if (controller)
            controller->NewMixerConfiguration();
    if (mIPCtlrManagerHolder)
        mIPCtlrManagerHolder->NewMixerConfiguration();
    if (mMIDISoftControlManager)
        mMIDISoftControlManager->NewMixerConfiguration();
    // This comes last because it walks the mix channels, which were replaced at the top of this
    // method.
    RefreshSideChainSources();
}

// Lets each input and zone channel look up its side-chain sources again after the layout has
// changed. Inputs are walked up to the unit's count, mix channels over the whole array, and empty
// slots are skipped. The crossover channels are kept in separate arrays and are not visited.
void cAudioCoreDM::RefreshSideChainSources()
{
    for (int n = 0; n < mNumberOfInputs && n < MAX_CHANNELS; ++n)
        if (mInputChannels[n])
            mInputChannels[n]->RefreshSideChainSources();
    for (cMixChannel* channel : mMixChannels)
        if (channel)
            channel->RefreshSideChainSources();
}

// Completes a stereo change. InputStereoChanged and ZoneStereoChanged deal with one pair each and
// leave the side-chain sources, the remote controllers and the MIDI soft controls alone, so those
// are brought up to date here.
void cAudioCoreDM::StereosChanged()
{
    RefreshSideChainSources();
    if (mIPCtlrManagerHolder)
        mIPCtlrManagerHolder->NewMixerConfiguration();
    if (mMIDISoftControlManager)
        mMIDISoftControlManager->NewMixerConfiguration();
}

// ---------------------------------------------------------------------------------------
// Stereo changes

void cAudioCoreDM::InputStereoChanged(UBYTE pair)
{
    // Pair 3 covers inputs 6 and 7. The sum is done in int, so a large pair number does not wrap:
    // pair 200 gives 400 and 401 and is rejected below. A pair whose second input does not exist
    // is ignored as a whole.
    const int first = 2 * pair;
    const int second = first + 1;
    if (second >= mNumberOfInputs || second >= MAX_CHANNELS)
        return;
    // The new state is read from the configuration and not passed in, so the configuration must
    // already hold it when this is called.
    const bool stereo = mMixerConfiguration->IsInputStereoPair(pair);

    // Both input channels must exist by now, since they are used directly. On joining they are
    // reset before anything is built on them, while a split leaves their settings as they are.
    if (stereo) {
        mInputChannels[first]->Reset();
        mInputChannels[second]->Reset();
        // An intermediate is bound either to one channel's blocks or to both of a pair, so it
        // cannot be switched over and has to be replaced. The stereo set is stored under the first
        // input only: for pair 3, GetIntermediate finds it at channel 6.
        DestroyInputIntermediates(pair);
        CreateInputIntermediatesStereo(UBYTE(first));
        LinkInputDattens(UBYTE(first), false);
        // The router is told only when a pair is joined; a split makes no call to it.
        if (cChannelMapper* router = GetChannelMapper())
            router->InputsStereoed(pair);
    } else {
        // A split replaces the shared set with two mono sets and removes the attenuator links, so
        // that the two inputs can be set independently again.
        DestroyInputIntermediates(pair);
        CreateInputIntermediatesMono(UBYTE(first));
        CreateInputIntermediatesMono(UBYTE(second));
        LinkInputDattens(UBYTE(first), true);
    }

    mInputChannels[first]->SetStereo(stereo);
    mInputChannels[second]->SetStereo(stereo);

    if (mMixerDriver && mMixerDriver->GetMixer())
        mMixerDriver->GetMixer()->InputStereoChanged(pair);
    // An input pair may matter to the selector of any zone, so every controller is told.
    // ZoneStereoChanged tells only the two of its own pair.
    for (cSourceSelectorController* controller : mSourceSelectorControllers)
        if (controller)
            controller->NewMixerConfiguration();
    if (mAutoMicMixer)
        mAutoMicMixer->NewInputStereo(pair, stereo);
}

// The zone counterpart of InputStereoChanged. Besides the channel pair it has crossover channels,
// crossover intermediates and level controls to bring into line, and it tests the zone count at
// each step instead of once at the start.
void cAudioCoreDM::ZoneStereoChanged(UBYTE pair)
{
    // Only the array limit is tested here: pair 31 covers zones 62 and 63 and passes, while pair
    // 32 would start at 64 and is rejected.
    const int first = 2 * pair;
    const int second = first + 1;
    if (second >= MAX_CHANNELS)
        return;
    cMixerConfigurationBase& configuration = *mMixerConfiguration;
    const bool stereo = configuration.IsZoneStereoPair(pair);
    // The usable zones are limited by both the configuration and the unit: with 40 zones
    // configured and 32 mixes, this is 32.
    const int zones = qMin(int(configuration.GetNumberOfZones()), int(mNumberOfMixes));
    // The first zone's way count stands for the whole pair while it is stereo. The second zone's
    // own count matters only once the pair is split.
    const UBYTE ways = configuration.GetXOverWays(first);

    if (stereo) {
        for (int z = first; z <= second; ++z) {
            if (mMixChannels[z] && z < zones)
                mMixChannels[z]->Reset();
            // The loop uses the first zone's way count for both zones. If the second zone has
            // fewer ways, GetXOverMixChannel returns null for the surplus ones and they are
            // skipped.
            for (int k = 0; k < ways; ++k)
                if (cMixChannel* xover = GetXOverMixChannel(z, k))
                    xover->Reset();
        }
        DestroyMixIntermediates(pair);
        if (second < zones)
            CreateZoneIntermediatesStereo(UBYTE(first));
        if (cChannelMapper* router = GetChannelMapper())
            router->ZonesStereoed(pair);
    } else {
        // The two zones are tested separately because the zone count may be odd: with 7 zones,
        // pair 3 builds intermediates for zone 6 and none for zone 7.
        DestroyMixIntermediates(pair);
        if (first < zones)
            CreateZoneIntermediatesMono(UBYTE(first));
        if (second < zones)
            CreateZoneIntermediatesMono(UBYTE(second));
    }

    for (int z = first; z <= second; ++z)
        if (mMixChannels[z] && z < zones)
            mMixChannels[z]->SetStereo(stereo);
    if (mMixerDriver && mMixerDriver->GetMixer())
        mMixerDriver->GetMixer()->ZoneStereoChanged(pair);
    if (mMixMixerDriver)
        mMixMixerDriver->ZoneStereoChanged(pair);
    if (mExpanderReturnMixerDriver)
        mExpanderReturnMixerDriver->ZoneStereoChanged(pair);

    // Either zone's crossover intermediates are rebuilt, so that a pair joined or split
    // has exactly those a fresh build of the new layout has.
    if (ways != 0 || configuration.GetXOverWays(second) != 0) {
        // Both zones are cleared first, whichever way the pair changes. If the first zone has 3
        // ways and the second has 2, a joined pair gets one set of 3 under the first zone, while a
        // split pair gets 3 and 2.
        DestroyIntermediatesForXOvers(UBYTE(first));
        DestroyIntermediatesForXOvers(UBYTE(second));
        if (first < zones && ways != 0)
            CreateIntermediatesForXOvers(UBYTE(first), ways);
        if (!stereo && second < zones && configuration.GetXOverWays(second) != 0)
            CreateIntermediatesForXOvers(UBYTE(second), configuration.GetXOverWays(second));
    }

    for (int z = first; z <= second; ++z) {
        if (mSourceSelectorControllers[z])
            mSourceSelectorControllers[z]->NewMixerConfiguration();
        if (mXOverLevelControls[z]) {
            // The old assignments are dealt with while the control still holds the old layout,
            // then it takes the new one, then they are made again. MixerConfigAboutToChange and
            // MixerConfigChanged spread the same three steps over two calls.
            mXOverLevelControls[z]->CreateAssignments(true);
            mXOverLevelControls[z]->NewMixerConfiguration(configuration);
            mXOverLevelControls[z]->CreateAssignments(false);
        }
    }
    if (mAmbientNoiseCompensators[second])
        mAmbientNoiseCompensators[second]->ValidateSettings();
}

// ---------------------------------------------------------------------------------------
// Recall filters

void cAudioCoreDM::SetRecallFilters(cUnitSceneSafesOrRecallFilter& filter)
{
    cMixerConfigurationBase& configuration = *mMixerConfiguration;

    // 1-2: mixers and ducker.
    if (mMixerDriver && mMixerDriver->GetMixer())
        mMixerDriver->GetMixer()->SetRecallFilters(filter);
    // The ducker needs the mix areas as well as one unit-wide flag for its priority input
    // settings.
    if (mMultiPriorityDucker)
        mMultiPriorityDucker->SetRecallFilters(filter.mMixes,
                                               filter.mOther.mFlags[sOtherSceneSafeRecallFilter::PRIORITY_INPUT_SETTINGS]);
    if (mMixMixerDriver)
        mMixMixerDriver->SetRecallFilters(filter);
    if (mExpanderReturnMixerDriver)
        mExpanderReturnMixerDriver->SetRecallFilters(filter);

    // 3: inputs, a pair's second input taking the first one's area.
    for (int n = 0; n < mNumberOfInputs && n < MAX_CHANNELS; ++n) {
        // A pair can start only on an even input whose partner exists. With inputs 4 and 5 stereo,
        // n = 4 serves both from area 4, the extra increment moves n to 5, and the loop goes on at
        // 6. Input 5's own area is therefore not used while the pair is joined.
        const bool stereo = (n % 2) == 0 && n + 1 < mNumberOfInputs && configuration.IsInputStereoPair(n / 2);
        sInputSceneSafeRecallFilter const& area = filter.mInputs[n];
        if (mInputChannels[n])
            mInputChannels[n]->RecallFilterChanged(area);
        if (mInputNameColourManager)
            mInputNameColourManager->SetChannelRecallFilter(UBYTE(n),
                                                            area.mFlags[sInputSceneSafeRecallFilter::NAME_AND_COLOUR]);
        if (stereo) {
            if (mInputChannels[n + 1])
                mInputChannels[n + 1]->RecallFilterChanged(area);
            if (mInputNameColourManager)
                mInputNameColourManager->SetChannelRecallFilter(
                    UBYTE(n + 1), area.mFlags[sInputSceneSafeRecallFilter::NAME_AND_COLOUR]);
            ++n;
        }
    }

    // 4: configured zones, the same stepping.
    const int zones = qMin(int(configuration.GetNumberOfZones()), int(mNumberOfMixes));
    for (int z = 0; z < zones && z < MAX_CHANNELS; ++z) {
        const bool stereo = (z % 2) == 0 && z + 1 < zones && configuration.IsZoneStereoPair(z / 2);
        // A mono zone, or the first of a pair, passes its own area for both arguments.
        MixRecallFilterChanged(UBYTE(z), filter.mMixes[z], filter.mMixes[z]);
        if (stereo) {
            // The second zone of a pair needs both areas. With zones 2 and 3 stereo, zone 3 gets
            // area 2 for the shared settings and area 3 for its crossover level control.
            MixRecallFilterChanged(UBYTE(z + 1), filter.mMixes[z], filter.mMixes[z + 1]);
            ++z;
        }
    }

    // 5: groups.
    if (mGroupNameColourManager)
        for (int g = 0; g < MAX_GROUPS; ++g)
            mGroupNameColourManager->SetChannelRecallFilter(
                UBYTE(g), filter.mGroups[g].mFlags[sGroupSceneSafeRecallFilter::NAME_AND_COLOUR]);

    // 6: the unit's own mic pres.
    if (mMicPreInputDriver)
        // Only the mic pres this unit has (eight on the 16-channel unit): asking for the
        // others would log them as invalid ports at every filter change.
        for (int k = 0; k < cUnitSceneSafesOrRecallFilter::kUnitMicPres && k < mMicPreInputDriver->GetInputCount(); ++k)
            mMicPreInputDriver->SetAnalogueInputRecallFilter(UWORD(k), filter.mUnitMicPres[k].mFlags[0]);

    // 7: the expander links.
    if (mYKDriver)
        for (int k = 0; k < cUnitSceneSafesOrRecallFilter::kMirobusPres; ++k) {
            mYKDriver->SetAnalogueInputRecallFilter(UWORD(k), filter.mMirobusPres[k].mFlags[0]);
            // One digital input is set for every two mic pres, using the flag of the even one: pre
            // 6 also sets digital input 3, while pre 7 affects only its own analogue input.
            if ((k % 2) == 0)
                mYKDriver->SetDigitalInputRecallFilter(UWORD(k / 2), filter.mMirobusPres[k].mFlags[0]);
        }
    if (mPortBPlusTavlexDriver)
        for (int k = 0; k < cUnitSceneSafesOrRecallFilter::kPortBPres; ++k) {
            mPortBPlusTavlexDriver->SetAnalogueInputRecallFilter(UWORD(k), filter.mPortBPres[k].mFlags[0]);
            // The same pairing as on the other expander link: digital input k / 2 follows the flag
            // of the even mic pre.
            if ((k % 2) == 0)
                mPortBPlusTavlexDriver->SetDigitalInputRecallFilter(UWORD(k / 2), filter.mPortBPres[k].mFlags[0]);
        }

    // 8: remote controllers.
    if (mIPCtlrManagerHolder) {
        // The first call hands over the IP controllers' filters together, while the GPIO
        // controllers get theirs one by one through the overload that takes an index.
        mIPCtlrManagerHolder->SetRecallFilters(filter.mIPControllers);
        for (int k = 0; k < cUnitSceneSafesOrRecallFilter::kGPIOControllers; ++k)
            mIPCtlrManagerHolder->SetRecallFilters(UBYTE(k), filter.mGPIOControllers[k]);
    }

    // 9: the router and its output polarity.
    if (cChannelMapper* router = GetChannelMapper()) {
        // The output polarity object is reached through the router, so without a router neither
        // filter is set. Its flag comes from the unit-wide group, not from the router's own area.
        router->SetRecallFilter(filter.mChannelMapper);
        if (cOutputPolarity* polarity = router->GetOutputPolarity())
            polarity->SetRecallFilter(filter.mOther.mFlags[sOtherSceneSafeRecallFilter::OUTPUT_POLARITY]);
    }

    // 10-12.
    for (int n = 0; n < NUMBER_OF_AMBIENT_NOISE_COMPENSATORS; ++n)
        if (mAmbientNoiseCompensators[n])
            mAmbientNoiseCompensators[n]->SetRecallFilter(filter.mANC.mFlags[n]);
    if (mAutoMicMixer)
        mAutoMicMixer->SetRecallFilter(filter.mOther.mFlags[sOtherSceneSafeRecallFilter::AUTO_MIC_MIXERS]);
    if (mPortBPlusManager)
        mPortBPlusManager->SetRecallFilter(filter.mOther.mFlags[sOtherSceneSafeRecallFilter::IO_PORT_SETUP]);
    // These flags are handed on only while the expansion module ID is the echo canceller's. The ID
    // starts as NO_EXPANSION_MODULE, so it must be set before this call for the filters to reach
    // the controller.
    if (mExpansionModuleID == ECHO_CANCELLER_MODULE && mAECController)
        for (int k = 0; k < 12; ++k)
            mAECController->SetRecallFilter(UBYTE(k), filter.mExpander.mFlags[k]);
}

// The zone indexes several arrays of MAX_CHANNELS entries without a check, so the caller must keep
// it in range, as the loop in SetRecallFilters does.
void cAudioCoreDM::MixRecallFilterChanged(UBYTE zone, sMixSceneSafeRecallFilter const& area,
                                          sMixSceneSafeRecallFilter const& ownArea)
{
    if (mMixChannels[zone])
        mMixChannels[zone]->RecallFilterChanged(area);
    if (mZoneNameColourManager)
        mZoneNameColourManager->SetChannelRecallFilter(zone, area.mFlags[sMixSceneSafeRecallFilter::NAME_AND_COLOUR]);
    if (mSourceSelectorControllers[zone])
        mSourceSelectorControllers[zone]->SetRecallFilter(area.mFlags[sMixSceneSafeRecallFilter::SOURCE_SELECTOR]);
    // The crossover level control keeps its own zone's flag; the crossover channels follow
    // the pair's area.
    if (mXOverLevelControls[zone])
        mXOverLevelControls[zone]->SetRecallFilter(ownArea.mFlags[sMixSceneSafeRecallFilter::SPEAKER_PROCESSING]);
    // The bound is the number of entries the zone's crossover array really has, not the configured
    // way count, so a zone without crossover channels skips the loop.
    for (int k = 0; k < mXOverMixChannelCount[zone]; ++k)
        if (cMixChannel* xover = GetXOverMixChannel(zone, k))
            xover->XOverRecallFilterChanged(area.mFlags[sMixSceneSafeRecallFilter::SPEAKER_PROCESSING]);
}

// ---------------------------------------------------------------------------------------
// MIDI requests

bool cAudioCoreDM::FindMicPre(UBYTE input, cAnalogueInput*& analogue) const
{
    // Cleared first, so the caller sees null on every path that returns false. There are three
    // outcomes: false, true with an input, and true with null when the driver has none at that
    // index. The set requests act only on the second, while the get requests also answer the
    // third.
    analogue = nullptr;
    cChannelMapper* router = GetChannelMapper();
    if (!router || input >= mNumberOfInputs)
        return false;
    // The source number counts within its own source type, so the type has to pick the driver
    // before the number means anything. Number 3 is a different mic pre on each of the three
    // drivers.
    sAudioSource source = router->GetInputChannelSource(input);
    switch (source.mSourceType) {
    case AUDIO_SOURCE_LOCAL_INPUT:
        if (!mMicPreInputDriver)
            return false;
        analogue = mMicPreInputDriver->GetAnalogueInput(source.mSourceNumber);
        return true;
    case AUDIO_SOURCE_IO_PORT_INPUT:
        if (!mPortBPlusTavlexDriver)
            return false;
        analogue = mPortBPlusTavlexDriver->GetAnalogueInput(source.mSourceNumber);
        return true;
    case AUDIO_SOURCE_MIROBUS_INPUT:
        if (!mYKDriver)
            return false;
        analogue = mYKDriver->GetAnalogueInput(source.mSourceNumber);
        return true;
    // Any other source type has no mic pre that can be controlled from here.
    default:
        return false;
    }
}

void cAudioCoreDM::MIDIInputMicPreGain(UBYTE input, SWORD gain)
{
    cAnalogueInput* analogue = nullptr;
    // Both tests are needed, because a true result may still come with a null input. A request for
    // such a channel is dropped without a reply.
    if (FindMicPre(input, analogue) && analogue)
        analogue->MIDISetGain(gain);
}

void cAudioCoreDM::MIDIInputMicPrePad(UBYTE input, bool on)
{
    cAnalogueInput* analogue = nullptr;
    if (FindMicPre(input, analogue) && analogue)
        analogue->MIDISetPad(on);
}

void cAudioCoreDM::MIDIInputMicPrePP(UBYTE input, bool on)
{
    cAnalogueInput* analogue = nullptr;
    if (FindMicPre(input, analogue) && analogue)
        analogue->MIDISetPhPwr(on);
}

void cAudioCoreDM::MIDIGetMicPreGain(UBYTE input)
{
    cAnalogueInput* analogue = nullptr;
    // A channel whose source is not a mic pre gets no answer at all, which differs from a mic pre
    // without an analogue input, answered below with a marker value.
    if (!FindMicPre(input, analogue) || !mMIDIManager)
        return;
    // The cast keeps the 16 bits of the marker, so 32769 travels as -32767 in the signed gain
    // argument.
    mMIDIManager->SendMicPreGain(input, analogue ? analogue->GetGain() : SWORD(NO_MIC_PRE_GAIN));
}

void cAudioCoreDM::MIDIGetMicPrePad(UBYTE input)
{
    cAnalogueInput* analogue = nullptr;
    if (!FindMicPre(input, analogue) || !mMIDIManager)
        return;
    // With no analogue input there is no marker value for a switch, so the pad is reported as off.
    mMIDIManager->SendMicPrePad(input, analogue ? analogue->GetPad() : false);
}

void cAudioCoreDM::MIDIGetMicPrePP(UBYTE input)
{
    cAnalogueInput* analogue = nullptr;
    if (!FindMicPre(input, analogue) || !mMIDIManager)
        return;
    // Phantom power is likewise reported as off when the driver has no analogue input at that
    // index.
    mMIDIManager->SendMicPrePP(input, analogue ? analogue->GetPhantomPower() : false);
}

void cAudioCoreDM::MIDIInputTrim(UBYTE input, UWORD trim)
{
    // The channel array may be longer than the unit's input count, so the index is tested against
    // the count as well.
    if (cInputChannel* channel = GetInputChannel(input))
        if (input < mNumberOfInputs)
            channel->MIDITrim(trim);
}

void cAudioCoreDM::MIDISendInputTrim(UBYTE input)
{
    if (!mMIDIManager)
        return;
    // Unlike the mic-pre requests, this one is always answered when there is a MIDI manager: an
    // input beyond the count, or an empty slot, reports 32768, which is 0 dB.
    cInputChannel* channel = input < mNumberOfInputs ? GetInputChannel(input) : nullptr;
    mMIDIManager->SendInputTrim(input, channel ? channel->GetTrim() : UWORD(32768));
}

void cAudioCoreDM::MIDINewSourceSelectorSource(UBYTE zone, UBYTE source)
{
    // A zone beyond the mix count, or one without a selector controller, ignores the request.
    if (zone < mNumberOfMixes)
        if (cSourceSelectorController* controller = GetSourceSelectorController(zone))
            controller->MIDISetSource(source);
}

void cAudioCoreDM::MIDIGetSourceSelectorSource(UBYTE zone)
{
    // The request is only passed on to the controller. Nothing is sent from here, so a zone
    // without a controller gets no reply from this method.
    if (zone < mNumberOfMixes)
        if (cSourceSelectorController* controller = GetSourceSelectorController(zone))
            controller->MIDIGetSourceSelectorSettings();
}

// The reverse of FindMicPre: it starts from a mic pre that has changed and looks for the input
// channels routed to it, so that MIDI reports the change under channel numbers.
void cAudioCoreDM::NewMicPreGain(eAudioSourceType type, UWORD index, SWORD gain)
{
    cChannelMapper* router = GetChannelMapper();
    if (!router || !mMIDIManager)
        return;
    // The search does not stop at the first match, because one mic pre can feed several channels.
    // If inputs 2 and 9 both take the same source, two messages are sent; if none does, nothing is
    // sent.
    for (int n = 0; n < mNumberOfInputs && n < MAX_CHANNELS; ++n)
        if (router->GetInputChannelSource(UBYTE(n)) == sAudioSource(type, index))
            mMIDIManager->SendMicPreGain(UBYTE(n), gain);
}

void cAudioCoreDM::NewMicPrePad(eAudioSourceType type, UWORD index, bool on)
{
    cChannelMapper* router = GetChannelMapper();
    if (!router || !mMIDIManager)
        return;
    // Type and index must both match, since the same index exists under several source types.
    for (int n = 0; n < mNumberOfInputs && n < MAX_CHANNELS; ++n)
        if (router->GetInputChannelSource(UBYTE(n)) == sAudioSource(type, index))
            mMIDIManager->SendMicPrePad(UBYTE(n), on);
}

void cAudioCoreDM::NewMicPrePP(eAudioSourceType type, UWORD index, bool on)
{
    cChannelMapper* router = GetChannelMapper();
    if (!router || !mMIDIManager)
        return;
    // The routing is read afresh for each report, so a change of patch needs no update here.
    for (int n = 0; n < mNumberOfInputs && n < MAX_CHANNELS; ++n)
        if (router->GetInputChannelSource(UBYTE(n)) == sAudioSource(type, index))
            mMIDIManager->SendMicPrePP(UBYTE(n), on);
}

// ---------------------------------------------------------------------------------------
// Inserts

void cAudioCoreDM::AssignInputInsert1(UBYTE input, bool on)
{
    // An input beyond the unit's count is ignored without any sign to the caller.
    if (input < mNumberOfInputs)
        if (cInputChannel* channel = GetInputChannel(input))
            channel->AssignInsert1(on);
}

void cAudioCoreDM::AssignInputInsert2(UBYTE input, bool on)
{
    if (input < mNumberOfInputs)
        if (cInputChannel* channel = GetInputChannel(input))
            channel->AssignInsert2(on);
}

void cAudioCoreDM::AssignZoneInsert(UBYTE zone, bool on)
{
    // The limit is the configured number of zones, not the number of mixes, so a mix channel that
    // is not in use as a zone is left untouched.
    if (zone >= mMixerConfiguration->GetNumberOfZones())
        return;
    if (cMixChannel* channel = GetMixChannel(zone))
        channel->AssignInsert(on);
}

// ---------------------------------------------------------------------------------------
// Names and colours

const char* cAudioCoreDM::GetInputChannelName(UBYTE input)
{
    if (input >= mNumberOfInputs || !mInputNameColourManager)
        return nullptr;
    return mInputNameColourManager->GetChannelName(input);
}

const char* cAudioCoreDM::GetZoneChannelName(UBYTE zone)
{
    // The limit follows the current configuration: with 10 zones configured, zone 9 has a name and
    // zone 10 gives null, and the answer can change after a reconfiguration.
    if (zone >= mMixerConfiguration->GetNumberOfZones() || !mZoneNameColourManager)
        return nullptr;
    return mZoneNameColourManager->GetChannelName(zone);
}

const char* cAudioCoreDM::GetControlGroupChannelName(UBYTE group)
{
    // Groups have a fixed limit that does not depend on the unit or its configuration, so 31 is
    // the last valid group.
    if (group >= MAX_GROUPS || !mGroupNameColourManager)
        return nullptr;
    return mGroupNameColourManager->GetChannelName(group);
}

UBYTE cAudioCoreDM::GetInputChannelColour(UBYTE input)
{
    // A return of 0 covers both an input that does not exist and a missing name manager; the
    // caller cannot tell them apart.
    if (input >= mNumberOfInputs || !mInputNameColourManager)
        return 0;
    return mInputNameColourManager->GetChannelColour(input);
}

UBYTE cAudioCoreDM::GetZoneChannelColour(UBYTE zone)
{
    if (zone >= mMixerConfiguration->GetNumberOfZones() || !mZoneNameColourManager)
        return 0;
    return mZoneNameColourManager->GetChannelColour(zone);
}

UBYTE cAudioCoreDM::GetControlGroupChannelColour(UBYTE group)
{
    if (group >= MAX_GROUPS || !mGroupNameColourManager)
        return 0;
    return mGroupNameColourManager->GetChannelColour(group);
}
