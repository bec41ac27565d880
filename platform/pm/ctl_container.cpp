// The container "#37": records (the app's RECORDCORE plus extra bytes) in
// item order, as a flat list or a tree with parents that expand and
// collapse; detail columns with a split bar; emphasis; CN_* notifications.
// Workspace coordinates: the first row's top is y = 0 and rows go down into
// negative y; the viewport is the window's part of that.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <map>

#include "ctlint.h"
#include "paint.h"

namespace pm {

namespace {

struct Node {
    PRECORDCORE parent = nullptr;
    std::vector<PRECORDCORE> kids;
};

struct CnrData : CtlData {
    CNRINFO info{};
    bool mini = false;
    std::vector<PRECORDCORE> top;
    std::map<PRECORDCORE, Node> nodes;     // inserted records
    std::vector<PRECORDCORE> loose;        // allocated, not yet inserted
    std::vector<PFIELDINFO> fields;        // inserted columns, in order
    std::vector<PFIELDINFO> loose_fields;  // allocated, not yet inserted
    LONG scroll = 0;                       // pixels the viewport is below the top
    ~CnrData() override {
        for (auto& [r, n] : nodes) std::free(r);
        for (auto r : loose) std::free(r);
        for (auto f : fields) std::free(f);
        for (auto f : loose_fields) std::free(f);
    }
};

CnrData* data(HWND hwnd) { return ctl_data<CnrData>(hwnd); }

bool tree(CnrData* d) { return d->info.flWindowAttr & CV_TREE; }
bool detail(CnrData* d) { return (d->info.flWindowAttr & CV_DETAIL) && !tree(d); }

LONG row_height(CnrData* d) { return std::max<LONG>(d->info.slBitmapOrIcon.cy, 16) + d->info.cyLineSpacing + 2; }
LONG header_height(CnrData* d) { return detail(d) && (d->info.flWindowAttr & CA_DETAILSVIEWTITLES) ? 20 : 0; }

std::vector<PRECORDCORE>& siblings(CnrData* d, PRECORDCORE parent) {
    return parent ? d->nodes[parent].kids : d->top;
}

// Records as the user sees them: depth first through expanded parents.
void visible(CnrData* d, const std::vector<PRECORDCORE>& list, int depth, std::vector<std::pair<PRECORDCORE, int>>& out) {
    for (PRECORDCORE r : list) {
        out.push_back({r, depth});
        if (tree(d) && (r->flRecordAttr & CRA_EXPANDED)) visible(d, d->nodes[r].kids, depth + 1, out);
    }
}

std::vector<std::pair<PRECORDCORE, int>> rows(CnrData* d) {
    std::vector<std::pair<PRECORDCORE, int>> v;
    visible(d, d->top, 0, v);
    return v;
}

// Every inserted record in item order, children after their parent.
void all(CnrData* d, const std::vector<PRECORDCORE>& list, std::vector<PRECORDCORE>& out) {
    for (PRECORDCORE r : list) {
        out.push_back(r);
        all(d, d->nodes[r].kids, out);
    }
}

LONG view_height(HWND hwnd, CnrData* d) { return std::max<LONG>(ctl_cy(hwnd) - header_height(d), 0); }

void clamp_scroll(HWND hwnd, CnrData* d) {
    LONG content = (LONG)rows(d).size() * row_height(d);
    d->scroll = std::clamp<LONG>(d->scroll, 0, std::max<LONG>(content - view_height(hwnd, d), 0));
}

PRECORDCORE record_at(HWND hwnd, CnrData* d, LONG y, int* depth = nullptr) {
    LONG from_top = ctl_cy(hwnd) - header_height(d) - 1 - y + d->scroll;
    if (from_top < 0) return nullptr;
    auto v = rows(d);
    size_t i = (size_t)(from_top / row_height(d));
    if (i >= v.size()) return nullptr;
    if (depth) *depth = v[i].second;
    return v[i].first;
}

const char* record_text(CnrData* d, PRECORDCORE r) {
    if (d->mini || tree(d) || (d->info.flWindowAttr & CV_ICON)) return r->pszIcon;
    if (d->info.flWindowAttr & CV_NAME) return r->pszName;
    return r->pszText ? r->pszText : r->pszIcon;
}

// Changes emphasis and tells the owner what changed.
void emphasize(HWND hwnd, CnrData* d, PRECORDCORE r, bool on, ULONG attrs) {
    std::vector<std::pair<PRECORDCORE, ULONG>> changes;
    bool single = !(ctl_style(hwnd) & (CCS_MULTIPLESEL | CCS_EXTENDSEL));
    if (on && (attrs & (CRA_SELECTED | CRA_CURSORED))) {
        std::vector<PRECORDCORE> everyone;
        all(d, d->top, everyone);
        // One cursored record always; one selected one in single selection.
        ULONG exclusive = (attrs & CRA_CURSORED) | (single ? (attrs & CRA_SELECTED) : 0);
        for (PRECORDCORE o : everyone)
            if (o != r && (o->flRecordAttr & exclusive)) {
                changes.push_back({o, o->flRecordAttr & exclusive});
                o->flRecordAttr &= ~exclusive;
            }
    }
    ULONG before = r->flRecordAttr;
    r->flRecordAttr = on ? (before | attrs) : (before & ~attrs);
    if (ULONG diff = before ^ r->flRecordAttr) changes.push_back({r, diff});
    ctl_invalidate(hwnd);
    for (auto& [rec, mask] : changes) {
        NOTIFYRECORDEMPHASIS n{hwnd, rec, mask};
        ctl_notify(hwnd, CN_EMPHASIS, MPFROMP(&n));
    }
}

PRECORDCORE cursored(CnrData* d) {
    std::vector<PRECORDCORE> everyone;
    all(d, d->top, everyone);
    for (PRECORDCORE r : everyone)
        if (r->flRecordAttr & CRA_CURSORED) return r;
    return nullptr;
}

void remove_tree(CnrData* d, PRECORDCORE r, bool free_it) {
    Node n = d->nodes[r];
    for (PRECORDCORE k : n.kids) remove_tree(d, k, free_it);
    std::erase(siblings(d, n.parent), r);
    d->nodes.erase(r);
    r->flRecordAttr &= ~(CRA_SELECTED | CRA_CURSORED | CRA_INUSE | CRA_SOURCE);
    if (free_it)
        std::free(r);
    else
        d->loose.push_back(r);
}

bool set_expanded(HWND hwnd, CnrData* d, PRECORDCORE r, bool expand) {
    if (!d->nodes.count(r)) return false;
    bool was = r->flRecordAttr & CRA_EXPANDED;
    if (expand) {
        r->flRecordAttr = (r->flRecordAttr | CRA_EXPANDED) & ~CRA_COLLAPSED;
    } else {
        r->flRecordAttr = (r->flRecordAttr | CRA_COLLAPSED) & ~CRA_EXPANDED;
    }
    clamp_scroll(hwnd, d);
    ctl_invalidate(hwnd);
    if (was != expand) ctl_notify(hwnd, expand ? CN_EXPANDTREE : CN_COLLAPSETREE, MPFROMP(r));
    return true;
}

void enter(HWND hwnd, PRECORDCORE r, ULONG key) {
    NOTIFYRECORDENTER n{hwnd, key, r};
    ctl_notify(hwnd, CN_ENTER, MPFROMP(&n));
}

void show_record(HWND hwnd, CnrData* d, PRECORDCORE r) {
    auto v = rows(d);
    for (size_t i = 0; i < v.size(); i++) {
        if (v[i].first != r) continue;
        LONG top = (LONG)i * row_height(d), vh = view_height(hwnd, d);
        if (top < d->scroll) d->scroll = top;
        if (top + row_height(d) > d->scroll + vh) d->scroll = top + row_height(d) - vh;
        clamp_scroll(hwnd, d);
    }
}

// A text's width in the container's font.
LONG text_width(HWND hwnd, const char* t) { return t && *t ? paint::caret_positions(hwnd, t).back() : 0; }

// The text a view shows of a record, which a search looks at.
const char* view_text(PRECORDCORE r, ULONG view) {
    if (view & (CV_TREE | CV_ICON)) return r->pszIcon;
    if (view & CV_NAME) return r->pszName;
    if (view & CV_TEXT) return r->pszText;
    return r->pszText ? r->pszText : r->pszIcon;  // details
}

bool text_matches(const char* t, const std::string& want, bool prefix, bool case_sensitive) {
    if (!t) return false;
    std::string hay = t, needle = want;
    if (!case_sensitive) {
        for (auto* x : {&hay, &needle})
            for (char& c : *x) c = (char)std::tolower((unsigned char)c);
    }
    return prefix ? hay.compare(0, needle.size(), needle) == 0 : hay.find(needle) != std::string::npos;
}

void sort_records(CnrData* d, std::vector<PRECORDCORE>& list, PFNRECCOMPARE cmp, PVOID storage) {
    std::stable_sort(list.begin(), list.end(), [&](PRECORDCORE a, PRECORDCORE b) { return cmp(a, b, storage) < 0; });
    for (PRECORDCORE r : list) sort_records(d, d->nodes[r].kids, cmp, storage);
}

MRESULT alloc_records(CnrData* d, ULONG extra, ULONG count) {
    if (!count) return 0;
    size_t base = d->mini ? sizeof(MINIRECORDCORE) : sizeof(RECORDCORE);
    PRECORDCORE first = nullptr, prev = nullptr;
    for (ULONG i = 0; i < count; i++) {
        auto* r = (PRECORDCORE)std::calloc(1, std::max(base + extra, sizeof(RECORDCORE)));
        if (!r) break;
        r->cb = (ULONG)base;
        d->loose.push_back(r);
        if (prev) prev->preccNextRecord = r;
        else first = r;
        prev = r;
    }
    return MRFROMP(first);
}

MRESULT insert_records(HWND hwnd, CnrData* d, PRECORDCORE r, PRECORDINSERT ri) {
    if (!r || !ri || !ri->cRecordsInsert) return 0;
    if (ri->pRecordParent && !d->nodes.count(ri->pRecordParent)) return 0;
    auto& sib = siblings(d, ri->pRecordParent);
    size_t at;
    if (ri->pRecordOrder == (PRECORDCORE)(uintptr_t)CMA_FIRST)
        at = 0;
    else if (ri->pRecordOrder == (PRECORDCORE)(uintptr_t)CMA_END || !ri->pRecordOrder)
        at = sib.size();
    else {
        auto it = std::find(sib.begin(), sib.end(), ri->pRecordOrder);
        if (it == sib.end()) return 0;
        at = (it - sib.begin()) + 1;
    }
    for (ULONG i = 0; i < ri->cRecordsInsert && r; i++, r = r->preccNextRecord) {
        if (d->nodes.count(r)) return 0;  // already in
        std::erase(d->loose, r);
        d->nodes[r].parent = ri->pRecordParent;
        auto& s = siblings(d, ri->pRecordParent);
        s.insert(s.begin() + std::min(at, s.size()), r);
        at++;
        if (ri->pRecordParent && !(ri->pRecordParent->flRecordAttr & CRA_EXPANDED))
            ri->pRecordParent->flRecordAttr |= CRA_COLLAPSED;
    }
    // A container with a sort function keeps its records in that order.
    if (d->info.pSortRecord) {
        auto& s = siblings(d, ri->pRecordParent);
        auto cmp = (PFNRECCOMPARE)d->info.pSortRecord;
        std::stable_sort(s.begin(), s.end(), [&](PRECORDCORE a, PRECORDCORE b) { return cmp(a, b, nullptr) < 0; });
    }
    if (ri->fInvalidateRecord) ctl_invalidate(hwnd);
    return MRFROMLONG(d->nodes.size());
}

}  // namespace

MRESULT container_proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_CREATE) {
        auto* d = ctl_attach<CnrData>(hwnd);
        auto* cs = (PCREATESTRUCT)PVOIDFROMMP(mp2);
        if (d) {
            d->info.cb = sizeof(CNRINFO);
            d->info.flWindowAttr = CV_ICON;
            d->info.slBitmapOrIcon = SIZEL{32, 32};
            d->info.cxTreeIndent = 16;
            d->info.cxTreeLine = 1;
            d->mini = cs && (cs->flStyle & CCS_MINIRECORDCORE);
        }
        return 0;
    }
    CnrData* d = data(hwnd);
    if (!d) return WinDefWindowProc(hwnd, msg, mp1, mp2);
    switch (msg) {
    case CM_ALLOCRECORD: return alloc_records(d, LONGFROMMP(mp1), SHORT1FROMMP(mp2));
    case CM_FREERECORD: {
        auto** arr = (PRECORDCORE*)PVOIDFROMMP(mp1);
        ULONG n = SHORT1FROMMP(mp2);
        for (ULONG i = 0; arr && i < n; i++) {
            if (d->nodes.count(arr[i])) return MRFROMLONG(FALSE);  // still inserted
            if (std::erase(d->loose, arr[i])) std::free(arr[i]);
        }
        return MRFROMLONG(TRUE);
    }
    case CM_INSERTRECORD: {
        MRESULT r = insert_records(hwnd, d, (PRECORDCORE)PVOIDFROMMP(mp1), (PRECORDINSERT)PVOIDFROMMP(mp2));
        clamp_scroll(hwnd, d);
        return r;
    }
    case CM_REMOVERECORD: {
        auto** arr = (PRECORDCORE*)PVOIDFROMMP(mp1);
        ULONG n = SHORT1FROMMP(mp2), flags = SHORT2FROMMP(mp2);
        std::vector<PRECORDCORE> which;
        if (n == 0) which = d->top;
        else if (!arr) return MRFROMLONG(-1);
        else which.assign(arr, arr + n);
        for (PRECORDCORE r : which)
            if (!d->nodes.count(r)) return MRFROMLONG(-1);
        for (PRECORDCORE r : which)
            if (d->nodes.count(r)) remove_tree(d, r, flags & CMA_FREE);
        clamp_scroll(hwnd, d);
        if (flags & CMA_INVALIDATE) ctl_invalidate(hwnd);
        return MRFROMLONG(d->nodes.size());
    }
    case CM_QUERYRECORD: {
        auto* ref = (PRECORDCORE)PVOIDFROMMP(mp1);
        USHORT cmd = SHORT1FROMMP(mp2);
        if (cmd == CMA_FIRST) return MRFROMP(d->top.empty() ? nullptr : d->top.front());
        if (cmd == CMA_LAST) return MRFROMP(d->top.empty() ? nullptr : d->top.back());
        if (!ref || !d->nodes.count(ref)) return 0;
        Node& nd = d->nodes[ref];
        if (cmd == CMA_NEXT || cmd == CMA_PREV) {
            auto& sib = siblings(d, nd.parent);
            auto it = std::find(sib.begin(), sib.end(), ref);
            if (cmd == CMA_NEXT) return MRFROMP(it + 1 < sib.end() ? *(it + 1) : nullptr);
            return MRFROMP(it > sib.begin() ? *(it - 1) : nullptr);
        }
        if (cmd == CMA_PARENT) return MRFROMP(nd.parent);
        if (cmd == CMA_FIRSTCHILD) return MRFROMP(nd.kids.empty() ? nullptr : nd.kids.front());
        if (cmd == CMA_LASTCHILD) return MRFROMP(nd.kids.empty() ? nullptr : nd.kids.back());
        return 0;
    }
    case CM_QUERYRECORDEMPHASIS: {
        auto* after = (PRECORDCORE)PVOIDFROMMP(mp1);
        ULONG attrs = SHORT1FROMMP(mp2);
        std::vector<PRECORDCORE> everyone;
        all(d, d->top, everyone);
        auto it = everyone.begin();
        if (after && after != (PRECORDCORE)(uintptr_t)CMA_FIRST) {
            it = std::find(everyone.begin(), everyone.end(), after);
            if (it == everyone.end()) return MRFROMLONG(-1);
            ++it;
        }
        for (; it != everyone.end(); ++it)
            if (((*it)->flRecordAttr & attrs) == attrs) return MRFROMP(*it);
        return 0;
    }
    case CM_SETRECORDEMPHASIS: {
        auto* r = (PRECORDCORE)PVOIDFROMMP(mp1);
        if (!r || !d->nodes.count(r)) return MRFROMLONG(FALSE);
        emphasize(hwnd, d, r, SHORT1FROMMP(mp2), SHORT2FROMMP(mp2));
        return MRFROMLONG(TRUE);
    }
    case CM_QUERYCNRINFO: {
        auto* out = (PCNRINFO)PVOIDFROMMP(mp1);
        ULONG n = std::min<ULONG>(SHORT1FROMMP(mp2), sizeof(CNRINFO));
        d->info.cRecords = (ULONG)d->nodes.size();
        d->info.cFields = (ULONG)d->fields.size();
        if (!out) return 0;
        std::memcpy(out, &d->info, n);
        return MRFROMLONG(n);
    }
    case CM_SETCNRINFO: {
        auto* in = (PCNRINFO)PVOIDFROMMP(mp1);
        ULONG m = LONGFROMMP(mp2);
        if (!in) return MRFROMLONG(FALSE);
        CNRINFO& i = d->info;
        if (m & CMA_PSORTRECORD) i.pSortRecord = in->pSortRecord;
        if (m & CMA_PFIELDINFOOBJECT) i.pFieldInfoObject = in->pFieldInfoObject;
        if (m & CMA_FLWINDOWATTR) i.flWindowAttr = in->flWindowAttr;
        if (m & CMA_LINESPACING) i.cyLineSpacing = in->cyLineSpacing;
        if (m & CMA_PFIELDINFOLAST) i.pFieldInfoLast = in->pFieldInfoLast;
        if (m & CMA_CNRTITLE) i.pszCnrTitle = in->pszCnrTitle;
        if (m & CMA_PTLORIGIN) i.ptlOrigin = in->ptlOrigin;
        if (m & CMA_SLBITMAPORICON) i.slBitmapOrIcon = in->slBitmapOrIcon;
        if (m & CMA_XVERTSPLITBAR) i.xVertSplitbar = in->xVertSplitbar;
        if (m & CMA_SLTREEBITMAPORICON) i.slTreeBitmapOrIcon = in->slTreeBitmapOrIcon;
        if (m & CMA_DELTA) i.cDelta = in->cDelta;
        if (m & CMA_CXTREEINDENT) i.cxTreeIndent = in->cxTreeIndent;
        if (m & CMA_CXTREELINE) i.cxTreeLine = in->cxTreeLine;
        clamp_scroll(hwnd, d);
        ctl_invalidate(hwnd);
        return MRFROMLONG(TRUE);
    }
    case CM_ALLOCDETAILFIELDINFO: {
        ULONG n = SHORT1FROMMP(mp1);
        PFIELDINFO first = nullptr, prev = nullptr;
        for (ULONG k = 0; k < n; k++) {
            auto* f = (PFIELDINFO)std::calloc(1, sizeof(FIELDINFO));
            if (!f) break;
            f->cb = sizeof(FIELDINFO);
            d->loose_fields.push_back(f);
            if (prev) prev->pNextFieldInfo = f;
            else first = f;
            prev = f;
        }
        return MRFROMP(first);
    }
    case CM_INSERTDETAILFIELDINFO: {
        auto* f = (PFIELDINFO)PVOIDFROMMP(mp1);
        auto* fi = (PFIELDINFOINSERT)PVOIDFROMMP(mp2);
        if (!f || !fi) return 0;
        size_t at;
        if (fi->pFieldInfoOrder == (PFIELDINFO)(uintptr_t)CMA_FIRST) at = 0;
        else if (fi->pFieldInfoOrder == (PFIELDINFO)(uintptr_t)CMA_END || !fi->pFieldInfoOrder) at = d->fields.size();
        else {
            auto it = std::find(d->fields.begin(), d->fields.end(), fi->pFieldInfoOrder);
            if (it == d->fields.end()) return 0;
            at = (it - d->fields.begin()) + 1;
        }
        for (ULONG k = 0; k < fi->cFieldInfoInsert && f; k++, f = f->pNextFieldInfo) {
            if (std::find(d->fields.begin(), d->fields.end(), f) != d->fields.end()) return 0;
            std::erase(d->loose_fields, f);
            d->fields.insert(d->fields.begin() + at++, f);
        }
        if (fi->fInvalidateFieldInfo) ctl_invalidate(hwnd);
        return MRFROMLONG(d->fields.size());
    }
    case CM_QUERYDETAILFIELDINFO: {
        auto* ref = (PFIELDINFO)PVOIDFROMMP(mp1);
        USHORT cmd = SHORT1FROMMP(mp2);
        if (d->fields.empty()) return 0;
        if (cmd == CMA_FIRST) return MRFROMP(d->fields.front());
        if (cmd == CMA_LAST) return MRFROMP(d->fields.back());
        auto it = std::find(d->fields.begin(), d->fields.end(), ref);
        if (it == d->fields.end()) return 0;
        if (cmd == CMA_NEXT) return MRFROMP(it + 1 < d->fields.end() ? *(it + 1) : nullptr);
        if (cmd == CMA_PREV) return MRFROMP(it > d->fields.begin() ? *(it - 1) : nullptr);
        return 0;
    }
    case CM_REMOVEDETAILFIELDINFO: {
        auto** arr = (PFIELDINFO*)PVOIDFROMMP(mp1);
        ULONG n = SHORT1FROMMP(mp2), flags = SHORT2FROMMP(mp2);
        std::vector<PFIELDINFO> which = n == 0 ? d->fields : std::vector<PFIELDINFO>();
        if (n && !arr) return MRFROMLONG(-1);
        if (n) which.assign(arr, arr + n);
        for (PFIELDINFO f : which)
            if (std::find(d->fields.begin(), d->fields.end(), f) == d->fields.end()) return MRFROMLONG(-1);
        for (PFIELDINFO f : which) {
            std::erase(d->fields, f);
            if (d->info.pFieldInfoLast == f) d->info.pFieldInfoLast = nullptr;
            if (flags & CMA_FREE) std::free(f);
            else d->loose_fields.push_back(f);
        }
        if (flags & CMA_INVALIDATE) ctl_invalidate(hwnd);
        return MRFROMLONG(d->fields.size());
    }
    case CM_FREEDETAILFIELDINFO: {
        auto** arr = (PFIELDINFO*)PVOIDFROMMP(mp1);
        ULONG n = SHORT1FROMMP(mp2);
        for (ULONG k = 0; arr && k < n; k++)
            if (std::erase(d->loose_fields, arr[k])) std::free(arr[k]);
        return MRFROMLONG(TRUE);
    }
    case CM_INVALIDATERECORD:
    case CM_INVALIDATEDETAILFIELDINFO:
    case CM_ERASERECORD:
    case CM_ARRANGE: ctl_invalidate(hwnd); return MRFROMLONG(TRUE);
    case CM_QUERYVIEWPORTRECT: {
        auto* rc = (PRECTL)PVOIDFROMMP(mp1);
        if (!rc) return MRFROMLONG(FALSE);
        LONG vh = view_height(hwnd, d);
        if (SHORT1FROMMP(mp2) == CMA_WINDOW)
            *rc = RECTL{0, 0, ctl_cx(hwnd), vh};
        else
            *rc = RECTL{0, -d->scroll - vh, ctl_cx(hwnd), -d->scroll};
        return MRFROMLONG(TRUE);
    }
    case CM_QUERYRECORDRECT: {
        auto* rc = (PRECTL)PVOIDFROMMP(mp1);
        auto* q = (PQUERYRECORDRECT)PVOIDFROMMP(mp2);
        if (!rc || !q || !d->nodes.count(q->pRecord)) return MRFROMLONG(FALSE);
        auto v = rows(d);
        for (size_t i = 0; i < v.size(); i++) {
            if (v[i].first != q->pRecord) continue;
            LONG top = -(LONG)i * row_height(d);
            LONG left = tree(d) ? v[i].second * d->info.cxTreeIndent + 16 : 0;
            LONG width = text_width(hwnd, record_text(d, q->pRecord));
            if (q->fsExtent & CMA_ICON) width = d->info.slBitmapOrIcon.cx;
            *rc = RECTL{left, top - row_height(d), left + width, top};
            return MRFROMLONG(TRUE);
        }
        return MRFROMLONG(FALSE);  // inside a collapsed parent
    }
    case CM_SCROLLWINDOW:
        if (SHORT1FROMMP(mp1) == CMA_VERTICAL) {
            d->scroll += (LONG)LONGFROMMP(mp2);
            clamp_scroll(hwnd, d);
            ctl_invalidate(hwnd);
        }
        return MRFROMLONG(TRUE);
    case CM_EXPANDTREE:
    case CM_COLLAPSETREE:
        return MRFROMLONG(set_expanded(hwnd, d, (PRECORDCORE)PVOIDFROMMP(mp1), msg == CM_EXPANDTREE));
    case CM_SORTRECORD: {
        auto cmp = (PFNRECCOMPARE)PVOIDFROMMP(mp1);
        if (!cmp) return MRFROMLONG(FALSE);
        sort_records(d, d->top, cmp, PVOIDFROMMP(mp2));
        ctl_invalidate(hwnd);
        return MRFROMLONG(TRUE);
    }
    case CM_SEARCHSTRING: {
        // From the record after mp2 (CMA_FIRST: the first) to the last, in
        // item order, children after their parent.
        auto* ss = (PSEARCHSTRING)PVOIDFROMMP(mp1);
        auto after = (PRECORDCORE)PVOIDFROMMP(mp2);
        if (!ss || !ss->pszSearch) return MRFROMLONG(-1);
        std::vector<PRECORDCORE> everyone;
        all(d, d->top, everyone);
        size_t from = 0;
        if (after != (PRECORDCORE)(uintptr_t)CMA_FIRST) {
            auto it = std::find(everyone.begin(), everyone.end(), after);
            if (it == everyone.end()) return MRFROMLONG(-1);
            from = size_t(it - everyone.begin()) + 1;
        }
        for (size_t i = from; i < everyone.size(); i++)
            if (text_matches(view_text(everyone[i], ss->usView), ss->pszSearch, ss->fsPrefix, ss->fsCaseSensitive))
                return MRFROMP(everyone[i]);
        return 0;
    }
    case WM_SIZE: clamp_scroll(hwnd, d); return 0;
    case WM_BUTTON1DOWN:
    case WM_BUTTON1DBLCLK: {
        if (!WinIsWindowEnabled(hwnd)) return MRFROMLONG(TRUE);
        WinSetFocus(HWND_DESKTOP, hwnd);
        if ((d = data(hwnd)) == nullptr) return MRFROMLONG(TRUE);
        int depth = 0;
        PRECORDCORE r = record_at(hwnd, d, (SHORT)SHORT2FROMMP(mp1), &depth);
        if (!r) return MRFROMLONG(TRUE);
        LONG x = (SHORT)SHORT1FROMMP(mp1);
        bool parent = !d->nodes[r].kids.empty();
        if (msg == WM_BUTTON1DOWN && tree(d) && parent && x < (depth + 1) * d->info.cxTreeIndent) {
            set_expanded(hwnd, d, r, !(r->flRecordAttr & CRA_EXPANDED));
            return MRFROMLONG(TRUE);
        }
        emphasize(hwnd, d, r, true, CRA_SELECTED | CRA_CURSORED);
        if (msg == WM_BUTTON1DBLCLK) {
            if ((d = data(hwnd)) != nullptr && d->nodes.count(r) && tree(d) && parent)
                set_expanded(hwnd, d, r, !(r->flRecordAttr & CRA_EXPANDED));
            enter(hwnd, r, FALSE);
        }
        return MRFROMLONG(TRUE);
    }
    case WM_BUTTON2UP: WinSendMsg(hwnd, WM_CONTEXTMENU, mp1, MPFROM2SHORT(FALSE, 0)); return MRFROMLONG(TRUE);
    case WM_CONTEXTMENU: {
        PRECORDCORE r = SHORT1FROMMP(mp2) ? cursored(d) : record_at(hwnd, d, (SHORT)SHORT2FROMMP(mp1));
        ctl_notify(hwnd, CN_CONTEXTMENU, MPFROMP(r));
        return MRFROMLONG(TRUE);
    }
    case WM_CHAR: {
        Key k = key_of(mp1, mp2);
        if (k.up()) break;
        PRECORDCORE cur = cursored(d);
        if (k.enter()) {
            if (cur) enter(hwnd, cur, TRUE);
            return MRFROMLONG(TRUE);
        }
        if (k.virt(VK_F10) && k.shift()) {
            WinSendMsg(hwnd, WM_CONTEXTMENU, 0, MPFROM2SHORT(TRUE, 0));
            return MRFROMLONG(TRUE);
        }
        auto v = rows(d);
        if (v.empty()) break;
        LONG i = -1;
        for (size_t k2 = 0; k2 < v.size(); k2++)
            if (v[k2].first == cur) i = (LONG)k2;
        LONG to = i;
        bool expand_key = k.virt(VK_RIGHT) || k.is_char('+'), collapse_key = k.virt(VK_LEFT) || k.is_char('-');
        if (tree(d) && cur && (expand_key || collapse_key)) {
            set_expanded(hwnd, d, cur, expand_key);
            return MRFROMLONG(TRUE);
        }
        if (k.virt(VK_DOWN)) to = i + 1;
        else if (k.virt(VK_UP)) to = i < 0 ? 0 : i - 1;
        else if (k.virt(VK_HOME)) to = 0;
        else if (k.virt(VK_END)) to = (LONG)v.size() - 1;
        else if (k.virt(VK_SPACE) && cur) {
            emphasize(hwnd, d, cur, true, CRA_SELECTED);
            return MRFROMLONG(TRUE);
        } else if (k.printable()) {
            // A letter goes to the next shown record whose text begins with it.
            std::string c(1, (char)k.ch);
            LONG n = (LONG)v.size();
            to = i;
            for (LONG step = 1; step <= n; step++) {
                LONG j = ((i < 0 ? -1 : i) + step + n) % n;
                if (text_matches(record_text(d, v[size_t(j)].first), c, true, false)) {
                    to = j;
                    break;
                }
            }
            if (to < 0) return MRFROMLONG(TRUE);
        } else
            break;
        to = std::clamp<LONG>(to, 0, (LONG)v.size() - 1);
        if (to != i) {
            show_record(hwnd, d, v[to].first);
            emphasize(hwnd, d, v[to].first, true, CRA_SELECTED | CRA_CURSORED);
        }
        return MRFROMLONG(TRUE);
    }
    case WM_SETFOCUS:
        ctl_invalidate(hwnd);
        ctl_notify(hwnd, LONGFROMMP(mp2) ? CN_SETFOCUS : CN_KILLFOCUS, MPFROMHWND(hwnd));
        return 0;
    default: break;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

namespace {
void view_rows(CnrData* d, const std::vector<PRECORDCORE>& list, int depth, std::vector<CnrRowView>& out) {
    for (size_t i = 0; i < list.size(); ++i) {
        PRECORDCORE r = list[i];
        const Node& n = d->nodes[r];
        out.push_back({r, depth, !n.kids.empty(), i + 1 == list.size()});
        if (tree(d) && (r->flRecordAttr & CRA_EXPANDED)) view_rows(d, n.kids, depth + 1, out);
    }
}
}  // namespace

bool container_view(HWND hwnd, CnrView& v) {
    CnrData* d = data(hwnd);
    if (!d) return false;
    v.info = d->info;
    v.mini = d->mini;
    v.rows.clear();
    view_rows(d, d->top, 0, v.rows);
    v.fields = d->fields;
    v.scroll = d->scroll;
    v.row_height = row_height(d);
    v.header_height = header_height(d);
    return true;
}

}  // namespace pm
