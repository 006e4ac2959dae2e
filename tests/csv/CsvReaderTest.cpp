/*
 * Pins down the CSV dialect of CsvReader::Parse with a table of inputs and the exact rows and
 * cells each must give. One parameterized test runs the whole table, and a separate test checks
 * the row count on a larger text.
 */
#include <gtest/gtest.h>

#include "platform/csv/CsvReader.h"

using engine::CsvReader;
using engine::CsvTable;

namespace {

struct Case {
    // Becomes the test's name suffix, so it must be unique and free of spaces and punctuation.
    const char* name;
    std::string text;
    // Rows of cells. A row without cells is {}, which differs from a row with one empty cell,
    // {""}.
    CsvTable expected;
};

class CsvDialect : public ::testing::TestWithParam<Case> {};

TEST_P(CsvDialect, GivesTheseRowsAndCells) {
    EXPECT_EQ(CsvReader::Parse(GetParam().text), GetParam().expected);
}

// The last cases separate two readings of an open quote: if it closes on a later line, the cell
// spans lines and its line ends become CRLF; if it never closes, the cell ends with its own line
// and later rows are kept.
INSTANTIATE_TEST_SUITE_P(
    Cases, CsvDialect,
    ::testing::Values(
        Case{"Empty", "", {}}, Case{"OneCell", "f1 t2", {{"f1 t2"}}},
        Case{"SecondCellIgnoredByReaders", "f1 f2,t3", {{"f1 f2", "t3"}}},
        Case{"NoTrimming", " a , b ", {{" a ", " b "}}}, Case{"TrailingComma", "a,", {{"a", ""}}},
        Case{"OnlyCommas", ",,", {{"", "", ""}}}, Case{"LineEndsLF", "a\nb\n", {{"a"}, {"b"}}},
        Case{"LineEndsCR", "a\rb\r", {{"a"}, {"b"}}}, Case{"LineEndsCRLF", "a\r\nb\r\n", {{"a"}, {"b"}}},
        Case{"MixedLineEnds", "a\r\rb\n\r\nc", {{"a"}, {}, {"b"}, {}, {"c"}}},
        Case{"EmptyLinesAreRowsWithoutCells", "\n\nx", {{}, {}, {"x"}}},
        Case{"QuotedComma", "\"f1,t2\",x", {{"f1,t2", "x"}}},
        Case{"QuotedThenMoreCells", "\"f1 t2\",more text", {{"f1 t2", "more text"}}},
        Case{"DoubledQuote", "\"say \"\"hi\"\"\"", {{"say \"hi\""}}},
        Case{"EmptyQuoted", "\"\",a", {{"", "a"}}},
        Case{"QuoteInsideUnquotedCell", "ab\"c\",d", {{"ab\"c\"", "d"}}},
        Case{"TextAfterClosingQuoteJoinsCell", "\"ab\"cd,e", {{"abcd", "e"}}},
        Case{"QuoteAfterClosingReopens", "\"ab\"c\"d,e\",f", {{"abcd,e", "f"}}},
        Case{"QuotedLineEndBecomesCRLF", "\"a\nb\",c\nd", {{"a\r\nb", "c"}, {"d"}}},
        Case{"QuotedCRAndCRLFBecomeCRLF", "\"a\rb\r\nc\"", {{"a\r\nb\r\nc"}}},
        Case{"UnterminatedQuoteEndsWithItsLine", "x\n\"f1 t2", {{"x"}, {"f1 t2"}}},
        Case{"UnterminatedQuoteKeepsLaterRows", "\"a,b\nf1\nt2,x\n", {{"a,b"}, {"f1"}, {"t2", "x"}}},
        Case{"UnterminatedAfterCells", "p,\"q", {{"p", "q"}}},
        Case{"UnterminatedWithDoubledQuotes", "\"a\"\"b\nc", {{"a\"b"}, {"c"}}},
        Case{"ClosedOnALaterLineStillSpans", "\"a\nb\",c\n\"d", {{"a\r\nb", "c"}, {"d"}}}),
    [](const ::testing::TestParamInfo<Case>& p) { return std::string(p.param.name); });

// The text ends in CRLF, which must not add a 1001st row.
TEST(CsvReader, LargeTableKeepsRowCount) {
    std::string text;
    for (int i = 0; i < 1000; ++i)
        text += "f1 t" + std::to_string(i) + ",note\r\n";
    const CsvTable t = CsvReader::Parse(text);
    ASSERT_EQ(t.size(), 1000u);
    EXPECT_EQ(t[999][0], "f1 t999");
}

} // namespace
