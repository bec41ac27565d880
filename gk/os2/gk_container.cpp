// Containers in detail view (columns, rows of records), the file-system
// view of the directory chooser, and trees.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "gk_internal.h"

namespace {

// The row record where the last query stopped (one for all containers).
PRECORDCORE pCore = nullptr;

// Bytes a column takes in a row record: text columns hold a pointer, which
// is pointer-sized on this host; the other data types are 4 bytes.
size_t column_size(ULONG flags) {
    if (flags & CFA_STRING) return sizeof(char*);
    if (flags & (CFA_BITMAPORICON | CFA_DATE | CFA_TIME | CFA_ULONG)) return 4;
    // A column with no known data type takes no room: store copies nothing for it, and the next
    // column starts at the same offset.
    return 0;
}

// Returns the zero-terminated array that gk_container_setup attached, or null when the window has
// no record or was not set up yet.
ULONG* column_flags(HWND handle) {
    auto* blah = (_window_data*)gk_record(handle);
    return blah ? (ULONG*)blah->data : nullptr;
}

// Must add up exactly as gk_container_setup does for offStruct, or the container would read other
// bytes than store writes. With 8-byte pointers, a number column followed by a text column puts
// column 2 at 4 + 8 = 12 bytes past the RECORDCORE.
size_t column_offset(const ULONG* flags, int column) {
    size_t offset = sizeof(RECORDCORE);
    for (int z = 0; z < column && flags[z]; z++) offset += column_size(flags[z]);
    return offset;
}

// The count stops at the first zero flag, so a column whose flags are zero would hide those after
// it.
int column_count(const ULONG* flags) {
    int n = 0;
    while (flags[n]) n++;
    return n;
}

// Each failed try sleeps for more than a millisecond, so giving up takes at least 5000 seconds,
// about 83 minutes.
constexpr long kRetries = 5000000;

// The platform answers 0 while a container is busy: ask again, keeping the
// caller's messages flowing.
template <class F>
MRESULT retry(F f, MRESULT busy) {
    // The sleep dispatches messages, so handlers can run and change the container between two
    // tries. When the tries run out the busy value itself is returned, and callers treat it as
    // failure.
    for (long k = 0; k < kRetries; k++) {
        MRESULT r = f();
        if (r != busy) return r;
        gk_main_sleep(1);
    }
    return busy;
}

// Sets ok to false if the container did not answer, since a count of 0 is also what an empty
// container gives.
LONG record_count(HWND handle, bool* ok) {
    CNRINFO cnr{};
    MRESULT r = retry([&] { return WinSendMsg(handle, CM_QUERYCNRINFO, MPFROMP(&cnr), MPFROMSHORT(sizeof(CNRINFO))); }, 0);
    *ok = r != 0;
    return (LONG)cnr.cRecords;
}

// The allocation's record for a row counted over the whole container.
PRECORDCORE row_record(HWND handle, _gkalloc* blah, int row) {
    bool ok;
    LONG current = record_count(handle, &ok);
    // Rows below the current count belong to records already inserted, not to this allocation.
    // With 10 records present, row 12 is reached by 2 steps from the first allocated record.
    if (!ok || row < current) return nullptr;
    PRECORDCORE temp = blah->first;
    for (int z = 0; z < row - current && temp; z++) temp = temp->preccNextRecord;
    return temp;
}

// Passing null starts at the first record and passing a record gives the one after it, so a loop
// can feed each result back in until null.
PRECORDCORE query(HWND handle, PRECORDCORE after) {
    if (!after) return (PRECORDCORE)PVOIDFROMMR(WinSendMsg(handle, CM_QUERYRECORD, 0, MPFROM2SHORT(CMA_FIRST, CMA_ITEMORDER)));
    return (PRECORDCORE)PVOIDFROMMR(WinSendMsg(handle, CM_QUERYRECORD, MPFROMP(after), MPFROM2SHORT(CMA_NEXT, CMA_ITEMORDER)));
}

void store(PRECORDCORE rec, const ULONG* flags, int column, void* data) {
    size_t size = column_size(flags[column]);
    // Copied as bytes because a text pointer that follows a 4-byte column need not be aligned. For
    // text, data is the address of the pointer, so the string itself is not copied and must
    // outlive the record.
    if (size && data) std::memcpy((char*)rec + column_offset(flags, column), data, size);
}

}  // namespace

