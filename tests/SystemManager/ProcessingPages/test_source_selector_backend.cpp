// A zone's source selector on an offline unit in this process: sources added, named, ordered
// and removed on the application reach the unit's selector, and another client's edits come
// back; names travel as UTF-8 cut on a character boundary; messages from the unit are read
// only within their length; bad slots, channels and levels are refused; the pickers offer what
// may still be added and warn before a choice that does not fit.
#include "InputStripUnitFixture.h"
#include "LogCapture.h"

#include "SystemManager/MixerPages/GroupBackend.h"
#include "SystemManager/MixerPages/ZoneChannelBackend.h"
#include "SystemManager/ProcessingPages/SourceSelectorBackend.h"
#include "SystemManager/ScenePages/SceneManagerBackend.h"
#include "UnitFirmware/Core/Mixing/SourceSelectorController.h"

#include "QtGUIComponents/GridSelectionBackend.h"

#include <QPointer>
#include <QSignalSpy>
#include <memory>

#include <gtest/gtest.h>

namespace test_source_selector_backend {

namespace
{

class cSourceSelectorTest : public cInputStripUnitFixture
{
protected:
    bool Start()
    {
        if (!RunOffline(nZRXUnitType::ZRX_16_DUNMOLE))
            return false;
        mSelector = SM().zoneChannelBackend(0)->SourceSelector();
        if (mSelector == nullptr || !WaitForBuilder())
            return false;
        // The offline unit keeps what an earlier test stored: each starts from an empty list.
        while (mSelector->sourceCount() > 0)
            mSelector->removeSource(mSelector->sourceCount() - 1);
        return WaitFor([] { return UnitCount() == 0; }, 10000);
    }

    // The unit's own selector of zone 1 (read under the message-poll lock).
    static cSourceSelectorController* Unit()
    {
        UWORD const handle = gRegistryRouter ? gRegistryRouter->FindHandle("Source Select Controller 01") : 0;
        return dynamic_cast<cSourceSelectorController*>(gRegistryRouter ? gRegistryRouter->GetObject(handle) : nullptr);
    }
    template <class F> static auto OnUnit(F f)
    {
        cSyscallMessagesPollLocker lock;
        return f(*Unit());
    }
    static QByteArray UnitName(int slot)
    {
        return OnUnit([slot](cSourceSelectorController& u) { return QByteArray(u.GetSourceName(UBYTE(slot))); });
    }
    static int UnitCount()
    {
        return OnUnit([](cSourceSelectorController& u) { return int(u.GetNumberOfSources()); });
    }
    // (kind, channel) of the unit's listed sources.
    static QList<QPair<int, int>> UnitSources()
    {
        return OnUnit([](cSourceSelectorController& u) {
            QList<QPair<int, int>> sources;
            for (UBYTE j = 0; j < u.GetNumberOfSources(); ++j)
                sources.append({int(u.GetSourceKind(j)), int(u.GetSourceChannel(j))});
            return sources;
        });
    }

    // A message to the backend as the unit sends it.
    void FromUnit(UWORD method, QByteArray const& data)
    {
        cTWNetMessage message(UWORD(data.size() + 1));
        message.mMethod = method;
        message.SetLength(UWORD(data.size()));
        if (!data.isEmpty())
            std::memcpy(message.GetDataBuffer(), data.constData(), size_t(data.size()));
        {
            cSyscallMessagesPollLocker lock;
            mSelector->EntrypointMessage(message);
        }
        QCoreApplication::processEvents();
    }
    static QByteArray List(QList<QPair<int, int>> const& sources, int present)
    {
        QByteArray list;
        for (int k = 0; k < cSourceSelectorBackend::MAX_SOURCES; ++k) {
            QPair<int, int> const s = k < sources.size() ? sources.at(k) : QPair<int, int>(0, 0);
            list += Byte(k < present ? 1 : 0) + Byte(UBYTE(s.first)) + Word(UWORD(s.second));
        }
        return list;
    }
    QStringList ItemNames() const
    {
        QStringList names;
        for (int k = 0; k < mSelector->sourcesList()->count(); ++k)
            names << mSelector->sourcesList()->at(k)->name();
        return names;
    }

