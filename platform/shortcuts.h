#pragma once
// The renderer's shortcuts: cheaper ways to the same pixels. A pixel stage
// without the alpha test where it cannot drop anything; quads without the
// depth test; unfiltered or first-level reads where filtering cannot change
// the texel (quads shown texel for pixel, the bloom's last read of the
// scene); the HUD enlarged once and blended only where it shows; the picture
// copied as memory to the back buffer; the last post pass drawn straight
// onto its target; the scroller's letters beyond the picture left out; the
// voxel sprites, of alpha 0 or 1, unblended. And one approximation: a colour
// split too weak to see is drawn as a plain copy.
//
// All of them read this one switch. With it off every draw takes the plain
// path (`--no-shortcuts` turns it off for the program), so a test can draw
// each scene both ways and compare. A new shortcut checks it too.
namespace Shortcuts {

bool On();
void Set(bool on);

}  // namespace Shortcuts