int gk_container_setup(HWND handle, unsigned long* flags, char** titles, int count, int separator) {
    auto* blah = (_window_data*)gk_record(handle);
    // The extra element stays zero from calloc and ends the array for the functions that walk it.
    auto* tempflags = (ULONG*)std::calloc((size_t)count + 1, sizeof(ULONG));
    if (!tempflags) return 0;
    for (int z = 0; z < count; z++) tempflags[z] = (ULONG)flags[z];
    if (!blah) {
        std::free(tempflags);
        return 0;
    }
    // A repeated setup replaces the former array; on the first one this frees null.
    std::free(blah->data);
    blah->data = tempflags;
    // Here flags holds the number of columns left of the split; gk_container_optimize does nothing
    // when it is zero.
    blah->flags = (ULONG)separator;

    // Takes off the first column until none is left, so a new setup does not add to the old
    // columns.
    while (auto* old = (PFIELDINFO)PVOIDFROMMR(WinSendMsg(handle, CM_QUERYDETAILFIELDINFO, 0, MPFROMSHORT(CMA_FIRST)))) {
        PFIELDINFO one[] = {old};
        WinSendMsg(handle, CM_REMOVEDETAILFIELDINFO, MPFROMP(one), MPFROM2SHORT(1, CMA_FREE));
    }
    auto* details = (PFIELDINFO)PVOIDFROMMR(WinSendMsg(handle, CM_ALLOCDETAILFIELDINFO, MPFROMLONG(count), 0));
    if (!details) return 0;
    PFIELDINFO first = details, left = nullptr;
    size_t offset = sizeof(RECORDCORE);
    for (int z = 0; z < count && details; z++, details = details->pNextFieldInfo) {
        details->cb = sizeof(FIELDINFO);
        details->flData = tempflags[z];
        details->flTitle = CFA_FITITLEREADONLY;
        details->pTitleData = titles[z];
        // The running offset tells the container where in each record this column's data lies.
        details->offStruct = (ULONG)offset;
        offset += column_size(tempflags[z]);
        // The split follows the column with index separator - 1: a separator of 2 keeps columns 0
        // and 1 on the left.
        if (z == separator - 1) left = details;
    }
    // CMA_FIRST travels in the pointer field as a position code, not an address; the chain of
    // count columns goes in with one message.
    FIELDINFOINSERT detin{sizeof(FIELDINFOINSERT), (PFIELDINFO)(uintptr_t)CMA_FIRST, FALSE, (ULONG)count};
    WinSendMsg(handle, CM_INSERTDETAILFIELDINFO, MPFROMP(first), MPFROMP(&detin));
    // A split needs columns on both sides, so a separator of zero or one that covers every column
    // leaves the view whole.
    if (count > separator && separator > 0) {
        CNRINFO cnri{};
        cnri.cb = sizeof(CNRINFO);
        cnri.pFieldInfoLast = left;
        cnri.xVertSplitbar = 150;
        WinSendMsg(handle, CM_SETCNRINFO, MPFROMP(&cnri), MPFROMLONG(CMA_PFIELDINFOLAST | CMA_XVERTSPLITBAR));
    }
    return 1;
}

int gk_filesystem_setup(HWND handle, unsigned long* flags, char** titles, int count) {
    // Two columns, icon and file name, go before the caller's, so the caller's column n becomes n
    // + 2. The vectors may be local because the setup copies the flags and the title pointers out
    // of them.
    std::vector<unsigned long> newflags((size_t)count + 2);
    std::vector<char*> newtitles((size_t)count + 2);
    // Static because the column descriptions keep pointers to these titles after the function
    // returns.
    static char icon[] = "Icon", filename[] = "Filename";
    newflags[0] = CFA_BITMAPORICON | CFA_CENTER | CFA_HORZSEPARATOR | CFA_SEPARATOR;
    newtitles[0] = icon;
    newflags[1] = CFA_STRING | CFA_LEFT | CFA_HORZSEPARATOR;
    newtitles[1] = filename;
    for (int z = 0; z < count; z++) {
        newflags[z + 2] = flags[z];
        newtitles[z + 2] = titles[z];
    }
    // Icon and name stay left of the split; with no further columns there is nothing for the right
    // side, so no split is asked for.
    gk_container_setup(handle, newflags.data(), newtitles.data(), count + 2, count ? 2 : 0);
    return 1;
}