    cSourceSelectorBackend* mSelector = nullptr;
};

// The main road: sources picked on the application appear on the unit in order with their
// names, a name with characters beyond ASCII arrives byte for byte as UTF-8, the fades, on
// level and current source follow, the list is reordered and shortened there too; another
// client's name and choice of source come back.
TEST_F(cSourceSelectorTest, EditsReachTheUnitsSelectorAndAnotherClientsComeBack)
{
    ASSERT_TRUE(Start());
    EXPECT_EQ(SM().zoneChannelBackend(0)->sourceSelector(), mSelector);
    EXPECT_EQ(mSelector->info(), QStringLiteral("<not configured>"));
    Strip(2)->setName(QStringLiteral("Lectern"));
    ASSERT_TRUE(WaitForBuilder());
    ASSERT_EQ(mSelector->sourceCount(), 0);

    mSelector->gridItemsChosen(cSourceSelectorBackend::GRID_ADD_SOURCES, {0, 2, 1, 3, 65535, 0});
    ASSERT_EQ(mSelector->sourceCount(), 3);
    // The list reaches the unit before the names that follow it: wait for the names too.
    QByteArray const group = SM().groupBackend(3)->name().toUtf8();
    EXPECT_TRUE(WaitFor([group] {
        return UnitCount() == 3 && UnitName(0) == QByteArray("Lectern") && UnitName(1) == group &&
               UnitName(2) == QByteArray("Off");
    }, 10000));
    EXPECT_EQ(UnitSources(), (QList<QPair<int, int>>{{0, 2}, {1, 3}, {0, 65535}}));
    EXPECT_EQ(UnitName(0), QByteArray("Lectern"));
    EXPECT_EQ(UnitName(1), group);
    EXPECT_EQ(UnitName(2), QByteArray("Off"));
    EXPECT_EQ(mSelector->sourcesList()->at(2)->channelName(), QStringLiteral("All Off"));
    EXPECT_TRUE(mSelector->sourcesList()->at(2)->channelOff());
    EXPECT_TRUE(mSelector->sourcesList()->at(2)->isInputChannel());

    // 13 characters in 16 bytes of UTF-8: the field holds them all.
    QString const kitchen = QStringLiteral("K\u00fcche \U0001F50A S\u00fcd");
    mSelector->sourcesList()->at(1)->setName(kitchen);
    EXPECT_TRUE(WaitFor([kitchen] { return UnitName(1) == kitchen.toUtf8(); }, 10000)) << UnitName(1).toHex().data();
    EXPECT_EQ(mSelector->sourcesList()->at(1)->name(), kitchen);

    mSelector->setOnFadeTime(100);
    mSelector->offFadeTimeDriver()->setProperty("networkValue", 999);   // the driver keeps to its range
    static_cast<cAdaptingCCDriver*>(mSelector->sourcesList()->at(0)->onLevelDriver())->SetValue(30000);
    mSelector->setCurrentSource(1);
    EXPECT_TRUE(WaitFor([] {
        return OnUnit([](cSourceSelectorController& u) {
            return u.GetOnFadeTime() == 100 && u.GetOffFadeTime() == 500 && u.GetCurrentSource() == 1 &&
                   GainToUWORD(u.GetOnLevel(0)) == 30000;
        });
    }, 10000));
    EXPECT_EQ(mSelector->offFadeTime(), 500);

    // Reordering and removing are the unit's order too.
    mSelector->moveSourceUp(2);
    EXPECT_TRUE(WaitFor([] { return UnitSources() == QList<QPair<int, int>>{{0, 2}, {0, 65535}, {1, 3}}; }, 10000));
    EXPECT_EQ(ItemNames(), (QStringList{QStringLiteral("Lectern"), QStringLiteral("Off"), kitchen}));
    mSelector->removeSource(0);
    EXPECT_TRUE(WaitFor([kitchen] {
        return UnitSources() == QList<QPair<int, int>>{{0, 65535}, {1, 3}} && UnitName(1) == kitchen.toUtf8();
    }, 10000)) << UnitName(1).toHex().data();
    EXPECT_EQ(mSelector->sourcesList()->at(1)->index(), 1);

    // Another client names a source and chooses one: both come back to the application.
    QByteArray const stage = QStringLiteral("B\u00fchne").toUtf8();
    ASSERT_TRUE(SendToUnit("Source Select Controller 01", cSourceSelectorBackend::NAME + 0,
                           stage + QByteArray(17 - stage.size(), '\0')));
    ASSERT_TRUE(SendToUnit("Source Select Controller 01", cSourceSelectorBackend::CURRENT_SOURCE, Byte(0)));
    EXPECT_TRUE(WaitFor([this] { return mSelector->sourcesList()->at(0)->name() == QStringLiteral("B\u00fchne"); },
                        10000));
    EXPECT_TRUE(WaitFor([this] { return mSelector->currentSource() == 0; }, 10000));
}

// A name is cut to 16 characters and then to what 16 bytes of UTF-8 hold, never inside a
// character: what the unit stores is what the application shows.
TEST_F(cSourceSelectorTest, NamesAreUtf8CutOnACharacterBoundaryOnBothSides)
{
    ASSERT_TRUE(Start());
    mSelector->gridItemsChosen(cSourceSelectorBackend::GRID_ADD_SOURCES, {1, 0});
    struct sCase {
        QString typed;
        QString kept;
    } const cases[] = {
        {QStringLiteral("Main Hall Lectern Mic"), QStringLiteral("Main Hall Lecter")},
        {QStringLiteral("Fifteen letters\u00fc"), QStringLiteral("Fifteen letters")},
        {QStringLiteral("Fourteen lette\u20ac"), QStringLiteral("Fourteen lette")},
        {QStringLiteral("Thirteen lett\u20ac"), QStringLiteral("Thirteen lett\u20ac")},
        {QStringLiteral("Twelve lette\U0001F50A"), QStringLiteral("Twelve lette\U0001F50A")},   // 16 bytes
        {QStringLiteral("Thirteen lett\U0001F50A"), QStringLiteral("Thirteen lett")},
        {QStringLiteral("\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9"), QStringLiteral("\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9")},
        {QStringLiteral("Fifteen letters\U0001F50A"), QStringLiteral("Fifteen letters")},   // 17 UTF-16 units, 19 bytes
        {QString::fromUtf8("Hall\0Stage", 10), QStringLiteral("Hall")},
    };
    cSourceSelectorSourceBackend* source = mSelector->sourcesList()->at(0);
    for (sCase const& c : cases) {
        source->setName(c.typed);
        EXPECT_EQ(source->name(), c.kept) << c.typed.toStdString();
        EXPECT_LE(cSourceSelectorBackend::EncodeName(c.typed).size(), 16);
        EXPECT_EQ(cSourceSelectorBackend::FitName(c.typed), c.kept);
        QByteArray const wanted = c.kept.toUtf8();
        EXPECT_TRUE(WaitFor([wanted] { return UnitName(0) == wanted; }, 10000))
            << c.typed.toStdString() << ": " << UnitName(0).toHex().data();
    }

    // Added sources take their name cut the same way.
    mSelector->addSource(SOURCE_SELECTOR_PRESET, 4, QStringLiteral("Twenty characters!!!"), 2);
    EXPECT_EQ(mSelector->sourcesList()->at(1)->name(), QStringLiteral("Twenty character"));
    EXPECT_TRUE(WaitFor([] { return UnitName(1) == QByteArray("Twenty character"); }, 10000));
}

// What arrives from the unit is read within its length: a short message is dropped (traced), a
// name ends at its NUL or its field, the list ends at the first entry not present, and items
// that stay are kept and updated in place.
TEST_F(cSourceSelectorTest, MessagesFromTheUnitAreReadOnlyWithinTheirLength)
{
    ASSERT_TRUE(Start());
    cLogCapture log;
    using cS = cSourceSelectorBackend;
    FromUnit(cS::SOURCES, List({{0, 1}, {0, 2}, {1, 5}, {0, 4}, {2, 7}}, 5));
    ASSERT_EQ(mSelector->sourcesList()->count(), 5);
    QPointer<cSourceSelectorSourceBackend> const first = mSelector->sourcesList()->at(0);
    QPointer<cSourceSelectorSourceBackend> const fourth = mSelector->sourcesList()->at(3);

    // Three present, whatever follows: the first three items stay, the others go.
    QByteArray list = List({{0, 3}, {1, 6}, {0, 9}, {0, 4}, {2, 7}}, 3);
    list[4 * 4] = 1;   // the fifth entry marked present beyond the end of the list
    FromUnit(cS::SOURCES, list);
    ASSERT_EQ(mSelector->sourcesList()->count(), 3);
    EXPECT_EQ(mSelector->sourcesList()->at(0), first.data());
    EXPECT_EQ(first->channel(), 3);
    EXPECT_TRUE(WaitFor([&fourth] { return fourth.isNull(); }, 5000));
    EXPECT_EQ(mSelector->sourcesList()->at(1)->channelType(), 1);

    // A third entry not present: two sources, even with later ones marked present.
    FromUnit(cS::SOURCES, List({{0, 3}, {1, 6}, {0, 9}, {0, 4}}, 2) .replace(12, 1, Byte(1)));
    EXPECT_EQ(mSelector->sourcesList()->count(), 2);

    struct sCase {
        UWORD method;
        QByteArray data;
        bool dropped;
    } const shorts[] = {
        {cS::SOURCES, List({{0, 1}}, 1).left(79), true},
        {UWORD(cS::ON_LEVEL + 1), Byte(0x80), true},
        {UWORD(cS::NAME + 1), QByteArray(), true},
        {UWORD(cS::COLOUR + 1), QByteArray(), true},
        {cS::ON_FADE_TIME, Byte(1), true},
        {cS::OFF_FADE_TIME, QByteArray(), true},
        {cS::CURRENT_SOURCE, QByteArray(), true},
    };
    int const before = mSelector->sourcesList()->count();
    int const onFade = mSelector->onFadeTime();
    for (sCase const& c : shorts) {
        log.Clear();
        FromUnit(c.method, c.data);
        EXPECT_TRUE(log.HasError(QStringLiteral("dropped"))) << std::hex << c.method;
    }
    EXPECT_EQ(mSelector->sourcesList()->count(), before);
    EXPECT_EQ(mSelector->onFadeTime(), onFade);

    struct sName {
        QByteArray data;
        QString name;
    } const names[] = {
        {QByteArray("Pod"), QStringLiteral("Pod")},                                   // no NUL, three bytes
        {QByteArray("Hall\0Stage\0", 11), QStringLiteral("Hall")},                   // ends at its NUL
        {QByteArray(40, 'x'), QString(16, QChar('x'))},                              // no NUL: the field's 16
        {QStringLiteral("B\u00fchne").toUtf8() + QByteArray(11, '\0'), QStringLiteral("B\u00fchne")},
    };
    for (sName const& n : names) {
        FromUnit(UWORD(cS::NAME + 1), n.data);
        EXPECT_EQ(mSelector->sourcesList()->at(1)->name(), n.name) << n.data.toHex().data();
        EXPECT_EQ(mSelector->SlotName(1), n.name);
    }
    // Slots past the list keep what arrives for them.
    FromUnit(UWORD(cS::NAME + 19), QByteArray("Spare"));
    EXPECT_EQ(mSelector->SlotName(19), QStringLiteral("Spare"));
    FromUnit(UWORD(cS::ON_LEVEL + 1), Word(31000));
    EXPECT_EQ(mSelector->sourcesList()->at(1)->onLevel(), 31000);
}

// Setters check every slot, channel, colour and level: a bad one is traced and changes
// nothing; the list edits that cannot move do nothing.
TEST_F(cSourceSelectorTest, SettersRefuseBadSlotsChannelsAndLevels)
{
    ASSERT_TRUE(Start());
    mSelector->gridItemsChosen(cSourceSelectorBackend::GRID_ADD_SOURCES, {0, 1, 0, 2, 1, 0});
    ASSERT_TRUE(WaitFor([] { return UnitCount() == 3; }, 10000));
    cLogCapture log;
    QStringList const names = ItemNames();
    QList<QPair<int, int>> const unitBefore = UnitSources();

    std::function<void()> const bad[] = {
        [this] { mSelector->setSourceName(-1, QStringLiteral("x")); },
        [this] { mSelector->setSourceName(20, QStringLiteral("x")); },
        [this] { mSelector->setSourceColourIndex(0, 8); },
        [this] { mSelector->setSourceColourIndex(0, -1); },
        [this] { mSelector->setSourceColourIndex(25, 1); },
        [this] { mSelector->setSourceOnLevel(0, -5); },
        [this] { mSelector->setSourceOnLevel(0, 70000); },
        [this] { mSelector->setSourceOnLevel(20, 30000); },
        [this] { mSelector->setSourceChannel(0, 0, 16); },    // a 16-input unit
        [this] { mSelector->setSourceChannel(0, 1, 32); },
        [this] { mSelector->setSourceChannel(0, 2, 500); },
        [this] { mSelector->setSourceChannel(0, 3, 0); },
        [this] { mSelector->setSourceChannel(-3, 0, 1); },
        [this] { mSelector->setCurrentSource(3); },
        [this] { mSelector->setCurrentSource(-1); },
        [this] { mSelector->setOnFadeTime(-1); },
        [this] { mSelector->removeSource(3); },
        [this] { mSelector->removeSource(-1); },
        [this] { mSelector->moveSourceDown(7); },
        [this] { mSelector->moveSourceUp(-2); },
        [this] { mSelector->sourcesList()->at(0)->setChannel(0, 99); },
        [this] { mSelector->gridItemsChosen(cSourceSelectorBackend::GRID_ADD_SOURCES, {0, 40}); },
        [this] { mSelector->gridItemsChosen(cSourceSelectorBackend::GRID_ADD_SOURCES, {0}); },
        [this] { mSelector->gridItemsChosen(cSourceSelectorBackend::GRID_ADD_PRESETS, {-1, 500}); },
    };
    int k = 0;
    for (auto const& call : bad) {
        log.Clear();
        call();
        EXPECT_FALSE(log.Errors().isEmpty()) << "case " << k;
        ++k;
    }
    // Ends that do not move do nothing, silently.
    log.Clear();
    mSelector->moveSourceUp(0);
    mSelector->moveSourceDown(2);
    mSelector->setCurrentSource(mSelector->sourceCount());
    EXPECT_EQ(log.ErrorCount(QStringLiteral("move")), 0);

    EXPECT_EQ(ItemNames(), names);
    EXPECT_EQ(mSelector->sourceCount(), 3);
    EXPECT_EQ(mSelector->sourcesList()->at(0)->colourIndex(), mSelector->SlotColour(0));
    ASSERT_TRUE(WaitForBuilder());
    EXPECT_EQ(UnitSources(), unitBefore);

    // A fade time sent again is sent, unchanged or not.
    QSignalSpy fade(mSelector, &cSourceSelectorBackend::onFadeTimeChanged);
    mSelector->setOnFadeTime(0);
    EXPECT_EQ(fade.count(), 1);
}

// The add pickers: each input and group once, those already listed shown but not offered, a
// stereo right an invisible empty cell; 18 sources and three picked asks first, then adds two.
TEST_F(cSourceSelectorTest, AddPickersOfferWhatIsNotListedAndWarnWhenItDoesNotFit)
{
    ASSERT_TRUE(Start());
    SM().InputStereoChanged(2, true);
    mSelector->gridItemsChosen(cSourceSelectorBackend::GRID_ADD_SOURCES, {0, 1, 1, 4});

    std::unique_ptr<cGridSelectionTabsBackend> picker(mSelector->createAddSourcesGridSelection());
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->title(),
              QStringLiteral("Select Inputs/Control Groups to add as sources (copies current names/colours)"));
    EXPECT_EQ(picker->gridType(), 0);
    EXPECT_FALSE(picker->isSingleSelectionMode());
    EXPECT_TRUE(picker->mayNeedConfirm());
    EXPECT_EQ(picker->topLevelChoice(), QStringLiteral("All off"));
    EXPECT_EQ(picker->topLevelChoiceParam1(), 65535);
    ASSERT_EQ(picker->grids()->count(), 2);
    cGridSelectionBackend* inputs = picker->grids()->at(0);
    EXPECT_EQ(inputs->title(), QStringLiteral("Inputs"));
    ASSERT_EQ(inputs->items()->count(), 16);
    EXPECT_FALSE(inputs->items()->at(1)->selectable());   // listed already
    EXPECT_TRUE(inputs->items()->at(0)->selectable());
    EXPECT_TRUE(inputs->items()->at(4)->text().startsWith(QStringLiteral("5/6: ")));
    EXPECT_FALSE(inputs->items()->at(5)->visible());
    EXPECT_EQ(inputs->items()->at(3)->param1(), 0);
    EXPECT_EQ(inputs->items()->at(3)->param2(), 3);
    cGridSelectionBackend* groups = picker->grids()->at(1);
    ASSERT_EQ(groups->items()->count(), 32);
    EXPECT_FALSE(groups->items()->at(4)->selectable());
    EXPECT_EQ(groups->items()->at(7)->param1(), 1);
    EXPECT_TRUE(groups->items()->at(7)->text().startsWith(QStringLiteral("8: ")));

