// Presentation Manager window services (Win*) that Veltra calls.
#pragma once

#include <cstdint>

#include "os2def.h"
#include "pmdef.h"

// ---- Message parameters ---------------------------------------------------

typedef void* MPARAM;
typedef MPARAM* PMPARAM;
// MPARAM and MRESULT are both plain void pointers, so the compiler accepts one where the other is
// meant, and an object pointer converts to either without a cast. Integers go through the macros
// below, which cut the value to its field before widening it to pointer size.
typedef void* MRESULT;
typedef MRESULT* PMRESULT;
typedef LHANDLE HMQ;
typedef LHANDLE HENUM;
typedef LHANDLE HSWITCH;
typedef HSWITCH* PHSWITCH;
typedef ULONG ERRORID;

// Messages reach a window through a procedure of this shape, with both parameters packed by the
// MPFROM macros and unpacked by the FROMMP ones. PFNWP and FNWP name the same pointer type, so a
// procedure is declared by its full signature and its name is then passed as either.
typedef MRESULT (*PFNWP)(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
typedef PFNWP FNWP;

#define MPVOID ((MPARAM)0)
// Keeps the full pointer width. An address must travel through this macro and not through
// MPFROMLONG, whose ULONG step would drop the upper half of a 64-bit pointer.
#define MPFROMP(p) ((MPARAM)(p))
// A window handle is an integer here (HWND_TOP is 3), so it is widened through uintptr_t before it
// becomes a pointer. HWNDFROMMP undoes this in the opposite order.
#define MPFROMHWND(hwnd) ((MPARAM)(uintptr_t)(HWND)(hwnd))
#define MPFROMCHAR(ch) ((MPARAM)(uintptr_t)(USHORT)(ch))
// The USHORT cast drops everything above 16 bits, so a negative number does not spill into the
// upper word: -1 is stored as 0x0000FFFF. The receiver has to cast back to SHORT to see -1 again.
#define MPFROMSHORT(s) ((MPARAM)(uintptr_t)(USHORT)(s))
// The first argument lands in the low word and the second in the high word: MPFROM2SHORT(3, 7) is
// 0x00070003. Each half is widened to ULONG before the shift, because a USHORT would be promoted
// to int and a high word of 0x8000 or more would reach its sign bit.
#define MPFROM2SHORT(s1, s2) ((MPARAM)(uintptr_t)(((ULONG)(USHORT)(s1)) | (((ULONG)(USHORT)(s2)) << 16)))
// Packs a word and two bytes, lowest first: MPFROMSH2CH(0x0002, 0x1C, 0x0D) is 0x0D1C0002. This is
// the layout of mp1 in WM_CHAR, where the word holds the KC_ flags and the bytes hold the repeat
// count and the scan code.
#define MPFROMSH2CH(s, uch1, uch2) \
    ((MPARAM)(uintptr_t)(((ULONG)(USHORT)(s)) | (((ULONG)(UCHAR)(uch1)) << 16) | (((ULONG)(UCHAR)(uch2)) << 24)))
// Going through ULONG makes the widening to pointer size fill with zeros. A LONG of -1 therefore
// travels as 0xFFFFFFFF and not as a pointer with every bit set, and two equal values always
// compare equal as parameters.
#define MPFROMLONG(l) ((MPARAM)(uintptr_t)(ULONG)(l))

#define PVOIDFROMMP(mp) ((PVOID)(mp))
#define HWNDFROMMP(mp) ((HWND)(uintptr_t)(mp))
// The four CHARn macros pick bytes from the lowest up. From 0x0D1C0002 they give 0x02, 0x00, 0x1C
// and 0x0D, so CHAR3 and CHAR4 read back the two bytes that MPFROMSH2CH packed.
#define CHAR1FROMMP(mp) ((UCHAR)((uintptr_t)(mp)))
#define CHAR2FROMMP(mp) ((UCHAR)((uintptr_t)(mp) >> 8))
#define CHAR3FROMMP(mp) ((UCHAR)((uintptr_t)(mp) >> 16))
#define CHAR4FROMMP(mp) ((UCHAR)((uintptr_t)(mp) >> 24))
// Both halves come back unsigned. A coordinate or index that may be negative needs a further cast:
// for a low word of 0xFFFE this gives 65534, and (SHORT)SHORT1FROMMP(mp) gives -2. Mouse positions
// in captured windows are a common case.
#define SHORT1FROMMP(mp) ((USHORT)(uintptr_t)(mp))
#define SHORT2FROMMP(mp) ((USHORT)((uintptr_t)(mp) >> 16))
// The result is a ULONG in spite of the name, so a signed value has to be cast to LONG before it
// is compared with zero or with a negative constant.
#define LONGFROMMP(mp) ((ULONG)(uintptr_t)(mp))

#define MRFROMP(p) ((MRESULT)(p))
// The reply macros pack exactly as their MPFROM counterparts do, and a sender unpacks the answer
// with the FROMMR macros. Both sides must agree on the form, since a reply carries no sign of how
// it was packed.
#define MRFROMSHORT(s) ((MRESULT)(uintptr_t)(USHORT)(s))
#define MRFROM2SHORT(s1, s2) ((MRESULT)(uintptr_t)(((ULONG)(USHORT)(s1)) | (((ULONG)(USHORT)(s2)) << 16)))
#define MRFROMLONG(l) ((MRESULT)(uintptr_t)(ULONG)(l))
#define PVOIDFROMMR(mr) ((PVOID)(mr))
// Replies that use negative markers need a SHORT cast. A list box that answers LIT_NONE gives
// 65535 here, which is not equal to -1 once both sides are promoted to int, so a comparison
// without the cast never matches.
#define SHORT1FROMMR(mr) ((USHORT)(uintptr_t)(mr))
#define SHORT2FROMMR(mr) ((USHORT)((uintptr_t)(mr) >> 16))
#define LONGFROMMR(mr) ((ULONG)(uintptr_t)(mr))

// ---- Records --------------------------------------------------------------

struct QMSG {
    // One queue entry, filled by WinGetMsg or WinPeekMsg and handed to WinDispatchMsg, which calls
    // the procedure of this window with the next three fields. A message posted to the queue
    // itself has no window here, so the loop has to handle it before dispatching.
    HWND hwnd;
    ULONG msg;
    MPARAM mp1;
    MPARAM mp2;
    ULONG time;
    POINTL ptl;
    ULONG reserved;
};
typedef QMSG* PQMSG;

// Position record with the sizes and coordinates in the reverse order of the WinSetWindowPos
// arguments: cy, cx, y, x. A brace initialiser must follow this order, and filling the fields by
// name avoids swapping them.
struct SWP {
    // Holds SWP_ flags. In a record that describes a change they tell which of the other fields
    // carry a request, so a handler should look at SWP_SIZE before using cx and cy, and at
    // SWP_MOVE before using x and y.
    ULONG fl;
    LONG cy;
    LONG cx;
    LONG y;
    LONG x;
    // Takes a sibling window or one of the markers HWND_TOP (3) and HWND_BOTTOM (4). It counts
    // only together with SWP_ZORDER.
    HWND hwndInsertBehind;
    HWND hwnd;
    ULONG ulReserved1;
    ULONG ulReserved2;
};
typedef SWP* PSWP;

struct CLASSINFO {
    ULONG flClassStyle;
    // The procedure the class was registered with. A caller that builds a new class on a
    // predefined one saves this pointer and passes on the messages it does not handle, or the
    // control loses its built-in behaviour.
    PFNWP pfnWindowProc;
    // Bytes of window words the class reserves per window. A derived class must ask for at least
    // this many and place its own words after them, because the base procedure keeps using the
    // first ones.
    ULONG cbWindowData;
};
typedef CLASSINFO* PCLASSINFO;

// The arguments of WinCreateWindow in exactly reversed order, from pPresParams back to hwndParent.
// WM_CREATE delivers a pointer to it in mp2, and the control data comes separately in mp1.
struct CREATESTRUCT {
    PVOID pPresParams;
    PVOID pCtlData;
    ULONG id;
    HWND hwndInsertBehind;
    HWND hwndOwner;
    LONG cy;
    LONG cx;
    LONG y;
    LONG x;
    ULONG flStyle;
    PCSZ pszText;
    PCSZ pszClass;
    HWND hwndParent;
};
typedef CREATESTRUCT* PCREATESTRUCT;

// Carries text, presentation parameters and control data in WM_SETWINDOWPARAMS and
// WM_QUERYWINDOWPARAMS. The WPM_ bits in fsStatus select the parts that count, so one record can
// ask for the text length alone with WPM_CCHTEXT.
struct WNDPARAMS {
    ULONG fsStatus;
    ULONG cchText;
    PSZ pszText;
    ULONG cbPresParams;
    PVOID pPresParams;
    ULONG cbCtlData;
    PVOID pCtlData;
};
typedef WNDPARAMS* PWNDPARAMS;

// Presentation parameters given to WinCreateWindow: `cb` bytes of PARAM
// entries, each `cb` bytes of value after its id and size.
struct PARAM {
    ULONG id;
    // Length of this entry's value alone, without the id and this field. With 4-byte ULONGs the
    // header takes 8 bytes, so an RGB value of 4 bytes makes an entry of 12.
    ULONG cb;
    // Declared with one element but holding cb bytes, so sizeof(PARAM) does not give the size of
    // an entry. Space has to be reckoned from the offset of this member plus cb.
    BYTE ab[1];
};
typedef PARAM* PPARAM;
struct PRESPARAMS {
    // Counts the bytes of the entries that follow and leaves itself out. One 4-byte colour gives
    // cb = 12 and a block of 16 bytes.
    ULONG cb;
    // Only the first entry can be reached by index. Entries differ in length, so the next one is
    // found by stepping over the header and the value of the current one, until cb bytes are used
    // up.
    PARAM aparam[1];
};
typedef PRESPARAMS* PPRESPARAMS;
// Bits for WNDPARAMS.fsStatus, which may be combined: text together with control data is 0x0003.
inline constexpr ULONG WPM_TEXT = 0x0001;
inline constexpr ULONG WPM_CTLDATA = 0x0002;
inline constexpr ULONG WPM_PRESPARAMS = 0x0004;
inline constexpr ULONG WPM_CCHTEXT = 0x0008;

// Longest task list title in characters. SWCNTRL adds 4, which makes its title buffer 64 bytes, so
// a copy has to be cut to fit and still leave room for the terminator.
inline constexpr ULONG MAXNAMEL = 60;
// One task list entry. WinChangeSwitchEntry takes a whole record, so a caller that wants to alter
// only the title first reads the entry with WinQuerySwitchEntry and writes it back with the other
// fields unchanged.
struct SWCNTRL {
    HWND hwnd;
    HWND hwndIcon;
    LHANDLE hprog;
    PID idProcess;
    ULONG idSession;
    ULONG uchVisibility;
    ULONG fbJump;
    CHAR szSwtitle[MAXNAMEL + 4];
    ULONG bProgType;
};
typedef SWCNTRL* PSWCNTRL;
// The three visibility values belong in uchVisibility and the two jump values below in fbJump. The
// numbers overlap (SWL_INVISIBLE and SWL_NOTJUMPABLE are both 1), so a value put into the wrong
// field still compiles and means something else.
inline constexpr ULONG SWL_INVISIBLE = 0x01;
inline constexpr ULONG SWL_GRAYED = 0x02;
inline constexpr ULONG SWL_VISIBLE = 0x04;
inline constexpr ULONG SWL_NOTJUMPABLE = 0x01;
inline constexpr ULONG SWL_JUMPABLE = 0x02;

// ---- Window classes -------------------------------------------------------

// The predefined classes are named "#1" ... "#40"; these constants are the
// integer-atom form that PM also accepts wherever a class name is taken.
#define WC_FRAME ((PSZ)0xffff0001L)
// The low word is the class number in hexadecimal: 0x0002 here stands for "#2", and WC_MLE with
// 0x000A for "#10". These are numbers dressed as pointers, so code that receives a class name must
// check for the 0xffff high word before it reads characters from it.
#define WC_COMBOBOX ((PSZ)0xffff0002L)
#define WC_BUTTON ((PSZ)0xffff0003L)
#define WC_MENU ((PSZ)0xffff0004L)
#define WC_STATIC ((PSZ)0xffff0005L)
#define WC_ENTRYFIELD ((PSZ)0xffff0006L)
#define WC_LISTBOX ((PSZ)0xffff0007L)
#define WC_SCROLLBAR ((PSZ)0xffff0008L)
#define WC_TITLEBAR ((PSZ)0xffff0009L)
#define WC_MLE ((PSZ)0xffff000AL)
// The numbering jumps from 10 to 32 here: 0x20 is "#32", and the last one, 0x28, is "#40".
#define WC_SPINBUTTON ((PSZ)0xffff0020L)
#define WC_CONTAINER ((PSZ)0xffff0025L)
#define WC_SLIDER ((PSZ)0xffff0026L)
#define WC_VALUESET ((PSZ)0xffff0027L)
#define WC_NOTEBOOK ((PSZ)0xffff0028L)

// Class styles.
inline constexpr ULONG CS_MOVENOTIFY = 0x00000001;
inline constexpr ULONG CS_SIZEREDRAW = 0x00000004;
inline constexpr ULONG CS_HITTEST = 0x00000008;
inline constexpr ULONG CS_PUBLIC = 0x00000010;
inline constexpr ULONG CS_FRAME = 0x00000020;
// This style and the four below it use the same bits as the WS_ styles of the same names, so class
// and window styles can be merged with a plain OR. The two sets have to stay in step if either is
// changed.
inline constexpr ULONG CS_CLIPCHILDREN = 0x20000000;
inline constexpr ULONG CS_CLIPSIBLINGS = 0x10000000;
inline constexpr ULONG CS_PARENTCLIP = 0x08000000;
inline constexpr ULONG CS_SAVEBITS = 0x04000000;
inline constexpr ULONG CS_SYNCPAINT = 0x02000000;

// Window styles.
inline constexpr ULONG WS_VISIBLE = 0x80000000;
inline constexpr ULONG WS_DISABLED = 0x40000000;
inline constexpr ULONG WS_CLIPCHILDREN = 0x20000000;
inline constexpr ULONG WS_CLIPSIBLINGS = 0x10000000;
inline constexpr ULONG WS_PARENTCLIP = 0x08000000;
inline constexpr ULONG WS_SAVEBITS = 0x04000000;
inline constexpr ULONG WS_SYNCPAINT = 0x02000000;
inline constexpr ULONG WS_MINIMIZED = 0x01000000;
inline constexpr ULONG WS_MAXIMIZED = 0x00800000;
inline constexpr ULONG WS_ANIMATE = 0x00400000;
// Styles from this bit upwards are common to all windows. The low 16 bits are left to the window
// class, and the BS_, ES_, LS_, SLS_ and other control styles of this header stay inside them, so
// both kinds fit into one flStyle argument.
inline constexpr ULONG WS_GROUP = 0x00010000;
inline constexpr ULONG WS_TABSTOP = 0x00020000;
inline constexpr ULONG WS_MULTISELECT = 0x00040000;

// Frame styles.
inline constexpr ULONG FS_ICON = 0x00000001;
// FS_ styles go into the style word of a frame window, FCF_ flags into the creation flags of
// WinCreateStdWindow. Many features appear in both sets with different bits: the size border is
// 0x0800 here and 0x0008 there.
inline constexpr ULONG FS_ACCELTABLE = 0x00000002;
inline constexpr ULONG FS_SHELLPOSITION = 0x00000004;
inline constexpr ULONG FS_TASKLIST = 0x00000008;
inline constexpr ULONG FS_NOBYTEALIGN = 0x00000010;
inline constexpr ULONG FS_NOMOVEWITHOWNER = 0x00000020;
inline constexpr ULONG FS_SYSMODAL = 0x00000040;
inline constexpr ULONG FS_DLGBORDER = 0x00000080;
inline constexpr ULONG FS_BORDER = 0x00000100;
inline constexpr ULONG FS_SCREENALIGN = 0x00000200;
inline constexpr ULONG FS_MOUSEALIGN = 0x00000400;
inline constexpr ULONG FS_SIZEBORDER = 0x00000800;
inline constexpr ULONG FS_AUTOICON = 0x00001000;

// Frame creation flags.
inline constexpr ULONG FCF_TITLEBAR = 0x00000001;
inline constexpr ULONG FCF_SYSMENU = 0x00000002;
inline constexpr ULONG FCF_MENU = 0x00000004;
inline constexpr ULONG FCF_SIZEBORDER = 0x00000008;
inline constexpr ULONG FCF_MINBUTTON = 0x00000010;
inline constexpr ULONG FCF_MAXBUTTON = 0x00000020;
// Exactly FCF_MINBUTTON and FCF_MAXBUTTON together (0x10 + 0x20). Testing it with a bare AND is
// true when either button is asked for; both need a comparison with 0x30.
inline constexpr ULONG FCF_MINMAX = 0x00000030;
inline constexpr ULONG FCF_VERTSCROLL = 0x00000040;
inline constexpr ULONG FCF_HORZSCROLL = 0x00000080;
inline constexpr ULONG FCF_DLGBORDER = 0x00000100;
inline constexpr ULONG FCF_BORDER = 0x00000200;
inline constexpr ULONG FCF_SHELLPOSITION = 0x00000400;
inline constexpr ULONG FCF_TASKLIST = 0x00000800;
inline constexpr ULONG FCF_NOBYTEALIGN = 0x00001000;
inline constexpr ULONG FCF_NOMOVEWITHOWNER = 0x00002000;
inline constexpr ULONG FCF_ICON = 0x00004000;
inline constexpr ULONG FCF_ACCELTABLE = 0x00008000;
inline constexpr ULONG FCF_SYSMODAL = 0x00010000;
inline constexpr ULONG FCF_SCREENALIGN = 0x00020000;
inline constexpr ULONG FCF_MOUSEALIGN = 0x00040000;
inline constexpr ULONG FCF_HIDEBUTTON = 0x01000000;
// Combines FCF_HIDEBUTTON with FCF_MAXBUTTON (0x01000000 + 0x20), so an AND against it also hits a
// frame that has only a maximize button.
inline constexpr ULONG FCF_HIDEMAX = 0x01000020;
inline constexpr ULONG FCF_CLOSEBUTTON = 0x04000000;
inline constexpr ULONG FCF_AUTOICON = 0x40000000;
// Adds up to title bar, system menu, menu, size border, both size buttons (0x3F), shell position
// and task list (0x0C00), icon and accelerators (0xC000). Menu, icon and accelerators are loaded
// from resources under idResources; a program that has none takes those three bits out, which
// leaves 0x0C3B.
inline constexpr ULONG FCF_STANDARD = 0x0000CC3F;

// Frame control ids.
inline constexpr ULONG FID_SYSMENU = 0x8002;
inline constexpr ULONG FID_TITLEBAR = 0x8003;
inline constexpr ULONG FID_MINMAX = 0x8004;
inline constexpr ULONG FID_MENU = 0x8005;
inline constexpr ULONG FID_VERTSCROLL = 0x8006;
inline constexpr ULONG FID_HORZSCROLL = 0x8007;
// The client area is the frame's child with this id, so WinWindowFromID(hwndFrame, FID_CLIENT)
// finds it. Several FID_ numbers are also SC_ command numbers (0x8002 is SC_MINIMIZE), which does
// no harm as window ids and commands are never compared.
inline constexpr ULONG FID_CLIENT = 0x8008;

// Static styles (combined with the DT_* flags of pmgpi.h).
inline constexpr ULONG SS_TEXT = 0x0001;
// The kinds from SS_TEXT to SS_SYSICON are consecutive numbers and not separate bits: SS_ICON (3)
// contains the bits of SS_TEXT and SS_GROUPBOX. The kind has to be masked out and compared as a
// whole; SS_AUTOSIZE is a true flag that can be added.
inline constexpr ULONG SS_GROUPBOX = 0x0002;
inline constexpr ULONG SS_ICON = 0x0003;
inline constexpr ULONG SS_BITMAP = 0x0004;
inline constexpr ULONG SS_FGNDRECT = 0x0005;
inline constexpr ULONG SS_HALFTONERECT = 0x0006;
inline constexpr ULONG SS_BKGNDRECT = 0x0007;
inline constexpr ULONG SS_FGNDFRAME = 0x0008;
inline constexpr ULONG SS_HALFTONEFRAME = 0x0009;
inline constexpr ULONG SS_BKGNDFRAME = 0x000A;
inline constexpr ULONG SS_SYSICON = 0x000B;
inline constexpr ULONG SS_AUTOSIZE = 0x0040;

// Buttons.
inline constexpr ULONG BS_PUSHBUTTON = 0x0000;
// Button kinds are numbers from 0 to 7 in the low four bits, so BS_3STATE (5) shares a bit with
// BS_CHECKBOX. The flags from BS_BITMAP upwards can be ORed in freely.
inline constexpr ULONG BS_CHECKBOX = 0x0001;
inline constexpr ULONG BS_AUTOCHECKBOX = 0x0002;
inline constexpr ULONG BS_RADIOBUTTON = 0x0003;
inline constexpr ULONG BS_AUTORADIOBUTTON = 0x0004;
inline constexpr ULONG BS_3STATE = 0x0005;
inline constexpr ULONG BS_AUTO3STATE = 0x0006;
inline constexpr ULONG BS_USERBUTTON = 0x0007;
// Mask that isolates the kind. A style of 0x0804 gives 4, BS_AUTORADIOBUTTON, while the rest is
// BS_NOPOINTERFOCUS. Without the mask a comparison fails as soon as another flag is set.
inline constexpr ULONG BS_PRIMARYSTYLES = 0x000F;
inline constexpr ULONG BS_BITMAP = 0x0040;
inline constexpr ULONG BS_ICON = 0x0080;
inline constexpr ULONG BS_HELP = 0x0100;
inline constexpr ULONG BS_SYSCOMMAND = 0x0200;
inline constexpr ULONG BS_DEFAULT = 0x0400;
inline constexpr ULONG BS_NOPOINTERFOCUS = 0x0800;
inline constexpr ULONG BS_NOBORDER = 0x1000;
inline constexpr ULONG BS_NOCURSORSELECT = 0x2000;
inline constexpr ULONG BS_AUTOSIZE = 0x4000;
inline constexpr ULONG BM_CLICK = 0x0120;
inline constexpr ULONG BM_QUERYHILITE = 0x0121;
inline constexpr ULONG BM_SETHILITE = 0x0122;
inline constexpr ULONG BM_QUERYCHECKINDEX = 0x0123;
inline constexpr ULONG BM_QUERYCHECK = 0x0124;
inline constexpr ULONG BM_SETCHECK = 0x0125;
inline constexpr ULONG BM_SETDEFAULT = 0x0126;
// Notification codes arrive in the high word of mp1 in WM_CONTROL, with the control's id in the
// low word. Push buttons report a click through WM_COMMAND or one of its relatives, so this code
// comes from check boxes, radio buttons and user buttons.
inline constexpr ULONG BN_CLICKED = 1;
inline constexpr ULONG BN_DBLCLICKED = 2;
inline constexpr ULONG BN_PAINT = 3;
// Tells where a WM_COMMAND came from, in the low word of mp2. The command id in mp1 is the same
// for a menu item, its accelerator and a push button with that id, so one handler can serve them
// all.
inline constexpr ULONG CMDSRC_PUSHBUTTON = 1;
inline constexpr ULONG CMDSRC_MENU = 2;
inline constexpr ULONG CMDSRC_ACCELERATOR = 3;
inline constexpr ULONG CMDSRC_FONTDLG = 4;
inline constexpr ULONG CMDSRC_FILEDLG = 5;
inline constexpr ULONG CMDSRC_OTHER = 0;

// Title bars.
inline constexpr ULONG TBM_SETHILITE = 0x01E3;
inline constexpr ULONG TBM_QUERYHILITE = 0x01E4;

// Notebooks: the messages the toolkit's layout sends.
inline constexpr ULONG BKM_CALCPAGERECT = 0x0353;
// The remaining notebook messages stand in the notebook section further down, and the numbers of
// the two groups interleave (0x0354 to 0x0358 are there). A new number must be checked against
// both.
inline constexpr ULONG BKM_QUERYPAGEID = 0x0359;
inline constexpr ULONG BKM_QUERYPAGEWINDOWHWND = 0x035B;
inline constexpr ULONG BKM_SETDIMENSIONS = 0x035E;
// Page orders and page styles share the BKA_ prefix but go into different words of a message.
// FIRST is 4 and LAST is 2, so the values must not be taken as an ascending order.
inline constexpr USHORT BKA_FIRST = 0x0004;
inline constexpr USHORT BKA_LAST = 0x0002;
inline constexpr USHORT BKA_NEXT = 0x0008;
inline constexpr USHORT BKA_PREV = 0x0010;
inline constexpr USHORT BKA_TOP = 0x0020;
inline constexpr USHORT BKA_MAJOR = 0x0040;

// System commands.
inline constexpr ULONG SC_SIZE = 0x8000;
// Commands for WM_SYSCOMMAND, sent to the frame and not to the client window. They start at
// 0x8000, which is why an application's own command ids are best kept below that.
inline constexpr ULONG SC_MOVE = 0x8001;
inline constexpr ULONG SC_MINIMIZE = 0x8002;
inline constexpr ULONG SC_MAXIMIZE = 0x8003;
inline constexpr ULONG SC_CLOSE = 0x8004;
inline constexpr ULONG SC_NEXT = 0x8005;
inline constexpr ULONG SC_APPMENU = 0x8006;
inline constexpr ULONG SC_SYSMENU = 0x8007;
inline constexpr ULONG SC_RESTORE = 0x8008;
inline constexpr ULONG SC_HIDE = 0x8011;

// ---- Messages -------------------------------------------------------------

inline constexpr ULONG WM_NULL = 0x0000;
// Sent while WinCreateWindow is still running, so the creator does not have the handle yet and the
// procedure must use the one passed to it. A reply of TRUE stops the creation, so a handler that
// succeeds returns FALSE.
inline constexpr ULONG WM_CREATE = 0x0001;
// The last chance to free what the window words point to, since the words go away with the window.
inline constexpr ULONG WM_DESTROY = 0x0002;
inline constexpr ULONG WM_ENABLE = 0x0004;
inline constexpr ULONG WM_SHOW = 0x0005;
inline constexpr ULONG WM_MOVE = 0x0006;
inline constexpr ULONG WM_SIZE = 0x0007;
inline constexpr ULONG WM_ADJUSTWINDOWPOS = 0x0008;
inline constexpr ULONG WM_CALCVALIDRECTS = 0x0009;
inline constexpr ULONG WM_SETWINDOWPARAMS = 0x000A;
inline constexpr ULONG WM_QUERYWINDOWPARAMS = 0x000B;
inline constexpr ULONG WM_HITTEST = 0x000C;
inline constexpr ULONG WM_ACTIVATE = 0x000D;
inline constexpr ULONG WM_SETFOCUS = 0x000F;
inline constexpr ULONG WM_SETSELECTION = 0x0010;
inline constexpr ULONG WM_COMMAND = 0x0020;
inline constexpr ULONG WM_SYSCOMMAND = 0x0021;
inline constexpr ULONG WM_HELP = 0x0022;
inline constexpr ULONG WM_PAINT = 0x0023;
inline constexpr ULONG WM_TIMER = 0x0024;
inline constexpr ULONG WM_SEM1 = 0x0025;
inline constexpr ULONG WM_SEM2 = 0x0026;
inline constexpr ULONG WM_SEM3 = 0x0027;
inline constexpr ULONG WM_SEM4 = 0x0028;
// A request that may be refused. The default handling posts WM_QUIT, so a window that is not the
// program's main one has to handle this message itself, or closing it ends the message loop.
inline constexpr ULONG WM_CLOSE = 0x0029;
// Makes WinGetMsg return FALSE, which is how the usual message loop ends. It is posted and not
// sent, so messages already in the queue are still handled first.
inline constexpr ULONG WM_QUIT = 0x002A;
inline constexpr ULONG WM_SYSCOLORCHANGE = 0x002B;
inline constexpr ULONG WM_SYSVALUECHANGED = 0x002D;
inline constexpr ULONG WM_PRESPARAMCHANGED = 0x002F;
inline constexpr ULONG WM_CONTROL = 0x0030;
inline constexpr ULONG WM_VSCROLL = 0x0031;
inline constexpr ULONG WM_HSCROLL = 0x0032;
inline constexpr ULONG WM_INITMENU = 0x0033;
inline constexpr ULONG WM_MENUSELECT = 0x0034;
inline constexpr ULONG WM_MENUEND = 0x0035;
inline constexpr ULONG WM_DRAWITEM = 0x0036;
inline constexpr ULONG WM_MEASUREITEM = 0x0037;
inline constexpr ULONG WM_CONTROLPOINTER = 0x0038;
inline constexpr ULONG WM_QUERYDLGCODE = 0x003A;
inline constexpr ULONG WM_INITDLG = 0x003B;
inline constexpr ULONG WM_FORMATFRAME = 0x0041;
inline constexpr ULONG WM_UPDATEFRAME = 0x0042;
inline constexpr ULONG WM_FOCUSCHANGE = 0x0043;
inline constexpr ULONG WM_TRACKFRAME = 0x0045;
inline constexpr ULONG WM_MINMAXFRAME = 0x0046;
inline constexpr ULONG WM_QUERYTRACKINFO = 0x004C;
inline constexpr ULONG WM_QUERYBORDERSIZE = 0x004D;
inline constexpr ULONG WM_ERASEBACKGROUND = 0x004F;
inline constexpr ULONG WM_QUERYFRAMECTLCOUNT = 0x0059;
inline constexpr ULONG WM_MOUSEMOVE = 0x0070;
// Down, up and double click follow each other for each button, three numbers per button. Button n
// starts at 0x0071 + 3 * (n - 1), which gives 0x0074 for button 2 and 0x0077 for button 3.
inline constexpr ULONG WM_BUTTON1DOWN = 0x0071;
inline constexpr ULONG WM_BUTTON1UP = 0x0072;
inline constexpr ULONG WM_BUTTON1DBLCLK = 0x0073;
inline constexpr ULONG WM_BUTTON2DOWN = 0x0074;
inline constexpr ULONG WM_BUTTON2UP = 0x0075;
inline constexpr ULONG WM_BUTTON2DBLCLK = 0x0076;
inline constexpr ULONG WM_BUTTON3DOWN = 0x0077;
inline constexpr ULONG WM_BUTTON3UP = 0x0078;
inline constexpr ULONG WM_BUTTON3DBLCLK = 0x0079;
inline constexpr ULONG WM_CHAR = 0x007A;
inline constexpr ULONG WM_MOUSEENTER = 0x041E;
inline constexpr ULONG WM_MOUSELEAVE = 0x041F;
inline constexpr ULONG WM_CONTEXTMENU = 0x0424;
// Start of the range for an application's own messages. All the system and control messages of
// this header lie below it, the highest being WM_CONTEXTMENU at 0x0424.
inline constexpr ULONG WM_USER = 0x1000;

// WinPeekMsg options.
inline constexpr ULONG PM_NOREMOVE = 0x0000;
// With this option the message leaves the queue, as with WinGetMsg. With PM_NOREMOVE the same
// message is found again by the next call, so a loop that only peeks never gets past it.
inline constexpr ULONG PM_REMOVE = 0x0001;

// Timers: ids up to TID_USERMAX belong to the application.
inline constexpr ULONG TID_USERMAX = 0x7FFF;

// Keyboard flags of WM_CHAR (low word of mp1) and virtual keys.
inline constexpr USHORT KC_NONE = 0x0000;
// KC_CHAR says that the character in the low word of mp2 is valid, and KC_VIRTUALKEY says the same
// of the virtual key in the high word. A handler tests the flag before it uses the value, because
// the other word may hold nothing useful.
inline constexpr USHORT KC_CHAR = 0x0001;
inline constexpr USHORT KC_VIRTUALKEY = 0x0002;
inline constexpr USHORT KC_SCANCODE = 0x0004;
inline constexpr USHORT KC_SHIFT = 0x0008;
inline constexpr USHORT KC_CTRL = 0x0010;
inline constexpr USHORT KC_ALT = 0x0020;
// WM_CHAR comes for the press and again for the release. A handler that does not test this flag
// acts twice on one keystroke.
inline constexpr USHORT KC_KEYUP = 0x0040;
inline constexpr USHORT KC_PREVDOWN = 0x0080;
inline constexpr USHORT KC_LONEKEY = 0x0100;
inline constexpr USHORT KC_DEADKEY = 0x0200;
inline constexpr USHORT KC_COMPOSITE = 0x0400;
inline constexpr USHORT KC_INVALIDCOMP = 0x0800;
inline constexpr USHORT KC_TOGGLE = 0x1000;
inline constexpr USHORT KC_INVALIDCHAR = 0x2000;
inline constexpr USHORT VK_BUTTON1 = 0x01;
inline constexpr USHORT VK_BUTTON2 = 0x02;
inline constexpr USHORT VK_BUTTON3 = 0x03;
inline constexpr USHORT VK_BREAK = 0x04;
inline constexpr USHORT VK_BACKSPACE = 0x05;
inline constexpr USHORT VK_TAB = 0x06;
inline constexpr USHORT VK_BACKTAB = 0x07;
// VK_NEWLINE is the main Enter key and VK_ENTER (0x1E) the one on the numeric keypad. Code that
// wants "Enter" checks for both.
inline constexpr USHORT VK_NEWLINE = 0x08;
inline constexpr USHORT VK_SHIFT = 0x09;
inline constexpr USHORT VK_CTRL = 0x0A;
inline constexpr USHORT VK_ALT = 0x0B;
inline constexpr USHORT VK_ALTGRAF = 0x0C;
inline constexpr USHORT VK_PAUSE = 0x0D;
inline constexpr USHORT VK_CAPSLOCK = 0x0E;
inline constexpr USHORT VK_ESC = 0x0F;
// Virtual key numbers are not character codes: space is 0x10 here and 0x20 as a character, while
// 0x20 as a virtual key is F1. Comparing the wrong word of mp2 therefore finds a different key.
inline constexpr USHORT VK_SPACE = 0x10;
inline constexpr USHORT VK_PAGEUP = 0x11;
inline constexpr USHORT VK_PAGEDOWN = 0x12;
inline constexpr USHORT VK_END = 0x13;
inline constexpr USHORT VK_HOME = 0x14;
inline constexpr USHORT VK_LEFT = 0x15;
inline constexpr USHORT VK_UP = 0x16;
inline constexpr USHORT VK_RIGHT = 0x17;
inline constexpr USHORT VK_DOWN = 0x18;
inline constexpr USHORT VK_PRINTSCRN = 0x19;
inline constexpr USHORT VK_INSERT = 0x1A;
inline constexpr USHORT VK_DELETE = 0x1B;
inline constexpr USHORT VK_SCRLLOCK = 0x1C;
inline constexpr USHORT VK_NUMLOCK = 0x1D;
inline constexpr USHORT VK_ENTER = 0x1E;
inline constexpr USHORT VK_SYSRQ = 0x1F;
// The function keys are consecutive, so key Fn is VK_F1 + n - 1: F12 is 0x20 + 11 = 0x2B. Range
// tests rely on this.
inline constexpr USHORT VK_F1 = 0x20;
inline constexpr USHORT VK_F2 = 0x21;
inline constexpr USHORT VK_F3 = 0x22;
inline constexpr USHORT VK_F4 = 0x23;
inline constexpr USHORT VK_F5 = 0x24;
inline constexpr USHORT VK_F6 = 0x25;
inline constexpr USHORT VK_F7 = 0x26;
inline constexpr USHORT VK_F8 = 0x27;
inline constexpr USHORT VK_F9 = 0x28;
inline constexpr USHORT VK_F10 = 0x29;
inline constexpr USHORT VK_F11 = 0x2A;
inline constexpr USHORT VK_F12 = 0x2B;

// Hit-test results.
inline constexpr LONG HT_NORMAL = 0;
// Replies to WM_HITTEST. They are negative LONGs, so they are returned with MRFROMLONG and have to
// be cast back to LONG by whoever reads them; SHORT macros would lose the upper half.
inline constexpr LONG HT_TRANSPARENT = -1;
inline constexpr LONG HT_DISCARD = -2;
inline constexpr LONG HT_ERROR = -3;

// ---- Window relations, words, positions -----------------------------------

inline constexpr HWND HWND_TOP = 3;
// Markers for an insert-behind argument and not real windows. They can be told from a window
// handle only by their small value, so they must not be passed to calls that expect an existing
// window.
inline constexpr HWND HWND_BOTTOM = 4;

inline constexpr LONG QW_NEXT = 0;
inline constexpr LONG QW_PREV = 1;
inline constexpr LONG QW_TOP = 2;
inline constexpr LONG QW_BOTTOM = 3;
inline constexpr LONG QW_OWNER = 4;
inline constexpr LONG QW_PARENT = 5;
inline constexpr LONG QW_NEXTTOP = 6;
inline constexpr LONG QW_PREVTOP = 7;
inline constexpr LONG QW_FRAMEOWNER = 8;

// Window word indexes: 0 and up are the class's own words; the negative ones
// are the system's.
inline constexpr LONG QWL_USER = 0;
// The three USER names are the same offset 0 and differ in the width they promise. The letter
// after QW picks the access call: L for ULong, P for Ptr and S for UShort. A pointer stored
// through WinSetWindowULong would lose its upper half on a 64-bit host.
inline constexpr LONG QWP_USER = 0;
inline constexpr LONG QWS_USER = 0;
// The negative indexes follow the same letters: the id is read with WinQueryWindowUShort, the
// style with WinQueryWindowULong and the window procedure with WinQueryWindowPtr. Being negative,
// they cannot clash with the class's own byte offsets.
inline constexpr LONG QWS_ID = -1;
inline constexpr LONG QWL_STYLE = -2;
inline constexpr LONG QWP_PFNWP = -3;
inline constexpr LONG QWL_HMQ = -4;

inline constexpr ULONG SWP_SIZE = 0x0001;
// Arguments of WinSetWindowPos count only when their flag is set: x and y with SWP_MOVE, cx and cy
// with SWP_SIZE, the insert-behind window with SWP_ZORDER. Placing, sizing and showing a window in
// one step is 0x0002 + 0x0001 + 0x0008 = 0x000B.
inline constexpr ULONG SWP_MOVE = 0x0002;
inline constexpr ULONG SWP_ZORDER = 0x0004;
inline constexpr ULONG SWP_SHOW = 0x0008;
inline constexpr ULONG SWP_HIDE = 0x0010;
inline constexpr ULONG SWP_NOREDRAW = 0x0020;
inline constexpr ULONG SWP_NOADJUST = 0x0040;
inline constexpr ULONG SWP_ACTIVATE = 0x0080;
inline constexpr ULONG SWP_DEACTIVATE = 0x0100;
inline constexpr ULONG SWP_EXTSTATECHANGE = 0x0200;
inline constexpr ULONG SWP_MINIMIZE = 0x0400;
inline constexpr ULONG SWP_MAXIMIZE = 0x0800;
inline constexpr ULONG SWP_RESTORE = 0x1000;
inline constexpr ULONG SWP_FOCUSACTIVATE = 0x2000;
inline constexpr ULONG SWP_FOCUSDEACTIVATE = 0x4000;
inline constexpr ULONG SWP_NOAUTOCLOSE = 0x8000;

// ---- System values, pointers, presentation parameters, alarms --------------

inline constexpr LONG SV_SWAPBUTTON = 0;
inline constexpr LONG SV_DBLCLKTIME = 1;
inline constexpr LONG SV_CXDBLCLK = 2;
inline constexpr LONG SV_CYDBLCLK = 3;
inline constexpr LONG SV_CXSIZEBORDER = 4;
inline constexpr LONG SV_CYSIZEBORDER = 5;
inline constexpr LONG SV_ALARM = 6;
inline constexpr LONG SV_CURSORRATE = 9;
inline constexpr LONG SV_FIRSTSCROLLRATE = 10;
inline constexpr LONG SV_SCROLLRATE = 11;
inline constexpr LONG SV_NUMBEREDLISTS = 12;
inline constexpr LONG SV_WARNINGFREQ = 13;
inline constexpr LONG SV_NOTEFREQ = 14;
inline constexpr LONG SV_ERRORFREQ = 15;
inline constexpr LONG SV_WARNINGDURATION = 16;
inline constexpr LONG SV_NOTEDURATION = 17;
inline constexpr LONG SV_ERRORDURATION = 18;
inline constexpr LONG SV_CXSCREEN = 20;
inline constexpr LONG SV_CYSCREEN = 21;
inline constexpr LONG SV_CXVSCROLL = 22;
inline constexpr LONG SV_CYHSCROLL = 23;
inline constexpr LONG SV_CYVSCROLLARROW = 24;
inline constexpr LONG SV_CXHSCROLLARROW = 25;
inline constexpr LONG SV_CXBORDER = 26;
inline constexpr LONG SV_CYBORDER = 27;
inline constexpr LONG SV_CXDLGFRAME = 28;
inline constexpr LONG SV_CYDLGFRAME = 29;
inline constexpr LONG SV_CYTITLEBAR = 30;
inline constexpr LONG SV_CYVSLIDER = 31;
inline constexpr LONG SV_CXHSLIDER = 32;
inline constexpr LONG SV_CXMINMAXBUTTON = 33;
inline constexpr LONG SV_CYMINMAXBUTTON = 34;
inline constexpr LONG SV_CYMENU = 35;
inline constexpr LONG SV_CXFULLSCREEN = 36;
inline constexpr LONG SV_CYFULLSCREEN = 37;
inline constexpr LONG SV_CXICON = 38;
inline constexpr LONG SV_CYICON = 39;
inline constexpr LONG SV_CXPOINTER = 40;
inline constexpr LONG SV_CYPOINTER = 41;
inline constexpr LONG SV_DEBUG = 42;
inline constexpr LONG SV_CMOUSEBUTTONS = 43;
inline constexpr LONG SV_POINTERLEVEL = 44;
inline constexpr LONG SV_CURSORLEVEL = 45;
inline constexpr LONG SV_TRACKRECTLEVEL = 46;
inline constexpr LONG SV_CTIMERS = 47;
inline constexpr LONG SV_MOUSEPRESENT = 48;
inline constexpr LONG SV_CXBYTEALIGN = 49;
inline constexpr LONG SV_CYBYTEALIGN = 50;
// One more than the highest index named here, 50. The numbering has gaps (7, 8 and 19 have no
// name), so a loop from 0 up to this value also meets indexes without a constant.
inline constexpr LONG SV_CSYSVALUES = 51;

inline constexpr LONG SPTR_ARROW = 1;
inline constexpr LONG SPTR_TEXT = 2;
inline constexpr LONG SPTR_WAIT = 3;
inline constexpr LONG SPTR_SIZE = 4;
inline constexpr LONG SPTR_MOVE = 5;
inline constexpr LONG SPTR_SIZENWSE = 6;
inline constexpr LONG SPTR_SIZENESW = 7;
inline constexpr LONG SPTR_SIZEWE = 8;
inline constexpr LONG SPTR_SIZENS = 9;
inline constexpr LONG SPTR_APPICON = 10;
inline constexpr LONG SPTR_ICONINFORMATION = 11;
inline constexpr LONG SPTR_ICONQUESTION = 12;
inline constexpr LONG SPTR_ICONERROR = 13;
inline constexpr LONG SPTR_ICONWARNING = 14;
inline constexpr LONG SPTR_ILLEGAL = 18;
inline constexpr LONG SPTR_FILE = 19;
inline constexpr LONG SPTR_FOLDER = 20;
inline constexpr LONG SPTR_MULTFILE = 21;
inline constexpr LONG SPTR_PROGRAM = 22;
// The highest pointer number, and the same value as SPTR_PROGRAM. A new pointer added after it
// needs this constant raised as well. The numbers 15 to 17 have no name here.
inline constexpr LONG SPTR_CPTR = 22;

inline constexpr ULONG PP_FOREGROUNDCOLOR = 1;
// Colours come in pairs: the plain name takes an RGB value and the INDEX name, always one higher,
// takes a colour index. The pairing holds for the title bar and menu parameters further down too
// (17 and 18, 31 and 32).
inline constexpr ULONG PP_FOREGROUNDCOLORINDEX = 2;
inline constexpr ULONG PP_BACKGROUNDCOLOR = 3;
inline constexpr ULONG PP_BACKGROUNDCOLORINDEX = 4;
inline constexpr ULONG PP_HILITEFOREGROUNDCOLOR = 5;
inline constexpr ULONG PP_HILITEFOREGROUNDCOLORINDEX = 6;
inline constexpr ULONG PP_HILITEBACKGROUNDCOLOR = 7;
inline constexpr ULONG PP_HILITEBACKGROUNDCOLORINDEX = 8;
inline constexpr ULONG PP_DISABLEDFOREGROUNDCOLOR = 9;
inline constexpr ULONG PP_DISABLEDFOREGROUNDCOLORINDEX = 10;
inline constexpr ULONG PP_DISABLEDBACKGROUNDCOLOR = 11;
inline constexpr ULONG PP_DISABLEDBACKGROUNDCOLORINDEX = 12;
inline constexpr ULONG PP_BORDERCOLOR = 13;
inline constexpr ULONG PP_BORDERCOLORINDEX = 14;
// The value is a zero-ended string of point size, dot and face name, such as "8.Helv", and its
// length includes the terminator.
inline constexpr ULONG PP_FONTNAMESIZE = 15;
inline constexpr ULONG PP_FONTHANDLE = 16;
inline constexpr ULONG PP_USER = 0x8000;
inline constexpr ULONG QPF_NOINHERIT = 0x0001;
// The two COLORINDEX options refer to the arguments id1 and id2 of WinQueryPresParam. They say
// that the id names an index parameter whose value is wanted as RGB, so the caller can ask for
// both forms and handle one.
inline constexpr ULONG QPF_ID1COLORINDEX = 0x0002;
inline constexpr ULONG QPF_ID2COLORINDEX = 0x0004;
inline constexpr ULONG QPF_PURERGBCOLOR = 0x0008;

inline constexpr ULONG WA_WARNING = 0;
inline constexpr ULONG WA_NOTE = 1;
inline constexpr ULONG WA_ERROR = 2;

// ---- Message boxes ---------------------------------------------------------

inline constexpr ULONG MB_OK = 0x0000;
// The button set is a number in the low four bits and not a group of flags, so two sets cannot be
// ORed: MB_OKCANCEL with MB_RETRYCANCEL would come out as 3, MB_ABORTRETRYIGNORE.
inline constexpr ULONG MB_OKCANCEL = 0x0001;
inline constexpr ULONG MB_RETRYCANCEL = 0x0002;
inline constexpr ULONG MB_ABORTRETRYIGNORE = 0x0003;
inline constexpr ULONG MB_YESNO = 0x0004;
inline constexpr ULONG MB_YESNOCANCEL = 0x0005;
inline constexpr ULONG MB_CANCEL = 0x0006;
inline constexpr ULONG MB_ENTER = 0x0007;
inline constexpr ULONG MB_ENTERCANCEL = 0x0008;
inline constexpr ULONG MB_NOICON = 0x0000;
// The icon occupies the next four bits, also as a number: 0x30 contains the bits of 0x10 and 0x20.
// One choice from each group makes a style, so MB_YESNO, MB_ICONQUESTION and MB_DEFBUTTON2 give
// 0x0114.
inline constexpr ULONG MB_ICONQUESTION = 0x0010;
inline constexpr ULONG MB_ICONEXCLAMATION = 0x0020;
inline constexpr ULONG MB_ICONASTERISK = 0x0030;
inline constexpr ULONG MB_ICONHAND = 0x0040;
inline constexpr ULONG MB_QUERY = MB_ICONQUESTION;
inline constexpr ULONG MB_WARNING = MB_ICONEXCLAMATION;
inline constexpr ULONG MB_INFORMATION = MB_ICONASTERISK;
inline constexpr ULONG MB_CRITICAL = MB_ICONHAND;
inline constexpr ULONG MB_ERROR = MB_ICONHAND;
inline constexpr ULONG MB_DEFBUTTON1 = 0x0000;
inline constexpr ULONG MB_DEFBUTTON2 = 0x0100;
inline constexpr ULONG MB_DEFBUTTON3 = 0x0200;
inline constexpr ULONG MB_APPLMODAL = 0x0000;
inline constexpr ULONG MB_SYSTEMMODAL = 0x1000;
inline constexpr ULONG MB_HELP = 0x2000;
inline constexpr ULONG MB_MOVEABLE = 0x4000;
inline constexpr ULONG MB_NONMODAL = 0x8000;
// WinMessageBox returns one of these, and they do not match the MB_ numbers. Every value is
// non-zero, including MBID_NO and MBID_ERROR, so the result has to be compared with a name and not
// tested as true or false.
inline constexpr ULONG MBID_OK = 1;
inline constexpr ULONG MBID_CANCEL = 2;
inline constexpr ULONG MBID_ABORT = 3;
inline constexpr ULONG MBID_RETRY = 4;
inline constexpr ULONG MBID_IGNORE = 5;
inline constexpr ULONG MBID_YES = 6;
inline constexpr ULONG MBID_NO = 7;
inline constexpr ULONG MBID_HELP = 8;
inline constexpr ULONG MBID_ENTER = 9;
inline constexpr ULONG MBID_ERROR = 0xFFFF;

// ---- Functions --------------------------------------------------------------

// Anchor blocks and queues.
HAB WinInitialize(ULONG flOptions);
// Undoes WinInitialize and comes last, after the windows and the message queue are gone. The
// set-up runs the other way: anchor block, queue, window classes, windows.
BOOL WinTerminate(HAB hab);
// A thread needs its own queue before it creates windows or sends messages to them. Zero for cmsg
// takes the default length.
HMQ WinCreateMsgQueue(HAB hab, LONG cmsg);
BOOL WinDestroyMsgQueue(HMQ hmq);
HAB WinQueryAnchorBlock(HWND hwnd);

// Messages.
BOOL WinGetMsg(HAB hab, PQMSG pqmsg, HWND hwndFilter, ULONG msgFilterFirst, ULONG msgFilterLast);
BOOL WinPeekMsg(HAB hab, PQMSG pqmsg, HWND hwndFilter, ULONG msgFilterFirst, ULONG msgFilterLast, ULONG fl);
MRESULT WinDispatchMsg(HAB hab, PQMSG pqmsg);
// Returns before the message is handled. A pointer in mp1 or mp2 must therefore still be valid
// later, which rules out the address of a local variable; WinSendMsg waits for the reply and has
// no such limit.
BOOL WinPostMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
BOOL WinPostQueueMsg(HMQ hmq, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT WinSendMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
BOOL WinInSendMsg(HAB hab);
// The interval is in milliseconds, and WM_TIMER brings the id in mp1. Starting a timer again with
// the same window and id resets it and does not add a second one.
ULONG WinStartTimer(HAB hab, HWND hwnd, ULONG idTimer, ULONG dtTimeout);
BOOL WinStopTimer(HAB hab, HWND hwnd, ULONG idTimer);

// Classes and windows.
BOOL WinRegisterClass(HAB hab, PCSZ pszClassName, PFNWP pfnWndProc, ULONG flStyle, ULONG cbWindowData);
BOOL WinQueryClassInfo(HAB hab, PCSZ pszClassName, PCLASSINFO pClassInfo);
LONG WinQueryClassName(HWND hwnd, LONG cchMax, PCH pch);
// The owner and the parent play different parts: the parent clips and positions the window, and
// the owner receives WM_CONTROL and WM_COMMAND from it. pCtlData and pPresParams go to the window
// procedure through CREATESTRUCT.
HWND WinCreateWindow(HWND hwndParent, PCSZ pszClass, PCSZ pszName, ULONG flStyle, LONG x, LONG y, LONG cx, LONG cy,
                     HWND hwndOwner, HWND hwndInsertBehind, ULONG id, PVOID pCtlData, PVOID pPresParams);
// Returns the frame and stores the client through phwndClient. Positioning, showing and destroying
// are done on the frame; drawing happens in the client. The creation flags are passed by address,
// so a constant such as FCF_STANDARD has to be put into a variable first.
HWND WinCreateStdWindow(HWND hwndParent, ULONG flStyle, PULONG pflCreateFlags, PCSZ pszClientClass, PCSZ pszTitle,
                        ULONG flClientStyle, HMODULE hmod, ULONG idResources, PHWND phwndClient);
BOOL WinDestroyWindow(HWND hwnd);
BOOL WinIsWindow(HAB hab, HWND hwnd);
// Returns the procedure that was in place. The new one must call it for messages it leaves alone;
// calling WinDefWindowProc instead would skip the control's own handling.
PFNWP WinSubclassWindow(HWND hwnd, PFNWP pfnwp);
MRESULT WinDefWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// Window words.
ULONG WinQueryWindowULong(HWND hwnd, LONG index);
BOOL WinSetWindowULong(HWND hwnd, LONG index, ULONG ul);
USHORT WinQueryWindowUShort(HWND hwnd, LONG index);
BOOL WinSetWindowUShort(HWND hwnd, LONG index, USHORT us);
PVOID WinQueryWindowPtr(HWND hwnd, LONG index);
BOOL WinSetWindowPtr(HWND hwnd, LONG index, PVOID p);
// Changes only the bits set in flMask and takes their new values from flData. Clearing WS_TABSTOP
// is data 0 with mask 0x00020000, and setting it needs the bit in both.
BOOL WinSetWindowBits(HWND hwnd, LONG index, ULONG flData, ULONG flMask);

// The window tree.
HWND WinQueryWindow(HWND hwnd, LONG cmd);
BOOL WinSetParent(HWND hwnd, HWND hwndNewParent, BOOL fRedraw);
BOOL WinSetOwner(HWND hwnd, HWND hwndNewOwner);
BOOL WinIsChild(HWND hwnd, HWND hwndParent);
HWND WinWindowFromID(HWND hwndParent, ULONG id);
// Opens an enumeration of the window's immediate children. WinGetNextWindow is called until it
// returns a null handle, and WinEndEnumWindows must follow even when the loop is left early.
HENUM WinBeginEnumWindows(HWND hwnd);
HWND WinGetNextWindow(HENUM henum);
BOOL WinEndEnumWindows(HENUM henum);
HWND WinQueryDesktopWindow(HAB hab, HDC hdc);
HWND WinQueryObjectWindow(HWND hwndDesktop);

// Geometry and state.
BOOL WinSetWindowPos(HWND hwnd, HWND hwndInsertBehind, LONG x, LONG y, LONG cx, LONG cy, ULONG fl);
BOOL WinQueryWindowPos(HWND hwnd, PSWP pswp);
BOOL WinQueryWindowRect(HWND hwnd, PRECTL prclDest);
// Converts the points in place, cwpt of them. A RECTL is two points in a row, so its address with
// a count of 2 converts a whole rectangle.
BOOL WinMapWindowPoints(HWND hwndFrom, HWND hwndTo, PPOINTL prgptl, LONG cwpt);
HWND WinWindowFromPoint(HWND hwnd, PPOINTL pptl, BOOL fChildren);
BOOL WinShowWindow(HWND hwnd, BOOL fShow);
BOOL WinIsWindowVisible(HWND hwnd);
BOOL WinEnableWindow(HWND hwnd, BOOL fEnable);
BOOL WinIsWindowEnabled(HWND hwnd);
BOOL WinSetWindowText(HWND hwnd, PCSZ pszText);
// The buffer size counts the terminator, while WinQueryWindowTextLength does not. A text of 10
// characters needs a buffer and a cchBufferMax of 11, or the last character is cut.
LONG WinQueryWindowText(HWND hwnd, LONG cchBufferMax, PCH pchBuffer);
LONG WinQueryWindowTextLength(HWND hwnd);

// Painting. A window's presentation space draws into its top-level window's
// surface, clipped to the window (WinBeginPaint: to its update rectangle,
// which it validates). Colours and text flags are those of pmgpi.h.
HPS WinBeginPaint(HWND hwnd, HPS hps, PRECTL prclPaint);
// Must follow each WinBeginPaint, and a WM_PAINT handler must make the pair even when it draws
// nothing. The area stays invalid otherwise and WM_PAINT keeps coming back.
BOOL WinEndPaint(HPS hps);
// For drawing outside WM_PAINT. It validates nothing, and the space it returns goes back through
// WinReleasePS, not WinEndPaint.
HPS WinGetPS(HWND hwnd);
BOOL WinReleasePS(HPS hps);
BOOL WinFillRect(HPS hps, const RECTL* prcl, LONG lColor);
LONG WinDrawText(HPS hps, LONG cchText, const CHAR* lpchText, PRECTL prcl, LONG clrFore, LONG clrBack, ULONG flCmd);

// Invalid regions (kept as rectangles in window coordinates).
BOOL WinInvalidateRect(HWND hwnd, const RECTL* prcl, BOOL fIncludeChildren);
BOOL WinValidateRect(HWND hwnd, const RECTL* prcl, BOOL fIncludeChildren);
BOOL WinQueryUpdateRect(HWND hwnd, PRECTL prcl);

// Focus, activation, capture, keyboard state.
BOOL WinSetFocus(HWND hwndDesktop, HWND hwndSetFocus);
HWND WinQueryFocus(HWND hwndDesktop);
HWND WinQueryActiveWindow(HWND hwndDesktop);
BOOL WinSetActiveWindow(HWND hwndDesktop, HWND hwnd);
BOOL WinSetCapture(HWND hwndDesktop, HWND hwnd);
HWND WinQueryCapture(HWND hwndDesktop);
// Reports the key as it was when the current message was queued, with bit 0x8000 set while it is
// down. WinGetPhysKeyState gives the state at this moment, which may already differ if messages
// have piled up.
LONG WinGetKeyState(HWND hwndDesktop, LONG vkey);
LONG WinGetPhysKeyState(HWND hwndDesktop, LONG sc);

// System values.
LONG WinQuerySysValue(HWND hwndDesktop, LONG iSysValue);
BOOL WinSetSysValue(HWND hwndDesktop, LONG iSysValue, LONG lValue);

// The task list.
HSWITCH WinAddSwitchEntry(const SWCNTRL* pswctl);
// This call, WinQuerySwitchEntry and WinChangeSwitchEntry return an error code with 0 for success,
// the reverse of the BOOL functions around them.
ULONG WinRemoveSwitchEntry(HSWITCH hsw);
HSWITCH WinQuerySwitchHandle(HWND hwnd, PID pid);
ULONG WinQuerySwitchEntry(HSWITCH hsw, PSWCNTRL pswctl);
ULONG WinChangeSwitchEntry(HSWITCH hsw, const SWCNTRL* pswctl);

// Presentation parameters.
BOOL WinSetPresParam(HWND hwnd, ULONG id, ULONG cbParam, PVOID pbParam);
// Returns the number of bytes stored, 0 when nothing was found. id1 is tried before id2, and pulId
// tells which of the two matched; an unused id is passed as 0.
ULONG WinQueryPresParam(HWND hwnd, ULONG id1, ULONG id2, PULONG pulId, ULONG cbBuf, PVOID pbBuf, ULONG fs);
BOOL WinRemovePresParam(HWND hwnd, ULONG id);

// Pointers.
HPOINTER WinLoadPointer(HWND hwndDesktop, HMODULE hmod, ULONG idres);
BOOL WinDestroyPointer(HPOINTER hptr);
HPOINTER WinQuerySysPointer(HWND hwndDesktop, LONG iptr, BOOL fCopy);
BOOL WinSetPointer(HWND hwndDesktop, HPOINTER hptrNew);
HPOINTER WinQueryPointer(HWND hwndDesktop);
// Draws an icon or pointer with its lower-left corner at (x, y).
inline constexpr ULONG DP_NORMAL = 0x0000;
inline constexpr ULONG DP_HALFTONED = 0x0001;
inline constexpr ULONG DP_INVERTED = 0x0002;
inline constexpr ULONG DP_MINI = 0x0004;
BOOL WinDrawPointer(HPS hps, LONG x, LONG y, HPOINTER hptr, ULONG fs);
// The icon a file shows: a folder, a program or a plain file. Released with
// WinFreeFileIcon.
HPOINTER WinLoadFileIcon(PCSZ pszFileName, BOOL fPrivate);
BOOL WinFreeFileIcon(HPOINTER hptr);
BOOL WinQueryPointerPos(HWND hwndDesktop, PPOINTL pptl);
BOOL WinSetPointerPos(HWND hwndDesktop, LONG x, LONG y);

// Alarms (DosBeep with the system's frequency and duration for the kind)
// and message boxes.
BOOL WinAlarm(HWND hwndDesktop, ULONG rgfType);
ULONG WinMessageBox(HWND hwndParent, HWND hwndOwner, PCSZ pszText, PCSZ pszCaption, ULONG idWindow, ULONG flStyle);

// ===========================================================================
// Standard controls: entry field, multi-line entry field, list box, combo box,
// spin button, slider, scroll bar, container, notebook, menu, clipboard.
// ===========================================================================

// Messages of frames and statics that the toolkit sends.
inline constexpr ULONG WM_SETBORDERSIZE = 0x0044;
inline constexpr ULONG WM_SETICON = 0x0047;
inline constexpr ULONG WM_QUERYICON = 0x0048;
inline constexpr ULONG SM_SETHANDLE = 0x0100;
inline constexpr ULONG SM_QUERYHANDLE = 0x0101;

// ---- Entry fields ("#6") ----------------------------------------------------

inline constexpr ULONG ES_LEFT = 0x0000;
inline constexpr ULONG ES_CENTER = 0x0001;
inline constexpr ULONG ES_RIGHT = 0x0002;
inline constexpr ULONG ES_AUTOSCROLL = 0x0004;
inline constexpr ULONG ES_MARGIN = 0x0008;
inline constexpr ULONG ES_AUTOTAB = 0x0010;
inline constexpr ULONG ES_READONLY = 0x0020;
inline constexpr ULONG ES_COMMAND = 0x0040;
inline constexpr ULONG ES_UNREADABLE = 0x0080;
inline constexpr ULONG ES_AUTOSIZE = 0x0200;

inline constexpr ULONG EM_QUERYCHANGED = 0x0140;
// The reply packs the two ends of the selection as shorts, and EM_SETSEL takes them packed the
// same way in mp1. Selecting from 3 up to 7 is MPFROM2SHORT(3, 7), the four characters at
// positions 3 to 6. Equal ends mean a cursor without a selection.
inline constexpr ULONG EM_QUERYSEL = 0x0141;
inline constexpr ULONG EM_SETSEL = 0x0142;
inline constexpr ULONG EM_SETTEXTLIMIT = 0x0143;
inline constexpr ULONG EM_CUT = 0x0144;
inline constexpr ULONG EM_COPY = 0x0145;
inline constexpr ULONG EM_CLEAR = 0x0146;
inline constexpr ULONG EM_PASTE = 0x0147;
inline constexpr ULONG EM_QUERYFIRSTCHAR = 0x0148;
inline constexpr ULONG EM_SETFIRSTCHAR = 0x0149;
inline constexpr ULONG EM_QUERYREADONLY = 0x014A;
inline constexpr ULONG EM_SETREADONLY = 0x014B;
inline constexpr ULONG EM_SETINSERTMODE = 0x014C;

inline constexpr USHORT EN_SETFOCUS = 0x0001;
inline constexpr USHORT EN_KILLFOCUS = 0x0002;
// Sent whenever the text changes, also when the program sets it. A handler that writes the text
// back into the field calls itself again unless it guards against that.
inline constexpr USHORT EN_CHANGE = 0x0004;
inline constexpr USHORT EN_SCROLL = 0x0008;
inline constexpr USHORT EN_MEMERROR = 0x0010;
inline constexpr USHORT EN_OVERFLOW = 0x0020;
inline constexpr USHORT EN_INSERTMODETOGGLE = 0x0040;

// ---- Multi-line entry fields ("#10") -----------------------------------------

typedef LONG IPT;
typedef IPT* PIPT;

inline constexpr ULONG MLS_WORDWRAP = 0x0001;
inline constexpr ULONG MLS_BORDER = 0x0002;
inline constexpr ULONG MLS_VSCROLL = 0x0004;
inline constexpr ULONG MLS_HSCROLL = 0x0008;
inline constexpr ULONG MLS_READONLY = 0x0010;
inline constexpr ULONG MLS_IGNORETAB = 0x0020;
inline constexpr ULONG MLS_DISABLEUNDO = 0x0040;
inline constexpr ULONG MLS_LIMITVSCROLL = 0x0080;

inline constexpr ULONG MLM_SETTEXTLIMIT = 0x01B0;
inline constexpr ULONG MLM_QUERYTEXTLIMIT = 0x01B1;
inline constexpr ULONG MLM_SETWRAP = 0x01B4;
inline constexpr ULONG MLM_QUERYWRAP = 0x01B5;
inline constexpr ULONG MLM_SETREADONLY = 0x01B8;
inline constexpr ULONG MLM_QUERYREADONLY = 0x01B9;
inline constexpr ULONG MLM_QUERYCHANGED = 0x01BA;
inline constexpr ULONG MLM_SETCHANGED = 0x01BB;
inline constexpr ULONG MLM_QUERYLINECOUNT = 0x01BC;
inline constexpr ULONG MLM_CHARFROMLINE = 0x01BD;
inline constexpr ULONG MLM_LINEFROMCHAR = 0x01BE;
inline constexpr ULONG MLM_QUERYLINELENGTH = 0x01BF;
inline constexpr ULONG MLM_QUERYTEXTLENGTH = 0x01C0;
inline constexpr ULONG MLM_FORMAT = 0x01C1;
// Names the buffer for MLM_IMPORT and MLM_EXPORT and has to be sent before either of them.
// MLM_FORMAT also comes first, since it decides how line ends are written and so how many bytes
// are needed.
inline constexpr ULONG MLM_SETIMPORTEXPORT = 0x01C2;
inline constexpr ULONG MLM_IMPORT = 0x01C3;
inline constexpr ULONG MLM_EXPORT = 0x01C4;
inline constexpr ULONG MLM_DELETE = 0x01C6;
inline constexpr ULONG MLM_QUERYFORMATTEXTLENGTH = 0x01C8;
inline constexpr ULONG MLM_INSERT = 0x01C9;
inline constexpr ULONG MLM_SETSEL = 0x01CA;
inline constexpr ULONG MLM_QUERYSEL = 0x01CB;
inline constexpr ULONG MLM_QUERYSELTEXT = 0x01CC;
inline constexpr ULONG MLM_QUERYUNDO = 0x01CD;
inline constexpr ULONG MLM_UNDO = 0x01CE;
inline constexpr ULONG MLM_RESETUNDO = 0x01CF;
inline constexpr ULONG MLM_QUERYFIRSTCHAR = 0x01D6;
inline constexpr ULONG MLM_SETFIRSTCHAR = 0x01D7;
inline constexpr ULONG MLM_CUT = 0x01D8;
inline constexpr ULONG MLM_COPY = 0x01D9;
inline constexpr ULONG MLM_PASTE = 0x01DA;
inline constexpr ULONG MLM_CLEAR = 0x01DB;
// Switches drawing back on after MLM_DISABLEREFRESH. The two belong in pairs around a long import,
// and the field stays frozen if this one is left out on an error path.
inline constexpr ULONG MLM_ENABLEREFRESH = 0x01DC;
inline constexpr ULONG MLM_DISABLEREFRESH = 0x01DD;
inline constexpr ULONG MLM_SEARCH = 0x01DE;
inline constexpr ULONG MLM_QUERYIMPORTEXPORT = 0x01DF;

// MLM_QUERYSEL kinds.
inline constexpr ULONG MLFQS_MINMAXSEL = 0;
// MLFQS_MINMAXSEL packs both ends into one reply as shorts. This kind and the ones below return
// one full insertion point each, so a long text is queried twice, once for MINSEL and once for
// MAXSEL.
inline constexpr ULONG MLFQS_MINSEL = 1;
inline constexpr ULONG MLFQS_MAXSEL = 2;
inline constexpr ULONG MLFQS_ANCHORSEL = 3;
inline constexpr ULONG MLFQS_CURSORSEL = 4;

// MLM_SEARCH options and block.
inline constexpr ULONG MLFSEARCH_CASESENSITIVE = 0x0001;
inline constexpr ULONG MLFSEARCH_SELECTMATCH = 0x0002;
inline constexpr ULONG MLFSEARCH_CHANGEALL = 0x0004;
struct MLE_SEARCHDATA {
    // Size of the structure, set by the caller before MLM_SEARCH.
    USHORT cb;
    PCH pchFind;
    PCH pchReplace;
    SHORT cchFind;
    SHORT cchReplace;
    // Goes in as the starting point and comes back as the place of the match. Finding the next one
    // starts from iptStart + cchFound: a match of 4 characters at 100 continues at 104.
    IPT iptStart;  // -1: from the cursor
    IPT iptStop;   // -1: to the end
    USHORT cchFound;
};
typedef MLE_SEARCHDATA* PMLE_SEARCHDATA;

inline constexpr USHORT MLN_OVERFLOW = 0x0001;
inline constexpr USHORT MLN_CHANGE = 0x0007;
inline constexpr USHORT MLN_SETFOCUS = 0x0008;
inline constexpr USHORT MLN_KILLFOCUS = 0x0009;

// ---- List boxes ("#7") --------------------------------------------------------

inline constexpr ULONG LS_MULTIPLESEL = 0x0001;
inline constexpr ULONG LS_OWNERDRAW = 0x0002;
inline constexpr ULONG LS_NOADJUSTPOS = 0x0004;
inline constexpr ULONG LS_HORZSCROLL = 0x0008;
inline constexpr ULONG LS_EXTENDEDSEL = 0x0010;

inline constexpr ULONG LM_QUERYITEMCOUNT = 0x0160;
inline constexpr ULONG LM_INSERTITEM = 0x0161;
inline constexpr ULONG LM_SETTOPINDEX = 0x0162;
// The items after the deleted one move down by one. Deleting several in a loop therefore works
// from the highest index to the lowest, or every second item is skipped.
inline constexpr ULONG LM_DELETEITEM = 0x0163;
inline constexpr ULONG LM_SELECTITEM = 0x0164;
// Takes the index after which to look. With several items selected, a loop starts with LIT_FIRST,
// passes each answer back in and stops at LIT_NONE.
inline constexpr ULONG LM_QUERYSELECTION = 0x0165;
inline constexpr ULONG LM_SETITEMTEXT = 0x0166;
inline constexpr ULONG LM_QUERYITEMTEXTLENGTH = 0x0167;
inline constexpr ULONG LM_QUERYITEMTEXT = 0x0168;
inline constexpr ULONG LM_SETITEMHANDLE = 0x0169;
inline constexpr ULONG LM_QUERYITEMHANDLE = 0x016A;
inline constexpr ULONG LM_SEARCHSTRING = 0x016B;
inline constexpr ULONG LM_SETITEMHEIGHT = 0x016C;
inline constexpr ULONG LM_QUERYTOPINDEX = 0x016D;
inline constexpr ULONG LM_DELETEALL = 0x016E;

inline constexpr SHORT LIT_CURSOR = -4;
inline constexpr SHORT LIT_ERROR = -3;
inline constexpr SHORT LIT_MEMERROR = -2;
// The same number stands for different things depending on where it is used: -1 is "none" in a
// reply, "from the start" in a query and "at the end" in an insertion. Likewise -2 and -3 are sort
// orders going in and errors coming out.
inline constexpr SHORT LIT_NONE = -1;
inline constexpr SHORT LIT_FIRST = -1;
inline constexpr SHORT LIT_END = -1;
inline constexpr SHORT LIT_SORTASCENDING = -2;
inline constexpr SHORT LIT_SORTDESCENDING = -3;

// LM_SEARCHSTRING options.
inline constexpr USHORT LSS_SUBSTRING = 0x0001;
inline constexpr USHORT LSS_PREFIX = 0x0002;
inline constexpr USHORT LSS_CASESENSITIVE = 0x0004;

inline constexpr USHORT LN_SELECT = 1;
inline constexpr USHORT LN_SETFOCUS = 2;
inline constexpr USHORT LN_KILLFOCUS = 3;
inline constexpr USHORT LN_SCROLL = 4;
inline constexpr USHORT LN_ENTER = 5;

// ---- Combo boxes ("#2") -------------------------------------------------------

inline constexpr ULONG CBS_SIMPLE = 0x0001;
inline constexpr ULONG CBS_DROPDOWN = 0x0002;
inline constexpr ULONG CBS_DROPDOWNLIST = 0x0004;
// Ids of the list box and entry field inside a combo box, 666 and 667 in decimal. WinWindowFromID
// with one of them gives the child when a message has to go to it directly.
inline constexpr ULONG CBID_LIST = 0x029A;
inline constexpr ULONG CBID_EDIT = 0x029B;
inline constexpr ULONG CBM_SHOWLIST = 0x0170;
inline constexpr ULONG CBM_HILITE = 0x0171;
inline constexpr ULONG CBM_ISLISTSHOWING = 0x0172;
inline constexpr USHORT CBN_EFCHANGE = 1;
inline constexpr USHORT CBN_EFSCROLL = 2;
inline constexpr USHORT CBN_MEMERROR = 3;
inline constexpr USHORT CBN_LBSELECT = 4;
inline constexpr USHORT CBN_LBSCROLL = 5;
inline constexpr USHORT CBN_SHOWLIST = 6;
inline constexpr USHORT CBN_ENTER = 7;

// ---- Spin buttons ("#32") -----------------------------------------------------

inline constexpr ULONG SPBS_ALLCHARACTERS = 0x0000;
inline constexpr ULONG SPBS_NUMERICONLY = 0x0001;
// The styles written as zero, such as SPBS_SERVANT and SPBS_JUSTDEFAULT, cannot be found with an
// AND. They are recognised by the absence of SPBS_MASTER, SPBS_JUSTLEFT and SPBS_JUSTRIGHT.
inline constexpr ULONG SPBS_READONLY = 0x0002;
inline constexpr ULONG SPBS_MASTER = 0x0010;
inline constexpr ULONG SPBS_SERVANT = 0x0000;
inline constexpr ULONG SPBS_JUSTDEFAULT = 0x0000;
inline constexpr ULONG SPBS_JUSTLEFT = 0x0008;
inline constexpr ULONG SPBS_JUSTRIGHT = 0x0004;
inline constexpr ULONG SPBS_FASTSPIN = 0x0100;

inline constexpr ULONG SPBM_OVERRIDESETLIMITS = 0x0200;
inline constexpr ULONG SPBM_QUERYLIMITS = 0x0201;
inline constexpr ULONG SPBM_SETTEXTLIMIT = 0x0202;
inline constexpr ULONG SPBM_SPINUP = 0x0203;
inline constexpr ULONG SPBM_SPINDOWN = 0x0204;
inline constexpr ULONG SPBM_QUERYVALUE = 0x0205;
inline constexpr ULONG SPBM_SETARRAY = 0x0206;
// Takes the upper limit in mp1 and the lower one in mp2, the reverse of what one would expect.
inline constexpr ULONG SPBM_SETLIMITS = 0x0207;
inline constexpr ULONG SPBM_SETCURRENTVALUE = 0x0208;
inline constexpr ULONG SPBM_SETMASTER = 0x0209;

// SPBM_QUERYVALUE options (high word of mp2).
inline constexpr USHORT SPBQ_UPDATEIFVALID = 0;
// Goes into the high word of mp2 with the buffer size in the low word. A size of 0 means that mp1
// points to a LONG that receives the number and not to a text buffer.
inline constexpr USHORT SPBQ_ALWAYSUPDATE = 1;
inline constexpr USHORT SPBQ_DONOTUPDATE = 3;

inline constexpr USHORT SPBN_UPARROW = 0x020A;
inline constexpr USHORT SPBN_DOWNARROW = 0x020B;
inline constexpr USHORT SPBN_ENDSPIN = 0x020C;
inline constexpr USHORT SPBN_CHANGE = 0x020D;
inline constexpr USHORT SPBN_SETFOCUS = 0x020E;
inline constexpr USHORT SPBN_KILLFOCUS = 0x020F;

// ---- Sliders ("#38") -----------------------------------------------------------

inline constexpr ULONG SLS_HORIZONTAL = 0x0000;
inline constexpr ULONG SLS_VERTICAL = 0x0001;
inline constexpr ULONG SLS_CENTER = 0x0000;
// Names for horizontal and vertical sliders share their bits: SLS_BOTTOM and SLS_LEFT are both 2,
// SLS_TOP and SLS_RIGHT both 4. SLS_VERTICAL decides how such a bit is read, so it has to be
// tested first.
inline constexpr ULONG SLS_BOTTOM = 0x0002;
inline constexpr ULONG SLS_TOP = 0x0004;
inline constexpr ULONG SLS_LEFT = 0x0002;
inline constexpr ULONG SLS_RIGHT = 0x0004;
inline constexpr ULONG SLS_SNAPTOINCREMENT = 0x0008;
inline constexpr ULONG SLS_BUTTONSBOTTOM = 0x0010;
inline constexpr ULONG SLS_BUTTONSTOP = 0x0020;
inline constexpr ULONG SLS_BUTTONSLEFT = 0x0010;
inline constexpr ULONG SLS_BUTTONSRIGHT = 0x0020;
inline constexpr ULONG SLS_HOMELEFT = 0x0000;
inline constexpr ULONG SLS_HOMERIGHT = 0x0040;
inline constexpr ULONG SLS_HOMEBOTTOM = 0x0000;
inline constexpr ULONG SLS_HOMETOP = 0x0040;
inline constexpr ULONG SLS_READONLY = 0x0080;
inline constexpr ULONG SLS_RIBBONSTRIP = 0x0100;
inline constexpr ULONG SLS_OWNERDRAW = 0x0200;
inline constexpr ULONG SLS_PRIMARYSCALE1 = 0x0000;
inline constexpr ULONG SLS_PRIMARYSCALE2 = 0x0400;

// Passed as pCtlData when a slider is created. The increments are the number of positions and not
// the highest one: 101 increments give positions 0 to 100. A spacing of 0 lets the slider work out
// the distance itself.
struct SLDCDATA {
    ULONG cbSize;
    USHORT usScale1Increments;
    USHORT usScale1Spacing;
    USHORT usScale2Increments;
    USHORT usScale2Spacing;
};
typedef SLDCDATA* PSLDCDATA;

inline constexpr ULONG SLM_ADDDETENT = 0x0369;
inline constexpr ULONG SLM_QUERYDETENTPOS = 0x036A;
inline constexpr ULONG SLM_QUERYSCALETEXT = 0x036B;
inline constexpr ULONG SLM_QUERYSLIDERINFO = 0x036C;
inline constexpr ULONG SLM_QUERYTICKPOS = 0x036D;
inline constexpr ULONG SLM_QUERYTICKSIZE = 0x036E;
inline constexpr ULONG SLM_REMOVEDETENT = 0x036F;
inline constexpr ULONG SLM_SETSCALETEXT = 0x0370;
inline constexpr ULONG SLM_SETSLIDERINFO = 0x0371;
inline constexpr ULONG SLM_SETTICKSIZE = 0x0372;

// SLM_QUERYSLIDERINFO / SLM_SETSLIDERINFO: what (low word of mp1) and how
// (high word).
inline constexpr USHORT SMA_SHAFTDIMENSIONS = 0;
inline constexpr USHORT SMA_SHAFTPOSITION = 1;
inline constexpr USHORT SMA_SLIDERARMDIMENSIONS = 2;
// Paired with SMA_INCREMENTVALUE, mp1 becomes MPFROM2SHORT(3, 1), which is 0x00010003, and the
// position counts in increments. With SMA_RANGEVALUE it counts in pels along the shaft, so the
// wrong high word gives a plausible but different number.
inline constexpr USHORT SMA_SLIDERARMPOSITION = 3;
inline constexpr USHORT SMA_RANGEVALUE = 0;
inline constexpr USHORT SMA_INCREMENTVALUE = 1;

inline constexpr USHORT SLN_CHANGE = 1;
inline constexpr USHORT SLN_SLIDERTRACK = 2;
inline constexpr USHORT SLN_SETFOCUS = 3;
inline constexpr USHORT SLN_KILLFOCUS = 4;

// ---- Scroll bars ("#8") --------------------------------------------------------

inline constexpr ULONG SBS_HORZ = 0x0000;
inline constexpr ULONG SBS_VERT = 0x0001;
inline constexpr ULONG SBS_THUMBSIZE = 0x0002;
inline constexpr ULONG SBS_AUTOTRACK = 0x0004;
inline constexpr ULONG SBS_AUTOSIZE = 0x2000;

inline constexpr ULONG SBM_SETSCROLLBAR = 0x01A0;
// Positions and ranges of a scroll bar travel as shorts, so the range ends at 32767. A longer
// document has to be scaled: 100000 lines in steps of 10 give a range of 10000.
inline constexpr ULONG SBM_SETPOS = 0x01A1;
inline constexpr ULONG SBM_QUERYPOS = 0x01A2;
inline constexpr ULONG SBM_QUERYRANGE = 0x01A3;
inline constexpr ULONG SBM_SETTHUMBSIZE = 0x01A6;

// Codes in the high word of mp2 in WM_VSCROLL and WM_HSCROLL, with the slider position in the low
// word. The UP and LEFT names are equal, as are DOWN and RIGHT, so the message alone tells the
// direction.
inline constexpr USHORT SB_LINEUP = 1;
inline constexpr USHORT SB_LINEDOWN = 2;
inline constexpr USHORT SB_LINELEFT = 1;
inline constexpr USHORT SB_LINERIGHT = 2;
inline constexpr USHORT SB_PAGEUP = 3;
inline constexpr USHORT SB_PAGEDOWN = 4;
inline constexpr USHORT SB_PAGELEFT = 3;
inline constexpr USHORT SB_PAGERIGHT = 4;
// Comes repeatedly while the slider is dragged; SB_SLIDERPOSITION comes once when it is let go.
// Contents that are slow to draw can follow the second alone.
inline constexpr USHORT SB_SLIDERTRACK = 5;
inline constexpr USHORT SB_SLIDERPOSITION = 6;
inline constexpr USHORT SB_ENDSCROLL = 7;

// ---- Containers ("#37") ----------------------------------------------------------

inline constexpr ULONG CCS_EXTENDSEL = 0x0001;
inline constexpr ULONG CCS_MULTIPLESEL = 0x0002;
inline constexpr ULONG CCS_SINGLESEL = 0x0004;
inline constexpr ULONG CCS_AUTOPOSITION = 0x0008;
inline constexpr ULONG CCS_VERIFYPOINTERS = 0x0010;
inline constexpr ULONG CCS_READONLY = 0x0020;
// Decides which structure the records have. With this style they are MINIRECORDCORE, and code that
// reads pszText, pszName or pszTree from one goes past its end.
inline constexpr ULONG CCS_MINIRECORDCORE = 0x0040;

// Views and attributes (flWindowAttr).
inline constexpr ULONG CV_TEXT = 0x00000001;
inline constexpr ULONG CV_NAME = 0x00000002;
inline constexpr ULONG CV_ICON = 0x00000004;
inline constexpr ULONG CV_DETAIL = 0x00000008;
// CV_FLOW and CV_MINI refine a view and are ORed to it, so flowed text is CV_TEXT + CV_FLOW =
// 0x11. A new view is set by clearing the old view bits in flWindowAttr first and keeping the CA_
// bits.
inline constexpr ULONG CV_FLOW = 0x00000010;
inline constexpr ULONG CV_MINI = 0x00000020;
inline constexpr ULONG CV_TREE = 0x00000040;
inline constexpr ULONG CA_CONTAINERTITLE = 0x00000200;
inline constexpr ULONG CA_TITLESEPARATOR = 0x00000400;
inline constexpr ULONG CA_OWNERDRAW = 0x00004000;
inline constexpr ULONG CA_DETAILSVIEWTITLES = 0x00008000;
inline constexpr ULONG CA_TREELINE = 0x00400000;

// Record attributes (flRecordAttr) and emphasis.
inline constexpr ULONG CRA_SELECTED = 0x00000001;
inline constexpr ULONG CRA_TARGET = 0x00000002;
inline constexpr ULONG CRA_CURSORED = 0x00000004;
inline constexpr ULONG CRA_INUSE = 0x00000008;
inline constexpr ULONG CRA_FILTERED = 0x00000010;
inline constexpr ULONG CRA_DROPONABLE = 0x00000020;
inline constexpr ULONG CRA_RECORDREADONLY = 0x00000040;
inline constexpr ULONG CRA_EXPANDED = 0x00000080;
inline constexpr ULONG CRA_COLLAPSED = 0x00000100;
inline constexpr ULONG CRA_SOURCE = 0x00004000;

// Field (column) data and title attributes.
inline constexpr ULONG CFA_LEFT = 0x00000001;
inline constexpr ULONG CFA_RIGHT = 0x00000002;
inline constexpr ULONG CFA_CENTER = 0x00000004;
inline constexpr ULONG CFA_TOP = 0x00000008;
inline constexpr ULONG CFA_VCENTER = 0x00000010;
inline constexpr ULONG CFA_BOTTOM = 0x00000020;
inline constexpr ULONG CFA_INVISIBLE = 0x00000040;
inline constexpr ULONG CFA_BITMAPORICON = 0x00000100;
inline constexpr ULONG CFA_SEPARATOR = 0x00000200;
inline constexpr ULONG CFA_HORZSEPARATOR = 0x00000400;
// The column's data in the record is a PSZ and not the characters themselves, so offStruct must be
// the offset of a pointer. An offset to a character array would make the container take its first
// bytes for an address.
inline constexpr ULONG CFA_STRING = 0x00000800;
inline constexpr ULONG CFA_OWNER = 0x00001000;
inline constexpr ULONG CFA_DATE = 0x00002000;
inline constexpr ULONG CFA_TIME = 0x00004000;
inline constexpr ULONG CFA_FIREADONLY = 0x00008000;
inline constexpr ULONG CFA_FITITLEREADONLY = 0x00010000;
inline constexpr ULONG CFA_ULONG = 0x00020000;

// Where and how (the CMA_* words of the container messages).
inline constexpr ULONG CMA_TOP = 0x0001;
inline constexpr ULONG CMA_BOTTOM = 0x0002;
inline constexpr ULONG CMA_LEFT = 0x0004;
inline constexpr ULONG CMA_RIGHT = 0x0008;
inline constexpr ULONG CMA_FIRST = 0x0010;
inline constexpr ULONG CMA_LAST = 0x0020;
inline constexpr ULONG CMA_END = 0x0040;
inline constexpr ULONG CMA_PREV = 0x0080;
inline constexpr ULONG CMA_NEXT = 0x0100;
inline constexpr ULONG CMA_HORIZONTAL = 0x0200;
inline constexpr ULONG CMA_VERTICAL = 0x0400;
inline constexpr ULONG CMA_ICON = 0x0800;
inline constexpr ULONG CMA_TEXT = 0x1000;
// From here on the numbers start again several times: CMA_PARENT, CMA_ITEMORDER, CMA_FREE and
// CMA_REPOSITION are all 1. Each group belongs to a certain parameter of a certain message, and
// the compiler cannot notice a mix-up.
inline constexpr ULONG CMA_PARENT = 0x0001;
inline constexpr ULONG CMA_FIRSTCHILD = 0x0002;
inline constexpr ULONG CMA_LASTCHILD = 0x0004;
inline constexpr ULONG CMA_ITEMORDER = 0x0001;
inline constexpr ULONG CMA_WINDOW = 0x0002;
inline constexpr ULONG CMA_WORKSPACE = 0x0004;
inline constexpr ULONG CMA_ZORDER = 0x0008;
inline constexpr ULONG CMA_FREE = 0x0001;
inline constexpr ULONG CMA_INVALIDATE = 0x0002;
inline constexpr ULONG CMA_REPOSITION = 0x0001;
inline constexpr ULONG CMA_NOREPOSITION = 0x0002;
inline constexpr ULONG CMA_TEXTCHANGED = 0x0004;
inline constexpr ULONG CMA_ERASE = 0x0010;

// Which CNRINFO fields CM_SETCNRINFO sets.
inline constexpr ULONG CMA_PSORTRECORD = 0x00000001;
inline constexpr ULONG CMA_PFIELDINFOOBJECT = 0x00000002;
// These bits form mp2 of CM_SETCNRINFO, and fields of CNRINFO whose bit is absent are left alone.
// Changing the view and the title together is 0x04 + 0x20 = 0x24.
inline constexpr ULONG CMA_FLWINDOWATTR = 0x00000004;
inline constexpr ULONG CMA_LINESPACING = 0x00000008;
inline constexpr ULONG CMA_PFIELDINFOLAST = 0x00000010;
inline constexpr ULONG CMA_CNRTITLE = 0x00000020;
inline constexpr ULONG CMA_PTLORIGIN = 0x00000040;
inline constexpr ULONG CMA_SLBITMAPORICON = 0x00000080;
inline constexpr ULONG CMA_XVERTSPLITBAR = 0x00000100;
inline constexpr ULONG CMA_SLTREEBITMAPORICON = 0x00000200;
inline constexpr ULONG CMA_DELTA = 0x00000400;
inline constexpr ULONG CMA_CXTREEINDENT = 0x00001000;
inline constexpr ULONG CMA_CXTREELINE = 0x00002000;

struct TREEITEMDESC {
    HBITMAP hbmExpanded;
    HBITMAP hbmCollapsed;
    HPOINTER hptrExpanded;
    HPOINTER hptrCollapsed;
};
typedef TREEITEMDESC* PTREEITEMDESC;

// Its fields match the first fields of RECORDCORE in type and order, so code that uses nothing
// after hptrIcon can work on both kinds of record.
struct MINIRECORDCORE {
    ULONG cb;
    ULONG flRecordAttr;
    POINTL ptlIcon;
    MINIRECORDCORE* preccNextRecord;
    PSZ pszIcon;
    HPOINTER hptrIcon;
};
typedef MINIRECORDCORE* PMINIRECORDCORE;

// Head of a container record. CM_ALLOCRECORD takes in mp1 the number of extra bytes behind it,
// which is how an application puts its own fields after this structure: sizeof(own record) -
// sizeof(RECORDCORE).
struct RECORDCORE {
    ULONG cb;
    ULONG flRecordAttr;
    POINTL ptlIcon;
    // Links the records of one CM_ALLOCRECORD call, so the caller walks this chain to fill them
    // in. The last one holds null.
    RECORDCORE* preccNextRecord;
    PSZ pszIcon;
    HPOINTER hptrIcon;
    HPOINTER hptrMiniIcon;
    HBITMAP hbmBitmap;
    HBITMAP hbmMiniBitmap;
    PTREEITEMDESC pTreeItemDesc;
    // One text per view. The record holds pointers only, so the strings live elsewhere and have to
    // last as long as the record shows them.
    PSZ pszText;
    PSZ pszName;
    PSZ pszTree;
};
typedef RECORDCORE* PRECORDCORE;

struct FIELDINFO {
    ULONG cb;
    ULONG flData;
    ULONG flTitle;
    PVOID pTitleData;
    // Byte offset of the column's data from the start of the record, taken with offsetof on the
    // application's own record type. It must be worked out again whenever that type changes.
    ULONG offStruct;
    PVOID pUserData;
    FIELDINFO* pNextFieldInfo;
    ULONG cxWidth;
};
typedef FIELDINFO* PFIELDINFO;

// CM_SORTRECORD's comparison: negative, zero or positive as PM's qsort.
typedef SHORT (*PFNRECCOMPARE)(PRECORDCORE p1, PRECORDCORE p2, PVOID pStorage);

// CM_SEARCHSTRING: the text to look for, as a prefix (fsPrefix TRUE) or
// anywhere in the record's text of the view usView (CV_ICON, CV_NAME,
// CV_TEXT, CV_DETAIL, CV_TREE).
struct SEARCHSTRING {
    // Size of the structure, which the caller fills in.
    ULONG cb;
    PSZ pszSearch;
    ULONG fsPrefix;
    ULONG fsCaseSensitive;
    ULONG usView;
};
typedef SEARCHSTRING* PSEARCHSTRING;

struct CNRINFO {
    ULONG cb;
    // Holds a PFNRECCOMPARE but is typed as a plain pointer, so the compiler does not check the
    // function's signature.
    PVOID pSortRecord;
    PFIELDINFO pFieldInfoLast;
    PFIELDINFO pFieldInfoObject;
    PSZ pszCnrTitle;
    // Replaced as a whole by CM_SETCNRINFO. To change one bit, read the structure with
    // CM_QUERYCNRINFO, alter the bit and send it back with CMA_FLWINDOWATTR.
    ULONG flWindowAttr;
    POINTL ptlOrigin;
    ULONG cDelta;
    ULONG cRecords;
    SIZEL slBitmapOrIcon;
    SIZEL slTreeBitmapOrIcon;
    HBITMAP hbmExpanded;
    HBITMAP hbmCollapsed;
    HPOINTER hptrExpanded;
    HPOINTER hptrCollapsed;
    LONG cyLineSpacing;
    LONG cxTreeIndent;
    LONG cxTreeLine;
    ULONG cFields;
    LONG xVertSplitbar;
};
typedef CNRINFO* PCNRINFO;

struct RECORDINSERT {
    ULONG cb;
    // A small CMA_ number cast to a pointer, or a real record after which the new ones go.
    // CMA_FIRST and CMA_END are 0x10 and 0x40, which cannot be confused with an address.
    PRECORDCORE pRecordOrder;  // or (PRECORDCORE)CMA_FIRST / CMA_END
    PRECORDCORE pRecordParent;
    // TRUE redraws after the insertion. When records are added in many calls, FALSE followed by
    // one CM_INVALIDATERECORD spares a repaint for each.
    ULONG fInvalidateRecord;
    ULONG zOrder;
    // Must equal the number of records linked through preccNextRecord from the first one passed
    // in.
    ULONG cRecordsInsert;
};
typedef RECORDINSERT* PRECORDINSERT;

struct FIELDINFOINSERT {
    ULONG cb;
    PFIELDINFO pFieldInfoOrder;  // or (PFIELDINFO)CMA_FIRST / CMA_END
    ULONG fInvalidateFieldInfo;
    ULONG cFieldInfoInsert;
};
typedef FIELDINFOINSERT* PFIELDINFOINSERT;

struct QUERYRECORDRECT {
    ULONG cb;
    PRECORDCORE pRecord;
    ULONG fRightSplitWindow;
    // Parts of the record to enclose, from CMA_ICON and CMA_TEXT. Both together are 0x1800 and
    // give the rectangle round icon and text.
    ULONG fsExtent;
};
typedef QUERYRECORDRECT* PQUERYRECORDRECT;

struct NOTIFYRECORDENTER {
    HWND hwndCnr;
    ULONG fKey;
    // Null when the user double-clicks on empty space, so a handler of CN_ENTER checks it before
    // reading the record.
    PRECORDCORE pRecord;
};
typedef NOTIFYRECORDENTER* PNOTIFYRECORDENTER;

struct NOTIFYRECORDEMPHASIS {
    HWND hwndCnr;
    PRECORDCORE pRecord;
    // Names the attributes that changed and not their new state. The state is read from
    // pRecord->flRecordAttr: with mask CRA_SELECTED and attributes 0x5 the record was just
    // selected, with 0x4 it was just deselected.
    ULONG fEmphasisMask;
};
typedef NOTIFYRECORDEMPHASIS* PNOTIFYRECORDEMPHASIS;

inline constexpr ULONG CM_ALLOCDETAILFIELDINFO = 0x0330;
inline constexpr ULONG CM_ALLOCRECORD = 0x0331;
inline constexpr ULONG CM_ARRANGE = 0x0332;
inline constexpr ULONG CM_ERASERECORD = 0x0333;
inline constexpr ULONG CM_FILTER = 0x0334;
inline constexpr ULONG CM_FREEDETAILFIELDINFO = 0x0335;
inline constexpr ULONG CM_FREERECORD = 0x0336;
inline constexpr ULONG CM_HORZSCROLLSPLITWINDOW = 0x0337;
inline constexpr ULONG CM_INSERTDETAILFIELDINFO = 0x0338;
inline constexpr ULONG CM_INSERTRECORD = 0x0339;
inline constexpr ULONG CM_INVALIDATEDETAILFIELDINFO = 0x033A;
inline constexpr ULONG CM_INVALIDATERECORD = 0x033B;
inline constexpr ULONG CM_PAINTBACKGROUND = 0x033C;
inline constexpr ULONG CM_QUERYCNRINFO = 0x033D;
inline constexpr ULONG CM_QUERYDETAILFIELDINFO = 0x033E;
inline constexpr ULONG CM_QUERYDRAGIMAGE = 0x033F;
// Returns a record, null when there is none, or -1 as a pointer on an error. A loop over the
// records has to stop at both null and -1.
inline constexpr ULONG CM_QUERYRECORD = 0x0340;
inline constexpr ULONG CM_QUERYRECORDEMPHASIS = 0x0341;
inline constexpr ULONG CM_QUERYRECORDFROMRECT = 0x0342;
inline constexpr ULONG CM_QUERYRECORDRECT = 0x0343;
inline constexpr ULONG CM_QUERYVIEWPORTRECT = 0x0344;
inline constexpr ULONG CM_REMOVEDETAILFIELDINFO = 0x0345;
// Takes an array of record pointers in mp1 and the count with CMA_ flags in mp2. Adding CMA_FREE
// releases the records too; without it they stay allocated until CM_FREERECORD.
inline constexpr ULONG CM_REMOVERECORD = 0x0346;
inline constexpr ULONG CM_SCROLLWINDOW = 0x0347;
inline constexpr ULONG CM_SEARCHSTRING = 0x0348;
inline constexpr ULONG CM_SETCNRINFO = 0x0349;
inline constexpr ULONG CM_SETRECORDEMPHASIS = 0x034A;
inline constexpr ULONG CM_SORTRECORD = 0x034B;
inline constexpr ULONG CM_COLLAPSETREE = 0x034E;
inline constexpr ULONG CM_EXPANDTREE = 0x034F;
inline constexpr ULONG CM_QUERYRECORDINFO = 0x0350;

inline constexpr USHORT CN_ENTER = 106;
inline constexpr USHORT CN_EMPHASIS = 108;
inline constexpr USHORT CN_KILLFOCUS = 109;
inline constexpr USHORT CN_SCROLL = 110;
inline constexpr USHORT CN_SETFOCUS = 112;
inline constexpr USHORT CN_COLLAPSETREE = 116;
inline constexpr USHORT CN_EXPANDTREE = 117;
inline constexpr USHORT CN_HELP = 118;
inline constexpr USHORT CN_CONTEXTMENU = 119;

// ---- Notebooks ("#40") --------------------------------------------------------------

inline constexpr ULONG BKS_BACKPAGESBR = 0x00000001;
inline constexpr ULONG BKS_BACKPAGESBL = 0x00000002;
inline constexpr ULONG BKS_BACKPAGESTR = 0x00000004;
inline constexpr ULONG BKS_BACKPAGESTL = 0x00000008;
inline constexpr ULONG BKS_MAJORTABRIGHT = 0x00000010;
inline constexpr ULONG BKS_MAJORTABLEFT = 0x00000020;
inline constexpr ULONG BKS_MAJORTABTOP = 0x00000040;
inline constexpr ULONG BKS_MAJORTABBOTTOM = 0x00000080;
inline constexpr ULONG BKS_SQUARETABS = 0x00000000;
inline constexpr ULONG BKS_ROUNDEDTABS = 0x00000100;
inline constexpr ULONG BKS_POLYGONTABS = 0x00000200;
inline constexpr ULONG BKS_SOLIDBIND = 0x00000000;
inline constexpr ULONG BKS_SPIRALBIND = 0x00000400;
inline constexpr ULONG BKS_TABBEDDIALOG = 0x00000800;

inline constexpr USHORT BKA_MINOR = 0x0080;
// Styles go into the low word of mp2 in BKM_INSERTPAGE and the page order into the high word. A
// major-tab page that follows the notebook's size, added at the end, is MPFROM2SHORT(0x0140,
// BKA_LAST), or 0x00020140.
inline constexpr USHORT BKA_AUTOPAGESIZE = 0x0100;
inline constexpr USHORT BKA_STATUSTEXTON = 0x0001;
inline constexpr USHORT BKA_SINGLE = 0x0002;
inline constexpr USHORT BKA_ALL = 0x0001;
inline constexpr USHORT BKA_MAJORTAB = 0x0001;

inline constexpr ULONG BKM_DELETEPAGE = 0x0354;
// Returns the id of the new page, which the later messages for that page need. The page is empty
// until BKM_SETPAGEWINDOWHWND gives it a window.
inline constexpr ULONG BKM_INSERTPAGE = 0x0355;
inline constexpr ULONG BKM_INVALIDATETABS = 0x0356;
inline constexpr ULONG BKM_TURNTOPAGE = 0x0357;
inline constexpr ULONG BKM_QUERYPAGECOUNT = 0x0358;
inline constexpr ULONG BKM_QUERYPAGEDATA = 0x035A;
inline constexpr ULONG BKM_QUERYTABBITMAP = 0x035C;
inline constexpr ULONG BKM_QUERYTABTEXT = 0x035D;
inline constexpr ULONG BKM_SETPAGEDATA = 0x035F;
inline constexpr ULONG BKM_SETPAGEWINDOWHWND = 0x0360;
inline constexpr ULONG BKM_SETSTATUSLINETEXT = 0x0361;
inline constexpr ULONG BKM_SETTABBITMAP = 0x0362;
inline constexpr ULONG BKM_SETTABTEXT = 0x0363;
// The same number as SLM_ADDDETENT of the slider. Control messages have a meaning only for the
// class that receives them, so this one must go to a notebook window.
inline constexpr ULONG BKM_QUERYSTATUSLINETEXT = 0x0369;

inline constexpr USHORT BKN_PAGESELECTED = 130;
inline constexpr USHORT BKN_NEWPAGESIZE = 131;
inline constexpr USHORT BKN_HELP = 132;
inline constexpr USHORT BKN_PAGEDELETED = 133;
inline constexpr USHORT BKN_PAGESELECTEDPENDING = 134;

struct PAGESELECTNOTIFY {
    HWND hwndBook;
    ULONG ulPageIdCur;
    ULONG ulPageIdNew;
};
typedef PAGESELECTNOTIFY* PPAGESELECTNOTIFY;

// ---- Menus ("#4") ---------------------------------------------------------------------

// Menu styles: an action bar (a frame's menu bar) lays its items out in a row.
inline constexpr ULONG MS_ACTIONBAR = 0x0001;
inline constexpr ULONG MS_TITLEBUTTON = 0x0002;
inline constexpr ULONG MS_VERTICALFLIP = 0x0004;

inline constexpr USHORT MIS_TEXT = 0x0001;
inline constexpr USHORT MIS_BITMAP = 0x0002;
inline constexpr USHORT MIS_SEPARATOR = 0x0004;
inline constexpr USHORT MIS_OWNERDRAW = 0x0008;
// Item styles (MIS_) go into afStyle and attributes (MIA_) into afAttribute. An item with this
// style also needs the menu window in hwndSubMenu.
inline constexpr USHORT MIS_SUBMENU = 0x0010;
inline constexpr USHORT MIS_SYSCOMMAND = 0x0040;
inline constexpr USHORT MIS_HELP = 0x0080;
inline constexpr USHORT MIS_STATIC = 0x0100;
inline constexpr USHORT MIS_BREAK = 0x0400;
inline constexpr USHORT MIA_NODISMISS = 0x0020;
inline constexpr USHORT MIA_FRAMED = 0x1000;
inline constexpr USHORT MIA_CHECKED = 0x2000;
inline constexpr USHORT MIA_DISABLED = 0x4000;
inline constexpr USHORT MIA_HILITED = 0x8000;
inline constexpr SHORT MIT_END = -1;
// Three names share -1, and the position markers below are -2 and -3. A reply has to be cast to
// SHORT before it is compared with any of them.
inline constexpr SHORT MIT_NONE = -1;
inline constexpr SHORT MIT_ERROR = -1;
inline constexpr SHORT MIT_FIRST = -2;
inline constexpr SHORT MIT_LAST = -3;

struct MENUITEM {
    SHORT iPosition;
    USHORT afStyle;
    USHORT afAttribute;
    USHORT id;
    HWND hwndSubMenu;
    ULONG hItem;
};
typedef MENUITEM* PMENUITEM;

inline constexpr ULONG MM_INSERTITEM = 0x0180;
inline constexpr ULONG MM_DELETEITEM = 0x0181;
inline constexpr ULONG MM_QUERYITEM = 0x0182;
inline constexpr ULONG MM_SETITEM = 0x0183;
inline constexpr ULONG MM_QUERYITEMCOUNT = 0x0184;
inline constexpr ULONG MM_STARTMENUMODE = 0x0185;
inline constexpr ULONG MM_ENDMENUMODE = 0x0186;
inline constexpr ULONG MM_REMOVEITEM = 0x0188;
inline constexpr ULONG MM_SELECTITEM = 0x0189;
inline constexpr ULONG MM_QUERYSELITEMID = 0x018A;
inline constexpr ULONG MM_QUERYITEMTEXT = 0x018B;
inline constexpr ULONG MM_QUERYITEMTEXTLENGTH = 0x018C;
inline constexpr ULONG MM_SETITEMTEXT = 0x018E;
inline constexpr ULONG MM_ITEMPOSITIONFROMID = 0x018F;
inline constexpr ULONG MM_ITEMIDFROMPOSITION = 0x0190;
inline constexpr ULONG MM_QUERYITEMATTR = 0x0191;
// Takes the item id and a submenu flag in mp1, and the mask and the new bits in mp2. Checking an
// item is MPFROM2SHORT(MIA_CHECKED, MIA_CHECKED), and clearing the mark is
// MPFROM2SHORT(MIA_CHECKED, 0).
inline constexpr ULONG MM_SETITEMATTR = 0x0192;
inline constexpr ULONG MM_ISITEMVALID = 0x0193;
inline constexpr ULONG MM_QUERYITEMRECT = 0x0194;

// WinPopupMenu options.
inline constexpr ULONG PU_POSITIONONITEM = 0x0001;
inline constexpr ULONG PU_HCONSTRAIN = 0x0002;
inline constexpr ULONG PU_VCONSTRAIN = 0x0004;
inline constexpr ULONG PU_NONE = 0x0000;
inline constexpr ULONG PU_MOUSEBUTTON1DOWN = 0x0008;
inline constexpr ULONG PU_SELECTITEM = 0x0020;
// The PU_MOUSEBUTTON1, 2 and 3 bits and PU_KEYBOARD list the ways in which the user may choose an
// item and can be combined, for example 0x0040 + 0x0200.
inline constexpr ULONG PU_MOUSEBUTTON1 = 0x0040;
inline constexpr ULONG PU_MOUSEBUTTON2 = 0x0080;
inline constexpr ULONG PU_MOUSEBUTTON3 = 0x0100;
inline constexpr ULONG PU_KEYBOARD = 0x0200;

// Shows a menu window at (x, y) of hwndParent; WM_COMMAND and WM_MENUEND go
// to hwndOwner.
BOOL WinPopupMenu(HWND hwndParent, HWND hwndOwner, HWND hwndMenu, LONG x, LONG y, LONG idItem, ULONG fs);

// ---- Clipboard ------------------------------------------------------------------------

// One process-wide clipboard holding text (CF_TEXT) that entry fields and
// multi-line entry fields cut, copy and paste through.
inline constexpr ULONG CF_TEXT = 1;
inline constexpr ULONG CFI_POINTER = 0x0400;
BOOL WinOpenClipbrd(HAB hab);
BOOL WinCloseClipbrd(HAB hab);
// Clears the old contents and belongs between WinOpenClipbrd and WinSetClipbrdData. Every
// successful open needs a close, or other users of the clipboard stay locked out.
BOOL WinEmptyClipbrd(HAB hab);
// ulData is the address of a zero-ended text (pointer-sized on this host); the
// clipboard keeps its own copy.
BOOL WinSetClipbrdData(HAB hab, uintptr_t ulData, ULONG fmt, ULONG rgfFmtInfo);
// The text's address while the clipboard is open, else 0.
uintptr_t WinQueryClipbrdData(HAB hab, ULONG fmt);

// ---- Tracking rectangles ----------------------------------------------------------------

inline constexpr ULONG TF_LEFT = 0x0001;
inline constexpr ULONG TF_TOP = 0x0002;
inline constexpr ULONG TF_RIGHT = 0x0004;
inline constexpr ULONG TF_BOTTOM = 0x0008;
// All four edges at once (1 + 2 + 4 + 8), because moving shifts every edge. A test with TF_LEFT
// alone is also true for a move, so compare the masked value with TF_MOVE first. Sizing by the
// lower right corner is 0x000C.
inline constexpr ULONG TF_MOVE = 0x000F;
inline constexpr ULONG TF_SETPOINTERPOS = 0x0010;
inline constexpr ULONG TF_GRID = 0x0020;
inline constexpr ULONG TF_STANDARD = 0x0040;
inline constexpr ULONG TF_ALLINBOUNDARY = 0x0080;
inline constexpr ULONG TF_PARTINBOUNDARY = 0x0100;

struct TRACKINFO {
    LONG cxBorder, cyBorder;
    // Step of the tracking in pels, used when TF_GRID is set; cxKeyboard and cyKeyboard give the
    // step of one arrow key.
    LONG cxGrid, cyGrid;
    LONG cxKeyboard, cyKeyboard;
    // Holds the starting rectangle on entry and the final one when WinTrackRect returns TRUE.
    RECTL rclTrack;     // in the coordinates of the window tracked over
    RECTL rclBoundary;
    POINTL ptlMinTrackSize;
    POINTL ptlMaxTrackSize;
    ULONG fs;
};
typedef TRACKINFO* PTRACKINFO;

// Lets the user move (TF_MOVE) or size a rectangle with the mouse (until
// button 1 goes up) or the keys (arrows, Enter, Escape). Runs its own
// message loop on the calling thread. FALSE when cancelled.
BOOL WinTrackRect(HWND hwnd, HPS hps, PTRACKINFO pti);

// ==== Painting and the system colours ========================================
// (kept apart from the core above: the screen's part of the window manager)

// System colours: where a colour is taken, these name the user's scheme.
inline constexpr LONG SYSCLR_SHADOWHILITEBGND = -50;
inline constexpr LONG SYSCLR_SHADOWHILITEFGND = -49;
inline constexpr LONG SYSCLR_SHADOWTEXT = -48;
inline constexpr LONG SYSCLR_ENTRYFIELD = -47;
inline constexpr LONG SYSCLR_MENUDISABLEDTEXT = -46;
inline constexpr LONG SYSCLR_MENUHILITE = -45;
inline constexpr LONG SYSCLR_MENUHILITEBGND = -44;
inline constexpr LONG SYSCLR_PAGEBACKGROUND = -43;
inline constexpr LONG SYSCLR_FIELDBACKGROUND = -42;
inline constexpr LONG SYSCLR_BUTTONLIGHT = -41;
inline constexpr LONG SYSCLR_BUTTONMIDDLE = -40;
inline constexpr LONG SYSCLR_BUTTONDARK = -39;
inline constexpr LONG SYSCLR_BUTTONDEFAULT = -38;
inline constexpr LONG SYSCLR_TITLEBOTTOM = -37;
inline constexpr LONG SYSCLR_SHADOW = -36;
inline constexpr LONG SYSCLR_ICONTEXT = -35;
inline constexpr LONG SYSCLR_DIALOGBACKGROUND = -34;
inline constexpr LONG SYSCLR_HILITEFOREGROUND = -33;
inline constexpr LONG SYSCLR_HILITEBACKGROUND = -32;
inline constexpr LONG SYSCLR_INACTIVETITLETEXTBGND = -31;
inline constexpr LONG SYSCLR_ACTIVETITLETEXTBGND = -30;
inline constexpr LONG SYSCLR_INACTIVETITLETEXT = -29;
inline constexpr LONG SYSCLR_ACTIVETITLETEXT = -28;
inline constexpr LONG SYSCLR_OUTPUTTEXT = -27;
inline constexpr LONG SYSCLR_WINDOWSTATICTEXT = -26;
inline constexpr LONG SYSCLR_SCROLLBAR = -25;
inline constexpr LONG SYSCLR_BACKGROUND = -24;
inline constexpr LONG SYSCLR_ACTIVETITLE = -23;
inline constexpr LONG SYSCLR_INACTIVETITLE = -22;
inline constexpr LONG SYSCLR_MENU = -21;
inline constexpr LONG SYSCLR_WINDOW = -20;
inline constexpr LONG SYSCLR_WINDOWFRAME = -19;
inline constexpr LONG SYSCLR_MENUTEXT = -18;
inline constexpr LONG SYSCLR_WINDOWTEXT = -17;
inline constexpr LONG SYSCLR_TITLETEXT = -16;
inline constexpr LONG SYSCLR_ACTIVEBORDER = -15;
inline constexpr LONG SYSCLR_INACTIVEBORDER = -14;
inline constexpr LONG SYSCLR_APPWORKSPACE = -13;
inline constexpr LONG SYSCLR_HELPBACKGROUND = -12;
inline constexpr LONG SYSCLR_HELPTEXT = -11;
inline constexpr LONG SYSCLR_HELPHILITE = -10;
// Number of colours from -50 to -10 inclusive, 50 - 10 + 1 = 41. Adding 50 turns a colour into a
// table index from 0 to 40, which works because the list has no gaps.
inline constexpr LONG SYSCLR_CSYSCOLORS = 41;

// Title bar colours as presentation parameters.
inline constexpr ULONG PP_ACTIVECOLOR = 17;
inline constexpr ULONG PP_ACTIVECOLORINDEX = 18;
inline constexpr ULONG PP_INACTIVECOLOR = 19;
inline constexpr ULONG PP_INACTIVECOLORINDEX = 20;
inline constexpr ULONG PP_ACTIVETEXTFGNDCOLOR = 21;
inline constexpr ULONG PP_ACTIVETEXTFGNDCOLORINDEX = 22;
inline constexpr ULONG PP_INACTIVETEXTFGNDCOLOR = 25;
inline constexpr ULONG PP_INACTIVETEXTFGNDCOLORINDEX = 26;
// Menu colours.
inline constexpr ULONG PP_MENUFOREGROUNDCOLOR = 31;
inline constexpr ULONG PP_MENUFOREGROUNDCOLORINDEX = 32;
inline constexpr ULONG PP_MENUBACKGROUNDCOLOR = 33;
inline constexpr ULONG PP_MENUBACKGROUNDCOLORINDEX = 34;
inline constexpr ULONG PP_MENUHILITEFGNDCOLOR = 35;
inline constexpr ULONG PP_MENUHILITEFGNDCOLORINDEX = 36;
inline constexpr ULONG PP_MENUHILITEBGNDCOLOR = 37;
inline constexpr ULONG PP_MENUHILITEBGNDCOLORINDEX = 38;

// RGB of a system colour (0 options); -1 (RGB_ERROR-like) for an unknown index.
LONG WinQuerySysColor(HWND hwndDesktop, LONG clr, LONG lReserved);
// Sets cClr system colours from pairs (index, RGB) in aClr; windows repaint.
BOOL WinSetSysColors(HWND hwndDesktop, ULONG flOptions, ULONG flFormat, LONG clrFirst, ULONG cClr, const LONG* pClr);

// Paints now whatever of the window (and its children) is invalid.
BOOL WinUpdateWindow(HWND hwnd);

// WinDrawBorder: a frame of cx by cy pels inside the rectangle.
inline constexpr ULONG DB_PATCOPY = 0x0000;
inline constexpr ULONG DB_PATINVERT = 0x0001;
inline constexpr ULONG DB_DESTINVERT = 0x0002;
inline constexpr ULONG DB_AREAMIXMODE = 0x0003;
// Mask for the drawing mode, which is a number and not a set of flags: DB_AREAMIXMODE (3) contains
// the bits of the two modes before it.
inline constexpr ULONG DB_ROP = 0x0007;
inline constexpr ULONG DB_INTERIOR = 0x0008;
inline constexpr ULONG DB_AREAATTRS = 0x0010;
inline constexpr ULONG DB_STANDARD = 0x0100;
inline constexpr ULONG DB_DLGBORDER = 0x0200;
inline constexpr ULONG DB_RAISED = 0x0400;
inline constexpr ULONG DB_DEPRESSED = 0x0800;
BOOL WinDrawBorder(HPS hps, const RECTL* prcl, LONG cx, LONG cy, LONG clrFore, LONG clrBack, ULONG flCmd);

// WinDrawBitmap: a bitmap at a point or stretched into a rectangle.
inline constexpr ULONG DBM_NORMAL = 0x0000;
inline constexpr ULONG DBM_INVERT = 0x0001;
inline constexpr ULONG DBM_HALFTONE = 0x0002;
// With this flag pptlDst is read as the address of a RECTL, so it must point to two points and not
// one. The caller casts the rectangle's address to fit the parameter type.
inline constexpr ULONG DBM_STRETCH = 0x0004;
inline constexpr ULONG DBM_IMAGEATTRS = 0x0008;
BOOL WinDrawBitmap(HPS hpsDst, HBITMAP hbm, const RECTL* pwrcSrc, const POINTL* pptlDst, LONG clrFore, LONG clrBack,
                   ULONG fl);

// The standard file dialog: a modal dialog with the drives, the directories
// and the files of the current directory (by the filter in szFullFile) and
// a file name field. lReturn is DID_OK or DID_CANCEL; on DID_OK szFullFile
// holds the full OS/2 path chosen.
inline constexpr ULONG DID_OK = 1;
inline constexpr ULONG DID_CANCEL = 2;
inline constexpr ULONG FDS_CENTER = 0x00000001;
inline constexpr ULONG FDS_CUSTOM = 0x00000002;
inline constexpr ULONG FDS_FILTERUNION = 0x00000004;
inline constexpr ULONG FDS_HELPBUTTON = 0x00000008;
inline constexpr ULONG FDS_APPLYBUTTON = 0x00000010;
inline constexpr ULONG FDS_PRELOAD_VOLINFO = 0x00000020;
inline constexpr ULONG FDS_MODELESS = 0x00000040;
inline constexpr ULONG FDS_INCLUDE_EAS = 0x00000080;
// Choose either this or FDS_SAVEAS_DIALOG; they select the kind of dialog and do not combine.
inline constexpr ULONG FDS_OPEN_DIALOG = 0x00000100;
inline constexpr ULONG FDS_SAVEAS_DIALOG = 0x00000200;
inline constexpr ULONG FDS_MULTIPLESEL = 0x00000400;
inline constexpr ULONG FDS_ENABLEFILELB = 0x00000800;
inline constexpr LONG FDS_SUCCESSFUL = 0;
inline constexpr LONG FDS_ERR_DEALLOCATE_MEMORY = 1;
inline constexpr LONG FDS_ERR_INVALID_PATHFILE = 14;
inline constexpr LONG FDS_ERR_NO_MEMORY = 19;
inline constexpr LONG FDS_ERR_PATH_TOO_LONG = 24;
// Control ids inside the dialog.
inline constexpr USHORT DID_FILE_DIALOG = 256;
// Each label has an odd id and the control it describes the next even one: 257 labels the entry
// field 258, and 265 labels the list 266.
inline constexpr USHORT DID_FILENAME_TXT = 257;
inline constexpr USHORT DID_FILENAME_ED = 258;
inline constexpr USHORT DID_DRIVE_TXT = 259;
inline constexpr USHORT DID_DRIVE_CB = 260;
inline constexpr USHORT DID_FILTER_TXT = 261;
inline constexpr USHORT DID_FILTER_CB = 262;
inline constexpr USHORT DID_DIRECTORY_TXT = 263;
inline constexpr USHORT DID_DIRECTORY_LB = 264;
inline constexpr USHORT DID_FILES_TXT = 265;
inline constexpr USHORT DID_FILES_LB = 266;
typedef PSZ* PAPSZ;
// Parameters and results of the file dialog in one record. Clearing it to zero before setting
// cbSize, fl and the wanted fields leaves the optional pointers null.
struct FILEDLG {
    ULONG cbSize;
    ULONG fl;
    ULONG ulUser;
    LONG lReturn;
    LONG lSRC;
    PSZ pszTitle;
    PSZ pszOKButton;
    PFNWP pfnDlgProc;
    PSZ pszIType;
    PAPSZ papszITypeList;
    PSZ pszIDrive;
    PAPSZ papszIDriveList;
    HMODULE hMod;
    // Input and output share this buffer. It goes in with a starting path or filter and comes back
    // overwritten, so a caller that shows the dialog again has to set the filter anew.
    CHAR szFullFile[CCHMAXPATH];
    // Used together with ulFQFCount when FDS_MULTIPLESEL allows several files; a single choice is
    // read from szFullFile.
    PAPSZ papszFQFilename;
    ULONG ulFQFCount;
    USHORT usDlgId;
    SHORT x;
    SHORT y;
    SHORT sEAType;
};
typedef FILEDLG* PFILEDLG;
// Returns a non-null handle once the dialog has run (modal), 0 when it could
// not be shown (lSRC says why).
HWND WinFileDlg(HWND hwndParent, HWND hwndOwner, PFILEDLG pfild);
// What the dialog does with a message; a dialog procedure of the caller's
// (pfnDlgProc) passes what it leaves alone here. QWL_USER of the dialog
// holds the FILEDLG.
MRESULT WinDefFileDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
