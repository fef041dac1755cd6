#pragma once
// A QML-facing switch whose value lives elsewhere: a subclass says where it reads and writes
// it (GetValue, SetValue) and emits valueChanged when the value there changes. QML binds to
// it as to any switch driver; its owner keeps it (never QML).
#include <QObject>

class cAdaptingBoolDriver : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool value READ GetValue WRITE SetValue NOTIFY valueChanged)
public:
    explicit cAdaptingBoolDriver(QObject* parent = nullptr);
    ~cAdaptingBoolDriver() override;

public slots:
    virtual bool GetValue() const = 0;
    virtual void SetValue(bool value) = 0;

signals:
    void valueChanged();
};
