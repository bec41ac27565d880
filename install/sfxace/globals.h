// Process-wide state of the extractor. One extraction at a time: the package
// reader, the extraction loop and the decoder all work on this state, and
// resetglobals() clears it before every package.
#pragma once

#include <csignal>
#include <cstdint>

namespace sfxace {

// Header types and flag bits.
inline constexpr uint8_t MAIN_BLK = 0, FILE_BLK = 1;
inline constexpr uint16_t ACE_ADDSIZE = 0x0001, ACE_COMM = 0x0002, ACE_MULT_VOL = 0x0800,
                          ACE_AV = 0x1000, ACE_SP_AFTER = 0x2000, ACE_PASSW = 0x4000, ACE_SOLID = 0x8000;
inline constexpr uint32_t ATTR_DIRECTORY = 0x10;

// Size of the header record in memory: what lies behind the fixed fields
// (creator text or name, then the comment) is kept in the record exactly as
// in the archive, up to this size.
inline constexpr int head_size = 2060;
// Only this much of a header is decoded; the rest only enters the checksum.
inline constexpr int readbuf_size = 2040;
// Offsets in the archive header (and in `head`) of the variable parts.
inline constexpr int mhead_av_offset = 31;
inline constexpr int fhead_fname_offset = 35;
// Longest entry name, and the destination path buffer.
inline constexpr int fname_max = 511;
inline constexpr int dest_path_size = 512;

struct tech {
    uint8_t TYPE;
    uint8_t QUAL;
    uint16_t PARM;
};

struct tacehead {
    uint16_t HEAD_CRC;
    uint16_t HEAD_SIZE;
    uint8_t HEAD_TYPE;
    uint16_t HEAD_FLAGS;
    uint32_t ADDSIZE;
};

struct tacemhead {
    uint16_t HEAD_CRC;
    uint16_t HEAD_SIZE;
    uint8_t HEAD_TYPE;
    uint16_t HEAD_FLAGS;
    uint8_t ACESIGN[7];
    uint8_t VER_MOD, VER_CR, HOST_CR, VOL_NUM;
    uint32_t TIME_CR;
    uint16_t RES1, RES2;
    uint32_t RES;
    uint8_t AV_SIZE;
    // AV (AV_SIZE bytes), then COMM_SIZE (2 bytes) and COMM, as in the archive.
    uint8_t AV[head_size - mhead_av_offset];
};

struct tacefhead {
    uint16_t HEAD_CRC;
    uint16_t HEAD_SIZE;
    uint8_t HEAD_TYPE;
    uint16_t HEAD_FLAGS;
    uint32_t PSIZE, SIZE, FTIME, ATTR, CRC32;
    tech TECH;
    uint16_t RESERVED;
    uint16_t FNAME_SIZE;
    // FNAME (FNAME_SIZE bytes), then COMM_SIZE (2 bytes) and COMM, as in the archive.
    uint8_t FNAME[head_size - fhead_fname_offset];
};

struct tadat {
    int32_t sol, vol, vol_num;
    uint32_t time_cr;
};

// The one header record. The three views share the generic fields, which are
// kept in step; only the header read last is valid.
struct theads {
    tacehead h;
    tacemhead m;
    tacefhead f;
};
extern theads head;
extern tacehead* t_head;
extern tacemhead* t_mhead;
extern tacefhead* t_fhead;

extern uint8_t* readbuf;   // readbuf_size bytes: the raw header just read
extern uint8_t* buf;       // 1024 bytes: signature window, header overflow
extern uint32_t* buf_rd;   // 1024 words of decoder input
extern uint8_t* buf_wr;    // 2048 bytes of decoded output

extern int32_t skipsize;
extern int32_t archan, wrhan;
extern char aname[512];
extern tadat adat;
extern int32_t f_err;
extern int32_t f_ovrall;
extern int32_t f_allvol_pr;
extern uint32_t rd_crc;
extern uint8_t* comm;
extern int32_t comm_cpr_size;

// Extraction loop (uac_crt/unace): the newer-time check is off after an All
// answer for the rest of the process; resetglobals leaves it alone.
extern int32_t sddall;
// Single-file extraction, set by the support-file routines around one call.
extern int32_t no_update;
extern int32_t get_image;
extern char* image_data;
extern int32_t image_size;

// Set by the interrupt handler; turned into f_err and its message by cancel().
extern volatile std::sig_atomic_t user_break;

// Where the last read_header ended when it returned 0: at the archive's end
// (clean), or at a damaged or cut-short header. The installer ends a package
// there quietly; vlace reports it.
enum class arc_end_t { none, clean, truncated, bad_crc, bad_size };
extern arc_end_t arc_end;
extern long arc_end_offset;

// Hook for the decoded comments; the installer shows none (nullptr).
extern void (*comment_print)(const char* top, const char* text);

}  // namespace sfxace
