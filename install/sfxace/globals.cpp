/*
 * Defines the extractor's shared state. The three header pointers are fixed on the matching views
 * inside the single `head` record, while the buffer pointers start out null and need storage
 * before use.
 */
#include "globals.h"

#include "archive_view.h"

namespace sfxace {

theads head;
tacehead* t_head = &head.h;
tacemhead* t_mhead = &head.m;
tacefhead* t_fhead = &head.f;

uint8_t* readbuf;
uint8_t* buf;
uint32_t* buf_rd;
uint8_t* buf_wr;

int32_t skipsize;
int32_t archan, wrhan;
char aname[512];
tadat adat;
int32_t f_err;
int32_t f_ovrall;
int32_t f_allvol_pr;
uint32_t rd_crc;
uint8_t* comm;
int32_t comm_cpr_size;

int32_t sddall;
int32_t no_update;
int32_t get_image;
char* image_data;
int32_t image_size;

volatile std::sig_atomic_t user_break;

arc_end_t arc_end;
long arc_end_offset;

void (*comment_print)(const char* top, const char* text);

const archive_view* view;

}  // namespace sfxace
