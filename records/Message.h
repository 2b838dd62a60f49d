// The operator's line for an unreadable field, as both programs write it to the report or the
// console: the file, the line, the columns, the text found and the field it should fill.
#pragma once

#include <string>

#include "records/Problems.h"
#include "records/Read.h"

namespace records {

inline std::string readErrorLine(const ReadError& e) {
    return " ERROR READING " + e.file() + " LINE " + std::to_string(e.line()) + " COLUMNS " +
           std::to_string(e.firstColumn()) + "-" + std::to_string(e.lastColumn()) + ": \"" + e.text() +
           "\" IS NOT A VALID " + e.field() + " FIELD";
}

// The problem of an unreadable field, with the operator's line as its message.
inline Problem unreadableField(const ReadError& e) {
    Problem p;
    p.kind = Problem::Kind::unreadableField;
    p.file = e.file();
    p.line = e.line();
    p.firstColumn = e.firstColumn();
    p.lastColumn = e.lastColumn();
    p.found = e.text();
    p.expected = e.field();
    p.message = readErrorLine(e);
    return p;
}

}  // namespace records
