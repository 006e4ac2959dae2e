// The round-table reader on any bytes: it never fails, and it never makes more rows than lines.
#include "FuzzSupport.h"

#include "platform/csv/CsvReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text = fuzz::Text(data, size);
    const engine::CsvTable table = engine::CsvReader::Parse(text);
    size_t lineEnds = 0;
    for (char c : text)
        lineEnds += c == '\n' || c == '\r';
    fuzz::Check(table.size() <= lineEnds + 1, "more rows than lines");
    size_t cellBytes = 0;
    for (const auto& row : table)
        for (const auto& cell : row)
            cellBytes += cell.size();
    // A line end inside a quoted cell becomes CR LF: at most one byte more per line end.
    fuzz::Check(cellBytes <= text.size() + lineEnds, "cells hold more than the text");
    return 0;
}
