#pragma once
// The records of the zone side's blocks (every block of the mix channels and of their
// crossover ways), added to a current-settings scene that came back from the scene manager
// without any, so that a mixer configuration change keeps them.
// stand-in: the scene engine's current-settings store, which takes the record of every scene object, replaces it.

class cSceneData;
class cVBBox;

class cCurrentSettingsRecordsStandIn
{
public:
    // Adds the records to an empty scene data; nothing when it holds records already, or
    // without a box or an audio core. Returns the number of records added.
    static int AddZoneSideRecords(cVBBox* box, cSceneData& data);
};
