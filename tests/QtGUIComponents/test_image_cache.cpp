// Image cache: one painting per size and style, zero sides never painted, null results
// painted again, one instance across threads, and no lock held while a painter draws.
#include "QtGUIComponents/Widgets/GraphicsFactoryInterface.h"

#include <QImage>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <chrono>
#include <future>
#include <thread>
#include <vector>

namespace test_image_cache {

namespace
{
// A painter collection whose painters count their calls.
struct sCountingFactory
{
    struct Solid
    {
        static std::atomic<int> sCalls;
        static QImage GetPixmap(QSize size, QString style)
        {
            ++sCalls;
            QImage image(size, QImage::Format_ARGB32);
            image.fill(QColor(style.length() % 256, size.width() % 256, size.height() % 256));
            return image;
        }
    };
    struct Refuses
    {
        static std::atomic<int> sCalls;
        static QImage GetPixmap(QSize, QString)
        {
            ++sCalls;
            return QImage();
        }
    };
    // Reaches back into the cache while painting: would deadlock if either mutex were held.
    struct Reentrant
    {
        static QImage GetPixmap(QSize size, QString style);
    };
};
std::atomic<int> sCountingFactory::Solid::sCalls{0};
std::atomic<int> sCountingFactory::Refuses::sCalls{0};

using tCache = cGraphicsFactoryInterface<sCountingFactory>;

QImage sCountingFactory::Reentrant::GetPixmap(QSize size, QString style)
{
    tCache* cache = tCache::Instance();
    (void)cache->FindCachedPixmap(size, style);
    cache->CachePixmap(QSize(1, 1), QStringLiteral("side entry"), QImage());
    return cache->GetCachedPixmap<Solid>(size, style + QStringLiteral(" inner"));
}

class ImageCache : public ::testing::Test
{
protected:
    void SetUp() override
    {
        tCache::DeleteInstance();
        sCountingFactory::Solid::sCalls = 0;
        sCountingFactory::Refuses::sCalls = 0;
    }
    void TearDown() override { tCache::DeleteInstance(); }
};
}

TEST_F(ImageCache, PaintsOncePerSizeAndStyle)
{
    tCache* cache = tCache::Instance();
    QImage const first = cache->GetCachedPixmap<sCountingFactory::Solid>(QSize(50, 50), QStringLiteral("ROTARY"));
    QImage const second = cache->GetCachedPixmap<sCountingFactory::Solid>(QSize(50, 50), QStringLiteral("ROTARY"));
    EXPECT_EQ(sCountingFactory::Solid::sCalls, 1);
    EXPECT_EQ(first.cacheKey(), second.cacheKey());  // the stored image itself, shared

    // Another width, another height, another text (case matters): each a new entry.
    cache->GetCachedPixmap<sCountingFactory::Solid>(QSize(51, 50), QStringLiteral("ROTARY"));
    cache->GetCachedPixmap<sCountingFactory::Solid>(QSize(50, 51), QStringLiteral("ROTARY"));
    cache->GetCachedPixmap<sCountingFactory::Solid>(QSize(50, 50), QStringLiteral("rotary"));
    EXPECT_EQ(sCountingFactory::Solid::sCalls, 4);
    EXPECT_EQ(cache->CachedCount(), 4);

    // Keys whose hashes collide (width and height swapped) stay distinct.
    QImage const wide = cache->GetCachedPixmap<sCountingFactory::Solid>(QSize(30, 10), QStringLiteral("X"));
    QImage const tall = cache->GetCachedPixmap<sCountingFactory::Solid>(QSize(10, 30), QStringLiteral("X"));
    EXPECT_EQ(qHash(cStyleKey(QSize(30, 10), "X")), qHash(cStyleKey(QSize(10, 30), "X")));
    EXPECT_EQ(wide.size(), QSize(30, 10));
    EXPECT_EQ(tall.size(), QSize(10, 30));
}

TEST_F(ImageCache, ZeroSidesAndNullResults)
{
    tCache* cache = tCache::Instance();
    for (QSize s : {QSize(0, 20), QSize(20, 0), QSize(0, 0)})
        EXPECT_TRUE(cache->GetCachedPixmap<sCountingFactory::Solid>(s, QStringLiteral("A")).isNull());
    EXPECT_EQ(sCountingFactory::Solid::sCalls, 0);
    EXPECT_EQ(cache->CachedCount(), 0);

    // A painter that answers null is asked again every time; the key is stored all the same.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(cache->GetCachedPixmap<sCountingFactory::Refuses>(QSize(5, 5), QStringLiteral("B")).isNull());
    EXPECT_EQ(sCountingFactory::Refuses::sCalls, 3);
    EXPECT_EQ(cache->CachedCount(), 1);

    // A stored image is replaced by a later store for its key.
    QImage red(2, 2, QImage::Format_ARGB32);
    red.fill(Qt::red);
    cache->CachePixmap(QSize(2, 2), QStringLiteral("C"), red);
    QImage blue(2, 2, QImage::Format_ARGB32);
    blue.fill(Qt::blue);
    cache->CachePixmap(QSize(2, 2), QStringLiteral("C"), blue);
    EXPECT_EQ(cache->FindCachedPixmap(QSize(2, 2), QStringLiteral("C")).pixel(0, 0), qRgb(0, 0, 255));
    EXPECT_TRUE(cache->FindCachedPixmap(QSize(2, 2), QStringLiteral("D")).isNull());
}

TEST_F(ImageCache, OneInstanceAcrossThreadsAndAFreshOneAfterDelete)
{
    std::vector<std::thread> threads;
    std::vector<tCache*> seen(8, nullptr);
    std::atomic<bool> go{false};
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&, i] {
            while (!go)
                std::this_thread::yield();
            seen[i] = tCache::Instance();
        });
    go = true;
    for (auto& t : threads)
        t.join();
    for (tCache* p : seen)
        EXPECT_EQ(p, seen[0]);

    seen[0]->GetCachedPixmap<sCountingFactory::Solid>(QSize(4, 4), QStringLiteral("A"));
    EXPECT_EQ(seen[0]->CachedCount(), 1);
    tCache::DeleteInstance();
    tCache::DeleteInstance();  // a second delete finds nothing to do
    EXPECT_EQ(tCache::Instance()->CachedCount(), 0);
}

