#pragma once
// The strips of a system manager connected to an offline unit in this process, seen from the
// unit's router: what the unit's "Channel Mapper" holds for a patch point, patches made on it
// by another client (as the I/O grid of a second program, or a scene, would make them), and
// the pickers the strips hand to QML, read back cell by cell and answered as the popup does.
#include "InputStripUnitFixture.h"

#include "Common/ChannelMapperDiscovery.h"
#include "QtGUIComponents/GridSelectionBackend.h"
#include "SystemManager/MixerPages/ChannelMapperManager.h"
#include "SystemManager/MixerPages/MixerPagesBackends.h"
#include "UnitFirmware/Core/Routing/ChannelMapper.h"

#include <QMetaObject>
#include <memory>
#include <utility>
#include <vector>

class cInsertUnitFixture : public cInputStripUnitFixture
{
protected:
    using ePatch = cChannelMapperBase::ePatchType;

    void ReleaseTestObjects() override
    {
        mPatchClient.reset();
        cInputStripUnitFixture::ReleaseTestObjects();
    }

    static sAudioSource Src(int type, int number)
    {
        return sAudioSource(static_cast<eAudioSourceType>(type), static_cast<UWORD>(number));
    }
    static sAudioSource None() { return sAudioSource(); }

    // What the unit's router holds for a patch point.
    static sAudioSource UnitPatch(int type, int index)
    {
        cSyscallMessagesPollLocker lock;
        UWORD const handle = gRegistryRouter ? gRegistryRouter->FindHandle(CHANNEL_MAPPER_OBJECT_NAME) : INVALID_HANDLE;
        auto* mapper = handle == INVALID_HANDLE ? nullptr
                                                : dynamic_cast<cChannelMapper*>(gRegistryRouter->GetObject(handle));
        sAudioSource const* table = mapper ? mapper->GetPatchTable(type) : nullptr;
        return table && index < mapper->GetNumberOfEntries(type) ? table[index] : sAudioSource(AUDIO_SOURCE_NONE, 0xFFFF);
    }
    static bool UnitHolds(int type, int index, sAudioSource source)
    {
        return WaitFor([&] { return UnitPatch(type, index) == source; }, 20000);
    }
    // The unit holds it and the application's copy has it too.
    bool Settled(int type, int index, sAudioSource source)
    {
        cChannelMapperManager* manager = SM().ChannelMapperManager();
        return UnitHolds(type, index, source) &&
               WaitFor([&] { return manager->GetSourceForPatch(ePatch(type), UWORD(index)) == source; }, 20000);
    }

    // Patches made on the unit by another of its clients, one table at a time.
    void PatchOnUnit(int type, std::vector<std::pair<int, sAudioSource>> const& entries)
    {
        if (!mPatchClient) {
            {
                cSyscallMessagesPollLocker lock;
                mPatchClient = std::make_unique<cChannelMapperDiscovery>(
                    "Test Patch Client", CHANNEL_MAPPER_OBJECT_NAME, UBYTE(SM().unitNumberOfInputs()),
                    UBYTE(SM().unitNumberOfMixes()));
            }
            ASSERT_TRUE(WaitForBuilder());
            // Linked once the unit's tables have reached it (the builder may not have
            // started on the link when it was first asked).
            cChannelMapperDiscovery* client = mPatchClient.get();
            ASSERT_NE(UnitPatch(cChannelMapperBase::INPUT_CHANNEL_PATCH, 0), None());
            ASSERT_TRUE(WaitFor([client] {
                return client->GetSourceForPatch(cChannelMapperBase::INPUT_CHANNEL_PATCH, 0) ==
                       UnitPatch(cChannelMapperBase::INPUT_CHANNEL_PATCH, 0);
            }, 10000));
        }
        UWORD const count = mPatchClient->GetNumberOfEntries(type);
        std::vector<sAudioSource> table(count);
        for (UWORD i = 0; i < count; ++i)
            table[i] = UnitPatch(type, i);
        for (auto const& e : entries)
            table[size_t(e.first)] = e.second;
        // Sent again while the unit does not hold it yet: a table sent while the unit is still
        // bringing up the module behind those patch points (the echo canceller) is not taken.
        for (int attempt = 0; attempt < 4; ++attempt) {
            mPatchClient->SendNewPatch(cChannelMapperBase::MethodForPatchType(type), table.data(), count);
            if (WaitFor([&] {
                    for (auto const& e : entries)
                        if (!(UnitPatch(type, e.first) == e.second))
                            return false;
                    return true;
                }, 5000))
                break;
        }
        for (auto const& e : entries)
            ASSERT_TRUE(Settled(type, e.first, e.second))
                << "patch type " << type << " index " << e.first << ": the unit holds "
                << int(UnitPatch(type, e.first).mSourceType) << "/" << UnitPatch(type, e.first).mSourceNumber;
    }

