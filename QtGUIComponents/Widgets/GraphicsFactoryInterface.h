#pragma once
// The process-wide cache of painted control images, keyed by size and style text. One
// forwarding getter per painter of the painter collection; each paints on the first request
// for a key and serves every later request from the table.
//
// Threads: the image provider calls it on the QML image-loading thread, the widget meter and
// the switch image factory on the GUI thread. mInstanceMutex guards creation and deletion of
// the instance, mCacheMutex one table operation at a time; neither is held while painting and
// no lock is taken while either is held, so the two never nest.
#include "QtGUIComponents/Widgets/StyleKey.h"

#include <QAtomicPointer>
#include <QHash>
#include <QImage>
#include <QMutex>
#include <QMutexLocker>
#include <QSize>
#include <QString>

template <class tFactory>
class cGraphicsFactoryInterface
{
public:
    virtual ~cGraphicsFactoryInterface() = default;

    // The one instance, made on first use.
    static cGraphicsFactoryInterface* Instance()
    {
        cGraphicsFactoryInterface* instance = mInstance.loadAcquire();
        if (instance != nullptr)
            return instance;
        QMutexLocker lock(&mInstanceMutex);
        instance = mInstance.loadAcquire();
        if (instance == nullptr)
        {
            instance = new cGraphicsFactoryInterface;
            mInstance.storeRelease(instance);
        }
        return instance;
    }

    // Discards the instance and its images; a later Instance() makes a fresh, empty cache.
    // Callers must make sure no other thread still uses the old instance.
    static void DeleteInstance()
    {
        cGraphicsFactoryInterface* instance = nullptr;
        {
            QMutexLocker lock(&mInstanceMutex);
            instance = mInstance.loadAcquire();
            if (instance == nullptr)
                return;
            mInstance.storeRelease(nullptr);
        }
        delete instance;
    }

    // The cached image of painter P for the size and style; a size with a zero side gives a
    // null image and paints nothing. A null image from the painter is stored as well (and so
    // painted again on the next request).
    template <class P>
    QImage GetCachedPixmap(QSize size, QString style)
    {
        if (size.width() == 0 || size.height() == 0)
            return QImage();
        QImage image = FindCachedPixmap(size, style);
        if (image.isNull())
        {
            image = P::GetPixmap(size, style);  // no lock held while painting
            CachePixmap(size, style, image);
        }
        return image;
    }

    // A copy of the image stored for the key, or a null image.
    QImage FindCachedPixmap(QSize size, QString style)
    {
        cStyleKey const key(size, std::move(style));
        QMutexLocker lock(&mCacheMutex);
        return mPixmapCache.value(key);
    }

    // Stores the image for the key, replacing any stored before.
    void CachePixmap(QSize size, QString style, QImage image)
    {
        cStyleKey key(size, std::move(style));
        QMutexLocker lock(&mCacheMutex);
        mPixmapCache.insert(std::move(key), std::move(image));
    }

    // Number of keys held (for diagnostics and tests).
    int CachedCount()
    {
        QMutexLocker lock(&mCacheMutex);
        return mPixmapCache.size();
    }