TEST_F(ImageCache, NoLockIsHeldWhilePainting)
{
    auto done = std::async(std::launch::async, [] {
        return tCache::Instance()->GetCachedPixmap<sCountingFactory::Reentrant>(QSize(6, 6), QStringLiteral("R"));
    });
    if (done.wait_for(std::chrono::seconds(10)) != std::future_status::ready)
    {
        ADD_FAILURE() << "painter blocked on the cache's lock";
        std::_Exit(1);  // the worker is stuck for good
    }
    EXPECT_EQ(done.get().size(), QSize(6, 6));
}

TEST_F(ImageCache, ConcurrentRequestsGetCorrectImages)
{
    tCache* cache = tCache::Instance();
    constexpr int kThreads = 6;
    constexpr int kKeys = 20;
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < 30; ++round)
                for (int k = 0; k < kKeys; ++k)
                {
                    int const key = (k + t) % kKeys;
                    QSize const size(10 + key, 12);
                    QString const style = QStringLiteral("S%1").arg(key);
                    QImage const image = cache->GetCachedPixmap<sCountingFactory::Solid>(size, style);
                    if (image.size() != size || image.pixel(0, 0) != qRgb(style.length(), size.width(), 12))
                        ++wrong;
                }
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(cache->CachedCount(), kKeys);
    // A key missed by two threads at once may be painted twice, never more than once per thread.
    EXPECT_GE(sCountingFactory::Solid::sCalls, kKeys);
    EXPECT_LE(sCountingFactory::Solid::sCalls, kKeys * kThreads);
}

}  // namespace test_image_cache
