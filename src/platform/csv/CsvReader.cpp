#include "platform/csv/CsvReader.h"

#include "platform/engine/Log.h"

namespace engine {

CsvTable CsvReader::Parse(std::string_view text) {
    CsvTable table;
    const std::size_t n = text.size();
    std::size_t pos = 0;

    // closes[i]: a quoted part read from i on meets its closing quote somewhere. Inside quotes a quote
    // followed by a quote is one character and any other quote closes, so this is known from the end.
    std::vector<bool> closes(n + 2, false);
    for (std::size_t i = n; i-- > 0;) {
        if (text[i] != '"')
            closes[i] = closes[i + 1];
        else
            closes[i] = i + 1 < n && text[i + 1] == '"' ? closes[i + 2] : true;
    }
    bool runaway = false; // the open quote is never closed: the cell ends with its line
    int lineNo = 1;

    // Cell state while walking a row. `open`: inside quotes; `quoted`: the cell began with a quote.
    CsvRow row;
    std::string cell;
    bool cellStarted = false; // something (even an empty quoted part) has been read for this cell
    bool quoted = false;
    bool open = false;
    bool rowHasCells = false;

    auto endCell = [&]() {
        row.push_back(std::move(cell));
        cell.clear();
        cellStarted = quoted = open = false;
        rowHasCells = true;
    };

    while (pos < n) {
        // One line: [pos, eol) and the position after its line end.
        std::size_t eol = pos;
        while (eol < n && text[eol] != '\n' && text[eol] != '\r')
            ++eol;
        std::size_t next = eol;
        if (next < n) next += (text[next] == '\r' && next + 1 < n && text[next + 1] == '\n') ? 2 : 1;

        for (std::size_t i = pos; i < eol; ++i) {
            const char c = text[i];
            if (open) {
                if (c == '"') {
                    if (i + 1 < eol && text[i + 1] == '"') {
                        cell.push_back('"');
                        ++i;
                    } else {
                        open = false;
                    }
                } else {
                    cell.push_back(c);
                }
            } else if (c == ',') {
                endCell();
            } else if (c == '"' && (quoted || !cellStarted)) {
                quoted = open = true;
                cellStarted = true;
                runaway = !closes[i + 1];
            } else {
                cell.push_back(c);
                cellStarted = true;
            }
        }

        if (open && runaway) {
            LogWarning("csv: line " + std::to_string(lineNo) +
                       " opens a quote that is never closed; the cell ends with the line");
            open = false;
        }
        if (open) {
            // The quoted cell spans the line end; the row goes on with the next line.
            cell += "\r\n";
        } else {
            if (cellStarted || rowHasCells) endCell();
            table.push_back(std::move(row));
            row.clear();
            rowHasCells = false;
        }
        pos = next;
        ++lineNo;
    }
    return table;
}

} // namespace engine