    // ---- pickers

    static cGridSelectionBackend* Tab(cGridSelectionTabsBackend* picker, int tab)
    {
        return picker && tab >= 0 && tab < picker->grids()->count() ? picker->grids()->at(tab) : nullptr;
    }
    static QStringList TabTitles(cGridSelectionTabsBackend* picker)
    {
        QStringList titles;
        for (int t = 0; picker && t < picker->grids()->count(); ++t)
            titles << picker->grids()->at(t)->title();
        return titles;
    }
    // The cell of the picker with those parameters, in any tab.
    static cGridSelectionBackendItem* Cell(cGridSelectionTabsBackend* picker, int param1, int param2)
    {
        for (int t = 0; picker && t < picker->grids()->count(); ++t) {
            auto* cells = picker->grids()->at(t)->items();
            for (int c = 0; c < cells->count(); ++c)
                if (cells->at(c)->param1() == param1 && cells->at(c)->param2() == param2)
                    return cells->at(c);
        }
        return nullptr;
    }
    static QList<cGridSelectionBackendItem*> Highlighted(cGridSelectionTabsBackend* picker)
    {
        QList<cGridSelectionBackendItem*> found;
        for (int t = 0; picker && t < picker->grids()->count(); ++t) {
            auto* cells = picker->grids()->at(t)->items();
            for (int c = 0; c < cells->count(); ++c)
                if (cells->at(c)->highlighted())
                    found << cells->at(c);
        }
        return found;
    }
    // As the popup answers a single choice: the confirmation text is asked for first when the
    // picker may need one, then the choice goes to the result object by its invokable.
    static QString Choose(cGridSelectionTabsBackend* picker, int param1, int param2)
    {
        QString confirmation;
        if (!picker)
            return confirmation;
        QObject* result = picker->resultObject();
        if (picker->mayNeedConfirm())
            QMetaObject::invokeMethod(result, "shouldConfirmGridItemChosen", Q_RETURN_ARG(QString, confirmation),
                                      Q_ARG(int, picker->gridType()), Q_ARG(int, param1), Q_ARG(int, param2));
        QMetaObject::invokeMethod(result, "gridItemChosen", Q_ARG(int, picker->gridType()), Q_ARG(int, param1),
                                  Q_ARG(int, param2));
        return confirmation;
    }
    // Pickers go to QML without a parent; the test owns the ones it asks for.
    cGridSelectionTabsBackend* Keep(cGridSelectionTabsBackend* picker)
    {
        mPickers.emplace_back(picker);
        return picker;
    }

    // Makes zones 2k/2k+1 a stereo pair, as the system manager tells the zones of the unit's
    // zone configuration.
    void PairZones(int left)
    {
        SM().zoneChannelBackend(left)->SetActiveStatusAndXOvers(true, 0, true, false);
        SM().zoneChannelBackend(left + 1)->SetActiveStatusAndXOvers(true, 0, true, false);
        ASSERT_TRUE(SM().zoneChannelBackend(left)->isStereoLHS());
        ASSERT_TRUE(SM().zoneChannelBackend(left + 1)->isStereoRHS());
    }

    std::unique_ptr<cChannelMapperDiscovery> mPatchClient;
    std::vector<std::unique_ptr<cGridSelectionTabsBackend>> mPickers;
};

inline void PrintTo(sAudioSource const& s, std::ostream* os)
{
    *os << int(s.mSourceType) << "/" << s.mSourceNumber;
}
