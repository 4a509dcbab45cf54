/* The stb libraries' code for the browser build. The desktop build links Debian's libstb,
 * which holds the same implementations; here they are compiled once, with the game. */
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_TRUETYPE_IMPLEMENTATION
#define STB_RECT_PACK_IMPLEMENTATION
#include <stb_image.h>
#include <stb_image_write.h>
#include <stb_rect_pack.h>
#include <stb_truetype.h>
/* stb_vorbis.h carries its implementation unless STB_VORBIS_HEADER_ONLY is defined. */
#include <stb_vorbis.h>
