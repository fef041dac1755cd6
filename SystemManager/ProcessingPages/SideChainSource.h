#pragma once
// The key (side-chain) source of a compressor or gate as the unit's side-chain select
// intermediates hold it: two bytes, the source's channel kind (0 an input, 1 a zone) and its
// 0-based channel. Both dynamics backends read it as a text, check a picked source against the
// unit's channels and build the same picker of the unit's inputs and zones.
#include <QList>
#include <QString>

class cGridSelectionTabsBackend;
class cSystemManager;
class QObject;

namespace nSideChainSource
{
enum eKind : int { INPUT = 0, ZONE = 1 };

// The grid type the key-source pickers report with.
constexpr int GRID_TYPE = 2;

// The text of a source for the block of channel ownChannel of kind ownKind: "Self Keyed", the
// source channel's numbered name, or empty. valid is set false for a source that is no channel
// of the unit (a kind other than 0 and 1, a channel out of range, fewer than two bytes).
QString Text(cSystemManager& systemManager, QList<int> const& source, int ownKind, int ownChannel, bool* valid);

// Whether a picked source names a channel the unit has (an input below its inputs, a zone
// below its configured zones).
bool IsOnUnit(cSystemManager& systemManager, int kind, int channel);

// The picker (owned by QML once returned): a tab "Inputs" of the unit's inputs and one "Zones"
// of the configured zones, a right half of a stereo pair an invisible empty cell in its place,
// the current source highlighted and "Self Keyed" on top. title names the block.
cGridSelectionTabsBackend* CreatePicker(cSystemManager& systemManager, QObject* resultObject, QString const& title,
                                        int ownKind, int ownChannel, QList<int> const& current);
} // namespace nSideChainSource
