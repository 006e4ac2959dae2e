#pragma once
// The round-table reader: comma-separated text as rows of cells, in this dialect:
//  - The text is read line by line; a line ends at LF, CR or CR LF. Every line becomes one row, an
//    empty line a row without cells. A line end at the very end of the text starts no further row.
//  - Cells are separated by ","; nothing is trimmed.
//  - A cell that begins with a quote is quoted: inside it a comma is an ordinary character, two quotes
//    stand for one, and a line end becomes CR LF inside the cell, which goes on with the next line.
//    After the closing quote, a character other than a comma or a quote is added to the cell, which
//    stays quoted (a later quote opens the quoting again). In an unquoted cell a quote is ordinary.
//  - A quote that is never closed does not swallow the rest of the table: its cell ends with its own
//    line (holding the rest of that line) and the lines after it are read as usual; a warning names
//    the line.
// Parsing never fails: every input gives some table.
#include <string>
#include <string_view>
#include <vector>

namespace engine {

using CsvRow = std::vector<std::string>;
using CsvTable = std::vector<CsvRow>;

class CsvReader {
public:
    static CsvTable Parse(std::string_view text);
};

} // namespace engine
