#pragma once
// The process-wide cache of switch image sets, keyed by size and style text. A set it does not
// hold yet is drawn once by the project factory (gProjectSwitchImageFactory) and then shared by
// every switch of that size and style; the cache owns the sets.
#include "QtGUIComponents/BasicSwitchImageFactory.h"
#include "QtGUIComponents/Widgets/StyleKey.h"

#include <QHash>
#include <QMutex>

class cSwitchImageFactory : public cSwitchImageFactoryInterface
{
public:
    // Created on first use; concurrent first calls make one factory.
    static cSwitchImageFactory* Instance();
    // Destroys the factory with every set it holds; a later Instance() starts empty.
    static void DeleteInstance();

    ~cSwitchImageFactory() override;

    // The project factory's number of states for the style (2 without a project factory).
    UBYTE GetDefaultNumberOfSwitchStates(QString style) const override;
    // The cached set for (size, style), drawn by the project factory when absent. Owned by the
    // cache: callers never delete it. Null without a project factory (reported).
    cSwitchImages* GetSwitchImages(QSize size, QString style) override;

    cSwitchImages* GetSwitchImagesByKey(QSize size, QString style) const;
    // Stores or replaces; a replaced set is neither returned nor destroyed.
    void SetSwitchImagesByKey(QSize size, QString style, cSwitchImages* images);
    // Forgets every set without destroying it, so switches holding one keep drawing it.
    void ClearCache();
    int CachedCount() const { return mCache.size(); }

private:
    cSwitchImageFactory() = default;

    QHash<cStyleKey, cSwitchImages*> mCache;
    // Every set this factory ever handed out, destroyed with it (ClearCache only forgets keys).
    QList<cSwitchImages*> mOwned;

    static cSwitchImageFactory* sInstance;
    static QMutex sInstanceMutex;
};
