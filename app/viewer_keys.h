// The viewer's keys for settings of the show's own effects, read in the
// application once per drawn frame, before the effects update: C hands the
// head and hand shots' camera to the viewer (freeCamera), who then flies it
// here with the keys and mouse of Camera::FlyUpdate; 1 switches the voxel
// cloud's normal blur (voxelBlur). Each key acts only while one of
// `running` it belongs to runs, and a choice lasts through later shots,
// jumps and restarts.
#pragma once
#include "timeline/frame_context.h"

class ActiveEffects;

void ReadViewerKeys(const ActiveEffects& running, ViewerSettings* settings);
