#pragma once
// A QML-facing continuous control whose 16-bit value lives elsewhere: a subclass says where it
// reads and writes it (GetValue, SetValue) and emits networkValueChanged when it changes there.
// The range is fixed at construction. Its owner keeps it (never QML).
#include <QObject>

class cAdaptingCCDriver : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int networkValue READ GetValue WRITE SetValue NOTIFY networkValueChanged)
    Q_PROPERTY(int valueUWORD READ GetValue WRITE SetValue NOTIFY networkValueChanged)
    Q_PROPERTY(int min READ min CONSTANT)
    Q_PROPERTY(int max READ max CONSTANT)
    Q_PROPERTY(bool zeroAtMin READ zeroAtMin CONSTANT)
public:
    cAdaptingCCDriver(int min, int max, bool zeroAtMin, QObject* parent = nullptr);
    ~cAdaptingCCDriver() override;
    int min() const { return mMin; }
    int max() const { return mMax; }
    bool zeroAtMin() const { return mZeroAtMin; }

public slots:
    virtual int GetValue() const = 0;
    virtual void SetValue(int value) = 0;

signals:
    void networkValueChanged();

private:
    int const mMin;
    int const mMax;
    bool const mZeroAtMin;
};
