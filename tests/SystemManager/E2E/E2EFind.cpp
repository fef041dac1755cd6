// The search of the window's items behind Find, In and ItemOfType. A wait may look for an item
// after every event of a busy window, and a connected ZRX-64's window holds many thousands of
// items, so this file is built optimised even where the tests are not (CMakeLists.txt).
#include "E2EMainWindow.h"

#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace
{

// The index of a class's "contentItem" property (-1 where it has none), looked up once a class.
int ContentItemProperty(QMetaObject const* meta)
{
    static std::unordered_map<QMetaObject const*, int> indexes;
    auto found = indexes.find(meta);
    if (found == indexes.end())
        found = indexes.emplace(meta, meta->indexOfProperty("contentItem")).first;
    return found->second;
}

} // namespace

QObject* cE2EMainWindow::FindIn(QObject* root, std::function<bool(QObject*)> const& test)
{
    if (!root)
        return nullptr;
    QObject* hidden = nullptr;
    std::vector<QObject*> queue{root};
    if (auto* window = qobject_cast<QQuickWindow*>(root))
        queue.push_back(window->contentItem());
    std::unordered_set<QObject*> seen;
    for (size_t next = 0; next < queue.size(); ++next) {
        QObject* o = queue[next];
        if (!o || !seen.insert(o).second)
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
            for (QQuickItem* child : item->childItems())
                queue.push_back(child);
        }
        QMetaObject const* meta = o->metaObject();
        int const content = ContentItemProperty(meta);
        if (content >= 0)
            queue.push_back(meta->property(content).read(o).value<QObject*>());
    }
    return hidden;
}
