#pragma once
// The key of a cached control image: its size and its style text, compared exactly.
#include <QHash>
#include <QSize>
#include <QString>

class cStyleKey
{
public:
    cStyleKey() = default;
    cStyleKey(QSize size, QString style)
        : mSize(size)
        , mStyle(std::move(style))
    {
    }

    bool operator==(cStyleKey const& other) const
    {
        return mSize.width() == other.mSize.width() && mSize.height() == other.mSize.height() &&
               mStyle == other.mStyle;
    }
    bool operator!=(cStyleKey const& other) const { return !(*this == other); }

    QSize mSize;
    QString mStyle;
};

// The style text's plain hash, exclusive-or both sides of the size and the table's seed.
inline uint qHash(cStyleKey const& key, uint seed = 0)
{
    return qHash(key.mStyle) ^ static_cast<uint>(key.mSize.width()) ^ static_cast<uint>(key.mSize.height()) ^ seed;
}