    std::unique_ptr<cGridSelectionTabsBackend> presets(mSelector->createAddPresetsGridSelection());
    ASSERT_NE(presets, nullptr);
    EXPECT_EQ(presets->title(), QStringLiteral("Select Presets"));
    EXPECT_EQ(presets->gridType(), 1);
    EXPECT_TRUE(presets->mayNeedConfirm());

    // Up to 18, then three more asked for: the warning, and two added.
    for (int g = 10; g < 26; ++g)
        mSelector->gridItemsChosen(cSourceSelectorBackend::GRID_ADD_SOURCES, {1, g});
    ASSERT_EQ(mSelector->sourceCount(), 18);
    QList<int> const three = {0, 7, 0, 8, 0, 9};
    EXPECT_EQ(mSelector->shouldConfirmGridItemsChosen(0, three),
              QStringLiteral("\nUnable to add all selected sources, some sources will not be added\n\n(Available "
                             "source slots: 2)\n\nAdd anyway?"));
    EXPECT_TRUE(mSelector->shouldConfirmGridItemsChosen(0, {0, 7, 0, 8}).isEmpty());
    EXPECT_TRUE(mSelector->shouldConfirmGridItemsChosen(1, {1, 2, 3}).contains(QStringLiteral("presets")));
    mSelector->gridItemsChosen(0, three);
    EXPECT_EQ(mSelector->sourceCount(), 20);
    EXPECT_EQ(mSelector->sourcesList()->at(19)->channel(), 8);
    EXPECT_TRUE(WaitFor([] { return UnitCount() == 20; }, 10000));
}

// The per-source picker: the source's own input highlighted, listed inputs not offered; a
// choice moves the source and keeps its name; labels of groups and presets.
TEST_F(cSourceSelectorTest, ASourceMovesToAnotherChannelAndKeepsItsName)
{
    ASSERT_TRUE(Start());
    Strip(2)->setName(QStringLiteral("Lectern"));
    mSelector->gridItemsChosen(cSourceSelectorBackend::GRID_ADD_SOURCES, {0, 2, 0, 6, 1, 0});
    cSourceSelectorSourceBackend* source = mSelector->sourcesList()->at(0);
    std::unique_ptr<cGridSelectionTabsBackend> picker(source->createSourceSelectGrid());
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->title(), QStringLiteral("Select Channel for Source Lectern"));
    EXPECT_TRUE(picker->isSingleSelectionMode());
    cGridSelectionBackend* inputs = picker->grids()->at(0);
    EXPECT_TRUE(inputs->items()->at(2)->highlighted());
    EXPECT_FALSE(inputs->items()->at(2)->selectable());
    EXPECT_FALSE(inputs->items()->at(6)->selectable());
    EXPECT_TRUE(inputs->items()->at(4)->selectable());

