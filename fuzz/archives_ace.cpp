// Archive reading and decoding in memory mode: the main header search, block
// headers, comments, volumes refused, stored and compressed entries.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "test_host.h"
#include "unace.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    testhost::reset();
    testhost::use_memory_view(std::vector<unsigned char>(data, data + size));
    sfxace::resetglobals();
    sfxace::init_unace();
    std::strcpy(sfxace::aname, "installer");
    sfxace::get_image = 1;
    sfxace::image_data = nullptr;
    sfxace::image_size = 0;
    // The installer's own view holds one archive: no further volumes.
    static sfxace::archive_view single;
    single = testhost::memory_view;
    single.exists = nullptr;
    sfxace::view = &single;
    if (sfxace::open_archive(1)) {
        // Keep going past failed entries, as vlace does, to reach later ones.
        for (int round = 0; round < 64; round++) {
            sfxace::extract_files(0, 0, nullptr);
            if (sfxace::f_err == 0 || sfxace::f_err == 5 || sfxace::f_err == 255) break;
            sfxace::f_err = 0;
            install::installstate = 0;
        }
        sfxace::view->close();
    }
    sfxace::done_unace();
    if (sfxace::image_data && sfxace::image_data[sfxace::image_size] != 0) std::abort();
    std::free(sfxace::image_data);
    sfxace::image_data = nullptr;
    sfxace::get_image = 0;
    return 0;
}
