/*
 * Fetches one named entry of package 0, to disk or into memory, by setting flags the extractor
 * shares; the package is sought first, then the extractor state is reset, then the entry is
 * unpacked.
 */
#include "support.h"

#include "globals.h"
#include "os2crt.h"
#include "package.h"
#include "unace.h"

namespace install {

void grabfile(const char* name) {
    sfxace::no_update = 1;
    settempdir();
    if (crt::access(name, 0) == 0) crt::remove(name);
    aceseek_entry(0);
    sfxace::resetglobals();
    installer_unpack(name, 2);
    sfxace::no_update = 0;
}

char* grabimage(const char* name, char* buffer, int32_t length) {
    sfxace::no_update = 1;
    sfxace::get_image = 1;
    sfxace::image_data = buffer;
    sfxace::image_size = length;
    settempdir();
    aceseek_entry(0);
    sfxace::resetglobals();
    installer_unpack(name, 2);
    sfxace::no_update = 0;
    sfxace::get_image = 0;
    // Taken from the global, since the buffer may have moved while growing.
    char* result = sfxace::image_data;
    sfxace::image_data = nullptr;
    return result;
}

}  // namespace install
