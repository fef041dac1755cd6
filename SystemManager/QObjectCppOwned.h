#pragma once
// The base of the page backends that QML uses but must never delete: the object tells the
// QML engine at construction that the application owns it, so that the engine's garbage
// collector leaves it alone whatever JavaScript does with the reference.
#include <QObject>

class cQObjectCppOwned : public QObject
{
    Q_OBJECT
public:
    explicit cQObjectCppOwned(QObject* parent = nullptr);
    ~cQObjectCppOwned() override;
};
