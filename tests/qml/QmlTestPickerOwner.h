#pragma once
// A page backend's side of a picker, for the QML tests of the picker popup: it builds a picker
// of twelve inputs (two tabs of eight columns; inputs 3/4 a stereo pair) with the mixer pages'
// builder, is the picker's result object, and records what the popup reports through the
// builder's report readers, as "chosen <type>: <param1>/<param2>", "chosen <type>: 1 4 ...",
// "changed <type>: 2+ 5- ..." or "refused <type>". QML type "TestPickerOwner" of the module
// "TestPickers" 1.0.
#include <QObject>
#include <QString>
#include <QStringList>

class cQmlTestPickerOwner : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString confirmText MEMBER mConfirmText)
    Q_PROPERTY(QString validationText MEMBER mValidationText)
    Q_PROPERTY(QStringList reports READ reports NOTIFY reportsChanged)
    Q_PROPERTY(QStringList asked READ asked NOTIFY reportsChanged)
    Q_PROPERTY(int refreshedCells READ refreshedCells NOTIFY refreshed)
    Q_PROPERTY(int refreshedOthers READ refreshedOthers NOTIFY refreshed)
public:
    explicit cQmlTestPickerOwner(QObject* parent = nullptr) : QObject(parent) {}

    QStringList reports() const { return mReports; }
    QStringList asked() const { return mAsked; }
    int refreshedCells() const { return mRefreshedCells; }
    int refreshedOthers() const { return mRefreshedOthers; }

    // Inputs routed now: 3/4 (the pair) and 6. Grid type 4; param1 the input, param2 100 +
    // input. Every live change (setLiveNote) asks the popup to refresh.
    Q_INVOKABLE QObject* createInputPicker(int mode, bool confirm, bool validate);
    // The note a refresh adds to every label ("3/4: Bar (note)").
    Q_INVOKABLE void setLiveNote(QString const& note);
    Q_INVOKABLE void reset();

    Q_INVOKABLE void gridItemChosen(int gridType, int param1, int param2);
    Q_INVOKABLE void gridItemsChosen(int gridType, QList<int> params);
    Q_INVOKABLE void gridItemsChanged(int gridType, QList<int> params, QList<bool> states);
    Q_INVOKABLE QString shouldConfirmGridItemChosen(int gridType, int param1, int param2);
    Q_INVOKABLE QString shouldConfirmGridItemsChosen(int gridType, QList<int> params);
    Q_INVOKABLE QString shouldConfirmGridItemsChanged(int gridType, QList<int> params, QList<bool> states);
    Q_INVOKABLE QString validateGridItemsChosen(int gridType, QList<int> params);
    Q_INVOKABLE QString validateGridItemsChanged(int gridType, QList<int> params, QList<bool> states);
    Q_INVOKABLE void updateGridItem(QObject* item, int gridType);

signals:
    void reportsChanged();
    void refreshed();
    void liveStateChanged();

private:
    int ParamsPerEntry() const { return mSingleParam ? 1 : 2; }
    void Record(QString const& report);

    QString mConfirmText;
    QString mValidationText;
    QString mNote;
    QStringList mReports;
    QStringList mAsked;
    bool mSingleParam = false;
    int mRefreshedCells = 0;
    int mRefreshedOthers = 0;
};