    // clang-format off
    QImage GetIcon(QSize s, QString t) { return GetCachedPixmap<typename tFactory::Icon>(s, t); }
    QImage GetCell(QSize s, QString t) { return GetCachedPixmap<typename tFactory::Cell>(s, t); }
    QImage GetListboxSlider(QSize s, QString t) { return GetCachedPixmap<typename tFactory::ListboxSlider>(s, t); }
    QImage GetMeterBorderedBackground(QSize s, QString t) { return GetCachedPixmap<typename tFactory::MeterBorderedBackground>(s, t); }
    QImage GetMeterGradient(QSize s, QString t) { return GetCachedPixmap<typename tFactory::MeterGradient>(s, t); }
    QImage GetScaledMeter(QSize s, QString t) { return GetCachedPixmap<typename tFactory::ScaledMeter>(s, t); }
    QImage GetScaledStereoMeter(QSize s, QString t) { return GetCachedPixmap<typename tFactory::ScaledStereoMeter>(s, t); }
    QImage GetStereoMeterBorderedBackground(QSize s, QString t) { return GetCachedPixmap<typename tFactory::StereoMeterBorderedBackground>(s, t); }
    QImage GetStereoMeterGradient(QSize s, QString t) { return GetCachedPixmap<typename tFactory::StereoMeterGradient>(s, t); }
    QImage GetSeparateMeterScale(QSize s, QString t) { return GetCachedPixmap<typename tFactory::SeparateMeterScale>(s, t); }
    QImage GetButtonPixmap(QSize s, QString t) { return GetCachedPixmap<typename tFactory::ButtonPixmap>(s, t); }
    QImage GetTabBackground(QSize s, QString t) { return GetCachedPixmap<typename tFactory::TabBackground>(s, t); }
    QImage GetRotaryDial(QSize s, QString t) { return GetCachedPixmap<typename tFactory::RotaryDial>(s, t); }
    QImage GetRotary(QSize s, QString t) { return GetCachedPixmap<typename tFactory::Rotary>(s, t); }
    QImage GetValueWidgetBase(QSize s, QString t) { return GetCachedPixmap<typename tFactory::ValueWidgetBase>(s, t); }
    QImage GetPanel(QSize s, QString t) { return GetCachedPixmap<typename tFactory::Panel>(s, t); }
    QImage GetPanWidgetBase(QSize s, QString t) { return GetCachedPixmap<typename tFactory::PanWidgetBase>(s, t); }
    QImage GetListSelectionWidgetHandle(QSize s, QString t) { return GetCachedPixmap<typename tFactory::ListSelectionWidgetHandle>(s, t); }
    QImage GetListSelectionWidgetBase(QSize s, QString t) { return GetCachedPixmap<typename tFactory::ListSelectionWidgetBase>(s, t); }
    QImage GetListboxItemBackground(QSize s, QString t) { return GetCachedPixmap<typename tFactory::ListboxItemBackground>(s, t); }
    QImage GetListboxBackground(QSize s, QString t) { return GetCachedPixmap<typename tFactory::ListboxBackground>(s, t); }
    QImage GetFaderKnob(QSize s, QString t) { return GetCachedPixmap<typename tFactory::FaderKnob>(s, t); }
    QImage GetFaderBackground(QSize s, QString t) { return GetCachedPixmap<typename tFactory::FaderBackground>(s, t); }
    QImage GetEditorArrow(QSize s, QString t) { return GetCachedPixmap<typename tFactory::EditorArrow>(s, t); }
    QImage GetSelectionGlow(QSize s, QString t) { return GetCachedPixmap<typename tFactory::SelectionGlow>(s, t); }
    QImage GetLED(QSize s, QString t) { return GetCachedPixmap<typename tFactory::LED>(s, t); }
    QImage GetRadioButton(QSize s, QString t) { return GetCachedPixmap<typename tFactory::RadioButton>(s, t); }
    QImage GetProgressBarBackground(QSize s, QString t) { return GetCachedPixmap<typename tFactory::ProgressBarBackground>(s, t); }
    QImage GetProgressBar(QSize s, QString t) { return GetCachedPixmap<typename tFactory::ProgressBar>(s, t); }
    QImage GetFlickablePagerDot(QSize s, QString t) { return GetCachedPixmap<typename tFactory::FlickablePagerDot>(s, t); }
    // clang-format on

private:
    cGraphicsFactoryInterface() = default;
    cGraphicsFactoryInterface(cGraphicsFactoryInterface const&) = delete;
    cGraphicsFactoryInterface& operator=(cGraphicsFactoryInterface const&) = delete;

    QHash<cStyleKey, QImage> mPixmapCache;
    QMutex mCacheMutex;

    static QAtomicPointer<cGraphicsFactoryInterface> mInstance;
    static QBasicMutex mInstanceMutex;  // constant-initialised: usable from any static initialiser
};

template <class tFactory>
QAtomicPointer<cGraphicsFactoryInterface<tFactory>> cGraphicsFactoryInterface<tFactory>::mInstance;

template <class tFactory>
QBasicMutex cGraphicsFactoryInterface<tFactory>::mInstanceMutex;
