// Types that the window manager (pmwin.h) and the graphics engine (pmgpi.h) share.
#pragma once

#include "os2def.h"

typedef LHANDLE HWND;
typedef HWND* PHWND;
typedef LHANDLE HAB;
typedef LHANDLE HPS;
typedef HPS* PHPS;
typedef LHANDLE HDC;
typedef LHANDLE HBITMAP;
typedef LHANDLE HPOINTER;
typedef HPOINTER HICON;
typedef LONG COLOR;

struct POINTL {
    LONG x;
    LONG y;
};
typedef POINTL* PPOINTL;

// Rectangles are inclusive-exclusive: xRight and yTop lie just outside.
struct RECTL {
    LONG xLeft;
    LONG yBottom;
    LONG xRight;
    LONG yTop;
};
typedef RECTL* PRECTL;

struct SIZEL {
    LONG cx;
    LONG cy;
};
typedef SIZEL* PSIZEL;

inline constexpr HWND HWND_DESKTOP = 1;
inline constexpr HWND HWND_OBJECT = 2;
