// The browser build's copy of stb_image_write's code: the desktop links
// Debian's libstb, whose header this is; the browser compiles the same
// header's implementation here.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"  // stb's own initialisers
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
