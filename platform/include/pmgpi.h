// Presentation Manager graphics (Gpi*) and device contexts (Dev*) that Veltra
// calls, with the text-drawing flags (DT_*) that WinDrawText takes.
#pragma once

#include "pmdef.h"

extern "C" {

// Declares how a program draws: a presentation space (HPS) holds colours, font and current
// position, and a device context (HDC) stands for the target. To draw off screen, open an
// OD_MEMORY context, create a presentation space on it, select a bitmap with GpiSetBitmap, draw,
// and copy the result with GpiBitBlt. Take it down in reverse: deselect the bitmap, destroy the
// space, close the context. Failure values differ between calls, so compare with the constant that
// belongs to the call.
typedef LONG FIXED;
typedef FIXED* PFIXED;
// Holds 16 bits of whole number above 16 bits of fraction: MAKEFIXED(1, 0x8000) is 0x00018000, or
// 1.5. The fraction counts upwards even below zero, so -1.5 is MAKEFIXED(-2, 0x8000). The USHORT
// casts keep a negative part from spilling its sign into the other half.
#define MAKEFIXED(intpart, fractpart) ((FIXED)(((ULONG)(USHORT)(intpart) << 16) | (USHORT)(fractpart)))
#define FIXEDINT(fx) ((SHORT)((fx) >> 16))
#define FIXEDFRAC(fx) ((USHORT)((fx) & 0xFFFF))

// Both sides are FIXED: a width of 16 is MAKEFIXED(16, 0), while a bare 16 means 16/65536.
struct SIZEF {
    FIXED cx;
    FIXED cy;
};
typedef SIZEF* PSIZEF;

typedef const CHAR* PCCH;
// A name of eight characters leaves no room for a terminator, so do not treat it as a C string.
typedef CHAR STR8[8];
typedef STR8* PSTR8;

// Results.
enum : LONG { GPI_ERROR = 0, GPI_OK = 1, GPI_ALTERROR = -1 };
enum : LONG { DEV_ERROR = 0, DEV_OK = 1 };

// Colour indexes. Negative values other than these are system colours.
enum : LONG {
    // Lies below CLR_FALSE as the system colours do; a test for "less than CLR_FALSE" alone would
    // take it for one of them.
    CLR_NOINDEX = -254,
    CLR_FALSE = -5,
    CLR_TRUE = -4,
    CLR_DEFAULT = -3,
    CLR_WHITE = -2,
    CLR_BLACK = -1,
    CLR_BACKGROUND = 0,
    CLR_BLUE = 1,
    CLR_RED = 2,
    CLR_PINK = 3,
    CLR_GREEN = 4,
    CLR_CYAN = 5,
    CLR_YELLOW = 6,
    CLR_NEUTRAL = 7,
    CLR_DARKGRAY = 8,
    CLR_DARKBLUE = 9,
    CLR_DARKRED = 10,
    CLR_DARKPINK = 11,
    CLR_DARKGREEN = 12,
    CLR_DARKCYAN = 13,
    CLR_BROWN = 14,
    CLR_PALEGRAY = 15,
};
enum : LONG {
    // Negative because 0 is black: a truth test on a colour would mistake black for a failure.
    RGB_ERROR = -255,
    RGB_BLACK = 0x000000,
    RGB_BLUE = 0x0000FF,
    RGB_GREEN = 0x00FF00,
    RGB_CYAN = 0x00FFFF,
    RGB_RED = 0xFF0000,
    RGB_PINK = 0xFF00FF,
    RGB_YELLOW = 0xFFFF00,
    RGB_WHITE = 0xFFFFFF,
};

// Logical colour tables.
enum : ULONG { LCOL_RESET = 0x0001, LCOL_REALIZABLE = 0x0002, LCOL_PURECOLOR = 0x0004, LCOLOPT_REALIZED = 0x0001, LCOLOPT_INDEX = 0x0002 };
// The format decides how colour numbers are read afterwards: with an index table 2 is CLR_RED,
// with LCOLF_RGB it is 0x000002, almost black. LCOLF_INDRGB tables hold pairs of index and RGB
// value, LCOLF_CONSECRGB tables just RGB values for consecutive indexes from lStart.
enum : LONG { LCOLF_DEFAULT = 0, LCOLF_INDRGB = 1, LCOLF_CONSECRGB = 2, LCOLF_RGB = 3, LCOLF_PALETTE = 4 };
// QLCT_ERROR and QLCT_NOTLOADED are the same number, so the value alone does not tell them apart.
enum : LONG { QLCT_ERROR = -1, QLCT_RGB = -2, QLCT_NOTLOADED = -1 };

// Mixes.
enum : LONG { FM_DEFAULT = 0, FM_OR = 1, FM_OVERPAINT = 2, FM_LEAVEALONE = 5 };
enum : LONG { BM_DEFAULT = 0, BM_OR = 1, BM_OVERPAINT = 2, BM_LEAVEALONE = 5 };

// GpiBox.
enum : LONG { DRO_FILL = 1, DRO_OUTLINE = 2, DRO_OUTLINEFILL = 3 };

// GpiBitBlt raster operations (any of the 256 is taken) and options.
enum : LONG {
    // A code is the truth table of its operation, worked out by applying it to pattern 0xF0,
    // source 0xCC and destination 0xAA. Source XOR destination gives 0xCC ^ 0xAA = 0x66,
    // ROP_SRCINVERT; source AND pattern gives 0xC0, ROP_MERGECOPY.
    ROP_SRCCOPY = 0x00CC,
    ROP_SRCPAINT = 0x00EE,
    ROP_SRCAND = 0x0088,
    ROP_SRCINVERT = 0x0066,
    ROP_SRCERASE = 0x0044,
    ROP_NOTSRCCOPY = 0x0033,
    ROP_NOTSRCERASE = 0x0011,
    ROP_MERGECOPY = 0x00C0,
    ROP_MERGEPAINT = 0x00BB,
    ROP_PATCOPY = 0x00F0,
    ROP_PATPAINT = 0x00FB,
    ROP_PATINVERT = 0x005A,
    ROP_DSTINVERT = 0x0055,
    ROP_ZERO = 0x0000,
    ROP_ONE = 0x00FF,
};
enum : ULONG { BBO_OR = 0, BBO_AND = 1, BBO_IGNORE = 2 };

// Presentation spaces.
enum : ULONG {
    // The PU_ values are numbers in a field, not separate bits: PU_ARBITRARY | PU_PELS equals
    // PU_LOMETRIC. Mask the field with 0x001C and compare; the GPIF_, GPIT_ and GPIA_ choices lie
    // in higher bits and can be ORed in.
    PU_ARBITRARY = 0x0004,
    PU_PELS = 0x0008,
    PU_LOMETRIC = 0x000C,
    PU_HIMETRIC = 0x0010,
    PU_LOENGLISH = 0x0014,
    PU_HIENGLISH = 0x0018,
    PU_TWIPS = 0x001C,
    GPIF_DEFAULT = 0,
    GPIF_SHORT = 0x0100,
    GPIF_LONG = 0x0200,
    GPIT_NORMAL = 0,
    GPIT_MICRO = 0x1000,
    GPIA_NOASSOC = 0,
    GPIA_ASSOC = 0x4000,
};

// Device contexts.
enum : LONG { OD_QUEUED = 2, OD_DIRECT = 5, OD_INFO = 6, OD_METAFILE = 7, OD_MEMORY = 8, OD_METAFILE_NOQUERY = 9 };
struct DEVOPENSTRUC {
    PSZ pszLogAddress;
    PSZ pszDriverName;
    PVOID pdriv;
    PSZ pszDataType;
    PSZ pszComment;
    PSZ pszQueueProcName;
    PSZ pszQueueProcParams;
    PSZ pszSpoolerParams;
    PSZ pszNetworkParams;
};
typedef DEVOPENSTRUC* PDEVOPENSTRUC;
// DevOpenDC sees DEVOPENSTRUC as an array of pointers, and lCount says how many leading fields are
// given: 4 reaches up to pszDataType. The field order must therefore stay as it is.
typedef PSZ* PDEVOPENDATA;

// DevQueryCaps items.
enum : LONG {
    // Items double as positions: DevQueryCaps stores item i at alArray[i - lStart]. Starting at
    // CAPS_HEIGHT with a count of 2 yields the height first, then the width.
    CAPS_FAMILY = 0,
    CAPS_IO_CAPS = 1,
    CAPS_TECHNOLOGY = 2,
    CAPS_DRIVER_VERSION = 3,
    CAPS_HEIGHT = 4,
    CAPS_WIDTH = 5,
    CAPS_HEIGHT_IN_CHARS = 6,
    CAPS_WIDTH_IN_CHARS = 7,
    CAPS_VERTICAL_RESOLUTION = 8,
    CAPS_HORIZONTAL_RESOLUTION = 9,
    CAPS_CHAR_HEIGHT = 10,
    CAPS_CHAR_WIDTH = 11,
    CAPS_SMALL_CHAR_HEIGHT = 12,
    CAPS_SMALL_CHAR_WIDTH = 13,
    CAPS_COLORS = 14,
    CAPS_COLOR_PLANES = 15,
    CAPS_COLOR_BITCOUNT = 16,
    CAPS_COLOR_TABLE_SUPPORT = 17,
    CAPS_MOUSE_BUTTONS = 18,
    CAPS_FOREGROUND_MIX_SUPPORT = 19,
    CAPS_BACKGROUND_MIX_SUPPORT = 20,
    CAPS_VIO_LOADABLE_FONTS = 21,
    CAPS_WINDOW_BYTE_ALIGNMENT = 22,
    CAPS_BITMAP_FORMATS = 23,
    CAPS_RASTER_CAPS = 24,
    CAPS_MARKER_HEIGHT = 25,
    CAPS_MARKER_WIDTH = 26,
    CAPS_DEVICE_FONTS = 27,
    CAPS_GRAPHICS_SUBSET = 28,
    CAPS_GRAPHICS_VERSION = 29,
    CAPS_GRAPHICS_VECTOR_SUBSET = 30,
    CAPS_DEVICE_WINDOWING = 31,
    CAPS_ADDITIONAL_GRAPHICS = 32,
    CAPS_PHYS_COLORS = 33,
    CAPS_COLOR_INDEX = 34,
    CAPS_GRAPHICS_CHAR_WIDTH = 35,
    CAPS_GRAPHICS_CHAR_HEIGHT = 36,
    CAPS_HORIZONTAL_FONT_RES = 37,
    CAPS_VERTICAL_FONT_RES = 38,
    // One past the last item, so an array of this size holds the whole list from item 0.
    CAPS_ITEM_COUNT = 39,
};
enum : LONG { CAPS_TECH_RASTER_DISPLAY = 2 };

// Fonts.
#define FACESIZE 32
enum : USHORT {
    FATTR_SEL_ITALIC = 0x0001,
    FATTR_SEL_UNDERSCORE = 0x0002,
    FATTR_SEL_OUTLINE = 0x0008,
    FATTR_SEL_STRIKEOUT = 0x0010,
    FATTR_SEL_BOLD = 0x0020,
};
enum : USHORT { FATTR_FONTUSE_NOMIX = 0x0002, FATTR_FONTUSE_OUTLINE = 0x0010, FATTR_FONTUSE_TRANSFORMABLE = 0x0020 };
// GpiCreateLogFont returns FONT_DEFAULT when it found no match and the default font stands in, so
// nonzero does not mean the wanted face was found.
enum : LONG { FONT_DEFAULT = 1, FONT_MATCH = 2, LCID_DEFAULT = 0, LCID_ERROR = -1 };
enum : USHORT { FM_DEFN_OUTLINE = 0x0001, FM_DEFN_IFI = 0x0002, FM_DEFN_WIN = 0x0004, FM_DEFN_GENERIC = 0x8000 };
enum : USHORT { FM_TYPE_FIXED = 0x0001 };
enum : USHORT { FM_SEL_ITALIC = 0x0001, FM_SEL_BOLD = 0x0020 };

struct FATTRS {
    USHORT usRecordLength;
    USHORT fsSelection;
    // Copied from FONTMETRICS.lMatch it asks for that very font; 0 leaves the choice to the
    // matching of the other fields.
    LONG lMatch;
    CHAR szFacename[FACESIZE];
    USHORT idRegistry;
    USHORT usCodePage;
    LONG lMaxBaselineExt;
    LONG lAveCharWidth;
    USHORT fsType;
    USHORT fsFontUse;
};
typedef FATTRS* PFATTRS;
static_assert(sizeof(FATTRS) == 56);

struct PANOSE {
    BYTE bFamilyType;
    BYTE bSerifStyle;
    BYTE bWeight;
    BYTE bProportion;
    BYTE bContrast;
    BYTE bStrokeVariation;
    BYTE bArmStyle;
    BYTE bLetterform;
    BYTE bMidline;
    BYTE bXHeight;
    BYTE fbPassedISO;
    BYTE fbFailedISO;
};

// GpiQueryFontMetrics is told the length of the caller's buffer, so the order and size of these
// fields are part of the interface.
struct FONTMETRICS {
    CHAR szFamilyname[FACESIZE];
    CHAR szFacename[FACESIZE];
    USHORT idRegistry;
    USHORT usCodePage;
    LONG lEmHeight;
    LONG lXHeight;
    LONG lMaxAscender;
    LONG lMaxDescender;
    LONG lLowerCaseAscent;
    LONG lLowerCaseDescent;
    LONG lInternalLeading;
    LONG lExternalLeading;
    LONG lAveCharWidth;
    LONG lMaxCharInc;
    LONG lEmInc;
    // Ascender plus descender; add lExternalLeading for the step from one line to the next.
    LONG lMaxBaselineExt;
    SHORT sCharSlope;
    SHORT sInlineDir;
    SHORT sCharRot;
    USHORT usWeightClass;
    USHORT usWidthClass;
    SHORT sXDeviceRes;
    SHORT sYDeviceRes;
    SHORT sFirstChar;
    SHORT sLastChar;
    SHORT sDefaultChar;
    SHORT sBreakChar;
    // 90 for a 9-point font.
    SHORT sNominalPointSize;  // decipoints
    SHORT sMinimumPointSize;
    SHORT sMaximumPointSize;
    USHORT fsType;
    USHORT fsDefn;
    USHORT fsSelection;
    USHORT fsCapabilities;
    LONG lSubscriptXSize;
    LONG lSubscriptYSize;
    LONG lSubscriptXOffset;
    LONG lSubscriptYOffset;
    LONG lSuperscriptXSize;
    LONG lSuperscriptYSize;
    LONG lSuperscriptXOffset;
    LONG lSuperscriptYOffset;
    LONG lUnderscoreSize;
    LONG lUnderscorePosition;
    LONG lStrikeoutSize;
    LONG lStrikeoutPosition;
    SHORT sKerningPairs;
    SHORT sFamilyClass;
    LONG lMatch;
    LONG FamilyNameAtom;
    LONG FaceNameAtom;
    PANOSE panose;
};
typedef FONTMETRICS* PFONTMETRICS;

// GpiQueryTextBox corners.
enum : LONG { TXTBOX_TOPLEFT = 0, TXTBOX_BOTTOMLEFT = 1, TXTBOX_TOPRIGHT = 2, TXTBOX_BOTTOMRIGHT = 3, TXTBOX_CONCAT = 4, TXTBOX_COUNT = 5 };

// Bitmaps. Rows run bottom-up, each padded to four bytes; 24-bit pixels are
// blue, green, red.
struct BITMAPINFOHEADER {
    ULONG cbFix;  // 12
    USHORT cx;
    USHORT cy;
    USHORT cPlanes;
    USHORT cBitCount;
};
typedef BITMAPINFOHEADER* PBITMAPINFOHEADER;

struct BITMAPINFOHEADER2 {
    // At 16 the header ends after cBitCount; the full structure is 64 bytes.
    ULONG cbFix;  // 16 up to sizeof(BITMAPINFOHEADER2): only the fields it covers count
    ULONG cx;
    // A row takes (cx * cBitCount + 31) / 32 * 4 bytes: 5 pels of 24 bits are 15 bytes, padded to
    // 16.
    ULONG cy;
    USHORT cPlanes;
    USHORT cBitCount;
    ULONG ulCompression;
    ULONG cbImage;
    ULONG cxResolution;
    ULONG cyResolution;
    ULONG cclrUsed;
    ULONG cclrImportant;
    USHORT usUnits;
    USHORT usReserved;
    USHORT usRecording;
    USHORT usRendering;
    ULONG cSize1;
    ULONG cSize2;
    ULONG ulColorEncoding;
    ULONG ulIdentifier;
};
typedef BITMAPINFOHEADER2* PBITMAPINFOHEADER2;

struct RGB {
    BYTE bBlue;
    BYTE bGreen;
    BYTE bRed;
};
struct RGB2 {
    BYTE bBlue;
    BYTE bGreen;
    BYTE bRed;
    BYTE fcOptions;
};
typedef RGB2* PRGB2;

// A header followed by its colour table: RGB entries after a 12-byte header,
// RGB2 entries after a longer one.
struct BITMAPINFO {
    ULONG cbFix;
    USHORT cx;
    USHORT cy;
    USHORT cPlanes;
    USHORT cBitCount;
    // Stands for the whole table, so allocate room for the real number of entries: 16 colours need
    // 12 + 16 * 3 = 60 bytes.
    RGB argbColor[1];
};
typedef BITMAPINFO* PBITMAPINFO;
struct BITMAPINFO2 {
    ULONG cbFix;
    ULONG cx;
    ULONG cy;
    USHORT cPlanes;
    USHORT cBitCount;
    ULONG ulCompression;
    ULONG cbImage;
    ULONG cxResolution;
    ULONG cyResolution;
    ULONG cclrUsed;
    ULONG cclrImportant;
    USHORT usUnits;
    USHORT usReserved;
    USHORT usRecording;
    USHORT usRendering;
    ULONG cSize1;
    ULONG cSize2;
    ULONG ulColorEncoding;
    ULONG ulIdentifier;
    // The table starts cbFix bytes into the record, so this member finds it just when cbFix is 64;
    // after a 16-byte header it begins where ulCompression is declared.
    RGB2 argbColor[1];
};
typedef BITMAPINFO2* PBITMAPINFO2;

enum : ULONG { CBM_INIT = 0x0004 };
// Not zero, because GpiSetBitmap returns NULLHANDLE when no bitmap was selected before.
inline constexpr HBITMAP HBM_ERROR = HBITMAP(-1);

// Text drawing (WinDrawText).
enum : ULONG {
    // DT_LEFT and DT_TOP are zero and cannot be tested for; they hold when no other alignment flag
    // of their direction is set.
    DT_LEFT = 0x00000000,
    DT_QUERYEXTENT = 0x00000002,
    DT_UNDERSCORE = 0x00000010,
    DT_STRIKEOUT = 0x00000020,
    DT_TEXTATTRS = 0x00000040,
    DT_EXTERNALLEADING = 0x00000080,
    DT_CENTER = 0x00000100,
    DT_RIGHT = 0x00000200,
    DT_TOP = 0x00000000,
    DT_VCENTER = 0x00000400,
    DT_BOTTOM = 0x00000800,
    DT_HALFTONE = 0x00001000,
    DT_MNEMONIC = 0x00002000,
    // To draw a paragraph, call again with the text advanced by the returned count and the
    // rectangle's top lowered by a line.
    DT_WORDBREAK = 0x00004000,
    DT_ERASERECT = 0x00008000,
};

// Device contexts.
HDC DevOpenDC(HAB hab, LONG lType, PCSZ pszToken, LONG lCount, PDEVOPENDATA pdopData, HDC hdcComp);
LONG DevCloseDC(HDC hdc);  // DEV_OK or DEV_ERROR
BOOL DevQueryCaps(HDC hdc, LONG lStart, LONG lCount, PLONG alArray);

// Presentation spaces.
HPS GpiCreatePS(HAB hab, HDC hdc, PSIZEL psizlSize, ULONG flOptions);
BOOL GpiAssociate(HPS hps, HDC hdc);
BOOL GpiDestroyPS(HPS hps);
ULONG GpiQueryPS(HPS hps, PSIZEL psizlSize);  // options, or GPI_ERROR
HDC GpiQueryDevice(HPS hps);
BOOL GpiErase(HPS hps);

// Colours.
BOOL GpiCreateLogColorTable(HPS hps, ULONG flOptions, LONG lFormat, LONG lStart, LONG lCount, PLONG alTable);
LONG GpiQueryLogColorTable(HPS hps, ULONG flOptions, LONG lStart, LONG lCount, PLONG alArray);
LONG GpiQueryRGBColor(HPS hps, ULONG flOptions, LONG lColorIndex);
BOOL GpiSetColor(HPS hps, LONG lColor);
LONG GpiQueryColor(HPS hps);
BOOL GpiSetBackColor(HPS hps, LONG lColor);
LONG GpiQueryBackColor(HPS hps);
BOOL GpiSetBackMix(HPS hps, LONG lMixMode);
LONG GpiQueryBackMix(HPS hps);

// Drawing.
BOOL GpiMove(HPS hps, PPOINTL pptlPoint);
BOOL GpiQueryCurrentPosition(HPS hps, PPOINTL pptlPoint);
LONG GpiLine(HPS hps, PPOINTL pptlEndPoint);
// One corner is the current position, the opposite one is pptlPoint; zero roundings give square
// corners.
LONG GpiBox(HPS hps, LONG lControl, PPOINTL pptlPoint, LONG lHRound, LONG lVRound);
LONG GpiSetPel(HPS hps, PPOINTL pptlPoint);
LONG GpiQueryPel(HPS hps, PPOINTL pptlPoint);  // colour index, or RGB in RGB mode; CLR_NOINDEX when no index has it

// Text and fonts.
LONG GpiCharStringAt(HPS hps, PPOINTL pptlPoint, LONG lCount, PCCH pchString);
LONG GpiCharString(HPS hps, LONG lCount, PCCH pchString);
BOOL GpiQueryTextBox(HPS hps, LONG lCount1, PCCH pchString, LONG lCount2, PPOINTL aptlPoints);
BOOL GpiQueryFontMetrics(HPS hps, LONG lMetricsLength, PFONTMETRICS pfmMetrics);
LONG GpiCreateLogFont(HPS hps, PSTR8 pName, LONG lLcid, PFATTRS pfatAttrs);
// Select another font with GpiSetCharSet first, as a font in use cannot be deleted.
BOOL GpiDeleteSetId(HPS hps, LONG lLcid);
BOOL GpiSetCharSet(HPS hps, LONG llcid);
LONG GpiQueryCharSet(HPS hps);
BOOL GpiSetCharBox(HPS hps, PSIZEF psizfxBox);
BOOL GpiQueryCharBox(HPS hps, PSIZEF psizfxSize);

// Bitmaps.
HBITMAP GpiCreateBitmap(HPS hps, PBITMAPINFOHEADER2 pbmpNew, ULONG flOptions, PBYTE pbInitData, PBITMAPINFO2 pbmiInfoTable);
HBITMAP GpiSetBitmap(HPS hps, HBITMAP hbm);  // the previous bitmap, or HBM_ERROR
// Deselect the bitmap first; one still selected in a presentation space is not deleted.
BOOL GpiDeleteBitmap(HBITMAP hbm);
BOOL GpiQueryBitmapParameters(HBITMAP hbm, PBITMAPINFOHEADER pbmpData);
HBITMAP GpiLoadBitmap(HPS hps, HMODULE Resource, ULONG idBitmap, LONG lWidth, LONG lHeight);
// Points are target lower-left, target upper-right, source lower-left and, with lCount 4, source
// upper-right. Three points copy at the same size; four stretch or shrink to fit.
LONG GpiBitBlt(HPS hpsTarget, HPS hpsSource, LONG lCount, PPOINTL aptlPoints, LONG lRop, ULONG flOptions);

}  // extern "C"
