#pragma once
// Which scene graph the program's windows draw with. Where there is no graphics hardware to
// draw on (the offscreen platform, or a display whose OpenGL could only be a software
// rasteriser: no DRI or NVIDIA device node), Qt Quick's software renderer is chosen: it
// starts faster and costs less than OpenGL rasterised on the processor. QT_QUICK_BACKEND,
// when set, decides instead.
namespace QtGUIComponents
{
// Call after the QGuiApplication exists and before the first window is made.
void ChooseSceneGraph();
// Whether a device node of a graphics driver is present (the DRI render or card nodes, or
// the NVIDIA driver's).
bool HasGraphicsDevice();
}