// Starts the filling sequence: gk_container_setup must have run, the set functions then fill the
// returned block's records, and gk_container_insert hands them over and frees the block.
void* gk_container_alloc(HWND handle, int rowcount) {
    ULONG* flags = column_flags(handle);
    if (!flags || rowcount <= 0) return nullptr;
    // The column data lies behind the RECORDCORE, so its total size is requested as extra bytes
    // for each record.
    size_t extra = 0;
    for (int z = 0; flags[z]; z++) extra += column_size(flags[z]);
    auto* first = (PRECORDCORE)PVOIDFROMMR(retry(
        [&] { return WinSendMsg(handle, CM_ALLOCRECORD, MPFROMLONG(extra), MPFROMSHORT(rowcount)); }, 0));
    if (!first) return nullptr;
    for (PRECORDCORE temp = first; temp; temp = temp->preccNextRecord) temp->cb = (ULONG)(sizeof(RECORDCORE) + extra);
    auto* blah = (_gkalloc*)std::calloc(1, sizeof(_gkalloc));
    if (!blah) return nullptr;
    *blah = _gkalloc{(ULONG)rowcount, first, handle};
    return blah;
}

void gk_container_set_item(HWND handle, void* pointer, int column, int row, void* data) {
    ULONG* flags = column_flags(handle);
    auto* blah = (_gkalloc*)pointer;
    if (!flags || !blah || column < 0 || column >= column_count(flags)) return;
    // Rows are numbered over the whole container, as row_record counts them; a row outside this
    // allocation is ignored.
    if (PRECORDCORE temp = row_record(handle, blah, row)) store(temp, flags, column, data);
}

void gk_filesystem_set_item(HWND handle, void* pointer, int column, int row, void* data) {
    // Skips the icon and file name columns that gk_filesystem_setup put in front.
    gk_container_set_item(handle, pointer, column + 2, row, data);
}

void gk_filesystem_set_file(HWND handle, void* pointer, int row, const char* filename, HPOINTER icon) {
    // Addresses of the parameters are passed because store copies the column's bytes from there.
    // The name's pointer is what ends up in the record, so the text must stay valid.
    gk_container_set_item(handle, pointer, 0, row, &icon);
    gk_container_set_item(handle, pointer, 1, row, &filename);
}

void gk_container_set_row_title(void* pointer, int row, const char* title) {
    auto* blah = (_gkalloc*)pointer;
    if (!blah) return;
    // Keeps the caller's pointer in all three title fields. That pointer is also the row's key:
    // the functions that look up a row by title compare addresses, not characters.
    if (PRECORDCORE temp = row_record(blah->handle, blah, row)) temp->pszIcon = temp->pszName = temp->pszText = (PSZ)title;
}

// Appends the allocated chain at the end in one step. The block is freed afterwards even if the
// insertion failed, so the pointer must not be used again.
void gk_container_insert(HWND handle, void* pointer, int rowcount) {
    auto* blah = (_gkalloc*)pointer;
    if (!blah) return;
    RECORDINSERT recin{sizeof(RECORDINSERT), (PRECORDCORE)(uintptr_t)CMA_END, nullptr, TRUE, CMA_TOP, (ULONG)rowcount};
    retry([&] { return WinSendMsg(handle, CM_INSERTRECORD, MPFROMP(blah->first), MPFROMP(&recin)); }, 0);
    std::free(blah);
}

// Unlike the set functions, this works on inserted records: row counts from 0 at the first record.
// Returns 0 if the row or column does not exist.
int gk_container_change_item(HWND handle, int column, int row, void* data) {
    ULONG* flags = column_flags(handle);
    if (!flags || column < 0 || column >= column_count(flags)) return 0;
    PRECORDCORE pCore2 = query(handle, nullptr);
    for (int count = 0; pCore2 && count < row; count++) pCore2 = query(handle, pCore2);
    if (!pCore2) return 0;
    store(pCore2, flags, column, data);
    PRECORDCORE one[] = {pCore2};
    // The container does not notice the changed bytes by itself, so the record is invalidated to
    // be drawn and placed anew.
    return LONGFROMMR(WinSendMsg(handle, CM_INVALIDATERECORD, MPFROMP(one), MPFROM2SHORT(1, CMA_TEXTCHANGED | CMA_REPOSITION)));
}

void gk_container_set_column_width(HWND, int, int) {}

