// The browser build plays no tracker modules: libopenmpt is not among the
// libraries built for it (the show's soundtrack is Ogg Vorbis). A module
// resource there is refused like a file of another kind.
#include "assets/music_decoder.h"

MusicDecoder* OpenModuleDecoder(const uint8_t*, int32_t, const char** error) {
    if (error) *error = "tracker modules are not played in the browser build";
    return nullptr;
}
