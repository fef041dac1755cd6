// The controller pages' side of the slot mirror: the (index, position) of a control on a page
// to its number in the setting arrays, the short texts the control boxes show, and the binding
// of the setting editors (created, refilled when the unit reports, turned back into records).
#include "SystemManager/IPController/IPCUnitManager.h"

#include "SystemManager/IPController/IPCItemDisplay.h"
#include "SystemManager/IPController/IPCSoftControlSettingBackend.h"
#include "SystemManager/SystemManager.h"
#include "TWNet/Core/Trace.h"

#include <QMutexLocker>

using namespace nSystemManagerControllers;

namespace
{
using cSCS = cSoftControlSetting;

// Channels are stored from 0 and shown from 1.
QString One(int n)
{
    return QString::number(n + 1);
}

// Both halves of a crosspoint are shown from 1: 0 and 4 give "1/5".
QString Pair(int first, int second)
{
    return QStringLiteral("%1/%2").arg(first + 1).arg(second + 1);
}

} // namespace

// Position picks a block of numbers and switchIndex the place within it. Kinds without a case
// ignore the position, so both positions of a GPIO line lead to the same number and the same three
// records.
int cIPCUnitManager::SwitchNumber(int switchIndex, int position) const
{
    int number = switchIndex;
    switch (mKind) {
    // Blocks of six: index 2 is number 2 at position 0, 8 at position 1, 14 at position 2 and 20
    // at any higher position.
    case RP_6_TYPE: number = position <= 0 ? switchIndex : position == 1 ? 6 + switchIndex : position == 2 ? 12 + switchIndex : 18 + switchIndex; break;
    // The blocks start at 0, 8, 16 and 22, so the third has room for only six indexes (16 to 21)
    // before the fourth begins.
    case RP_8_TYPE: number = position <= 0 ? switchIndex : position == 1 ? 8 + switchIndex : position == 2 ? 16 + switchIndex : 22 + switchIndex; break;
    case RP_1_TYPE: number = switchIndex + position; break;
    default: break;
    }
    // The result indexes the display items, so anything outside them becomes -1, which callers
    // take as no such control.
    return number >= 0 && number < SWITCH_DISPLAY_ITEMS ? number : -1;
}

// Here position 0 is the later block, unlike the switches: on the six-wide kind strip 0 is number
// 6 at position 0 and number 0 at any other. Kinds not named here use the strip index alone.
int cIPCUnitManager::CCNumber(int stripIndex, int position) const
{
    int number = stripIndex;
    if (mKind == RP_6_TYPE)
        number = position == 0 ? stripIndex + 6 : stripIndex;
    else if (mKind == RP_1_TYPE)
        number = position == 0 ? stripIndex + 1 : stripIndex;
    return number >= 0 && number < CC_DISPLAY_ITEMS ? number : -1;
}