int gk_container_clear(HWND handle, int redraw) {
    ULONG how = redraw ? CMA_FREE | CMA_INVALIDATE : CMA_FREE;
    // A count of 0 removes every record. The answer is the number of records left, so here -1, not
    // 0, stands for failure.
    MRESULT r = retry([&] { return WinSendMsg(handle, CM_REMOVERECORD, 0, MPFROM2SHORT(0, how)); }, MRFROMLONG(-1));
    // Turns that answer into a success value: 0 left gives 1, and -1 gives 0.
    return (int)LONGFROMMR(r) + 1;
}

void gk_container_delete(HWND handle, int rowcount) {
    std::vector<PRECORDCORE> prc;
    // The records are collected first, because the walk needs each one alive to find the next. If
    // there are fewer than rowcount, those present are taken.
    for (PRECORDCORE last = query(handle, nullptr); last && (int)prc.size() < rowcount; last = query(handle, last))
        prc.push_back(last);
    // Needed because a count of 0 in the message below would mean all records.
    if (prc.empty()) return;
    retry([&] { return WinSendMsg(handle, CM_REMOVERECORD, MPFROMP(prc.data()), MPFROM2SHORT(prc.size(), CMA_FREE | CMA_INVALIDATE)); },
          MRFROMLONG(-1));
}

// Finds the row by the address given to gk_container_set_row_title; an equal string at another
// address does not match.
int gk_container_delete_row(HWND handle, const char* title) {
    for (PRECORDCORE r = query(handle, nullptr); r; r = query(handle, r))
        if (r->pszIcon == title) {
            PRECORDCORE one[] = {r};
            return (int)LONGFROMMR(WinSendMsg(handle, CM_REMOVERECORD, MPFROMP(one), MPFROM2SHORT(1, CMA_FREE | CMA_INVALIDATE)));
        }
    return 0;
}

// Sets the shared position that gk_container_query_next goes on from, so one walk must end before
// another begins. Zero flags accept each record; otherwise one matching attribute bit is enough.
char* gk_container_query_start(HWND handle, unsigned long flags) {
    pCore = query(handle, nullptr);
    while (pCore && flags && !(pCore->flRecordAttr & flags)) pCore = query(handle, pCore);
    return pCore ? pCore->pszIcon : nullptr;
}

char* gk_container_query_next(HWND handle, unsigned long flags) {
    if (!pCore) return nullptr;
    // Steps before it tests, so the record returned last time is not returned again.
    do pCore = query(handle, pCore);
    while (pCore && flags && !(pCore->flRecordAttr & flags));
    return pCore ? pCore->pszIcon : nullptr;
}

void gk_container_cursor(HWND handle, const char* text) {
    // The search moves the shared position, so it breaks off a running query: a later
    // gk_container_query_next goes on from the record found here.
    for (pCore = query(handle, nullptr); pCore; pCore = query(handle, pCore)) {
        if (pCore->pszIcon != text) continue;
        WinSendMsg(handle, CM_SETRECORDEMPHASIS, MPFROMP(pCore), MPFROM2SHORT(TRUE, CRA_CURSORED));
        RECTL viewport, item;
        WinSendMsg(handle, CM_QUERYVIEWPORTRECT, MPFROMP(&viewport), MPFROM2SHORT(CMA_WORKSPACE, FALSE));
        QUERYRECORDRECT qrr{sizeof(QUERYRECORDRECT), pCore, 0, CMA_TEXT};
        WinSendMsg(handle, CM_QUERYRECORDRECT, MPFROMP(&item), MPFROMP(&qrr));
        // Brings the top of the item to the middle of the view. For a view from 0 to 400 and an
        // item top at 100, this gives 400 - 100 - 200 = 100, which lifts the item to 200.
        LONG scrollby = viewport.yTop - item.yTop - (viewport.yTop - viewport.yBottom) / 2;
        WinSendMsg(handle, CM_SCROLLWINDOW, MPFROMSHORT(CMA_VERTICAL), MPFROMLONG(scrollby));
        return;
    }
}

int gk_container_set_view(HWND handle, unsigned long flags, int iconwidth, int iconheight) {
    CNRINFO cnrinfo{};
    cnrinfo.cb = sizeof cnrinfo;
    cnrinfo.flWindowAttr = (ULONG)flags;
    cnrinfo.slBitmapOrIcon = SIZEL{iconwidth, iconheight};
    // The mask limits the change to the view style and icon size; the other, zeroed fields are not
    // applied.
    return LONGFROMMR(WinSendMsg(handle, CM_SETCNRINFO, MPFROMP(&cnrinfo), MPFROMLONG(CMA_FLWINDOWATTR | CMA_SLBITMAPORICON)));
}

