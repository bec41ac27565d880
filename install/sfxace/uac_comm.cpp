#include "uac_comm.h"

#include "globals.h"
#include "uac_dcpr.h"

namespace sfxace {

void comment_out(const char* top) {
    if (!(head.h.HEAD_FLAGS & ACE_COMM)) return;
    uint8_t* tail;
    int at, room;
    if (head.h.HEAD_TYPE == MAIN_BLK) {
        tail = head.m.AV;
        at = head.m.AV_SIZE;
        room = head_size - (mhead_av_offset + at + 2);
    } else if (head.h.HEAD_TYPE == FILE_BLK) {
        tail = head.f.FNAME;
        at = head.f.FNAME_SIZE;
        room = head_size - (fhead_fname_offset + at + 2);
    } else {
        return;
    }
    // No room for the text behind an overlong name or creator text.
    if (room < 2) return;
    comm = tail + at + 2;
    comm_cpr_size = tail[at] | (tail[at + 1] << 8);
    if (comm_cpr_size > room) comm_cpr_size = room;
    dcpr_comm(room);
    if (comment_print && comm_cpr_size > 0) comment_print(top, reinterpret_cast<const char*>(comm));
}

}  // namespace sfxace
