/*
 * Hands out shared image sets by size and style, asking the project factory for a set the cache
 * lacks. Two containers work together: mCache finds a set by its key, while mOwned remembers the
 * sets drawn on request until the factory is destroyed. Emptying the cache therefore leaves
 * pointers held by switches valid.
 */
#include "QtGUIComponents/Widgets/Switches/SwitchImageFactory.h"

#include "TWNet/Core/Trace.h"

#include <QSet>

cSwitchImageFactory* cSwitchImageFactory::sInstance = nullptr;
QMutex cSwitchImageFactory::sInstanceMutex;

cSwitchImageFactory* cSwitchImageFactory::Instance()
{
    QMutexLocker lock(&sInstanceMutex);
    if (!sInstance)
        sInstance = new cSwitchImageFactory;
    return sInstance;
}

void cSwitchImageFactory::DeleteInstance()
{
    cSwitchImageFactory* old = nullptr;
    {
        // The lock covers only the exchange of the pointer, so the sets are destroyed without
        // holding up Instance().
        QMutexLocker lock(&sInstanceMutex);
        old = sInstance;
        sInstance = nullptr;
    }
    delete old;
}

cSwitchImageFactory::~cSwitchImageFactory()
{
    // One set can stand in mOwned and under several keys, and SetSwitchImagesByKey adds sets that
    // mOwned lacks. Merging both into a QSet deletes each pointer once.
    QSet<cSwitchImages*> all(mOwned.begin(), mOwned.end());
    for (cSwitchImages* images : qAsConst(mCache))
        all.insert(images);
    all.remove(nullptr);
    qDeleteAll(all);
}

UBYTE cSwitchImageFactory::GetDefaultNumberOfSwitchStates(QString style) const
{
    if (!gProjectSwitchImageFactory) {
        TRACE_ERR("No project switch image factory installed; \"%s\" gets 2 states",
                  style.toLocal8Bit().constData());
        return 2;
    }
    return gProjectSwitchImageFactory->GetDefaultNumberOfSwitchStates(style);
}

cSwitchImages* cSwitchImageFactory::GetSwitchImages(QSize size, QString style)
{
    // A null stored under the key counts as absent, so the project factory is asked again on the
    // next call.
    if (cSwitchImages* cached = GetSwitchImagesByKey(size, style))
        return cached;
    if (!gProjectSwitchImageFactory) {
        TRACE_ERR("No project switch image factory installed; no images for \"%s\"",
                  style.toLocal8Bit().constData());
        return nullptr;
    }
    cSwitchImages* images = gProjectSwitchImageFactory->GetSwitchImages(size, style);
    if (images)
        mOwned.append(images);
    SetSwitchImagesByKey(size, style, images);
    return images;
}

cSwitchImages* cSwitchImageFactory::GetSwitchImagesByKey(QSize size, QString style) const
{
    return mCache.value(cStyleKey(size, std::move(style)), nullptr);
}

void cSwitchImageFactory::SetSwitchImagesByKey(QSize size, QString style, cSwitchImages* images)
{
    mCache.insert(cStyleKey(size, std::move(style)), images);
}

void cSwitchImageFactory::ClearCache() { mCache.clear(); }
