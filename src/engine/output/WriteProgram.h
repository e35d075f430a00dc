#pragma once

#include <QString>
#include <QStringList>

namespace engine {

// The files the last FormatSegment::WriteProgram wrote, in the order it wrote them.
QStringList LastWrittenFiles();

// The first line of a program file: "Duration:" + the total rounded to whole seconds +
// ":" + the start as seconds after midnight, a zero written as no digits.
QString ProgramFileHeader(double totaltime, int startSlot);

}  // namespace engine
