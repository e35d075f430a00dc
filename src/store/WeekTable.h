#pragma once

#include <QString>
#include <QStringList>

#include "store/WeekGrid.h"

// The week shown as an HTML table in the station's web folder, for a browser or a web page.
// The table carries class names and cell colours only; its look is the style sheet
// "kvsc.css" beside it. Every text in it is escaped, so a program name can never add markup.
namespace WeekTable {

// The header row's eight texts: the time column's heading and the seven dated day headings
// of the week that begins at `weekStart`.
QStringList Headings(double weekStart);

// The table's text, CR between its lines (the file adds one LF). `headings` holds the eight
// header texts, `timeTexts` the 48 slot texts; a day cell is a program cell when the grid's text
// of it is not empty.
QString Text(const WeekGrid::Grid& grid, const QStringList& headings, const QStringList& timeTexts);

// Music/<KVFolder>/Web/WeekSchedule.html.
QString FilePath();

// Writes `text` and one LF, as UTF-8, to FilePath() (making its folders) when it differs from
// `cache`, the text last written; `cache` takes the text only after a complete write. A failed
// write keeps the old file and the cache, so the next call tries again; it is logged once until a
// write succeeds. False when the file could not be written.
bool Write(const QString& text, QString& cache);

// Forgets that a failure was logged (for tests).
void ResetState();

}  // namespace WeekTable
