/*
 * Holds one label whose position and text stay fixed once built.
 */
#include "SystemManager/PEQ/PEQScaleText.h"

cPEQScaleText::cPEQScaleText(QPointF position, QString text, QObject* parent)
    : cQObjectCppOwned(parent), mPosition(position), mText(std::move(text))
{
}

cPEQScaleText::~cPEQScaleText() = default;
