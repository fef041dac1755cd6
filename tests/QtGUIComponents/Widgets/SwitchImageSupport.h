#pragma once
// A project switch image factory for tests and benchmarks: the basic factory's drawings,
// counted, installed in gProjectSwitchImageFactory for the life of the object (the previous
// one comes back afterwards), with the caching factory emptied on both sides.
#include "QtGUIComponents/BasicSwitchImageFactory.h"
#include "QtGUIComponents/Widgets/Switches/SwitchImageFactory.h"

#include <atomic>

class cCountingSwitchImageFactory : public cBasicSwitchImageFactory
{
public:
    cCountingSwitchImageFactory()
        : mPrevious(gProjectSwitchImageFactory)
    {
        cSwitchImageFactory::DeleteInstance();
        gProjectSwitchImageFactory = this;
    }
    ~cCountingSwitchImageFactory() override
    {
        cSwitchImageFactory::DeleteInstance();
        gProjectSwitchImageFactory = mPrevious;
    }
    cSwitchImages* GetSwitchImages(QSize size, QString style) override
    {
        ++mDraws;
        return cBasicSwitchImageFactory::GetSwitchImages(size, style);
    }
    UBYTE GetDefaultNumberOfSwitchStates(QString style) const override
    {
        return mStates >= 0 ? UBYTE(mStates) : cBasicSwitchImageFactory::GetDefaultNumberOfSwitchStates(style);
    }

    std::atomic<int> mDraws{0};
    int mStates = -1;  // the basic factory's answer unless set

private:
    cSwitchImageFactoryInterface* mPrevious;
};