    source->gridItemChosen(0, 4, 0);
    EXPECT_EQ(source->channel(), 4);
    EXPECT_EQ(source->name(), QStringLiteral("Lectern"));
    EXPECT_EQ(source->channelName(), Strip(4)->numberedName());
    EXPECT_TRUE(WaitFor([] { return UnitSources().value(0) == qMakePair(0, 4); }, 10000));
    EXPECT_EQ(UnitName(0), QByteArray("Lectern"));

    cSourceSelectorSourceBackend* group = mSelector->sourcesList()->at(2);
    std::unique_ptr<cGridSelectionTabsBackend> groups(group->createSourceSelectGrid());
    EXPECT_TRUE(groups->title().startsWith(QStringLiteral("Select Control Group for Source ")));
    ASSERT_EQ(groups->grids()->at(0)->items()->count(), 32);
    EXPECT_EQ(groups->grids()->at(0)->items()->at(0)->text(), QStringLiteral("1"));
    EXPECT_EQ(group->channelName(), QStringLiteral("1: ") + SM().groupBackend(0)->name());
    group->gridItemChosen(1, 9, 0);
    EXPECT_EQ(group->channelName(), QStringLiteral("10: ") + SM().groupBackend(9)->name());
    group->gridItemChosen(2, 41, 0);
    EXPECT_EQ(group->channelType(), 2);
    EXPECT_TRUE(group->channelName().startsWith(QStringLiteral("42: ")));
}

