// Off-screen pixmaps: a bitmap in a memory device context made compatible
// with a window's device, and copies between pixmaps and windows.
#include <cstdlib>

#include "gk.h"

namespace {

// Steps shared by new and grabbed pixmaps: the record and a memory PS like
// the window's. `caps` receives the device's colour planes and bit count.
HPIXMAP open_pixmap(HWND handle, LONG caps[2]) {
    auto* pixmap = (HPIXMAP)std::calloc(1, sizeof(_hpixmap));
    if (!pixmap) return nullptr;
    caps[0] = 1, caps[1] = 0;
    HPS hpsWin = WinGetPS(handle);
    HDC hdcWin = hpsWin ? GpiQueryDevice(hpsWin) : NULLHANDLE;
    SIZEL size{0, 0};
    ULONG options = hpsWin ? GpiQueryPS(hpsWin, &size) : ULONG(PU_PELS);
    if (options == ULONG(GPI_ERROR)) options = PU_PELS;
    if (hdcWin && hdcWin != HDC(-1)) DevQueryCaps(hdcWin, CAPS_COLOR_PLANES, 2, caps);
    pixmap->hdc = DevOpenDC(gkhab, OD_MEMORY, "*", 0, nullptr, hdcWin);
    // Without a window to ask, the memory device answers for the display.
    if (pixmap->hdc && caps[1] == 0) DevQueryCaps(pixmap->hdc, CAPS_COLOR_PLANES, 2, caps);
    if (pixmap->hdc) pixmap->hps = GpiCreatePS(gkhab, pixmap->hdc, &size, options | GPIA_ASSOC);
    if (hpsWin) WinReleasePS(hpsWin);
    return pixmap;
}

}  // namespace

HPIXMAP gk_pixmap_new(HWND handle, unsigned long width, unsigned long height, int depth) {
    LONG caps[2];
    HPIXMAP pixmap = open_pixmap(handle, caps);
    if (!pixmap) return nullptr;
    if (depth == 0) depth = int(caps[1]);
    BITMAPINFOHEADER bmih{};
    bmih.cbFix = sizeof(BITMAPINFOHEADER);
    bmih.cx = USHORT(width);
    bmih.cy = USHORT(height);
    bmih.cPlanes = USHORT(caps[0]);
    bmih.cBitCount = USHORT(depth);
    // The short header holds 16-bit sides; a larger pixmap gets no bitmap
    // rather than one of the wrong size.
    if (pixmap->hps && width <= 0xFFFF && height <= 0xFFFF)
        pixmap->hbm = GpiCreateBitmap(pixmap->hps, (PBITMAPINFOHEADER2)&bmih, 0, nullptr, nullptr);
    if (pixmap->hbm) GpiSetBitmap(pixmap->hps, pixmap->hbm);
    if (depth > 8 && pixmap->hps) GpiCreateLogColorTable(pixmap->hps, LCOL_PURECOLOR, LCOLF_RGB, 0, 0, nullptr);
    pixmap->width = width;
    pixmap->height = height;
    pixmap->handle = handle;
    return pixmap;
}

HPIXMAP gk_pixmap_grab(HWND handle, ULONG id) {
    LONG caps[2];
    HPIXMAP pixmap = open_pixmap(handle, caps);
    if (!pixmap) return nullptr;
    if (pixmap->hps) pixmap->hbm = GpiLoadBitmap(pixmap->hps, NULLHANDLE, id, 0, 0);
    if (pixmap->hbm) {
        BITMAPINFOHEADER bmih{};
        bmih.cbFix = sizeof(BITMAPINFOHEADER);
        if (GpiQueryBitmapParameters(pixmap->hbm, &bmih)) {
            pixmap->width = bmih.cx;
            pixmap->height = bmih.cy;
        }
        GpiSetBitmap(pixmap->hps, pixmap->hbm);
    }
    return pixmap;
}

int gk_pixmap_bitblt(HWND dest, HPIXMAP destp, int xdest, int ydest, int width, int height, HWND src, HPIXMAP srcp,
                     int xsrc, int ysrc) {
    HPS hpsdest = NULLHANDLE, hpssrc = NULLHANDLE;
    int ht = 0, hs = 0;
    if (dest) {
        hpsdest = WinGetPS(dest);
        ht = _get_height(dest);
    } else if (destp) {
        hpsdest = destp->hps;
        ht = int(destp->height);
    }
    if (src) {
        hpssrc = WinGetPS(src);
        hs = _get_height(src);
    } else if (srcp) {
        hpssrc = srcp->hps;
        hs = int(srcp->height);
    }
    LONG rc = GPI_ERROR;
    if (hpsdest && hpssrc) {
        POINTL pts[4] = {
            {xdest, ht - ydest - height},
            {xdest + width, ht - ydest},
            {xsrc, hs - ysrc - height},
            {xsrc + width, hs - ysrc},
        };
        rc = GpiBitBlt(hpsdest, hpssrc, 4, pts, ROP_SRCCOPY, BBO_IGNORE);
    }
    if (dest && hpsdest) WinReleasePS(hpsdest);
    if (src && hpssrc) WinReleasePS(hpssrc);
    return int(rc);
}

void gk_pixmap_destroy(HPIXMAP pixmap) {
    if (!pixmap) return;
    if (pixmap->hps) {
        GpiSetBitmap(pixmap->hps, NULLHANDLE);
        GpiAssociate(pixmap->hps, NULLHANDLE);
        GpiDestroyPS(pixmap->hps);
    }
    if (pixmap->hbm) GpiDeleteBitmap(pixmap->hbm);
    if (pixmap->hdc) DevCloseDC(pixmap->hdc);
    std::free(pixmap);
}
