// The viewer's keys for settings of the show's own effects, read in the
// application once per drawn frame, before the effects update: C flies the
// camera freely in the head and hand shots (HeadFreeCamera), 1 switches the
// voxel cloud's normal blur (VoxelBlurEnabled). Each key acts only while an
// effect it belongs to runs, and a choice lasts through later shots, jumps
// and restarts.
#pragma once

void ReadViewerKeys();
