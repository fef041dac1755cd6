#pragma once
// The processor's control software: runtime, top object, audio core and hardware layer.
// On the desktop the hardware layer finds nothing and does nothing.
