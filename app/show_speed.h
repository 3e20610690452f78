// P and Space act on the whole show, picture and sound together.
//
// The frame clock stops while paused and runs four times as fast while Space
// is held; the timeline clock follows the music. So while the show is paused
// or fast-forwarding, the sound device is held (it plays silence) and the
// music is moved on here by exactly the frame clock's delta, mixed and
// dropped: not at all while paused, four times the frame's real time with
// Space. Everything that follows the music then keeps pace with the picture,
// and once the keys let go the device plays on from where the music got to.
#pragma once

namespace ShowSpeed {

// Once per drawn frame of the playing show, right after FrameTimer::Update.
// Without a sound device, or with the capture's virtual one, it does nothing:
// the timeline then follows the frame clock, or the capture moves the music.
void FollowFrameClock();

// Whether the music should be held as the frame clock stands now (paused or
// fast-forwarding); a jump that arrives hands the device back on this.
bool WantsHold();

}  // namespace ShowSpeed