// Builds the short text of one record for a press, a release or a lamp. A function with no text
// here gives an empty string, which the caller uses to leave the line out.
QString cIPCUnitManager::SettingDisplayText(cSoftControlSetting const& setting, bool isLED, bool showUnused) const
{
    int const function = setting.GetFunction();
    // Mutes come first because all five share one layout. Input 2 with a toggle reads "Ip 3 Mute
    // Tog"; as a lamp it reads "Ip 3 Mute " with nothing after the space, since a lamp shows a
    // state and performs no action.
    if (cSCS::IsMuteFunction(function)) {
        cSCS::sMuteData const mute = setting.GetMuteData();
        char const* prefix = function == cSCS::INPUT_MUTE          ? "Ip"
                             : function == cSCS::ZONE_MUTE         ? "Zn"
                             : function == cSCS::CONTROL_GROUP_MUTE ? "Gp"
                             : function == cSCS::INPUT_XPOINT_MUTE ? "IpXP"
                                                                   : "ZnXP";
        bool const crosspoint = function == cSCS::INPUT_XPOINT_MUTE || function == cSCS::ZONE_XPOINT_MUTE;
        QString const channel = crosspoint ? Pair(mute.mChannel, mute.mSecondChannel) : One(mute.mChannel);
        QString type;
        if (!isLED)
            type = mute.mMuteType == cSCS::MUTE_TOGGLE   ? QStringLiteral("Tog")
                   : mute.mMuteType == cSCS::MUTE_SET_ON ? QStringLiteral("On ")
                   : mute.mMuteType == cSCS::MUTE_SET_OFF ? QStringLiteral("Off")
                                                          : QString();
        return QStringLiteral("%1 %2 Mute %3").arg(QLatin1String(prefix), channel, type);
    }
    auto level = [&](char const* prefix, char const* suffix, bool pair) {
        cSCS::sLevelData const d = setting.GetLevelData();
        QString const channel = pair ? Pair(d.mChannel, d.mSecondChannel) : One(d.mChannel);
        return QStringLiteral("%1 %2%3").arg(QLatin1String(prefix), channel, QLatin1String(suffix));
    };
    switch (function) {
    case cSCS::UNUSED: return showUnused ? QStringLiteral("UNUSED") : QString();
    case cSCS::PRESET_RECALL: return QStringLiteral("Preset %1").arg(setting.GetSceneRecallData() + 1);
    case cSCS::EXTERNAL_CONTROL: return QStringLiteral("External Control");
    case cSCS::LAYER_CHANGE: return QStringLiteral("Layer %1").arg(setting.GetLayerData() + 1);
    // The track number is shown as stored, without the 1 added to presets, layers and channels.
    case cSCS::AUDIO_PLAYBACK: return QStringLiteral("Track %1").arg(setting.GetAudioPlaybackData().mTrack);
    case cSCS::LEVEL_SENSING: return QStringLiteral("Lvl Sns");
    case cSCS::INPUT_LEVEL_UP: return level("Ip", " Lvl Up", false);
    case cSCS::INPUT_LEVEL_DOWN: return level("Ip", " Lvl Dn", false);
    case cSCS::ZONE_LEVEL_UP: return level("Zn", " Lvl Up", false);
    case cSCS::ZONE_LEVEL_DOWN: return level("Zn", " Lvl Dn", false);
    case cSCS::CONTROL_GROUP_LEVEL_UP: return level("Gp", " Lvl Up", false);
    case cSCS::CONTROL_GROUP_LEVEL_DOWN: return level("Gp", " Lvl Dn", false);
    case cSCS::INPUT_XPOINT_UP: return level("IpXP", " Lvl Up", true);
    case cSCS::INPUT_XPOINT_DOWN: return level("IpXP", " Lvl Dn", true);
    case cSCS::ZONE_XPOINT_UP: return level("ZnXP", " Lvl Up", true);
    case cSCS::ZONE_XPOINT_DOWN: return level("ZnXP", " Lvl Dn", true);
    case cSCS::PAGING: return QStringLiteral("Paging Ip %1").arg(setting.GetPagingData().mInputChannel + 1);
    case cSCS::STATIC_LED: return IsGPIOKind(mKind) ? QStringLiteral("Static State") : QStringLiteral("Static LED");
    case cSCS::IP_CONTROL: return QStringLiteral("IP Control");
    case cSCS::INPUT_LEVEL: return level("Ip", " Lvl", false);
    case cSCS::ZONE_LEVEL: return level("Zn", " Lvl", false);
    case cSCS::CONTROL_GROUP_LEVEL: return level("Gp", " Lvl", false);
    case cSCS::INPUT_XPOINT_LEVEL: return level("IpXP", " Lvl", true);
    case cSCS::ZONE_XPOINT_LEVEL: return level("ZnXP", " Lvl", true);
    case cSCS::ZONE_SOURCE_SELECT: return QStringLiteral("Zn %1 Source").arg(setting.GetZoneControlSourceData().mZone + 1);
    case cSCS::PRESET_SELECT: {
        // The range is packed into one value, first preset in the low 16 bits and last in the high
        // 16: 0x00130000 holds 0 and 19 and reads "Preset 1-20".
        ULONG const range = setting.GetSceneSelectData();
        return QStringLiteral("Preset %1-%2").arg((range & 0xFFFF) + 1).arg((range >> 16) + 1);
    }
    default: return QString();
    }
}

// Combines the press, release and lamp records of one number on the configured layer into the two
// texts of its box. It works on copies of the records, so nothing stored changes.
void cIPCUnitManager::GetSwitchDisplayText(int number, QString& text, QString& altText) const
{
    UBYTE const layer = UBYTE(mLayerBeingConfigured);
    cSoftControlSetting led;
    cSoftControlSetting press;
    cSoftControlSetting release;
    CopySoftLEDSetting(layer, UWORD(number), led);
    CopySoftSwitchSetting(layer, UWORD(number), true, press);
    CopySoftSwitchSetting(layer, UWORD(number), false, release);
    bool const gpio = IsGPIOKind(mKind);

    // A lamp that matches its press adds nothing on a key and stays empty. A GPIO output has its
    // own box, so its text is always worked out, with an unused one left blank instead of reading
    // "UNUSED".
    QString const ledText = gpio || !press.MatchesLED(led) ? SettingDisplayText(led, true, !gpio) : QString();
    QString const pressText = SettingDisplayText(press, false, false);
    // Paging fills the box with the input and its zones and returns early, so release and lamp
    // texts are not shown for it.
    if (press.GetFunction() == cSoftControlSetting::PAGING) {
        cSoftControlSetting::sPagingData const paging = press.GetPagingData();
        text = pressText + QLatin1Char('\n') + cIPCSoftControlSettingBackend::PagingZonesLabel(paging.mZones, nullptr);
        altText = gpio ? QStringLiteral("Paging") : QString();
        return;
    }
    QString const releaseText = SettingDisplayText(release, false, false);
    text = pressText;
    // An unused release gives an empty text, so the box gets no "Rls:" line.
    if (!releaseText.isEmpty())
        text += QStringLiteral("\nRls: ") + releaseText;
    // These kinds show everything in one text, used for both. A press of stored preset 4 with no
    // release and an unused lamp that does not match it reads "Preset 5", then "LED: UNUSED" on
    // the next line. The other kinds keep the lamp apart in altText.
    if (mKind == RP_6_TYPE || mKind == RP_8_TYPE || mKind == RP_1_TYPE) {
        if (!ledText.isEmpty() && ledText != pressText)
            text += QStringLiteral("\nLED: ") + ledText;
        altText = text;
    } else {
        altText = ledText;
    }
}