// A preset added as a source carries the unit's name of that preset to the unit's selector,
// and its label follows the preset when it is renamed.
TEST_F(cSourceSelectorTest, APresetSourceIsNamedAfterTheUnitsPreset)
{
    ASSERT_TRUE(Start());
    cSceneManagerBackend* scenes = SM().sceneManager();
    ASSERT_NE(scenes, nullptr);
    ASSERT_TRUE(WaitFor([scenes] { return scenes->AllHeadersValid() && scenes->ActiveRequestKind() == 0; }, 30000));
    cSceneBackend* preset = scenes->sceneBackends()->at(3);
    preset->setNameFromUI(QStringLiteral("Lobby"));
    preset->store();
    ASSERT_TRUE(WaitFor([preset] { return preset->hasData(); }, 30000));

    mSelector->gridItemsChosen(cSourceSelectorBackend::GRID_ADD_PRESETS, {3});
    ASSERT_EQ(mSelector->sourceCount(), 1);
    cSourceSelectorSourceBackend* source = mSelector->sourcesList()->at(0);
    EXPECT_EQ(source->name(), QStringLiteral("Lobby"));
    EXPECT_EQ(source->channelName(), QStringLiteral("4: Lobby"));
    EXPECT_TRUE(WaitFor([] { return UnitCount() == 1 && UnitName(0) == QByteArray("Lobby"); }, 10000))
        << UnitName(0).constData();

    QSignalSpy relabelled(source, &cSourceSelectorSourceBackend::channelChanged);
    preset->setNameFromUI(QStringLiteral("Foyer"));
    ASSERT_TRUE(relabelled.wait(5000));
    EXPECT_EQ(source->channelName(), QStringLiteral("4: Foyer"));
}

} // namespace

}  // namespace test_source_selector_backend
