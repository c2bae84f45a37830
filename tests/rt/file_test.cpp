// Files through our DOS: text and binary modes, line reading, appending,
// the file table, and failures DOS reports.
#include <string>
#include <vector>

#include "rt/rt.h"
#include "tests/rt/dos_fixture.h"

namespace {

// Every line fgets gives with the size given.
std::vector<std::string> Lines(rt::File* f, int size) {
    // Reading ends at the first null from fgets, which stands for end of file and for a read error
    // alike, so a caller who must tell them apart asks feof or ferror afterwards. Each string is
    // copied up to its first NUL, so this suits text without NUL bytes.
    std::vector<std::string> lines;
    std::vector<char> buf(size_t(size) + 1);
    while (rt::fgets(buf.data(), size, f)) lines.push_back(buf.data());
    return lines;
}

// Text goes out through fputs, fprintf and fputc, and each of the three must turn LF into CR LF.
// The host file is looked at after the close, because bytes still in the buffer are not in the
// folder before it.
TEST_F(RtDos, TextModeWritesCrLfAndReadsItBack) {
    Run("", [&](int, char**) {
        rt::File* f = rt::fopen("T.TXT", "w");
        EXPECT_NE(f, nullptr);
        rt::fputs("a\nb\n", f);
        rt::fprintf(f, "%u,%u\n", 5u, 6u);
        rt::fputc('\n', f);
        EXPECT_EQ(rt::fclose(f), 0);
        return 0;
    });
    EXPECT_EQ(ReadHostFile("T.TXT"), "a\r\nb\r\n5,6\r\n\r\n");

    std::vector<std::string> lines;
    Run("", [&](int, char**) {
        // The lower-case name must find the file made as T.TXT, and "rt" must read as text just as
        // plain "r" does.
        rt::File* f = rt::fopen("t.txt", "rt");
        lines = Lines(f, 100);
        EXPECT_TRUE(rt::feof(f));
        EXPECT_FALSE(rt::ferror(f));
        rt::fclose(f);
        return 0;
    });
    EXPECT_EQ(lines, (std::vector<std::string>{"a\n", "b\n", "5,6\n", "\n"}));
}

TEST_F(RtDos, TextReadingJoinsCrLfAcrossBuffersAndStopsAtCtrlZ) {
    // The CR LF straddles the first 256-byte buffer; a lone CR stays.
    std::string first(255, 'x');
    // The 255 letters and the CR fill the 256 bytes, and the LF opens the next buffer, so the
    // reader has to look past a refill before it can join them. In "lone" the first CR is followed
    // by another CR and stays, while the second joins its LF. The byte 1A ends the text: "hidden"
    // is not returned, and the fgetc afterwards still reports the end.
    WriteHostFile("S.TXT", first + "\r\nbare\nlone\r\r\nend\x1Ahidden\r\n");
    std::vector<std::string> lines;
    int after = 0;
    Run("", [&](int, char**) {
        rt::File* f = rt::fopen("S.TXT", "r");
        lines = Lines(f, 1030);
        after = rt::fgetc(f);
        rt::fclose(f);
        return 0;
    });
    EXPECT_EQ(lines, (std::vector<std::string>{first + "\n", "bare\n", "lone\r\n", "end"}));
    EXPECT_EQ(after, rt::kEof);
}

// Text written in runs of every length around the 256-byte buffer, each LF
// as CR LF wherever the buffer fills, and the lines read back whole.
TEST_F(RtDos, TextRunsAcrossTheBufferKeepEveryLine) {
    std::string text, file;
    std::vector<std::string> lines;
    // Every length gets its own letter, for example 253 % 26 = 19 gives 't', so a line cut or
    // joined in the wrong place shows in the comparison. Length 0 is an empty line, a bare CR LF
    // in the file.
    for (int n : {0, 1, 253, 254, 255, 256, 257, 511, 3}) {
        std::string line = std::string(size_t(n), char('a' + n % 26)) + "\n";
        text += line;
        file += line.substr(0, line.size() - 1) + "\r\n";
        lines.push_back(line);
    }
    std::vector<std::string> back;
    size_t written = 0;
    Run("", [&](int, char**) {
        rt::File* f = rt::fopen("R.TXT", "w");
        // The text has 1799 bytes, so the first half is 899 and ends inside the line of 256
        // letters; fputs must carry on from there in the same line. The count returned is of the
        // bytes handed in, without the CRs that are added.
        written = rt::fwrite(text.data(), 1, text.size() / 2, f);
        rt::fputs(text.c_str() + text.size() / 2, f);
        rt::fprintf(f, "%s", "end\n");
        rt::fclose(f);
        f = rt::fopen("R.TXT", "r");
        back = Lines(f, 1030);
        rt::fclose(f);
        return 0;
    });
    EXPECT_EQ(written, text.size() / 2);
    EXPECT_EQ(ReadHostFile("R.TXT"), file + "end\r\n");
    lines.push_back("end\n");
    EXPECT_EQ(back, lines);
}

TEST_F(RtDos, FgetsSplitsALineLongerThanItsSize) {
    // A size of 1030 leaves room for 1029 characters and the terminator, so the first piece has no
    // LF. The other 471 letters come with the LF in the next call, and the line after is read from
    // its own start.
    std::string longLine(1500, 'q');
    WriteHostFile("L.NZS", longLine + "\r\nnext\r\n");
    std::vector<std::string> lines;
    Run("", [&](int, char**) {
        rt::File* f = rt::fopen("L.NZS", "r");
        lines = Lines(f, 1030);
        rt::fclose(f);
        return 0;
    });
    EXPECT_EQ(lines, (std::vector<std::string>{std::string(1029, 'q'), std::string(471, 'q') + "\n", "next\n"}));
}

TEST_F(RtDos, BinaryModeKeepsEveryByte) {
    std::string bytes;
    // As 7 is odd, i * 7 passes through all 256 byte values before it repeats. CR, LF and 1A are
    // thus among them, which text mode would alter or stop at.
    for (int i = 0; i < 1000; ++i) bytes += char(i * 7);
    bytes += "\r\n\x1A\n";
    std::string back(bytes.size() + 10, '\0');
    size_t got = 0, items = 0;
    Run("", [&](int, char**) {
        rt::File* f = rt::fopen("B.BIN", "wb");
        EXPECT_EQ(rt::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
        EXPECT_EQ(rt::fclose(f), 0);
        f = rt::fopen("B.BIN", "rb");
        // The buffer is ten bytes longer than the file, so the read runs into the end and must
        // return the bytes it got, not the number asked for.
        got = rt::fread(back.data(), 1, back.size(), f);
        rt::fclose(f);
        f = rt::fopen("B.BIN", "rb");
        char records[176 * 10];
        // Five records take 880 bytes; the 124 left over are no whole record and do not count.
        items = rt::fread(records, 176, 10, f);   // 1004 bytes: 5 whole records
        rt::fclose(f);
        return 0;
    });
    EXPECT_EQ(ReadHostFile("B.BIN"), bytes);
    EXPECT_EQ(got, bytes.size());
    EXPECT_EQ(back.substr(0, got), bytes);
    EXPECT_EQ(items, 5u);
}

TEST_F(RtDos, AppendingWritesAfterTheEndAndOverAnEndingCtrlZ) {
    WriteHostFile("A.TXT", "one\r\n\x1A");
    WriteHostFile("A.BIN", "one\x1A");
    Run("", [&](int, char**) {
        // A text append drops the closing 1A, since text written behind it would be lost to a
        // reader that stops there. NEW.TXT does not exist yet and must be created. The binary
        // append below keeps the 1A as an ordinary byte.
        for (const char* name : {"A.TXT", "NEW.TXT"}) {
            rt::File* f = rt::fopen(name, "a");
            rt::fputs("two\n", f);
            rt::fclose(f);
        }
        rt::File* f = rt::fopen("A.BIN", "ab");
        rt::fputs("two", f);
        rt::fclose(f);
        return 0;
    });
    EXPECT_EQ(ReadHostFile("A.TXT"), "one\r\ntwo\r\n");
    EXPECT_EQ(ReadHostFile("NEW.TXT"), "two\r\n");
    EXPECT_EQ(ReadHostFile("A.BIN"), "one\x1Atwo");
}

TEST_F(RtDos, FscanfReadsTheNumbersOfATextFile) {
    WriteHostFile("P.SNC", " 1,2,3,4,5,6,7,8,9,10,\r\n11,12,13,14,15,16,17,18,19,20");
    WriteHostFile("Q.SNC", "1,2,3");
    int n = 0, m = 0;
    unsigned v[19] = {};
    Run("", [&](int, char**) {
        const char* pattern = "%u,%u,%u,%u,%u,%u,%u,%u,%u,%u,%u,%u,%u,%u,%u,%u,%u,%u,%u";
        rt::File* f = rt::fopen("P.SNC", "r");
        // The blank before 1 and the CR LF after "10," are skipped as white space by the %u that
        // meets them. The file has twenty numbers for nineteen conversions, so the last stays
        // unread.
        n = rt::fscanf(f, pattern, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7], &v[8], &v[9], &v[10],
                       &v[11], &v[12], &v[13], &v[14], &v[15], &v[16], &v[17], &v[18]);
        rt::fclose(f);
        unsigned w[19];
        f = rt::fopen("Q.SNC", "r");
        // The input ends where the pattern wants its third comma, so the result is 3. The entries
        // from w[3] on are not set, and none of w is looked at.
        m = rt::fscanf(f, pattern, &w[0], &w[1], &w[2], &w[3], &w[4], &w[5], &w[6], &w[7], &w[8], &w[9], &w[10],
                       &w[11], &w[12], &w[13], &w[14], &w[15], &w[16], &w[17], &w[18]);
        rt::fclose(f);
        return 0;
    });
    EXPECT_EQ(n, 19);
    for (unsigned i = 0; i < 19; ++i) EXPECT_EQ(v[i], i + 1);
    EXPECT_EQ(m, 3);
}

TEST_F(RtDos, OpenRefusesWhatItCannotDo) {
    WriteHostFile("HERE.TXT", "x");
    Run("", [&](int, char**) {
        EXPECT_EQ(rt::fopen("MISSING.TXT", "r"), nullptr);
        EXPECT_FALSE(rt::fileExists("MISSING.TXT"));
        EXPECT_TRUE(rt::fileExists("here.txt"));
        // A refused mode must not touch the file either: the check after the run finds the single
        // "x" still there, although some of these modes contain a w.
        for (const char* mode : {"", "x", "rw", "r+", "wbx"}) EXPECT_EQ(rt::fopen("HERE.TXT", mode), nullptr) << mode;
        EXPECT_EQ(rt::fopen(std::string(200, 'n').c_str(), "w"), nullptr);
        EXPECT_EQ(rt::fopen("", "w"), nullptr);

        // The file table holds eight; closing one makes room again.
        std::vector<rt::File*> open;
        // Eight opens have been refused above. Had one of them kept its table entry, these eight
        // would not all succeed.
        for (int i = 0; i < 8; ++i) open.push_back(rt::fopen("HERE.TXT", "r"));
        for (rt::File* f : open) EXPECT_NE(f, nullptr);
        EXPECT_EQ(rt::fopen("HERE.TXT", "r"), nullptr);
        EXPECT_EQ(rt::fclose(open[3]), 0);
        // The second close has to come before the next open, which may take the same entry and
        // make the old pointer valid again.
        EXPECT_EQ(rt::fclose(open[3]), rt::kEof);     // already closed
        EXPECT_NE(rt::fopen("HERE.TXT", "r"), nullptr);
        // A file open for reading takes no writes.
        EXPECT_EQ(rt::fputc('x', open[0]), rt::kEof);
        EXPECT_EQ(rt::fwrite("x", 1, 1, open[0]), 0u);
        return 0;
    });
    EXPECT_EQ(ReadHostFile("HERE.TXT"), "x");
}

TEST_F(RtDos, FailedWritesAndReadsAreReported) {
    WriteHostFile("R.TXT", "line\r\n");
    struct Outcome {
        int closeSmall = 0;
        size_t bigItems = 0;
        bool bigError = false;
        bool readNull = false;
        bool readError = false;
    } o;
    Run("", [&](int, char**) {
        system_->injectFault(pc98::DosFault::Write, 1);
        rt::File* f = rt::fopen("W1.BIN", "wb");
        rt::fwrite("abc", 1, 3, f);             // held in the buffer until the close
        // The three bytes fit the buffer, so fwrite has nothing to report and the failure can
        // first show here.
        o.closeSmall = rt::fclose(f);

        system_->clearFaults();
        system_->injectFault(pc98::DosFault::ShortWrite, 1);
        std::string big(1000, 'b');
        f = rt::fopen("W2.BIN", "wb");
        // A thousand bytes do not fit the 256-byte buffer, so DOS is called within fwrite itself,
        // and both the count and the error flag must tell of the short write.
        o.bigItems = rt::fwrite(big.data(), 1, big.size(), f);
        o.bigError = rt::ferror(f);
        rt::fclose(f);

        system_->clearFaults();
        system_->injectFault(pc98::DosFault::Read, 1);
        f = rt::fopen("R.TXT", "r");
        char line[20];
        // A null from fgets could also mean the end of the file; ferror is what shows that the
        // read failed.
        o.readNull = rt::fgets(line, sizeof line, f) == nullptr;
        o.readError = rt::ferror(f);
        rt::fclose(f);
        system_->clearFaults();
        return 0;
    });
    EXPECT_EQ(o.closeSmall, rt::kEof);
    EXPECT_LT(o.bigItems, 1000u);
    EXPECT_TRUE(o.bigError);
    EXPECT_TRUE(o.readNull);
    EXPECT_TRUE(o.readError);
}

// Far memory to and from files in pieces of the file's buffer, a piece
// crossing the end of the source's 64 KiB, text conversions, short writes.
TEST_F(RtDos, FarBytesGoThroughTheFileBuffer) {
    std::string pattern;
    for (int i = 0; i < 1000; ++i) pattern += char(i * 7);
    struct Outcome {
        uint32_t written = 0, read = 0, past = 0, text = 0, shortWritten = 0;
        bool same = false, shortError = false;
        std::string textRead;
    } o;
    Run("", [&](int, char**) {
        uint16_t block = rt::farAlloc(0x10000);
        FarPtr src = MakeFar(block, 0xFF00);   // 256 bytes before the offset wraps
        sys::copyToFar(src, pattern.data(), 256);
        sys::copyToFar(MakeFar(uint16_t(block + 0x1000), 0), pattern.data() + 256, 744);
        rt::File* f = rt::fopen("F.BIN", "wb");
        // The source starts 256 bytes before its offset wraps, so the other 744 must come from the
        // segment 0x1000 higher, at offset 0, and not from the start of the same segment.
        o.written = rt::fwriteFar(src, 1000, f);
        rt::fclose(f);

        f = rt::fopen("F.BIN", "rb");
        FarPtr dst = MakeFar(block, 0x0100);
        o.read = rt::freadFar(dst, 999, f);
        // 999 of the 1000 bytes have been read, so a request for ten gets one. It lands right
        // behind the others and completes the pattern.
        o.past = rt::freadFar(rt::farAdvance(dst, 999), 10, f);
        rt::fclose(f);
        std::string back(1000, 0);
        sys::copyFromFar(back.data(), dst, 1000);
        o.same = back == pattern;

        // Each LF gains a CR, even the one that already has one, so "b\r\n" is stored as b, CR,
        // CR, LF. Reading joins only the last CR with the LF, which gives the same six bytes back.
        sys::copyToFar(src, "a\nb\r\nc", 6);
        f = rt::fopen("T.TXT", "w");
        o.text = rt::fwriteFar(src, 6, f);
        rt::fclose(f);
        f = rt::fopen("T.TXT", "r");
        uint32_t n = rt::freadFar(dst, 100, f);
        rt::fclose(f);
        o.textRead.resize(n);
        sys::copyFromFar(o.textRead.data(), dst, n);

        system_->injectFault(pc98::DosFault::ShortWrite, 1);
        f = rt::fopen("S.BIN", "wb");
        o.shortWritten = rt::fwriteFar(src, 1000, f);
        o.shortError = rt::ferror(f);
        rt::fclose(f);
        system_->clearFaults();
        return 0;
    });
    EXPECT_EQ(o.written, 1000u);
    EXPECT_EQ(ReadHostFile("F.BIN"), pattern);
    EXPECT_EQ(o.read, 999u);
    EXPECT_EQ(o.past, 1u);
    EXPECT_TRUE(o.same);
    EXPECT_EQ(o.text, 6u);
    EXPECT_EQ(ReadHostFile("T.TXT"), "a\r\nb\r\r\nc");
    EXPECT_EQ(o.textRead, "a\nb\r\nc");
    EXPECT_LT(o.shortWritten, 1000u);
    EXPECT_TRUE(o.shortError);
}

TEST_F(RtDos, FilesLeftOpenAreWrittenAtTheEnd) {
    // The program returns without fclose, so ending it must both flush the buffer and keep the
    // text conversion.
    Run("", [&](int, char**) {
        rt::File* f = rt::fopen("OPEN.TXT", "w");
        rt::fputs("kept\n", f);
        return 0;
    });
    EXPECT_EQ(ReadHostFile("OPEN.TXT"), "kept\r\n");
}

}  // namespace