// Direction 2 goes to the top and 3 to the bottom, by a distance chosen far larger than the
// contents so that the scroll stops at the end. Other directions do nothing.
void gk_container_scroll(HWND handle, int direction, long) {
    if (direction == 2) WinSendMsg(handle, CM_SCROLLWINDOW, MPFROMSHORT(CMA_VERTICAL), MPFROMLONG(-10000000));
    if (direction == 3) WinSendMsg(handle, CM_SCROLLWINDOW, MPFROMSHORT(CMA_VERTICAL), MPFROMLONG(10000000));
}

void gk_container_optimize(HWND handle) {
    auto* blah = (_window_data*)gk_record(handle);
    // Zero columns before the split means there is no splitbar to move.
    if (blah && !blah->flags) return;
    LONG max = 0;
    for (PRECORDCORE r = query(handle, nullptr); r; r = query(handle, r)) {
        RECTL rect;
        QUERYRECORDRECT qrr{sizeof(QUERYRECORDRECT), r, FALSE, CMA_TEXT};
        if (LONGFROMMR(WinSendMsg(handle, CM_QUERYRECORDRECT, MPFROMP(&rect), MPFROMP(&qrr))))
            max = std::max(max, rect.xRight - rect.xLeft);
    }
    // Without a measured record, as in an empty container, the splitbar stays where it is.
    if (max) {
        CNRINFO cnri{};
        cnri.cb = sizeof cnri;
        cnri.xVertSplitbar = max;
        WinSendMsg(handle, CM_SETCNRINFO, MPFROMP(&cnri), MPFROMLONG(CMA_XVERTSPLITBAR));
    }
}

// ---- Trees ------------------------------------------------------------------------

void* gk_tree_insert_after(HWND handle, void* item, const char* title, HPOINTER icon, void* parent, void* itemdata) {
    // Tree records start with the short MINIRECORDCORE, so the room asked for beyond it covers the
    // remaining fields of _CNRITEM.
    ULONG extra = sizeof(_CNRITEM) > sizeof(MINIRECORDCORE) ? sizeof(_CNRITEM) - sizeof(MINIRECORDCORE) : 8;
    auto* rec = (PRECORDCORE)PVOIDFROMMR(WinSendMsg(handle, CM_ALLOCRECORD, MPFROMLONG(extra), MPFROMSHORT(1)));
    if (!rec) return nullptr;
    auto* ci = (_CNRITEM*)rec;
    ci->rc.cb = sizeof(MINIRECORDCORE);
    // The item owns this copy; gk_tree_set and free_titles free it. A null title becomes an empty
    // one, so pszIcon can be freed and read alike.
    ci->rc.pszIcon = strdup(title ? title : "");
    ci->rc.hptrIcon = icon;
    ci->hptrIcon = icon;
    ci->user = itemdata;
    // A null item places the record first among the parent's children, and a null parent puts it
    // at the top level.
    RECORDINSERT ri{sizeof(RECORDINSERT), item ? (PRECORDCORE)item : (PRECORDCORE)(uintptr_t)CMA_FIRST,
                    (PRECORDCORE)parent, TRUE, CMA_TOP, 1};
    if (!LONGFROMMR(WinSendMsg(handle, CM_INSERTRECORD, MPFROMP(rec), MPFROMP(&ri)))) {
        // The title is freed first because the record holds the only pointer to it.
        std::free(ci->rc.pszIcon);
        PRECORDCORE one[] = {rec};
        WinSendMsg(handle, CM_FREERECORD, MPFROMP(one), MPFROMSHORT(1));
        return nullptr;
    }
    return rec;
}

void* gk_tree_insert(HWND handle, const char* title, HPOINTER icon, void* parent, void* itemdata) {
    // CMA_END takes the place of the preceding item, which makes the new record the last child of
    // its parent.
    return gk_tree_insert_after(handle, (void*)(uintptr_t)CMA_END, title, icon, parent, itemdata);
}

void gk_tree_set(HWND handle, void* item, const char* title, HPOINTER icon) {
    auto* ci = (_CNRITEM*)item;
    if (!ci) return;
    // The old text is freed before the new one is copied, so title must not point to the item's
    // present text.
    std::free(ci->rc.pszIcon);
    ci->rc.pszIcon = strdup(title ? title : "");
    ci->rc.hptrIcon = icon;
    ci->hptrIcon = icon;
    PRECORDCORE one[] = {(PRECORDCORE)item};
    WinSendMsg(handle, CM_INVALIDATERECORD, MPFROMP(one), MPFROM2SHORT(1, CMA_TEXTCHANGED));
}

