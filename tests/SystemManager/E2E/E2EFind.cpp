// The search of the window's items behind Find, In and ItemOfType. A wait may look for an item
// after every event of a busy window, and a connected ZRX-64's window holds many thousands of
// items, so this file is built optimised even where the tests are not (CMakeLists.txt).
#include "E2EMainWindow.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace
{

// The objects one search has met: an open-addressed table of pointers kept between searches, so
// that a search allocates nothing once the first has sized it (a set of nodes allocated one by one
// took a third of a search under AddressSanitizer). Each slot carries the search it was filled
// in, so that a new search empties the table without writing it: a search of a popup's few items
// after one of the whole window would otherwise clear the window's worth of slots.
class cSeen
{
public:
    void Clear()
    {
        mUsed = 0;
        if (mSlots.empty())
            mSlots.resize(4096);
        if (++mSearch == 0) {   // the count came round: every slot's mark might be taken for new
            std::fill(mSlots.begin(), mSlots.end(), sSlot{});
            mSearch = 1;
        }
    }
    // False where the object was met before.
    bool Insert(QObject* o)
    {
        if (2 * (mUsed + 1) > mSlots.size())
            Grow();
        size_t const mask = mSlots.size() - 1;
        for (size_t i = Hash(o) & mask;; i = (i + 1) & mask) {
            sSlot& slot = mSlots[i];
            if (slot.Search != mSearch) {
                slot = sSlot{o, mSearch};
                ++mUsed;
                return true;
            }
            if (slot.Object == o)
                return false;
        }
    }

private:
    struct sSlot {
        QObject* Object = nullptr;
        unsigned Search = 0;   // the search that filled it; 0 never is one
    };
    static size_t Hash(QObject* o) { return size_t((reinterpret_cast<std::uintptr_t>(o) >> 4) * 0x9E3779B97F4A7C15ull); }
    void Grow()
    {
        std::vector<sSlot> old(2 * mSlots.size());
        old.swap(mSlots);
        mUsed = 0;
        for (sSlot const& slot : old) {
            if (slot.Search == mSearch)
                Insert(slot.Object);
        }
    }

    std::vector<sSlot> mSlots;
    size_t mUsed = 0;
    unsigned mSearch = 0;
};

// One search's queue and table, kept for the next; a search from within a search's test (none
// does so today) gets its own.
struct sSearch {
    std::vector<QObject*> Queue;
    cSeen Seen;
    bool Busy = false;
};

// The index of a class's "contentItem" property (-1 where it has none), looked up once a class;
// the last class asked for is kept apart, as siblings are mostly of one class.
int ContentItemProperty(QMetaObject const* meta)
{
    static QMetaObject const* lastMeta = nullptr;
    static int lastIndex = -1;
    if (meta == lastMeta)
        return lastIndex;
    static std::unordered_map<QMetaObject const*, int> indexes;
    auto found = indexes.find(meta);
    if (found == indexes.end())
        found = indexes.emplace(meta, meta->indexOfProperty("contentItem")).first;
    lastMeta = meta;
    lastIndex = found->second;
    return lastIndex;
}

} // namespace

QObject* cE2EMainWindow::FindIn(QObject* root, std::function<bool(QObject*)> const& test)
{
    return Search(root, test);
}

QObject* cE2EMainWindow::FindNamed(QObject* root, QString const& name)
{
    return Search(root, [&name](QObject* o) { return o->objectName() == name; });
}

template <class tTest>
QObject* cE2EMainWindow::Search(QObject* root, tTest const& test)
{
    if (!root)
        return nullptr;
    static sSearch kept;
    sSearch own;
    sSearch& search = kept.Busy ? own : kept;
    struct sHold {
        sSearch& S;
        explicit sHold(sSearch& s) : S(s) { S.Busy = true; }
        ~sHold() { S.Busy = false; }
    } const hold(search);
    std::vector<QObject*>& queue = search.Queue;
    queue.clear();
    cSeen& seen = search.Seen;
    seen.Clear();
    QObject* hidden = nullptr;
    queue.push_back(root);
    if (auto* window = qobject_cast<QQuickWindow*>(root))
        queue.push_back(window->contentItem());
    for (size_t next = 0; next < queue.size(); ++next) {
        QObject* o = queue[next];
        if (!o || !seen.Insert(o))
            continue;
        if (test(o)) {
            if (Shown(o))
                return o;
            if (!hidden)
                hidden = o;
        }
        for (QObject* child : o->children())
            queue.push_back(child);
        if (auto* item = qobject_cast<QQuickItem*>(o)) {
            // Those that are its children too are queued already.
            for (QQuickItem* child : item->childItems()) {
                if (child->parent() != o)
                    queue.push_back(child);
            }
        }
        QMetaObject const* meta = o->metaObject();
        int const content = ContentItemProperty(meta);
        if (content >= 0)
            queue.push_back(meta->property(content).read(o).value<QObject*>());
    }
    return hidden;
}