QString cIPCUnitManager::CCDisplayText(int number) const
{
    cIPCtlrContinuousControllerSetting cc;
    // A negative number skips the copy and leaves the default record to supply the text.
    if (number >= 0)
        CopySoftContinuousControllerSetting(UBYTE(mLayerBeingConfigured), UWORD(number), cc);
    using cCC = cIPCtlrContinuousControllerSetting;
    switch (cc.mFunction) {
    case cCC::CC_INPUT_LEVEL: return QStringLiteral("Ip %1 Level").arg(cc.mChannel + 1);
    case cCC::CC_ZONE_LEVEL: return QStringLiteral("Zn %1 Level").arg(cc.mChannel + 1);
    // The zone of a source select is in mExtraChannel, not in mChannel as for the levels.
    case cCC::CC_ZONE_SOURCE_SELECT: return QStringLiteral("Zn %1 Sel").arg(cc.mExtraChannel + 1);
    case cCC::CC_PRESET_SELECT: return QStringLiteral("Preset Sel");
    case cCC::CC_CONTROL_GROUP_LEVEL: return QStringLiteral("Grp %1 Level").arg(cc.mChannel + 1);
    case cCC::CC_INPUT_XPOINT_LEVEL: return QStringLiteral("IpXP ") + Pair(cc.mChannel, cc.mSecondChannel);
    case cCC::CC_ZONE_XPOINT_LEVEL: return QStringLiteral("ZnXP ") + Pair(cc.mChannel, cc.mSecondChannel);
    default: return QString();
    }
}

cIPCItemDisplay* cIPCUnitManager::getSwitchItemDisplay(int SwitchIndex, int Position) const
{
    int const number = SwitchNumber(SwitchIndex, Position);
    // at() does not check its index in release builds, so mSwitchItems must hold all
    // SWITCH_DISPLAY_ITEMS entries before a page asks for one.
    return number >= 0 ? mSwitchItems.at(number) : nullptr;
}

cIPCItemDisplay* cIPCUnitManager::getCCItemDisplay(int StripIndex, int Position) const
{
    int const number = CCNumber(StripIndex, Position);
    return number >= 0 ? mCCItems.at(number) : nullptr;
}

void cIPCUnitManager::RefreshSwitchItem(int number)
{
    // Checked against the list itself, because the change slot passes on the reported number
    // without going through SwitchNumber.
    if (number < 0 || number >= mSwitchItems.size())
        return;
    QString text;
    QString altText;
    GetSwitchDisplayText(number, text, altText);
    mSwitchItems.at(number)->SetTexts(text, altText);
}

void cIPCUnitManager::RefreshCCItem(int number)
{
    if (number < 0 || number >= mCCItems.size())
        return;
    mCCItems.at(number)->SetTexts(CCDisplayText(number), QString());
}

void cIPCUnitManager::setLayerToConfigure(int layer)
{
    // Must be set before the refreshes below, since the display texts are read from the records of
    // this layer.
    mLayerBeingConfigured = UWORD(layer);
    emit layerBeingConfiguredChanged();
    sKindLayout const l = Layout();
    // Bounded by what the kind has and by the display items there are; boxes beyond either limit
    // keep their texts.
    for (int n = 0; n < l.switches && n < SWITCH_DISPLAY_ITEMS; ++n)
        RefreshSwitchItem(n);
    for (int n = 0; n < l.ccs && n < CC_DISPLAY_ITEMS; ++n)
        RefreshCCItem(n);
}

// The unnamed argument is not used: a change to any record of the key redraws the whole box,
// because its text mixes all three.
void cIPCUnitManager::SwitchSettingChangedInternalSlot(UBYTE LayerIndex, UWORD SwitchIndex, int)
{
    // Other layers can be skipped because setLayerToConfigure rereads every box of the kind when a
    // layer is chosen.
    if (LayerIndex != mLayerBeingConfigured)
        return;
    RefreshSwitchItem(SwitchIndex);
    // With no key selected mSelectedSwitch is -1, which an unsigned index never equals, so no
    // editor is refilled.
    if (int(SwitchIndex) == mSelectedSwitch)
        RefillSwitchEditors();
}

void cIPCUnitManager::CCSettingChangedInternalSlot(UBYTE LayerIndex, UWORD CCIndex)
{
    if (LayerIndex != mLayerBeingConfigured)
        return;
    RefreshCCItem(CCIndex);
    // Refills the editor only for the control it shows; RefillContinuousEditor itself does nothing
    // while the editor is inactive.
    if (int(CCIndex) == mSelectedCC)
        RefillContinuousEditor();
}
