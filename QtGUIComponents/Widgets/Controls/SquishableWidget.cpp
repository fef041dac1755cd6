/*
 * Applies the object-name rules: setObjectName strips the prefix, and SetDynamicName builds its
 * name through it.
 */
#include "QtGUIComponents/Widgets/Controls/SquishableWidget.h"

#include <QStringList>

namespace {
// Characters an object name may not hold: they break the paths and texts it is written into.
QStringList const& IllegalChars()
{
    static QStringList const chars{QStringLiteral("\n"), QStringLiteral("'"), QStringLiteral("\\")};
    return chars;
}
} // namespace

cSquishableWidget::cSquishableWidget(QWidget* parent) : QWidget(parent) {}

cSquishableWidget::~cSquishableWidget() = default;

// Looks at the first character only, whatever follows: "mcGain" becomes "cGain", and "meter"
// becomes "eter".
QString cSquishableWidget::StripNamePrefix(const QString& name)
{
    if (!name.isEmpty() && (name.at(0) == QLatin1Char('m') || name.at(0) == QLatin1Char('c')))
        return name.mid(1);
    return name;
}

void cSquishableWidget::setObjectName(const QString& name)
{
    // Qualified on purpose, as a plain call would recurse.
    QObject::setObjectName(StripNamePrefix(name));
}

void cSquishableWidget::SetDynamicName(QString base, UBYTE index)
{
    // The base is kept unstripped: "mGain" stays, although the object is named "Gain3".
    mDynamicBaseName = base;
    mDynamicWidget = true;
    setObjectName(QStringLiteral("%1%2").arg(base).arg(static_cast<unsigned>(index)));
}

void cSquishableWidget::ClearObjectNameIllegalChars(QString& text)
{
    for (QString const& c : IllegalChars())
        text.replace(c, QString(), Qt::CaseSensitive);
}