void gk_tree_set_data(HWND, void* item, void* itemdata) {
    // Only the pointer is replaced; data set earlier is not freed and stays with the caller.
    if (item) ((_CNRITEM*)item)->user = itemdata;
}

namespace {
// Titles of a record and its children are the toolkit's copies.
void free_titles(HWND handle, PRECORDCORE r) {
    // Goes through the children depth first. Only titles are freed here, so k is still a live
    // record when its next sibling is asked for.
    for (auto* k = (PRECORDCORE)PVOIDFROMMR(WinSendMsg(handle, CM_QUERYRECORD, MPFROMP(r), MPFROM2SHORT(CMA_FIRSTCHILD, CMA_ITEMORDER))); k;
         k = (PRECORDCORE)PVOIDFROMMR(WinSendMsg(handle, CM_QUERYRECORD, MPFROMP(k), MPFROM2SHORT(CMA_NEXT, CMA_ITEMORDER))))
        free_titles(handle, k);
    std::free(r->pszIcon);
    // Cleared so that a second pass over the record frees null.
    r->pszIcon = nullptr;
}
}  // namespace

void gk_tree_delete(HWND handle, void* item) {
    if (!item) return;
    auto* r = (PRECORDCORE)item;
    // Titles go first: once the removal has freed the records, their pointers can no longer be
    // reached.
    free_titles(handle, r);
    // The remembered item must not point to a record that is about to be freed.
    if (lastitem == r) lastitem = nullptr;
    PRECORDCORE one[] = {r};
    WinSendMsg(handle, CM_REMOVERECORD, MPFROMP(one), MPFROM2SHORT(1, CMA_FREE | CMA_INVALIDATE));
}

void gk_tree_clear(HWND handle) {
    // The loop takes the top-level records, and free_titles reaches everything below them.
    for (PRECORDCORE r = query(handle, nullptr); r; r = query(handle, r)) free_titles(handle, r);
    if (lasthcnr == handle) lastitem = nullptr;
    WinSendMsg(handle, CM_REMOVERECORD, 0, MPFROM2SHORT(0, CMA_FREE | CMA_INVALIDATE));
}

void gk_tree_expand(HWND handle, void* item) { WinSendMsg(handle, CM_EXPANDTREE, MPFROMP(item), 0); }
void gk_tree_collapse(HWND handle, void* item) { WinSendMsg(handle, CM_COLLAPSETREE, MPFROMP(item), 0); }

void gk_tree_item_select(HWND handle, void* item) {
    // Takes the emphasis off each selected record before the new one gets it. The query ends with
    // null, or with -1 on an error.
    for (auto* pCore2 = (PRECORDCORE)PVOIDFROMMR(WinSendMsg(handle, CM_QUERYRECORDEMPHASIS, MPFROMLONG(CMA_FIRST), MPFROMSHORT(CRA_SELECTED)));
         pCore2 && pCore2 != (PRECORDCORE)(intptr_t)-1;
         pCore2 = (PRECORDCORE)PVOIDFROMMR(WinSendMsg(handle, CM_QUERYRECORDEMPHASIS, MPFROMP(pCore2), MPFROMSHORT(CRA_SELECTED)))) {
        WinSendMsg(handle, CM_SETRECORDEMPHASIS, MPFROMP(pCore2), MPFROM2SHORT(FALSE, CRA_SELECTED | CRA_CURSORED));
    }
    WinSendMsg(handle, CM_SETRECORDEMPHASIS, MPFROMP(item), MPFROM2SHORT(TRUE, CRA_SELECTED | CRA_CURSORED));
    lastitem = nullptr;
    lasthcnr = 0;
}

void _release_container(HWND handle) {
    auto* blah = (_window_data*)gk_record(handle);
    if (!blah) return;
    // Windows without this mark hold titles made by the tree functions. Titles of marked ones are
    // the caller's own pointers and must not be freed.
    if (!gk_window_get_data(handle, "_gk_container")) {
        for (PRECORDCORE r = query(handle, nullptr); r; r = query(handle, r)) free_titles(handle, r);
        if (lasthcnr == handle) lasthcnr = 0, lastitem = nullptr;
    }
    std::free(blah->data);
    // column_flags then returns null, so later item calls on this window stop early.
    blah->data = nullptr;
}
