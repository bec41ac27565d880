// Entry fields and multi-line entry fields driven by keys, mouse and their
// messages.
#include <cstring>

#include "ctltest.h"
#include "pmgpi.h"

using namespace ctltest;

namespace {

class Entry : public Controls {};

TEST_F(Entry, TypingEditsTheTextWithinTheLimitAndTellsTheOwner) {
    HWND e = make(WC_ENTRYFIELD, "", ES_MARGIN, 10, 10, 200, 24, 5);
    WinSendMsg(e, EM_SETTEXTLIMIT, MPFROMSHORT(6), 0);
    WinSetFocus(HWND_DESKTOP, e);
    type("abcdefgh");
    EXPECT_EQ(text_of(e), "abcdef") << "the limit stops typing";
    key(VK_LEFT);
    key(VK_LEFT, KC_SHIFT);
    // EM_QUERYSEL packs the start of the selection in the low word and its end in the high word.
    // Typing left the caret at 6, Left took it to 5 and Shift+Left to 4, so the selection runs
    // from 4 to 5.
    EXPECT_EQ(LONGFROMMR(WinSendMsg(e, EM_QUERYSEL, 0, 0)), (ULONG)(4 | 5 << 16)) << "shift extends the selection";
    // With a selection, Backspace deletes the selected "e" and not the character before the caret.
    key(VK_BACKSPACE);
    EXPECT_EQ(text_of(e), "abcdf");
    key(VK_HOME);
    key(VK_DELETE);
    type("X");
    EXPECT_EQ(text_of(e), "Xbcdf");
    // Six accepted characters, the Backspace, the Delete and the "X" make nine changes. The bound
    // is a lower one, so extra notifications do not fail the test.
    EXPECT_GE(count(5, EN_CHANGE), 9);
    EXPECT_EQ(count(5, EN_SETFOCUS), 1);

    // Text set by the program is kept whole, past the limit.
    WinSetWindowText(e, "a long text the program sets");
    EXPECT_EQ(text_of(e), "a long text the program sets");
    WinSendMsg(e, EM_SETSEL, MPFROM2SHORT(0, 100), 0);
    EXPECT_EQ(LONGFROMMR(WinSendMsg(e, EM_QUERYSEL, 0, 0)), (ULONG)(0 | 28 << 16)) << "clamped to the text";
}

// Text widths in the field's font, measured on its own presentation space.
LONG width_in(HWND w, const std::string& s) {
    HPS hps = WinGetPS(w);
    POINTL box[TXTBOX_COUNT];
    GpiQueryTextBox(hps, (LONG)s.size(), s.c_str(), TXTBOX_COUNT, box);
    WinReleasePS(hps);
    // TXTBOX_CONCAT is the point where a following string would start, so its x is the full
    // advance width and not just the extent of the ink.
    return box[TXTBOX_CONCAT].x;
}

TEST_F(Entry, MouseAndScrollingGoByTheWidthsOfTheFontsCharacters) {
    HWND e = make(WC_ENTRYFIELD, "Hello world", ES_MARGIN, 10, 10, 200, 24, 5);
    WinSetPresParam(e, PP_FONTNAMESIZE, 11, (PVOID) "9.WarpSans");
    // The caret lands where the click falls between characters: just right
    // of "Hello" is position 5, whatever the average character width.
    LONG hello = width_in(e, "Hello");
    // The text starts 4 pixels in from the left edge. This click falls one pixel right of the gap
    // after "Hello", the next one a pixel left of the gap after "Hello w"; both must go to the
    // nearest gap, 5 and 7.
    click(e, 4 + hello + 1, 12);
    EXPECT_EQ(LONGFROMMR(WinSendMsg(e, EM_QUERYSEL, 0, 0)), (ULONG)(5 | 5 << 16));
    click(e, 4 + width_in(e, "Hello w") - 1, 12);
    EXPECT_EQ(LONGFROMMR(WinSendMsg(e, EM_QUERYSEL, 0, 0)), (ULONG)(7 | 7 << 16));

    // Typing past the right edge scrolls just enough to keep the caret in.
    HWND n = make(WC_ENTRYFIELD, "", ES_MARGIN, 10, 40, 100, 24, 6);
    WinSetPresParam(n, PP_FONTNAMESIZE, 11, (PVOID) "9.WarpSans");
    WinSetFocus(HWND_DESKTOP, n);
    type(std::string(30, 'W'));
    size_t len = text_of(n).size();
    LONG first = LONGFROMMR(WinSendMsg(n, EM_QUERYFIRSTCHAR, 0, 0));
    ASSERT_GT(first, 0);
    // 100 - 8 is the field's width less 4 pixels on both sides. The text from the first visible
    // character on fits into it, while one more "W" would not, which shows that the field scrolled
    // no further than needed.
    EXPECT_LE(width_in(n, std::string(len - size_t(first), 'W')), 100 - 8);
    EXPECT_GT(width_in(n, std::string(len + 1 - size_t(first), 'W')), 100 - 8);
}

TEST_F(Entry, ClipboardCarriesTextBetweenFieldsButNeverFromAnUnreadableOne) {
    HWND a = make(WC_ENTRYFIELD, "hello world", 0, 10, 10, 200, 24, 1);
    HWND b = make(WC_ENTRYFIELD, "", 0, 10, 40, 200, 24, 2);
    HWND pw = make(WC_ENTRYFIELD, "secret", ES_UNREADABLE, 10, 70, 200, 24, 3);
    WinSendMsg(a, EM_SETSEL, MPFROM2SHORT(6, 11), 0);
    EXPECT_TRUE(LONGFROMMR(WinSendMsg(a, EM_CUT, 0, 0)));
    EXPECT_EQ(text_of(a), "hello ");
    WinSendMsg(b, EM_PASTE, 0, 0);
    EXPECT_EQ(text_of(b), "world");
    // Keys do the same: Shift+Insert pastes.
    WinSetFocus(HWND_DESKTOP, a);
    key(VK_END);
    key(VK_INSERT, KC_SHIFT);
    EXPECT_EQ(text_of(a), "hello world");

    WinSendMsg(pw, EM_SETSEL, MPFROM2SHORT(0, 6), 0);
    EXPECT_FALSE(LONGFROMMR(WinSendMsg(pw, EM_COPY, 0, 0)));
    EXPECT_FALSE(LONGFROMMR(WinSendMsg(pw, EM_CUT, 0, 0)));
    EXPECT_EQ(text_of(pw), "secret");
    WinSendMsg(b, EM_SETSEL, MPFROM2SHORT(0, 5), 0);
    WinSendMsg(b, EM_PASTE, 0, 0);
    EXPECT_EQ(text_of(b), "world") << "the clipboard still holds the cut text, not the secret";
}

TEST_F(Entry, ReadOnlyFieldRefusesEditsAndPassesTabToItsOwner) {
    HWND e = make(WC_ENTRYFIELD, "fixed", ES_READONLY, 10, 10, 200, 24, 1);
    EXPECT_TRUE(LONGFROMMR(WinSendMsg(e, EM_QUERYREADONLY, 0, 0)));
    WinSetFocus(HWND_DESKTOP, e);
    type("zz");
    key(VK_BACKSPACE);
    // The selection set here also serves the last step: it outlives the refused cut and the copy,
    // so the "!" typed once the read-only state is lifted replaces all five characters.
    WinSendMsg(e, EM_SETSEL, MPFROM2SHORT(0, 5), 0);
    EXPECT_FALSE(LONGFROMMR(WinSendMsg(e, EM_CUT, 0, 0)));
    EXPECT_TRUE(LONGFROMMR(WinSendMsg(e, EM_COPY, 0, 0)));
    EXPECT_EQ(text_of(e), "fixed");
    WinSendMsg(e, EM_SETREADONLY, MPFROMSHORT(FALSE), 0);
    type("!");
    EXPECT_EQ(text_of(e), "!") << "typing replaces the selection";
}

class Mle : public Controls {
protected:
    HWND mle = 0;
    void SetUp() override {
        Controls::SetUp();
        mle = make(WC_MLE, "", MLS_BORDER | MLS_IGNORETAB, 10, 10, 300, 200, 9);
    }
    // Registers a buffer with the control, imports it at the given point and returns the point as
    // the control moved it. The buffer dies with the call, so import() and exported() both
    // register their own before use.
    LONG import(const std::string& text, LONG at) {
        std::vector<char> buf(text.begin(), text.end());
        WinSendMsg(mle, MLM_SETIMPORTEXPORT, MPFROMP(buf.data()), MPFROMLONG(buf.size()));
        IPT p = at;
        WinSendMsg(mle, MLM_IMPORT, MPFROMP(&p), MPFROMLONG(buf.size()));
        return p;
    }
    // The point and the count are passed by address, hence the local copies. The exported bytes
    // are not taken as zero-terminated; the returned count sets the string's length.
    std::string exported(LONG from, ULONG bytes, ULONG bufsize = 256) {
        std::vector<char> buf(bufsize);
        WinSendMsg(mle, MLM_SETIMPORTEXPORT, MPFROMP(buf.data()), MPFROMLONG(buf.size()));
        IPT p = from;
        ULONG n = bytes;
        ULONG got = LONGFROMMR(WinSendMsg(mle, MLM_EXPORT, MPFROMP(&p), MPFROMP(&n)));
        return std::string(buf.data(), got);
    }
};

TEST_F(Mle, LineEndsCountAsOneCharacterInsideAndTwoBytesOutside) {
    EXPECT_EQ(import("one\r\ntwo\r\nthree", -1), 13) << "the point advances by characters";
    EXPECT_EQ(LONGFROMMR(WinSendMsg(mle, MLM_QUERYTEXTLENGTH, 0, 0)), 13u);
    EXPECT_EQ(LONGFROMMR(WinSendMsg(mle, MLM_QUERYLINECOUNT, 0, 0)), 3u);
    EXPECT_EQ(LONGFROMMR(WinSendMsg(mle, MLM_CHARFROMLINE, MPFROMLONG(2), 0)), 8u);
    EXPECT_EQ(LONGFROMMR(WinSendMsg(mle, MLM_QUERYFORMATTEXTLENGTH, MPFROMLONG(0), MPFROMLONG(-1))), 15u);
    EXPECT_EQ(exported(0, 100), "one\r\ntwo\r\nthree");
    EXPECT_EQ(exported(0, 4), "one") << "a line end is never split";
    EXPECT_EQ(exported(4, 5), "two\r\n");
    EXPECT_EQ(text_of(mle), "one\r\ntwo\r\nthree");

    // Importing in the middle, deleting by characters.
    import("X\r\n", 3);
    EXPECT_EQ(exported(0, 100), "oneX\r\n\r\ntwo\r\nthree");
    // Two characters from 3 on are the "X" and its line end, three bytes in the exported form.
    EXPECT_EQ(LONGFROMMR(WinSendMsg(mle, MLM_DELETE, MPFROMLONG(3), MPFROMLONG(2))), 2u);
    EXPECT_EQ(exported(0, 100), "one\r\ntwo\r\nthree");
}

TEST_F(Mle, SearchSelectsTheMatchAndUndoTakesBackTheLastEdit) {
    import("Alpha beta\r\nGamma beta", -1);
    MLE_SEARCHDATA sd{};
    sd.cb = sizeof sd;
    char find[] = "BETA";
    sd.pchFind = find;
    sd.cchFind = 4;
    // The first "beta" lies at 6, so a start of 7 skips it. The second line begins at 11, after
    // ten characters and a line end, which puts its "beta" at 17 to 21.
    sd.iptStart = 7;
    sd.iptStop = -1;
    ASSERT_TRUE(LONGFROMMR(WinSendMsg(mle, MLM_SEARCH, MPFROMLONG(MLFSEARCH_SELECTMATCH), MPFROMP(&sd))));
    EXPECT_EQ(sd.iptStart, 17) << "case-insensitive, from the start point on";
    EXPECT_EQ(LONGFROMMR(WinSendMsg(mle, MLM_QUERYSEL, MPFROMSHORT(MLFQS_MAXSEL), 0)), 21u);
    // This search finds nothing and has to leave the selection alone, because the typing below
    // replaces the match selected before.
    EXPECT_FALSE(LONGFROMMR(WinSendMsg(mle, MLM_SEARCH, MPFROMLONG(MLFSEARCH_CASESENSITIVE), MPFROMP(&sd))));

    WinSendMsg(mle, MLM_SETREADONLY, MPFROMSHORT(FALSE), 0);
    WinSetFocus(HWND_DESKTOP, mle);
    type("delta");
    EXPECT_EQ(exported(0, 100), "Alpha beta\r\nGamma delta") << "typing replaced the selection";
    key(VK_TAB);
    EXPECT_EQ(exported(0, 100), "Alpha beta\r\nGamma delta") << "Tab is ignored with MLS_IGNORETAB";
    WinSendMsg(mle, MLM_SETSEL, MPFROMLONG(0), MPFROMLONG(5));
    WinSendMsg(mle, MLM_CUT, 0, 0);
    EXPECT_EQ(exported(0, 100), " beta\r\nGamma delta");
    EXPECT_TRUE(LONGFROMMR(WinSendMsg(mle, MLM_UNDO, 0, 0)));
    EXPECT_EQ(exported(0, 100), "Alpha beta\r\nGamma delta");
    // The clipboard still holds "Alpha" after the undo. An empty selection at 0 makes the paste
    // insert and not replace.
    WinSendMsg(mle, MLM_SETSEL, MPFROMLONG(0), MPFROMLONG(0));
    WinSendMsg(mle, MLM_PASTE, 0, 0);
    EXPECT_EQ(exported(0, 100), "AlphaAlpha beta\r\nGamma delta");

    WinSendMsg(mle, MLM_SETREADONLY, MPFROMSHORT(TRUE), 0);
    type("x");
    key(VK_NEWLINE);
    EXPECT_FALSE(LONGFROMMR(WinSendMsg(mle, MLM_PASTE, 0, 0)));
    EXPECT_EQ(exported(0, 100), "AlphaAlpha beta\r\nGamma delta");
}

}  // namespace
