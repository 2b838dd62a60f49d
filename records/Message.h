// The operator's line for an unreadable field, as both programs write it to the report or the
// console: the file, the line, the columns, the text found and the field it should fill.
#pragma once

#include <string>

#include "records/Read.h"

namespace records {

inline std::string readErrorLine(const ReadError& e) {
    return " ERROR READING " + e.file() + " LINE " + std::to_string(e.line()) + " COLUMNS " +
           std::to_string(e.firstColumn()) + "-" + std::to_string(e.lastColumn()) + ": \"" + e.text() +
           "\" IS NOT A VALID " + e.field() + " FIELD";
}

}  // namespace records
