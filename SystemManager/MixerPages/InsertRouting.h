#pragma once
// The inserts of one channel strip (inputs A and B, or a zone's one insert) as the unit's
// router holds them: an insert's send is a source of its own kind that the router patches to
// output points, its return a patch point that the router feeds from a source. Nothing is
// kept here: every answer is read from the channel mapper manager's tables on each call, so
// the pages follow patches made anywhere (the I/O grid, the echo-canceller page, a scene).
//
// The strip owns one of these and forwards its insert members to it. The helper builds the
// send and return pickers, fills and refreshes their cells, words the confirmation of a send
// choice, and applies a choice through the manager. A choice is checked before anything
// changes, so a refused patch never clears the send it was to replace; when the right half of
// a stereo return is refused, the left half is put back, so the pair never shows half a patch.
//
// GUI thread only (the manager takes the message-poll lock around its tables).
#include "Common/ChannelMapperDiscovery.h"

#include <QString>

class cChannelMapperManager;
class cChannelStripBackend;
class cGridSelectionBackendItem;
class cGridSelectionTabsBackend;
class cSystemManager;
class QObject;

class cInsertRouting
{
public:
    using ePatchType = cChannelMapperBase::ePatchType;

    enum eStripKind { INPUT_STRIP, ZONE_STRIP };

    // Grid types of the pickers, as the strips' result objects receive them.
    static constexpr int INPUT_SEND_A_GRID = 1;
    static constexpr int INPUT_SEND_B_GRID = 2;
    static constexpr int INPUT_RETURN_A_GRID = 3;
    static constexpr int INPUT_RETURN_B_GRID = 4;
    static constexpr int ZONE_SEND_GRID = 0;
    static constexpr int ZONE_RETURN_GRID = 1;

    // Send destinations scanned beyond the local outputs.
    static constexpr int PORT_OUTPUTS = 128;
    static constexpr int AEC_INPUTS = 256;
    static constexpr int PORT_INPUTS = 128;

    cInsertRouting(cChannelStripBackend& strip, eStripKind kind);

    // An insert index is 0 (A) or 1 (B); a zone takes either for its one insert. Anything
    // else is traced and answers false.
    bool ValidInsert(int insert, char const* caller) const;

    // The send source of an insert of this channel, or of another channel of the same kind.
    sAudioSource SendSource(int insert) const { return SendSourceOf(insert, ChannelIndex()); }
    sAudioSource SendSourceOf(int insert, int channel) const;
    ePatchType ReturnPatch(int insert) const;
    sAudioSource ReturnSource(int insert) const;

    // The first destination's label ("Local Output 3", "AEC 4", ...), or "Unassigned".
    QString SendLabel(int insert) const;
    // Fed to a local, Mirobus or I/O port output (echo-canceller inputs do not count); the
    // left half of a pair also answers for its right half's send.
    bool SendAssigned(int insert) const;
    QString ReturnLabel(int insert) const;
    bool ReturnAssigned(int insert) const;

    // Every destination of the send to no source.
    void UnassignSend(int insert) { UnassignSendOf(insert, ChannelIndex()); }
    // The send and the return; for the left half of a pair the right half's as well.
    void Unassign(int insert);
    // A send picker's choice: the send then feeds that destination alone; a negative
    // destination only clears. False (traced, nothing changed) for a destination that is not
    // a send destination of this unit.
    bool ChooseSend(int insert, int patchType, int index);
    // A return picker's choice, for both halves of a pair. False when the manager refused it
    // (nothing changed then).
    bool ChooseReturn(int insert, int sourceType, int sourceNumber);

    cGridSelectionTabsBackend* CreateSendPicker(int insert, QObject* resultObject) const;
    cGridSelectionTabsBackend* CreateReturnPicker(int insert, QObject* resultObject) const;
    // The send-cell and return-cell rules on one cell (anything but a picker cell is ignored).
    void UpdateSendCell(int insert, QObject* item) const;
    void UpdateReturnCell(QObject* item) const;
    // The warning a send choice needs before it is made, or an empty text.
    QString SendConfirmation(int insert, int patchType, int index) const;

    // The strips' shared picker reports, for the insert grid types only: true when the grid
    // type was an insert picker's (and the call was handled).
    bool GridItemChosen(int gridType, int param1, int param2);
    bool UpdateGridItem(QObject* item, int gridType) const;
    bool ShouldConfirmGridItemChosen(int gridType, int param1, int param2, QString& text) const;

private:
    struct sDestination {
        ePatchType type;
        int count;
    };
    // What a send destination holds for the pickers.
    struct sDestinationStatus {
        bool available = true;
        bool assignedElsewhere = false;
        QString assignmentText;
        QString label;
    };

    int ChannelIndex() const;
    bool StereoLeft() const;
    bool StereoRight() const;
    cSystemManager& SystemManager() const;
    cChannelMapperManager* Mapper() const;
    // Insert 0 is A, any other B; a zone has one insert.
    bool IsInsertB(int insert) const { return mKind == INPUT_STRIP && insert != 0; }
    // The send destinations in scanning order; withAEC adds the echo cancellers' inputs.
    int Destinations(sDestination* out, bool withAEC) const;
    bool IsSendDestination(int patchType, int index) const;
    sDestinationStatus DestinationStatus(sAudioSource send, int patchType, int index) const;
    QString SourceLabel(sAudioSource source) const;
    void UnassignSendOf(int insert, int channel);
    QString InsertLetter(int insert) const { return IsInsertB(insert) ? QStringLiteral("B") : QStringLiteral("A"); }

    cChannelStripBackend& mStrip;
    eStripKind const mKind;
};
